// Every fixed-text command, driven through its real menu item or toolbar button:
// the exact bytes it leaves in the editor, selection and caret handling, one
// change notification per piece, and one undo step per command.
#include "EditorInput.h"
#include "app/AppFixture.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "snippets/Snippets.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Document used by the row tests: "abc yy\r\nline" (line 1 index 3 to line 2 index 4)
// is selected, so every command replaces a selection that spans a line end.
const QString Before = QStringLiteral("头部\r\nxx ");
const QString Selected = QStringLiteral("abc yy\r\nline");
// Starts in the middle of a line, so a text with no line end of its own must run straight into "
// two".
const QString After = QStringLiteral(" two\r\n尾");

// Thirteen lines, each closed by \r\n including the last. The notification test relies on that
// count and on the closing line end.
const QString Greeting = QStringLiteral("<script language=\"javaScript\">\r\n"
                                        "<!--\r\n"
                                        "now = new Date(),hour = now.getHours()\r\n"
                                        "if(hour < 6){document.write(\"凌晨好!\")}\r\n"
                                        "else if (hour < 9){document.write(\"早上好!\")}\r\n"
                                        "else if (hour < 12){document.write(\"上午好!\")}\r\n"
                                        "else if (hour < 14){document.write(\"中午好!\")}\r\n"
                                        "else if (hour < 17){document.write(\"下午好!\")}\r\n"
                                        "else if (hour < 19){document.write(\"傍晚好!\")}\r\n"
                                        "else if (hour < 22){document.write(\"晚上好!\")}\r\n"
                                        "else {document.write(\"夜里好!\")}\r\n"
                                        "// -->\r\n"
                                        "</script>\r\n");
// Five lines but only four line ends: nothing follows </table>, so whatever comes after the caret
// stays on that line.
const QString Table = QStringLiteral("<table border=\"\" align=\"\" width=\"\" height=\"\" cellspacing=\"\" "
                                     "cellpadding=\"\" bgcolor=\"\" bordercolor=\"\">\r\n"
                                     "<tr bgcolor=\"\">\r\n"
                                     "<td>\"1-1\"</td>\r\n"
                                     "</tr>\r\n"
                                     "</table>");
// Four lines joined by three line ends, with the last line left open as in Table.
const QString HistoryButtons = QStringLiteral("<FORM>\r\n"
                                              "<INPUT TYPE=\"button\" VALUE=\"<<后退\" onClick=\"history.go(-1)\">\r\n"
                                              "<INPUT TYPE=\"button\" VALUE=\"前进>>\" onClick=\"history.go(1)\">\r\n"
                                              "</FORM>");
const QString StyleSheet = QStringLiteral("<style type=\"text/css\">/*<![CDATA[*//*]]>*/</style>");

// Adds one data row that uses the label both as the row's name in the test output and as the first
// column. The views are turned into QString because the columns are declared with that type, and
// values must come in column order, label before text.
void row(QStringView label, QStringView text)
{
    QTest::newRow(label.toUtf8().constData()) << label.toString() << text.toString();
}

} // namespace

// One window and editor, opened by the fixture, serve all the tests here. Each test therefore
// loads its own document first and relies on nothing an earlier one left behind.
class TestSnippets : public QObject, WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyCommand_data();
    void everyCommand();
    void greetingIsThirteenChanges();
    void undoRemovesWholeBlock_data();
    void undoRemovesWholeBlock();
    void blockWithoutLineEndContinuesLine_data();
    void blockWithoutLineEndContinuesLine();

private:
    // Runs the command through its toolbar button or menu item.
    bool run(const QString &label) { return runCommand(*m_window, label); }
    // Document "text" with the caret at its end and nothing selected.
    void startWith(const QString &text);
};

void TestSnippets::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a window.
    QVERIFY(openWindow());
    QCoreApplication::processEvents();
    // The editor found by name in the window must be the very object the tests read and edit
    // through m_editor; otherwise commands could act on one editor while the checks look at
    // another.
    QCOMPARE(m_window->findChild<SourceEditor *>(QStringLiteral("SourceEditor")), m_editor);
    // 设为首页 and 加入收藏夹 carry one absolute address.
    const QUrl home(snippets::HomePageAddress);
    QVERIFY(home.isValid() && !home.isRelative() && !home.host().isEmpty());
}

void TestSnippets::cleanupTestCase()
{
    closeWindow();
}

void TestSnippets::startWith(const QString &text)
{
    m_editor->setDocumentBytes(codepage::toGb(text));
    int line = 0;
    int index = 0;
    m_editor->lineIndexFromPosition(m_editor->length(), &line, &index);
    m_editor->setCursorPosition(line, index);
    // QVERIFY returns only from this helper: a failure is recorded, but the calling test carries
    // on with its next line.
    QVERIFY(!m_editor->hasSelectedText());
}

void TestSnippets::everyCommand_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // One-line texts
    row(u"toolbar 文本 / 粗体", u"<strong></strong>");
    row(u"toolbar 文本 / 斜体", u"<em></em>");
    // Same text as 粗体, yet a row of its own, because it is a separate button that could be wired
    // wrongly by itself.
    row(u"toolbar 文本 / 加强", u"<strong></strong>");
    row(u"toolbar 文本 / 强调", u"<em></em>");
    row(u"toolbar 文本 / 段落", u"<p></p>");
    row(u"toolbar 文本 / 块引用", u"<blockquote></blockquote>");
    row(u"toolbar 文本 / 已编排格式", u"<pre></pre>");
    row(u"toolbar 文本 / 标题1", u"<h1></h1>");
    row(u"toolbar 文本 / 标题2", u"<h2></h2>");
    row(u"toolbar 文本 / 标题3", u"<h3></h3>");
    row(u"toolbar 文本 / 项目列表", u"<ul></ul>");
    row(u"toolbar 文本 / 编号列表", u"<ol></ol>");
    row(u"toolbar 文本 / 列表项", u"<li></li>");
    row(u"toolbar 文本 / 定义列表", u"<dl></dl>");
    row(u"toolbar 文本 / 定义术语", u"<dt></dt>");
    row(u"toolbar 文本 / 定义说明", u"<dd></dd>");
    row(u"toolbar 常用 / 水平线", u"<hr>");
    row(u"toolbar 常用 / 注解", u"<!--       -->");
    row(u"toolbar 表单 / 单选框", u"<input type=\"radio\" value=\"V1\" checked name=\"R1\">");
    row(u"toolbar 表单 / 复选框", u"<input type=\"checkbox\" value=\"ON\" checked name=\"C1\">");
    // These buttons insert character references, not the characters themselves, so the bytes are
    // plain ASCII. ™ and ‰ use decimal numbers, the others names.
    row(u"toolbar 特殊字符 / ™", u"&#8482;");
    row(u"toolbar 特殊字符 / ®", u"&reg;");
    row(u"toolbar 特殊字符 / ©", u"&copy;");
    row(u"toolbar 特殊字符 / ¶", u"&para;");
    row(u"toolbar 特殊字符 / £", u"&pound;");
    row(u"toolbar 特殊字符 / ¢", u"&cent;");
    row(u"toolbar 特殊字符 / ¥", u"&yen;");
    row(u"toolbar 特殊字符 / §", u"&sect;");
    row(u"toolbar 特殊字符 / ‰", u"&#8240;");
    row(u"插入 > 水平线", u"<hr>");
    row(u"插入 > 表格 > TR", u"<TR></TR>");
    row(u"插入 > 表格 > TH", u"<TH></TH>");
    row(u"插入 > 表格 > TD", u"<TD></TD>");
    row(u"插入 > 表单 > 复选框", u"<input type=\"checkbox\" value=\"ON\" checked name=\"C1\">");
    row(u"插入 > 表单 > 单选框", u"<input type=\"radio\" value=\"V1\" checked name=\"R1\">");
    row(u"插入 > 脚本对象 > 插入noscript", u"<noscript></noscript>");
    row(u"插入 > 时间标签", u"<!--%TimeStamp%-->2005-05-31 21:31<!---->"); // a fixed stamp, not the current time
    row(u"SQL > 筛选 > SELECT*FROM..WHERE", u"SELECT*FROM..WHERE");
    row(u"SQL > 筛选 > SELECT*FROM..WHERE..LIKE", u"SELECT*FROM..WHERE..LIKE");
    row(u"SQL > 筛选 > SELECT*FROM..WHERE..IN", u"SELECT*FROM..WHERE..IN");
    row(u"SQL > 筛选 > SELECT*FROM..WHERE..BETWEEN", u"SELECT*FROM..WHERE..BETWEEN");
    // 表 and 字段 are literal placeholder words in the inserted text, so these rows also cover
    // Chinese characters passing through the GB conversion.
    row(u"SQL > 排序 > 递增", u"SELECT*FROM 表 ORDER BY 字段 ASC");
    row(u"SQL > 排序 > 递减", u"SELECT*FROM 表 ORDER BY 字段 DESC");
    row(u"SQL > 增加记录", u"INSERT INTO 表名称 (字段1,字段2,字段3,...)VALUES(数据1,数据2,数据3,...)");
    row(u"SQL > 更新记录", u"UPDATE 表名称 SET 字段1=数据1,字段2=数据2 WHERE 条件");
    row(u"SQL > 删除记录", u"DELETE*FROM 表名称 WHERE 条件");
    row(u"java特效 > 调整窗体大小", u"<input type=button value=调节到宽200高300 onclick=window.resizeTo(200,300)>");
    // The three literals join into a single line: three buttons side by side with no line end
    // between them.
    row(u"java特效 > IE按钮", u"<input type=button value=后退 onclick=history.go(-1)>"
                              u"<input type=button value=刷新 onclick=history.go(-0)>"
                              u"<input type=button value=前进 onclick=history.go(+1)>");
    row(u"java特效 > 检测浏览器",
        u"<script>document.write(\"当前浏览器：\"+navigator.appName+\" \"+navigator.appVersion);</script>");
    // The address is taken from the shared constant, so this row and the next follow it if it
    // changes; only the markup around it is fixed here.
    row(u"java特效 > 设为首页", QStringLiteral("<a href style=\"cursor:hand\" onClick=\"this.style.behavior="
                                               "'url(#default#homepage)';this.setHomePage('") +
                                    snippets::HomePageAddress + QStringLiteral("');\">设为首页</a>"));
    row(u"java特效 > 加入收藏夹", QStringLiteral("<a href=javascript:void(0);onclick=window.external.AddFavorite(\"") +
                                      snippets::HomePageAddress + QStringLiteral("\",\"Vendrolux\");>[加入收藏]</a>"));

    // Blocks
    row(u"java特效 > 分时问候", Greeting);
    // Ends with \r\n, so the rest of the old line, " two", moves to a new line. The 前后退按钮 row has
    // no such line end and keeps " two" behind </FORM>.
    row(u"java特效 > 防止网页被他人调用", u"<SCRIPT LANGUAGE=JAVASCRIPT>\r\n"
                                          u"if (top.location !== self.location)\r\n"
                                          u"{\r\n"
                                          u"top.location=self.location;\r\n"
                                          u"}\r\n"
                                          u"</SCRIPT>\r\n");
    row(u"java特效 > 前后退按钮", HistoryButtons);
    row(u"java特效 > IE浏览器滚动条设置", u"<style>\r\n"
                                          u"BODY {\r\n"
                                          u"SCROLLBAR-FACE-COLOR: #80EE80;\r\n"
                                          u"SCROLLBAR-HIGHLIGHT-COLOR: #C0C0C0;\r\n"
                                          u"SCROLLBAR-SHADOW-COLOR: #A0A0A0;\r\n"
                                          u"SCROLLBAR-3DLIGHT-COLOR: #C0FFC0;\r\n"
                                          u"SCROLLBAR-DARKSHADOW-COLOR: #C0FFC0;\r\n"
                                          u"SCROLLBAR-ARROW-COLOR: #108810;\r\n"
                                          u"SCROLLBAR-TRACK-COLOR: #C0FFC0;\r\n"
                                          u"SCROLLBAR-BASE-COLOR: #000000;\r\n"
                                          u"}\r\n"
                                          u"</style>\r\n");
    row(u"插入 > 编辑样式表", StyleSheet);
    row(u"插入 > 表格 > 表格", Table);
    // The toolbar button must give the same bytes as the menu item in the row before.
    row(u"toolbar 常用 / 表格", Table);
}

// The selection is replaced (never wrapped), nothing stays selected and the caret
// stands right after the inserted text.
void TestSnippets::everyCommand()
{
    QFETCH(QString, label);
    QFETCH(QString, text);

    // Reloaded for each row, so no row sees the text of the one before it.
    m_editor->setDocumentBytes(codepage::toGb(Before + Selected + After));
    m_editor->setSelection(1, 3, 2, 4);
    // Confirms the starting point: if the indexes missed the intended text, the byte comparison
    // below would fail for a reason unrelated to the command.
    QCOMPARE(m_editor->selectedText(), Selected);

    QVERIFY2(run(label), "no menu item or toolbar button with this objectName");
    // Compares the whole document, so a change outside the selection fails too. For 水平线 the middle
    // line becomes "xx <hr> two".
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + text + After));
    QVERIFY(!m_editor->hasSelectedText());

    // The caret: whatever is inserted next lands directly behind the text.
    insertAtCaret(*m_editor, QStringLiteral("^"));
    // With <hr> this gives "xx <hr>^ two"; with a block that ends in \r\n the mark opens the next
    // line, before " two".
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(Before + text + u'^' + After));
}

// Each of the 13 pieces is its own insertion: 13 change notifications, each one
// seeing the document grown by exactly the next piece, the last one the whole block.
void TestSnippets::greetingIsThirteenChanges()
{
    startWith(QStringLiteral("<body>"));
    QList<QByteArray> seen;
    QSignalSpy spy(m_editor, &SourceEditor::documentChanged);
    // The spy only counts signals. This second connection copies the document during each one,
    // which shows whether a piece is already in the text when its notification arrives.
    auto connection =
        connect(m_editor, &SourceEditor::documentChanged, this, [&] { seen << m_editor->documentBytes(); });
    QVERIFY(run(QStringLiteral("java特效 > 分时问候")));
    // The lambda refers to the local list, while the editor lives on into later tests, whose edits
    // would otherwise still reach it.
    disconnect(connection);

    // Checked before the loop, because the number of recorded states also bounds the index into
    // the split lines.
    QCOMPARE(spy.count(), 13);
    // The split yields 14 entries, the last one empty because the block ends with a line end. The
    // loop uses the first 13 and puts back the \r\n that splitting removed.
    const QStringList lines = Greeting.split(QStringLiteral("\r\n"));
    QString grown = QStringLiteral("<body>");
    for (int i = 0; i < seen.size(); ++i) {
        grown += lines.at(i) + QStringLiteral("\r\n");
        // The first state must be "<body>" plus the opening script line, the second that plus
        // "<!--", and so on; a piece split, joined or out of order fails at its own step.
        QCOMPARE(seen.at(i), codepage::toGb(grown));
    }
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(QStringLiteral("<body>") + Greeting));
    // Thirteen line ends added to the single line "<body>" leave the caret on the 14th line, which
    // is also the last.
    QCOMPARE(panel(*m_window, 1), QStringLiteral("14")); // the status bar shows the final text
}

void TestSnippets::undoRemovesWholeBlock_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("greeting, 13 pieces") << QStringLiteral("java特效 > 分时问候");
    QTest::newRow("table button, 5 pieces") << QStringLiteral("toolbar 常用 / 表格");
    // Covers pieces that share one line, so grouping for undo cannot depend on line ends.
    QTest::newRow("style sheet, one line of 4 pieces") << QStringLiteral("插入 > 编辑样式表");
}

// A command is one undo step however many pieces it inserts, and it does not merge
// with the command before it.
void TestSnippets::undoRemovesWholeBlock()
{
    QFETCH(QString, label);
    startWith(QStringLiteral("abc\r\n"));
    // Gives the tested command a predecessor that it must not merge with.
    QVERIFY(run(QStringLiteral("插入 > 表格 > TR")));
    const QByteArray before = m_editor->documentBytes();
    QVERIFY(run(label));
    // The same command twice in a row: even two identical insertions must remain two undo steps.
    QVERIFY(run(label));
    QVERIFY(m_editor->documentBytes().size() > before.size());
    m_editor->undo();
    m_editor->undo();
    // Two undos must land exactly here. If pieces were separate steps, some would remain; if the
    // two runs had merged with each other or with the TR command, too much would be gone.
    QCOMPARE(m_editor->documentBytes(), before);
    m_editor->undo();
    // The TR command is still a step of its own, and undoing it leaves the loaded text.
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(QStringLiteral("abc\r\n")));
}

void TestSnippets::blockWithoutLineEndContinuesLine_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // The rows are blocks whose text has no closing line end; for a block that has one, the typed
    // character would start a new line instead.
    row(u"java特效 > 前后退按钮", HistoryButtons);
    row(u"插入 > 表格 > 表格", Table);
    row(u"toolbar 常用 / 表格", Table);
    row(u"插入 > 编辑样式表", StyleSheet);
}

// Inserted at the end of a line that holds text, the block's first line joins that
// text, and what is typed next continues its last line.
void TestSnippets::blockWithoutLineEndContinuesLine()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    // The last line has no line end, so the caret stands directly behind 前文 on the second of two
    // lines.
    startWith(QStringLiteral("第一行\r\n前文"));
    const int linesBefore = m_editor->lines();
    QVERIFY(run(label));
    m_editor->setFocus();
    // Sent as a key event rather than inserted by the helper, so it goes where a user's typing
    // would go.
    QTest::keyClicks(m_editor, QStringLiteral("x"));
    QCOMPARE(m_editor->documentBytes(), codepage::toGb(QStringLiteral("第一行\r\n前文") + text + u'x'));
    // Only the block's own line ends may add lines: Table takes 2 to 6, the history buttons 2 to
    // 5, and the style sheet leaves 2.
    QCOMPARE(m_editor->lines(), linesBefore + int(text.count(QStringLiteral("\r\n"))));
}

// Supplies a main function with the application object that widgets need before any window can be
// created.
QTEST_MAIN(TestSnippets)
#include "test_snippets.moc"
