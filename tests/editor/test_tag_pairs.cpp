// Tag pairs and folding in the real editor: which names are marked for a caret, where 转到配对标签
// goes, a tag name's partner following the typing in one undo step, and the fold margin.
#include "editor/SourceEditor.h"
#include "text/Snapshot.h"

#include <Qsci/qsciscintillabase.h>

#include <QtTest>

namespace {

// A page written with marks: '|' the caret, '[' and ']' around a marked span, '^' where
// 转到配对标签 puts the caret. Returns the page's UTF-8 bytes; the marks' offsets go to the
// arguments.
QByteArray readMarks(const QString &written, long *caret = nullptr, long *jump = nullptr)
{
    // Offsets are taken from the size of the UTF-8 built so far, so they are byte positions as the
    // editor counts them and leave the marks out: "中<b|>" puts the caret at 5, three bytes for the
    // hanzi and two for "<b".
    QByteArray page;
    for (const QChar c : written) {
        // A mark whose pointer is null falls through both branches and is dropped by the last
        // test, so no mark ever reaches the page.
        if (c == u'|' && caret)
            *caret = long(page.size());
        else if (c == u'^' && jump)
            *jump = long(page.size());
        else if (c != u'[' && c != u']' && c != u'|' && c != u'^')
            page += QString(c).toUtf8();
    }
    return page;
}

// The editor's text with its tag pair marks as '[' and ']'.
QString shownMarks(SourceEditor &editor)
{
    const QByteArray text = editor.editorForm();
    const int indicator = editor.tagPairIndicator();
    QByteArray out;
    // Each pass copies one run, marked or not. For a marked pair in "<b>x</b>" the runs are 0-1,
    // 1-2, 2-6, 6-7 and 7-8, which gives "<[b]>x</[b]>".
    for (long at = 0; at < long(text.size());) {
        const bool marked = editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, at) != 0;
        long end = editor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, at);
        // An end that does not lie beyond at would keep the loop from advancing, so the rest of
        // the text is then taken as a single run.
        if (end <= at || end > long(text.size()))
            end = long(text.size());
        out += marked ? "[" + text.mid(at, end - at) + "]" : text.mid(at, end - at);
        at = end;
    }
    return QString::fromUtf8(out);
}

// Asks for the marks directly instead of waiting for the caret to rest, so tests that use it need
// no shown window and have the pair in place before their first key.
void load(SourceEditor &editor, const QString &written)
{
    long caret = 0;
    editor.setDocumentBytes(readMarks(written, &caret), codepage::Encoding::Utf8);
    editor.showPosition(caret);
    editor.markTagPair();
}

// Lines count from 0, as in Scintilla, and a line inside a closed fold is not visible.
bool lineShown(SourceEditor &editor, int line)
{
    return editor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
}

} // namespace

// Each test builds its own editors, so no fold, mark or undo step carries over. Where something
// has to come by itself, after a rest of the caret or from another thread, the test polls with
// QTRY_ macros; elsewhere it calls the editor and compares at once.
class TestTagPairs : public QObject {
    Q_OBJECT

private slots:
    void marksAndJump_data()
    {
        QTest::addColumn<QString>("page");     // '|' the caret
        QTest::addColumn<QString>("expected"); // the marks, and '^' where the jump goes (none: no jump)
        QTest::newRow("in a start tag's name") << "<di|v>x</div>"
                                               << "<[div]>x</[^div]>";
        QTest::newRow("in an end tag") << "<div>x</d|iv>"
                                       << "<[^div]>x</[div]>";
        // A caret that only touches the tag from outside counts as in it, at either end: offset 0
        // here, and behind the last '>' in the next row.
        QTest::newRow("before the '<'") << "|<b>x</b>"
                                        << "<[b]>x</[^b]>";
        QTest::newRow("behind the '>'") << "<b>x</b>|"
                                        << "<[^b]>x</[b]>";
        QTest::newRow("in the text") << "<b>x|y</b>"
                                     << "<b>xy</b>";
        QTest::newRow("inner of the same name") << "<div><di|v>x</div></div>"
                                                << "<div><[div]>x</[^div]></div>";
        QTest::newRow("outer of the same name") << "<div><div>x</div></di|v>"
                                                << "<[^div]><div>x</div></[div]>";
        // Names pair whatever their case, and each is marked as written. The caret stands in an
        // attribute, yet only the name is marked, not the whole tag.
        QTest::newRow("across lines, in an attribute") << "<div\r\n cl|ass=\"a\">\r\nx\r\n</DIV>"
                                                       << "<[div]\r\n class=\"a\">\r\nx\r\n</[^DIV]>";
        QTest::newRow("after Chinese text") << "中文<b>粗|</b>"
                                            << "中文<[^b]>粗</[b]>";
        // The second <p> ends the first, which so has no end tag to pair with: nothing is marked
        // and the jump is refused. In the next row the only </p> belongs to the second <p>.
        QTest::newRow("implied end") << "<|p>a<p>b"
                                     << "<p>a<p>b";
        QTest::newRow("implied end, the second") << "<p>a<|p>b</p>"
                                                 << "<p>a<[p]>b</[^p]>";
        QTest::newRow("void element") << "<b|r><br>"
                                      << "<br><br>";
        QTest::newRow("an end tag that ends nothing") << "x</s|pan>"
                                                      << "x</span>";
        // The <span> is comment text, so the real </span> behind the comment must not be taken for
        // its partner.
        QTest::newRow("tag in a comment") << "<div><!-- <sp|an> --></span></div>"
                                          << "<div><!-- <span> --></span></div>";
        QTest::newRow("end tag in a comment skipped") << "<d|iv><!-- </div> --></div>"
                                                      << "<[div]><!-- </div> --></[^div]>";
        QTest::newRow("tag in ASP") << "<% s = \"<b|>\" %></b>"
                                    << "<% s = \"<b>\" %></b>";
        QTest::newRow("end tag in ASP skipped") << "<b|><% s = \"</b>\" %></b>"
                                                << "<[b]><% s = \"</b>\" %></[^b]>";
        QTest::newRow("tag in a script") << "<script>s = '<d|iv>';</script>"
                                         << "<script>s = '<div>';</script>";
    }
    void marksAndJump()
    {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        SourceEditor editor;
        load(editor, page);
        QCOMPARE(shownMarks(editor), QString(expected).remove(u'^'));
        // Stays -1 when the row has no '^', which stands for a refused jump: goToPartnerTag() must
        // return false and leave the caret alone. In the row "in an end tag" the caret goes from 9
        // to 1, the first letter of the start tag's name.
        long jump = -1;
        readMarks(expected, nullptr, &jump);
        const long before = editor.caretPosition();
        QCOMPARE(editor.goToPartnerTag(), jump >= 0);
        QCOMPARE(editor.caretPosition(), jump >= 0 ? jump : before);
    }

    // The marks come by themselves once the caret rests, and go with the switch.
    void marksWhenTheCaretRestsAndSwitchOff()
    {
        SourceEditor editor;
        editor.show(); // the caret's moves are told as the editor is painted
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setDocumentBytes("<b>x</b> <i>y</i>");
        // Offset 11 is just behind the "i" of "<i>", and 2 further down is just behind the "b" of
        // "<b>".
        editor.showPosition(11);
        QTRY_COMPARE(shownMarks(editor), QStringLiteral("<b>x</b> <[i]>y</[i]>"));
        editor.showPosition(2);
        QTRY_COMPARE(shownMarks(editor), QStringLiteral("<[b]>x</[b]> <i>y</i>"));
        editor.setTagPairsEnabled(false);
        QCOMPARE(shownMarks(editor), QStringLiteral("<b>x</b> <i>y</i>"));
        // Asking directly must mark nothing either while the switch is off.
        editor.markTagPair();
        QCOMPARE(shownMarks(editor), QStringLiteral("<b>x</b> <i>y</i>"));
        QTest::keyClicks(&editor, QStringLiteral("u"));
        QCOMPARE(editor.documentBytes(), QByteArray("<bu>x</b> <i>y</i>")); // no renaming either
        editor.setTagPairsEnabled(true);
        // The typed "u" moved the second pair one byte on, so 12 is now the place behind its "i".
        // The first pair cannot serve here, as "<bu>" and "</b>" no longer match.
        editor.showPosition(12);
        editor.markTagPair();
        QCOMPARE(shownMarks(editor), QStringLiteral("<bu>x</b> <[i]>y</[i]>"));
    }

    // A page over a megabyte is parsed on a thread of its own: the marks come when it is done,
    // and an edit meanwhile makes that parse's answer too old to use.
    void largePageParsedAside()
    {
        SourceEditor editor;
        // One and a half times MakeAtOnce, so the page is over the size up to which it is parsed
        // at once.
        QByteArray page = "<div>";
        while (page.size() < 3 * text::Snapshots::MakeAtOnce / 2)
            page += "<p>x</p><br>\r\n";
        editor.setDocumentBytes(page + "</div>");
        // The caret is in the outer div's name and the edit below leaves it there, so the marks
        // awaited are those of the first and the last tag, at opposite ends of the page.
        editor.showPosition(2);
        editor.markTagPair();
        editor.replaceRange(7, 7, QStringLiteral("b"), SourceEditor::Caret::Unchanged); // "<p>bx</p>"
        QTRY_VERIFY(editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, editor.tagPairIndicator(), 1L));
        // page lacks the closing tag, so its size is where "</div>" began before the one-byte
        // insertion. The name's first letter is two bytes further, behind "</".
        const long end = long(page.size()) + 1; // the "</div>", one byte later
        QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, editor.tagPairIndicator(), end + 2));
        QVERIFY(editor.goToPartnerTag());
        // The exact offset matters: a mark set one byte too early would still cover end + 2, but
        // the jump would then land on end + 1.
        QCOMPARE(editor.caretPosition(), end + 2);
    }

    void renameFollows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("typed"); // '\b' is Backspace, '~' the caret resting
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("start tag's name") << "<div|>a</div>"
                                          << "x" << QByteArray("<divx>a</divx>");
        QTest::newRow("at the name's start") << "<|b>a</b>"
                                             << "s" << QByteArray("<sb>a</sb>");
        QTest::newRow("end tag's name") << "<div>a</div|>"
                                        << "x" << QByteArray("<divx>a</divx>");
        QTest::newRow("several letters") << "<b|>a</b>"
                                         << "lockquote" << QByteArray("<blockquote>a</blockquote>");
        QTest::newRow("backspace") << "<div|>a</div>"
                                   << "\b" << QByteArray("<di>a</di>");
        // The name passes through empty, and the partner with it, yet the two stay linked, so the
        // new letters go into both.
        QTest::newRow("emptied and typed anew") << "<div|>a</div>"
                                                << "\b\b\bspan" << QByteArray("<span>a</span>");
        QTest::newRow("inner of the same name") << "<div><div| id=\"k\">a</div></div>"
                                                << "x" << QByteArray("<div><divx id=\"k\">a</divx></div>");
        QTest::newRow("attributes after the name") << "<div|\r\n class=\"a\">\r\nx</div>"
                                                   << "x" << QByteArray("<divx\r\n class=\"a\">\r\nx</divx>");
        // The space turns what follows into an attribute, so neither it nor the "c" reaches the
        // end tag.
        QTest::newRow("a space ends the name") << "<div|>a</div>"
                                               << " c" << QByteArray("<div c>a</div>");
        QTest::newRow("no partner") << "<p|>a<p>b"
                                    << "x" << QByteArray("<px>a<p>b");
        QTest::newRow("in an attribute") << "<div id=\"a|\">a</div>"
                                         << "x" << QByteArray("<div id=\"ax\">a</div>");
        // Here the pair is looked up again after each Backspace and after the "n", even while both
        // names are empty: div, di, d, nothing, n, nav.
        QTest::newRow("emptied, the caret resting, typed anew") << "<div|>x</div>"
                                                                << "\b~\b~\b~n~av" << QByteArray("<nav>x</nav>");
        QTest::newRow("a hanzi after an end tag's name") << "<a href=\"t.html\"\n>表格</a|\n>"
                                                         << "中" << QByteArray("<a href=\"t.html\"\n>表格</a中\n>");
        // The hanzi ends the following for good: the "i" typed after it is a plain letter, but the
        // end tag stays "b".
        QTest::newRow("a hanzi after a start tag's name") << "<b|>x</b>"
                                                          << "中i" << QByteArray("<b中i>x</b>");
    }
    void renameFollows()
    {
        QFETCH(QString, page);
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        SourceEditor editor;
        load(editor, page);
        for (const QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(&editor, Qt::Key_Backspace);
            else if (c == u'~')
                editor.markTagPair();
            else if (c.unicode() >= 0x80) { // a key with its character, as a keyboard layout gives it
                // QTest::keyClicks() reduces characters to Latin-1, which has no hanzi, so the key
                // event is built by hand with the character as its text.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(&editor, &press);
            } else
                QTest::keyClicks(&editor, QString(c));
        }
        QCOMPARE(editor.documentBytes(), expected);
    }

    // One key in the name and its partner's new name are one undo step, and one change.
    void renameIsOneUndoStep()
    {
        SourceEditor editor;
        load(editor, QStringLiteral("<div><div|>a</div></div>"));
        // Created after load(), so that setting the page is not counted among the changes.
        QSignalSpy changes(&editor, &SourceEditor::documentChanged);
        QTest::keyClicks(&editor, QStringLiteral("x"));
        QCOMPARE(editor.documentBytes(), QByteArray("<div><divx>a</divx></div>"));
        QCOMPARE(changes.size(), 1);
        // Both marks have grown over the new letter without another markTagPair().
        QCOMPARE(shownMarks(editor), QStringLiteral("<div><[divx]>a</[divx]></div>"));
        QTest::keyClicks(&editor, QStringLiteral("y"));
        // Takes back the "y" in both tags but leaves the "x": keys typed in a row are separate
        // steps, not one merged run of typing.
        editor.undo();
        QCOMPARE(editor.documentBytes(), QByteArray("<div><divx>a</divx></div>"));
        editor.undo();
        QCOMPARE(editor.documentBytes(), QByteArray("<div><div>a</div></div>"));
        editor.redo();
        QCOMPARE(editor.documentBytes(), QByteArray("<div><divx>a</divx></div>"));
        // Undone and redone, the name is not renamed again: typing goes on as plain typing
        // until the caret rests in the name once more.
        editor.undo();
        editor.undo();
        // Offset 9 is just behind the inner name: five bytes of "<div>" and four of "<div".
        editor.showPosition(9);
        editor.markTagPair();
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QCOMPARE(editor.documentBytes(), QByteArray("<div><di>a</di></div>"));
    }

    // A committed input method text renames as typing does; text being composed does not.
    void inputMethod()
    {
        SourceEditor editor;
        load(editor, QStringLiteral("<i|>a</i>"));
        QInputMethodEvent commit;
        // Two letters arrive in one event and both go to the partner, "i" becoming "ins" in each
        // tag.
        commit.setCommitString(QStringLiteral("ns"));
        QApplication::sendEvent(&editor, &commit);
        QCOMPARE(editor.documentBytes(), QByteArray("<ins>a</ins>"));
        QInputMethodEvent composing(QStringLiteral("x"), {});
        QApplication::sendEvent(&editor, &composing);
        // The text being composed already shows in the start tag's bytes, while the end tag keeps
        // the last committed name.
        QCOMPARE(editor.documentBytes(), QByteArray("<insx>a</ins>"));
    }

    // The document's encoding carries the new name: GB18030 bytes around the tags stay theirs.
    void renameInAGb18030Page()
    {
        SourceEditor editor;
        editor.setDocumentBytes("\xd6\xd0<b>\xce\xc4</b>");
        // Counted in the page's own bytes the place would be 4, which in the editor is before the
        // "b".
        editor.showPosition(4 + 1); // UTF-8 "中" is 3 bytes: after "<b"
        editor.markTagPair();
        QTest::keyClicks(&editor, QStringLiteral("ig"));
        QCOMPARE(editor.documentBytes(), QByteArray("\xd6\xd0<big>\xce\xc4</big>"));
    }

    void folding_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("hidden"); // a line that fold all hides
        QTest::newRow("nested element") << QByteArray("<html>\r\n<body>\r\n<div>\r\n<p>a</p>\r\n</div>\r\n</body>\r\n"
                                                      "</html>\r\n")
                                        << 3;
        QTest::newRow("comment") << QByteArray("<!--\r\na\r\nb\r\n-->\r\n") << 1;
        QTest::newRow("ASP block") << QByteArray("<%\r\nx = 1\r\ny = 2\r\n%>\r\n") << 1;
        QTest::newRow("script block") << QByteArray("<script>\r\nfunction f() {\r\n  g();\r\n}\r\n</script>\r\n") << 2;
        QTest::newRow("style element") << QByteArray("<style>\r\nbody {\r\n  color: red;\r\n}\r\np { }\r\n</style>\r\n")
                                       << 2;
    }
    void folding()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, hidden);
        SourceEditor editor;
        editor.setDocumentBytes(page);
        QVERIFY(editor.marginWidth(2) > 0);
        editor.foldEverything();
        QVERIFY(lineShown(editor, 0));
        QVERIFY(!lineShown(editor, hidden));
        editor.unfoldEverything();
        QVERIFY(lineShown(editor, hidden));

        // Folded again so that there is something hidden for the switch to bring back.
        editor.foldEverything();
        editor.setFoldingEnabled(false); // nothing stays hidden without the margin
        QCOMPARE(editor.marginWidth(2), 0);
        QVERIFY(lineShown(editor, hidden));
        // With folding off the command must do nothing, as no margin would be there to open the
        // folds with.
        editor.foldEverything();
        QVERIFY(lineShown(editor, hidden));
        editor.setFoldingEnabled(true);
        QVERIFY(editor.marginWidth(2) > 0);
    }

    // Rules fold one by one, in a page's style element and in a style sheet; the folds follow
    // typing once the caret rests.
    void cssRulesAndTyping()
    {
        SourceEditor editor;
        editor.setDocumentBytes("<style>\r\nbody {\r\n  color: red;\r\n}\r\np {\r\n  margin: 0;\r\n}\r\n</style>\r\n");
        editor.foldEverything();
        editor.unfoldEverything();
        editor.SendScintilla(QsciScintilla::SCI_TOGGLEFOLD, 1UL);
        QVERIFY(!lineShown(editor, 2));
        QVERIFY(lineShown(editor, 4) && lineShown(editor, 5));

        SourceEditor sheet;
        // Set before the text, since a bare sheet has no style element to show that its content is
        // CSS.
        sheet.setCssDocument(true);
        sheet.setDocumentBytes("a {\r\n  b: c;\r\n}\r\nd {\r\n  e: f;\r\n}\r\n");
        sheet.foldEverything();
        QVERIFY(!lineShown(sheet, 1) && lineShown(sheet, 3) && !lineShown(sheet, 4));

        SourceEditor typed;
        typed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&typed));
        typed.setDocumentBytes("x\r\n");
        QTest::keyClicks(&typed, QStringLiteral("<!--\ra\r-->"));
        auto header = [&typed] {
            // The UL matters: a plain 0 could also be read as a null pointer and would fit several
            // SendScintilla() overloads.
            return typed.SendScintilla(QsciScintilla::SCI_GETFOLDLEVEL, 0UL) & QsciScintilla::SC_FOLDLEVELHEADERFLAG;
        };
        QTRY_VERIFY(header());
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestTagPairs)
#include "test_tag_pairs.moc"
