// What folds in a page: elements, comments, <% %> blocks, and rules and blocks in braces of style
// sheets and scripts, given as each line's depth ("h" where a block starts).
#include "markup/Folds.h"

#include <QTest>

namespace {

// foldDepths takes the walk of a page, or a null pointer when the text is itself a style sheet.
QString folds(const QByteArray &text, bool styleSheet)
{
    const markup::Markup page(text);
    QStringList out;
    // An entry is a depth, with the FoldHeader bit added where a block starts. FoldHeader - 1
    // masks out the depth, which works as long as FoldHeader is a single bit above the depths:
    // FoldHeader + 1 is written "1h".
    for (const int entry : markup::foldDepths(text, styleSheet ? nullptr : &page))
        out << QString::number(entry & (markup::FoldHeader - 1)) + (entry & markup::FoldHeader ? "h" : "");
    return out.join(' ');
}

} // namespace

class TestFolds : public QObject {
    Q_OBJECT
private slots:
    void depths_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("styleSheet");
        QTest::addColumn<QString>("expected");
        // The line of an end tag still counts as inside its block, so "</ul>" is at 2. The last
        // line end opens an empty seventh line, which has its own entry.
        QTest::newRow("elements over lines; one on a line does not fold")
            << QByteArray("<div>\n<p>a</p>\n<ul>\n<li>x\n</ul>\n</div>\n") << false << "0h 1 1h 2 2 1 0";
        QTest::newRow("a block ending where the next starts gives that line to the next")
            << QByteArray("<div>\na\n</div><div>\nb\n</div>\n<p>\n</p><p>x</p>") << false << "0h 1 0h 1 1 0h 1";
        QTest::newRow("implied ends and void elements do not fold")
            << QByteArray("<p>a\n<p>b\n<br\n>\n") << false << "0 0 0 0 0";
        QTest::newRow("comments, <% %> and CDATA over lines")
            << QByteArray("<!-- a\nb -->\n<%\nx = 1\n%>\n<![CDATA[\n]]>") << false << "0h 1 0h 1 1 0h 1";
        QTest::newRow("style rules and @media, braces in comments and strings left out")
            << QByteArray("<style>\n@media print {\n  p {\n    color: red;\n  }\n}\n/* { */ a { content: \"}\" }\n"
                          "b {\n}\n</style>")
            << false << "0h 1h 2h 3 3 2 1 1h 2 1";
        // The rule stops before the line of "</style>", which is at 1 and not 2.
        QTest::newRow("a rule left open runs to the end of its style element")
            << QByteArray("<style>\np {\ncolor: red;\n</style>\n<div>\n</div>") << false << "0h 1h 2 1 0h 1";
        QTest::newRow("script blocks; braces in comments, strings and templates left out")
            << QByteArray("<script>\nfunction f() { // {\n  var s = '{', t = `\n{`;\n}\n</script>") << false
            << "0h 1h 2 2 2 1";
        // Read as a comment, the "//" would swallow the '}' and leave the first rule open.
        QTest::newRow("a style sheet: rules, url with //, <% %> skipped")
            << QByteArray("a { background: url(http://x/y.png) }\nb {\n<% if x { %>\n}\n") << true << "0 0h 1 1 0";
        // The lone CR ends a line, so there are four. The '{' after "%>" is still in the string
        // and adds no depth.
        QTest::newRow("a <% %> block in a style's string holds the braces in it")
            << QByteArray("<style>\"<%\r{\n%>{\ni") << false << "0h 1 1 0";
        // "x</font>" is the last line in both blocks; after it just center goes on, at depth 1.
        QTest::newRow("a misnested formatting element and the block it leaves open")
            << QByteArray("<font>\n<center>\nx</font>\ny\n</center>") << false << "0h 1h 2 1 1";
        QTest::newRow("CR LF and lone CR end lines as in the editor")
            << QByteArray("<div>\r\na\r\n</div>\rb\r") << false << "0h 1 1 0 0";
    }
    void depths()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, styleSheet);
        QFETCH(QString, expected);
        QCOMPARE(folds(text, styleSheet), expected);
    }
};

QTEST_GUILESS_MAIN(TestFolds)
#include "test_folds.moc"
