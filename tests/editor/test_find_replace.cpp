// Find and replace over the text as shown, and go to line: a table of replace-all cases (case,
// whole word, Chinese, stray bytes, and the regular expressions that once froze the window or
// said something untrue: catastrophic backtracking, the engine's limit, empty matches, anchors
// on CR LF and LF, captures over stray and zero bytes), each with its message; find next and
// previous with wrap-around and empty matches; a long search cancelled, and one stopped by
// typing, with the document as it was; the result line as a screen reader gets it; the
// selection scope, one undo step, and the clamped line.
#include "EditorInput.h"
#include "editor/EditorAccessible.h"
#include "editor/FindReplaceDialog.h"
#include "editor/GoToLineDialog.h"
#include "editor/SourceEditor.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

QByteArray lines(const QByteArray &line, int count, const QByteArray &end)
{
    QByteArray page;
    for (int i = 0; i < count; ++i)
        page += line + end;
    return page;
}

struct Fixture {
    SourceEditor editor;
    editor::FindReplaceDialog dialog{&editor, nullptr};
    explicit Fixture(const QByteArray &bytes) { editor.setDocumentBytes(bytes); }
    void set(const char *name, bool on) { dialog.findChild<QCheckBox *>(QString::fromUtf8(name))->setChecked(on); }
    void type(const QString &find, const QString &replace = QString())
    {
        dialog.findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->setText(find);
        dialog.findChild<QLineEdit *>(QStringLiteral("ReplaceTextBox"))->setText(replace);
    }
    // Runs one of the dialog's searches to its end; false when none started.
    bool run(bool (editor::FindReplaceDialog::*search)())
    {
        QSignalSpy done(&dialog, &editor::FindReplaceDialog::searched);
        if (!(dialog.*search)())
            return false;
        return done.wait(60000);
    }
    bool next() { return run(&editor::FindReplaceDialog::findNext); }
    bool previous() { return run(&editor::FindReplaceDialog::findPrevious); }
    long selectionStart() const { return editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART); }
    long selectionEnd() const { return editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND); }
};

const QString TooComplex = QStringLiteral("表达式太复杂，无法完成查找，文档未改动");

} // namespace

class TestFindReplace : public QObject {
    Q_OBJECT

private slots:
    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("options"); // c = match case, w = whole word, r = regex
        QTest::addColumn<QString>("with");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("message"); // a message ending in … is its beginning
        auto row = [](const char *name, const QByteArray &file, const char *find, const char *options, const char *with,
                      const QByteArray &saved, const QString &message) {
            QTest::newRow(name) << file << QString::fromUtf8(find) << QString::fromUtf8(options)
                                << QString::fromUtf8(with) << saved << message;
        };
        auto replaced = [](int n) { return QStringLiteral("已替换 %1 处").arg(n); };
        row("any case", "Ab ab AB", "ab", "", "x", "x x x", replaced(3));
        row("match case", "Ab ab AB", "ab", "c", "x", "Ab x AB", replaced(1));
        row("whole word", "cat concat cat_ cat.", "cat", "w", "dog", "dog concat cat_ dog.", replaced(2));
        row("plain text is not a pattern", "a.b axb", "a.b", "", "-", "- axb", replaced(1));
        row("regex with captures", "a1 b2", "([a-z])(\\d)", "r", "\\2\\1", "1a 2b", replaced(2));
        row("Chinese", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4", "文", "", "字", "\xD6\xD0\xD7\xD6\xD6\xD0\xD7\xD6",
            replaced(2));
        row("Chinese whole word", "\xD6\xD0 \xD6\xD0\xCE\xC4", "中", "w", "x", "x \xD6\xD0\xCE\xC4", replaced(1));
        row("stray bytes untouched", hex("80610081ff61c3"), "a", "", "bb", hex("8062620081ff6262c3"), replaced(2));
        row("dot over a stray byte", hex("3c80") + "><a>", "<.>", "r", "[]", "[][]", replaced(2));
        row("nothing found", "abc", "z", "", "y", "abc", QStringLiteral("找不到“z”"));
        row("group 10 is not group 1 and a 0", "abcdefghij", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "r", "\\10", "j",
            replaced(1));

        // Backtracking that explodes but ends: the true answer, however long it takes.
        row("catastrophic", lines(QByteArray(18, 'a') + '!', 2, "\r\n"), "(a+)+$", "r", "x",
            lines(QByteArray(18, 'a') + '!', 2, "\r\n"), QStringLiteral("找不到“(a+)+$”"));
        // Past the engine's limit: said so, and nothing replaced, not even the match before it.
        row("engine limit", QByteArray(32, 'a') + '!', "(a+)+$", "r", "x", QByteArray(32, 'a') + '!', TooComplex);
        row("engine limit after a match", "foo " + QByteArray(32, 'a') + '!', "foo|(a+)+$", "r", "x",
            "foo " + QByteArray(32, 'a') + '!', TooComplex);

        // Empty matches, and CR LF as one line end for ^, $ and .
        row("^ on CR LF", "a\r\nb\r\n", "^", "r", "> ", "> a\r\n> b\r\n", replaced(2));
        row("^ on LF", "a\nb", "^", "r", "> ", "> a\n> b", replaced(2));
        row("$ on CR LF", "a\r\nb", "$", "r", ";", "a;\r\nb;", replaced(2));
        row("$ on LF, the empty last line too", "a\nb\n", "$", "r", ";", "a;\nb;\n;", replaced(3));
        row("^(.*)$ on CR LF", "text\r\nmore", "^(.*)$", "r", "<p>\\1</p>", "<p>text</p>\r\n<p>more</p>", replaced(2));
        row("^(.*)$ on LF", "text\nmore\n", "^(.*)$", "r", "<p>\\1</p>", "<p>text</p>\n<p>more</p>\n", replaced(2));
        row("dot never takes CR", "a\r\nab", "a.", "r", "X", "a\r\nX", replaced(1));
        row("empty matches between characters", "ab", "x*", "r", "-", "-a-b-", replaced(3));

        // Captures and \0 write back the bytes they cover.
        row("capture over a stray byte", hex("618062"), "a(.)b", "r", "<\\1>", hex("3c803e"), replaced(1));
        row("\\0 over stray and zero bytes",
            hex("78007920"
                "78ff79"),
            "x.y", "r", "[\\0]",
            hex("5b7800795d20"
                "5b78ff795d"),
            replaced(2));
        row("capture over a zero byte", hex("0062"), "(.)b", "r", "\\1\\1", hex("0000"), replaced(1));
    }

    void replaceAll()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, find);
        QFETCH(QString, options);
        QFETCH(QString, with);
        QFETCH(QByteArray, saved);
        QFETCH(QString, message);
        Fixture f(file);
        f.set("MatchCaseBox", options.contains(QLatin1Char('c')));
        f.set("WholeWordBox", options.contains(QLatin1Char('w')));
        f.set("RegexBox", options.contains(QLatin1Char('r')));
        f.type(find, with);
        QSignalSpy changes(&f.editor, &SourceEditor::documentChanged);
        const bool started = f.run(&editor::FindReplaceDialog::replaceAll);
        QVERIFY(started);
        QCOMPARE(f.editor.documentBytes().toHex(' '), saved.toHex(' '));
        QCOMPARE(f.dialog.status(), message);
        QCOMPARE(changes.count(), saved == file ? 0 : 1);
        if (saved != file) {
            f.editor.undo(); // one undo step brings the whole text back
            QCOMPARE(f.editor.documentBytes().toHex(' '), file.toHex(' '));
        }
    }

    // What is refused before any search starts says why in Chinese, where in the pattern as
    // typed (in characters), and keeps the engine's own words on a line of their own.
    void refusedBeforeSearching_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("message");
        auto row = [](const char *name, const char *find, bool wholeWord, const char *with, const char *message) {
            QTest::newRow(name) << QString::fromUtf8(find) << wholeWord << QString::fromUtf8(with)
                                << QString::fromUtf8(message);
        };
        row("open parenthesis", "a(b", false, "x",
            "正则表达式有误：缺少右括号“)”（在表达式末尾）\n"
            "引擎原文：missing closing parenthesis");
        row("counted in characters, not bytes", "中文)x", false, "x",
            "正则表达式有误：多了一个右括号“)”（第 3 个字符处）\n"
            "引擎原文：unmatched closing parenthesis");
        row("whole word wraps the pattern", "中\\Cb", true, "x",
            "正则表达式有误：不支持“\\C”（匹配单个字节）（第 4 个字符处）\n"
            "引擎原文：using \\C is disabled by the application");
        row("\\C", "a\\Cb", false, "x",
            "正则表达式有误：不支持“\\C”（匹配单个字节）（第 4 个字符处）\n"
            "引擎原文：using \\C is disabled by the application");
        row("a group past the last", "(a)(b)", false, "\\99",
            "替换内容中的“\\99”引用了不存在的分组：表达式中只有 2 个分组");
        row("a group without any", "ab", false, "[\\1]", "替换内容中的“\\1”引用了不存在的分组：表达式中没有分组");
    }
    void refusedBeforeSearching()
    {
        QFETCH(QString, find);
        QFETCH(bool, wholeWord);
        QFETCH(QString, with);
        QFETCH(QString, message);
        Fixture f("ab ab");
        f.set("RegexBox", true);
        f.set("WholeWordBox", wholeWord);
        f.type(find, with);
        QVERIFY(!f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.dialog.status(), message);
        QVERIFY(!f.run(&editor::FindReplaceDialog::replace));
        QCOMPARE(f.editor.documentBytes(), QByteArray("ab ab"));
        QVERIFY(!f.editor.isUndoAvailable());
    }

    // A result past the bound is refused whole, however it grows (many small matches, each
    // replaced by a long text): the document stays as it was and the program goes on.
    void replaceAllTooLarge()
    {
        const QByteArray page(100 * 1024, 'x');
        Fixture f(page);
        f.set("RegexBox", true);
        f.type(QStringLiteral("x"), QString(32767, QLatin1Char('y')));
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.dialog.status(), QStringLiteral("替换后的文本将超过 256 MB 的上限，没有替换，文档未改动"));
        QVERIFY(f.editor.documentBytes() == page);
        QVERIFY(!f.editor.isUndoAvailable());
        f.type(QStringLiteral("x"), QStringLiteral("yy")); // a result within the bound is made
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.dialog.status(), QStringLiteral("已替换 102400 处"));
        QCOMPARE(f.editor.documentBytes().size(), 2 * page.size());
    }

    void findWrapsAroundOrSaysSo()
    {
        Fixture f("x a x");
        f.type(QStringLiteral("x"));
        f.editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, 5L);
        QVERIFY(f.next());
        QCOMPARE(f.selectionStart(), 0L);
        QCOMPARE(f.dialog.status(), QStringLiteral("已到末尾，从开头继续查找"));
        QVERIFY(f.next());
        QCOMPARE(f.selectionStart(), 4L);
        QCOMPARE(f.dialog.status(), QString());
        QVERIFY(f.previous());
        QCOMPARE(f.selectionStart(), 0L);
        f.set("WrapBox", false);
        QVERIFY(f.previous());
        QCOMPARE(f.dialog.status(), QStringLiteral("找不到“x”"));
        QCOMPARE(f.selectionStart(), 0L); // the selection stays
    }

    // An empty match is a place: find next steps from line start to line start, previous back.
    void findEmptyMatches()
    {
        Fixture f("ab\r\ncd\r\nef");
        f.set("RegexBox", true);
        f.type(QStringLiteral("^"));
        for (const long expected : {4L, 8L, 0L}) {
            QVERIFY(f.next());
            QCOMPARE(f.selectionStart(), expected);
            QCOMPARE(f.selectionEnd(), expected);
        }
        QVERIFY(f.previous()); // from 0: wraps to the last
        QCOMPARE(f.selectionStart(), 8L);
        QVERIFY(f.previous());
        QCOMPARE(f.selectionStart(), 4L);
    }

    void replaceOneThenFindNext()
    {
        Fixture f("ab ab");
        f.type(QStringLiteral("ab"), QStringLiteral("中"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replace)); // nothing selected yet: finds the first
        QCOMPARE(f.editor.selectedText(), QStringLiteral("ab"));
        QCOMPARE(f.editor.documentBytes(), QByteArray("ab ab"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replace));
        QCOMPARE(f.editor.documentBytes(), QByteArray("\xD6\xD0 ab"));
        QCOMPARE(f.selectionStart(), 4L); // the next one (中 is three bytes in the editor)
    }

    // A search that would run for minutes: the window goes on answering, progress and 取消
    // appear, and 取消 leaves the document exactly as it was. Typing into the document stops a
    // search too, and its result is not used.
    void longSearchIsCancelled()
    {
        const QByteArray page = lines(QByteArray(22, 'a') + '!', 1000, "\r\n");
        Fixture f(page);
        f.set("RegexBox", true);
        f.type(QStringLiteral("(a+)+$"), QStringLiteral("x"));
        f.dialog.show();
        QSignalSpy done(&f.dialog, &editor::FindReplaceDialog::searched);
        QVERIFY(f.dialog.replaceAll());
        auto *cancel = f.dialog.findChild<QPushButton *>(QStringLiteral("FindCancelButton"));
        QTRY_VERIFY(cancel->isVisible()); // the event loop runs meanwhile
        QVERIFY(f.dialog.findChild<QProgressBar *>(QStringLiteral("FindProgress"))->isVisible());
        QCOMPARE(f.dialog.status(), QStringLiteral("正在查找…"));
        QVERIFY(!f.dialog.replaceAll()); // one search at a time
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(done.wait());
        QCOMPARE(f.dialog.status(), QStringLiteral("已取消查找，文档未改动"));
        QVERIFY(f.editor.documentBytes() == page);
        QVERIFY(!f.editor.isUndoAvailable());
        QVERIFY(!cancel->isVisible());

        QVERIFY(f.dialog.findNext());
        f.editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
        insertAtCaret(f.editor, QStringLiteral("z"));
        QVERIFY(done.wait());
        QCOMPARE(f.dialog.status(), QStringLiteral("查找期间文档已修改，请重新查找"));
        QVERIFY(f.editor.documentBytes() == "z" + page);
        f.dialog.close();
    }

    // The result line reaches a screen reader: its name and description are the result, and
    // each change is announced.
    void resultLineIsAnnounced()
    {
        static QStringList names;
        Fixture f("abc");
        auto *line = f.dialog.findChild<QLabel *>(QStringLiteral("FindStatus"));
        editor::setAccessibilityEventSink([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::NameChanged && event->object()->objectName() == "FindStatus")
                names << QAccessible::queryAccessibleInterface(event->object())->text(QAccessible::Name);
        });
        f.type(QStringLiteral("z"), QStringLiteral("y"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        f.type(QStringLiteral("b"), QStringLiteral("y"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        editor::setAccessibilityEventSink({});
        QCOMPARE(names, QStringList({QStringLiteral("找不到“z”"), QStringLiteral("查找结果"),
                                     QStringLiteral("已替换 1 处")})); // typing clears the line
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("已替换 1 处"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("已替换 1 处"));
    }

    // A selection over several lines is the scope; one within a line fills the find box.
    void selectionScope()
    {
        Fixture f("a\r\na\r\na");
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 4L);
        f.dialog.showReplace();
        QVERIFY(f.dialog.findChild<QCheckBox *>(QStringLiteral("SelectionOnlyBox"))->isChecked());
        f.type(QStringLiteral("a"), QStringLiteral("bb"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.editor.documentBytes(), QByteArray("bb\r\nbb\r\na"));
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.dialog.status(), QStringLiteral("找不到“a”")); // the scope grew with the text

        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 0L, 2L);
        f.dialog.showFind();
        QCOMPARE(f.dialog.findChild<QLineEdit *>(QStringLiteral("FindTextBox"))->text(), QStringLiteral("bb"));
        QVERIFY(!f.dialog.findChild<QCheckBox *>(QStringLiteral("SelectionOnlyBox"))->isEnabled());
        f.dialog.close();
    }

    // Edits made while the dialog is open move the scope with its text: 全部替换 replaces in
    // what was selected, wherever it has gone. A scope whose text is deleted is dropped, said so.
    void scopeFollowsEdits_data()
    {
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("dropped");
        // "a\r\na\r\na\r\na" with its second and third lines (bytes 3 to 7) the scope.
        QTest::newRow("a line added above") << 0L << 0L << "a\r\n" << QByteArray("a\r\na\r\nb\r\nb\r\na") << false;
        QTest::newRow("added at its start") << 3L << 3L << "a" << QByteArray("a\r\nab\r\nb\r\na") << false;
        QTest::newRow("added inside") << 6L << 6L << "a" << QByteArray("a\r\nb\r\nbb\r\na") << false;
        QTest::newRow("added at its end") << 7L << 7L << "a" << QByteArray("a\r\nb\r\nba\r\na") << false;
        QTest::newRow("a line removed above") << 0L << 3L << "" << QByteArray("b\r\nb\r\na") << false;
        QTest::newRow("replaced over its start") << 2L << 4L << "\nz" << QByteArray("a\r\nz\r\nb\r\na") << false;
        QTest::newRow("a line removed inside") << 3L << 6L << "" << QByteArray("a\r\nb\r\na") << false;
        QTest::newRow("its text deleted") << 3L << 7L << "" << QByteArray("b\r\n\r\nb") << true;
        QTest::newRow("deleted with more") << 1L << 9L << "" << QByteArray("bb") << true;
    }
    void scopeFollowsEdits()
    {
        QFETCH(long, start);
        QFETCH(long, end);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        QFETCH(bool, dropped);
        Fixture f("a\r\na\r\na\r\na");
        f.editor.SendScintilla(QsciScintilla::SCI_SETSEL, 3L, 7L);
        f.dialog.showReplace();
        f.type(QStringLiteral("a"), QStringLiteral("b"));
        auto *only = f.dialog.findChild<QCheckBox *>(QStringLiteral("SelectionOnlyBox"));
        QVERIFY(only->isChecked());
        f.editor.replaceRange(start, end, text, SourceEditor::Caret::Unchanged);
        QCOMPARE(only->isChecked(), !dropped);
        QCOMPARE(f.dialog.status(), dropped ? QStringLiteral("选定范围已被删除，将在整个文档中查找") : QString());
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.editor.documentBytes(), saved);
        f.editor.undo(); // its undo is an edit too: the scope stays where the replacements were
        QVERIFY(f.run(&editor::FindReplaceDialog::replaceAll));
        QCOMPARE(f.editor.documentBytes(), saved);
        f.dialog.close();
    }

    void goToLineIsClamped()
    {
        SourceEditor e;
        e.setDocumentBytes("one\r\ntwo\r\nthree");
        for (auto [asked, line] : {std::pair{0, 1}, {2, 2}, {99, 3}, {-5, 1}}) {
            editor::goToLine(&e, asked);
            QCOMPARE(e.caretLine(), line);
            QCOMPARE(e.caretColumn(), 1);
        }
        editor::GoToLineDialog dialog(&e, nullptr);
        auto *box = dialog.findChild<QSpinBox *>(QStringLiteral("LineNumberBox"));
        QCOMPARE(box->maximum(), 3);
        QVERIFY(dialog.findChild<QLabel *>()->text().contains(QStringLiteral("1 - 3")));
        box->setValue(2);
        dialog.accept();
        QCOMPARE(e.caretLine(), 2);
    }
};

QTEST_MAIN(TestFindReplace)
#include "test_find_replace.moc"
