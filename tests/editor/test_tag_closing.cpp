// Closing tags and completion in the real editor, typed with keys: a typed '>' puts the start
// tag's end tag after the caret (one undo step with it), a typed "</" ends the element open there
// and the rest of that end tag typed by habit is typed over, the list comes as soon as a name is
// begun where names fit, and a name taken from it goes in alone, as the document's bytes, in a
// GB18030 and a UTF-8 document alike.
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"

#include <QtTest>

using codepage::Encoding;

Q_DECLARE_METATYPE(codepage::Encoding)

namespace {

QByteArray encoded(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : codepage::toGb(text);
}

// An editor holding text in encoding, with the caret where its '|' was.
void load(SourceEditor &e, const QString &marked, Encoding encoding)
{
    const qsizetype at = marked.indexOf(u'|');
    QString text = marked;
    text.remove(at, 1);
    e.setDocumentBytes(encoded(text, encoding), encoding);
    e.showPosition(long(text.left(at).toUtf8().size()));
}

// The document's bytes and the caret (in the editor's UTF-8 form) that text with its '|' stands for.
void expect(SourceEditor &e, const QString &marked, Encoding encoding)
{
    const qsizetype at = marked.indexOf(u'|');
    QString text = marked;
    text.remove(at, 1);
    QCOMPARE(e.documentBytes().toHex(' '), encoded(text, encoding).toHex(' '));
    QCOMPARE(e.caretPosition(), long(text.left(at).toUtf8().size()));
}

// Each key as the event loop delivers it: what it posts for later (a list for a letter that
// begins a word) comes before the next key.
void type(SourceEditor &e, const QString &keys)
{
    for (QChar c : keys) {
        QTest::keyClick(&e, c.toLatin1());
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

class TestTagClosing : public QObject {
    Q_OBJECT
private slots:
    void closing_data();
    void closing();
    void oneUndoStep();
    void switches();
    void accepting_data();
    void accepting();
    void listKeys();
    void listFilters();
    void listOnNameBegun_data();
    void listOnNameBegun();
    void largePage();
    void largePageWindow_data();
    void largePageWindow();
};

void TestTagClosing::closing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("div") << "中文|"
                         << "<div>"
                         << "中文<div>|</div>";
    QTest::newRow("attributes") << "<p>|"
                                << "<a href=\"x.htm\">"
                                << "<p><a href=\"x.htm\">|</a>";
    QTest::newRow("case kept") << "|"
                               << "<DIV>"
                               << "<DIV>|</DIV>";
    QTest::newRow("void") << "文|"
                          << "<br>"
                          << "文<br>|";
    QTest::newRow("self-closing") << "|"
                                  << "<img src=x />"
                                  << "<img src=x />|";
    QTest::newRow("'>' in a value") << "|"
                                    << "<a title=\"a>"
                                    << "<a title=\"a>|";
    QTest::newRow("server block") << "<% |%>"
                                  << "<div>"
                                  << "<% <div>|%>";
    QTest::newRow("comment") << "<!-- 注 | -->"
                             << "<div>"
                             << "<!-- 注 <div>| -->";
    QTest::newRow("script") << "<script>|</script>"
                            << "<b>"
                            << "<script><b>|</script>";
    QTest::newRow("style") << "<style>|</style>"
                           << "<b>"
                           << "<style><b>|</style>";
    QTest::newRow("end tag follows") << "<div|</div>"
                                     << ">"
                                     << "<div>|</div>";
    QTest::newRow("end tag follows after a line end") << "<td|\r\n</TD>"
                                                      << ">"
                                                      << "<td>|\r\n</TD>";
    QTest::newRow("end tag of the innermost") << "<ul><li>项|"
                                              << "</"
                                              << "<ul><li>项</li>|";
    QTest::newRow("end tag, case as written") << "<TABLE><TR>|"
                                              << "</"
                                              << "<TABLE><TR></TR>|";
    QTest::newRow("end tag after ended ones") << "<div><p>x</p>|"
                                              << "</"
                                              << "<div><p>x</p></div>|";
    QTest::newRow("end tag: none open") << "<p>x</p>|"
                                        << "</"
                                        << "<p>x</p></|";
    QTest::newRow("end tag in a comment") << "<b><!-- |"
                                          << "</"
                                          << "<b><!-- </|";
    QTest::newRow("end tag typed over by habit") << "<ul><li>项|"
                                                 << "</li>"
                                                 << "<ul><li>项</li>|";
    QTest::newRow("end tag typed over, any case") << "<TABLE><TR>|"
                                                  << "</tr>"
                                                  << "<TABLE><TR></TR>|";
    QTest::newRow("end tag, then other keys") << "<ul><li>项|"
                                              << "</ul>"
                                              << "<ul><li>项</li>ul>|";
    // Found on real pages.
    QTest::newRow("end tag of the element the walk has open") << "<div><p>x<span>y</span><div>z</div>|"
                                                              << "</"
                                                              << "<div><p>x<span>y</span><div>z</div></div>|";
    QTest::newRow("textarea") << "<textarea>ab|c</textarea>"
                              << "<b>"
                              << "<textarea>ab<b>|c</textarea>";
    QTest::newRow("title") << "<title>文|</title>"
                           << "<b>"
                           << "<title>文<b>|</title>";
}

void TestTagClosing::closing()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    for (Encoding encoding : {Encoding::Gb18030, Encoding::Utf8}) {
        SourceEditor e;
        e.setCompletionEnabled(false); // the list would take keys typed after '<'
        load(e, before, encoding);
        type(e, typed);
        expect(e, after, encoding);
    }
}

void TestTagClosing::oneUndoStep()
{
    for (Encoding encoding : {Encoding::Gb18030, Encoding::Utf8}) {
        SourceEditor e;
        e.setCompletionEnabled(false);
        load(e, "中|", encoding);
        type(e, "<div");
        QSignalSpy changes(&e, &SourceEditor::documentChanged);
        type(e, ">");
        QCOMPARE(changes.count(), 1);
        expect(e, "中<div>|</div>", encoding);
        e.undo();
        expect(e, "中<div|", encoding);
        e.redo();
        QCOMPARE(e.documentBytes(), encoded("中<div></div>", encoding));
    }
}

void TestTagClosing::switches()
{
    SourceEditor e;
    e.setTagClosingEnabled(false);
    e.setCompletionEnabled(false);
    load(e, "<ul><li>|", Encoding::Gb18030);
    type(e, "<b></b>");
    expect(e, "<ul><li><b></b>|", Encoding::Gb18030);
    QVERIFY(!e.isListActive());
    e.setCompletionEnabled(true);
    type(e, "<");
    QVERIFY(e.isListActive());
}

void TestTagClosing::accepting_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed"); // then Return or Tab
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    for (Encoding encoding : {Encoding::Gb18030, Encoding::Utf8}) {
        const QByteArray name = codepage::encodingName(encoding).toUtf8();
        QTest::newRow(name + ": element") << encoding << "中文 |"
                                          << "<tex" << int(Qt::Key_Return) << "中文 <textarea|";
        QTest::newRow(name + ": typed case replaced") << encoding << "中文 |"
                                                      << "<TAB" << int(Qt::Key_Tab) << "中文 <table|";
        QTest::newRow(name + ": attribute with quotes") << encoding << "中|"
                                                        << "<div cl" << int(Qt::Key_Return) << "中<div class=\"|\"";
        QTest::newRow(name + ": deprecated, mark left out")
            << encoding << "|中"
            << "<body bgc" << int(Qt::Key_Tab) << "<body bgcolor=\"|\"中";
        QTest::newRow(name + ": value") << encoding << "页|"
                                        << "<form method=\"po" << int(Qt::Key_Return) << "页<form method=\"post|";
        QTest::newRow(name + ": reference, character left out") << encoding << "文|"
                                                                << "&co" << int(Qt::Key_Return) << "文&copy;|";
        QTest::newRow(name + ": CSS value") << encoding << "<p style=\"|\">中"
                                            << "color:gr" << int(Qt::Key_Tab) << "<p style=\"color:gray|\">中";
    }
}

void TestTagClosing::accepting()
{
    QFETCH(Encoding, encoding);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, after);
    SourceEditor e;
    e.show();
    load(e, before, encoding);
    type(e, typed);
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key(key));
    QVERIFY(!e.isListActive());
    expect(e, after, encoding);
}

void TestTagClosing::listKeys()
{
    // Esc closes the list, a word that nothing fits hides it, Return without it ends the line;
    // Ctrl+Space asks for it where it does not come by itself.
    SourceEditor e;
    e.show();
    load(e, "中|", Encoding::Gb18030);
    type(e, "<");
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.isListActive());
    type(e, "zzq");
    QVERIFY(!e.isListActive());
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "中<zzq\r\n|", Encoding::Gb18030);
    // Return with nothing typed into the list, or with the caret gone elsewhere, ends the line.
    load(e, "中|", Encoding::Utf8);
    type(e, "<");
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "中<\r\n|", Encoding::Utf8);
    type(e, "<ta");
    QVERIFY(e.isListActive());
    e.showPosition(0);
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "\r\n|中<\r\n<ta", Encoding::Utf8);
    load(e, "<!-- <tab| -->", Encoding::Gb18030);
    QTest::keyClick(&e, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "<!-- <table| -->", Encoding::Gb18030);
    type(e, " ");
    QVERIFY(!e.isListActive()); // in a comment the list waits to be asked for
    // An attribute whose '=' is there already: its name alone.
    load(e, "<input ty|=\"x\">", Encoding::Utf8);
    QTest::keyClick(&e, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "<input type|=\"x\">", Encoding::Utf8);
}

void TestTagClosing::listFilters()
{
    // The list holds the names that start with the typed word, the most used first and the rest
    // by name, narrowed and widened again as it changes: the first item is the chosen one (div,
    // not dialog), its last item (End) is the last of those.
    SourceEditor e;
    e.show();
    load(e, "中|", Encoding::Utf8);
    type(e, "<di");
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "中<div|", Encoding::Utf8);
    load(e, "中|", Encoding::Utf8);
    type(e, "<di");
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "中<dir|", Encoding::Utf8);
    load(e, "中|", Encoding::Utf8);
    type(e, "<dia");
    QTest::keyClick(&e, Qt::Key_Backspace);
    QTest::keyClick(&e, Qt::Key_Backspace);
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_End);
    QTest::keyClick(&e, Qt::Key_Return);
    expect(e, "中<dt|", Encoding::Utf8);
}

void TestTagClosing::listOnNameBegun_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed"); // then Tab, when a list is to come
    QTest::addColumn<QString>("after"); // empty: no list comes
    const QString sheet = "<style>\r\nbody {\r\n  %1\r\n}\r\n</style>";
    QTest::newRow("attribute in an existing tag") << "<img src=\"a.png\" |>"
                                                  << "alt"
                                                  << "<img src=\"a.png\" alt=\"|\">";
    QTest::newRow("attribute before another") << "<a |href=\"x\">"
                                              << "targ"
                                              << "<a target=\"|\"href=\"x\">";
    QTest::newRow("CSS property on a line of its own") << sheet.arg("|") << "font-we" << sheet.arg("font-weight|");
    QTest::newRow("CSS value on a line of its own") << sheet.arg("color: |;") << "gra" << sheet.arg("color: gray|;");
    QTest::newRow("value begun") << "<input type=\"|\">"
                                 << "chec"
                                 << "<input type=\"checkbox|\">";
    QTest::newRow("text: none") << "<p>|</p>"
                                << "word"
                                << "";
    QTest::newRow("selector: none") << sheet.arg("} p|") << " em"
                                    << "";
    QTest::newRow("script: none") << "<script>|</script>"
                                  << "var"
                                  << "";
}

void TestTagClosing::listOnNameBegun()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    for (Encoding encoding : {Encoding::Gb18030, Encoding::Utf8}) {
        SourceEditor e;
        e.show();
        load(e, before, encoding);
        if (encoding == Encoding::Utf8) {
            // Keys faster than the editor: all of them handled before the list is looked for.
            for (QChar c : typed)
                QTest::keyClick(&e, c.toLatin1());
            QCoreApplication::sendPostedEvents();
        } else {
            type(e, typed);
        }
        QCOMPARE(e.isListActive(), !after.isEmpty());
        if (after.isEmpty())
            continue;
        QTest::keyClick(&e, Qt::Key_Tab);
        expect(e, after, encoding);
    }
}

void TestTagClosing::largePage()
{
    // A page longer than the window the assist walks before the caret.
    const QString filler = QString("<p class=\"note\">中文 text</p>\r\n").repeated(14000);
    SourceEditor e;
    e.show();
    load(e, "<div>" + filler + "<span>|", Encoding::Utf8);
    QVERIFY(e.documentLength() > 384 * 1024);
    type(e, "</span>");
    QVERIFY(e.documentBytes().endsWith("<span></span>"));
    type(e, "<img src=\"a.png\" alt");
    QVERIFY(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Tab);
    QVERIFY(e.documentBytes().endsWith("<img src=\"a.png\" alt=\"\""));
}

void TestTagClosing::largePageWindow_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // Longer than the window the assist walks before the caret, and one construct across its start.
    const QString lines = QString("<p class=\"note\">中文 text</p>\r\n").repeated(10000);
    const QString script = QString("  s += \"<div><b>\" + n;\r\n").repeated(14000);
    QTest::newRow("end tag of an element opened before the window") << "<body><div id=\"page\">" + lines + "|"
                                                                    << "</"
                                                                    << "<body><div id=\"page\">" + lines + "</div>|";
    QTest::newRow("end tag as written") << "<TABLE><TR><TD>" + lines + "|"
                                        << "</"
                                        << "<TABLE><TR><TD>" + lines + "</TD>|";
    QTest::newRow("in a script longer than the window") << "<script>\r\n" + script + "|\r\n</script>"
                                                        << "<b>"
                                                        << "<script>\r\n" + script + "<b>|\r\n</script>";
    QTest::newRow("in a comment longer than the window") << "<div><!--\r\n" + lines + "|-->"
                                                         << "<i>"
                                                         << "<div><!--\r\n" + lines + "<i>|-->";
}

// On a page longer than the window walked before the caret, what the page's earlier walk says of
// the window's start: the elements open there, a script or comment it starts inside.
void TestTagClosing::largePageWindow()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    SourceEditor e;
    e.show();
    load(e, before, Encoding::Utf8);
    QVERIFY(e.documentLength() > 300 * 1024);
    QTest::qWait(100); // at rest: the page is walked once
    type(e, "x");      // and changed since, near the caret
    QTest::keyClick(&e, Qt::Key_Backspace);
    type(e, typed);
    QTest::keyClick(&e, Qt::Key_Escape);
    expect(e, after, Encoding::Utf8);
}

QTEST_MAIN(TestTagClosing)
#include "test_tag_closing.moc"
