/*
 * Holds a fixed table of HTML, script and SQL texts, each under a label that spells out its
 * toolbar or menu path, and finds a text by that label. Small functions make the longer texts as
 * lists of pieces, and buildCatalogue puts them in rows beside the one-line ones. catalogue() runs
 * it on the first call and hands out the same constant list from then on, which findSnippet
 * searches from the start. Line ends are part of the pieces themselves, so a piece without one
 * runs on into the next when they are joined.
 */
#include "snippets/Snippets.h"

namespace snippets {

// Spliced into two texts, between single quotes in setHomePageText and between double quotes in
// addFavouriteText, so an address holding either quote character would end one of those strings
// early.
const QString HomePageAddress = QStringLiteral("http://www.vendrolux.com/");

namespace {

// Texts used by more than one command.
const QString Strong = QStringLiteral("<strong></strong>");
// Shared by the 斜体 and 强调 rows, as Strong is by 粗体 and 加强: a change here alters both buttons.
const QString Emphasis = QStringLiteral("<em></em>");
const QString Rule = QStringLiteral("<hr>");
// The name is fixed, so several of these put into one form make a single group, in which the
// browser lets only one be selected.
const QString RadioButton = QStringLiteral("<input type=\"radio\" value=\"V1\" checked name=\"R1\">");
const QString CheckBox = QStringLiteral("<input type=\"checkbox\" value=\"ON\" checked name=\"C1\">");
// A whole piece with its own line end, for the script and style blocks that close a brace on a
// line by itself.
const QString ClosingBraceLine = QStringLiteral("}\r\n");

QString setHomePageText()
{
    // The handler's script sits in double quotes and its strings in single ones. The behaviour
    // must be set first: it is what gives the element the setHomePage method called next.
    return QStringLiteral("<a href style=\"cursor:hand\" onClick=\"this.style.behavior="
                          "'url(#default#homepage)';this.setHomePage('")
        + HomePageAddress + QStringLiteral("');\">设为首页</a>");
}

QString addFavouriteText()
{
    return QStringLiteral("<a href=javascript:void(0);onclick=window.external.AddFavorite(\"")
        + HomePageAddress + QStringLiteral("\",\"Vendrolux\");>[加入收藏]</a>");
}

QStringList greetingScript()
{
    // The tests run in rising order and the first that holds wins, so each needs only its upper
    // bound, which is exclusive: hour 6 fails "< 6", passes "< 9" and greets with 早上好, while 22
    // and 23 fall through to the last else. The line ends matter too: a script treats "<!--" as a
    // comment up to the end of its line, so without the \r\n there the code after it would be
    // lost.
    return {
        QStringLiteral("<script language=\"javaScript\">\r\n"),
        QStringLiteral("<!--\r\n"),
        QStringLiteral("now = new Date(),hour = now.getHours()\r\n"),
        QStringLiteral("if(hour < 6){document.write(\"凌晨好!\")}\r\n"),
        QStringLiteral("else if (hour < 9){document.write(\"早上好!\")}\r\n"),
        QStringLiteral("else if (hour < 12){document.write(\"上午好!\")}\r\n"),
        QStringLiteral("else if (hour < 14){document.write(\"中午好!\")}\r\n"),
        QStringLiteral("else if (hour < 17){document.write(\"下午好!\")}\r\n"),
        QStringLiteral("else if (hour < 19){document.write(\"傍晚好!\")}\r\n"),
        QStringLiteral("else if (hour < 22){document.write(\"晚上好!\")}\r\n"),
        QStringLiteral("else {document.write(\"夜里好!\")}\r\n"),
        QStringLiteral("// -->\r\n"),
        QStringLiteral("</script>\r\n"),
    };
}

QStringList frameBreakingScript()
{
    // In a page that is not framed, top and self are the same window, so the test fails and the
    // page isn't sent to its own address again and again.
    return {
        QStringLiteral("<SCRIPT LANGUAGE=JAVASCRIPT>\r\n"),
        QStringLiteral("if (top.location !== self.location)\r\n"),
        QStringLiteral("{\r\n"),
        QStringLiteral("top.location=self.location;\r\n"),
        ClosingBraceLine,
        QStringLiteral("</SCRIPT>\r\n"),
    };
}

// The last piece has no line end.
QStringList historyButtons()
{
    return {
        QStringLiteral("<FORM>\r\n"),
        QStringLiteral("<INPUT TYPE=\"button\" VALUE=\"<<后退\" onClick=\"history.go(-1)\">\r\n"),
        QStringLiteral("<INPUT TYPE=\"button\" VALUE=\"前进>>\" onClick=\"history.go(1)\">\r\n"),
        QStringLiteral("</FORM>"),
    };
}

QStringList scrollBarStyle()
{
    // The brace opened in the BODY piece is closed by ClosingBraceLine, so new colours belong
    // between the two.
    return {
        QStringLiteral("<style>\r\n"),
        QStringLiteral("BODY {\r\n"),
        QStringLiteral("SCROLLBAR-FACE-COLOR: #80EE80;\r\n"),
        QStringLiteral("SCROLLBAR-HIGHLIGHT-COLOR: #C0C0C0;\r\n"),
        QStringLiteral("SCROLLBAR-SHADOW-COLOR: #A0A0A0;\r\n"),
        QStringLiteral("SCROLLBAR-3DLIGHT-COLOR: #C0FFC0;\r\n"),
        QStringLiteral("SCROLLBAR-DARKSHADOW-COLOR: #C0FFC0;\r\n"),
        QStringLiteral("SCROLLBAR-ARROW-COLOR: #108810;\r\n"),
        QStringLiteral("SCROLLBAR-TRACK-COLOR: #C0FFC0;\r\n"),
        QStringLiteral("SCROLLBAR-BASE-COLOR: #000000;\r\n"),
        ClosingBraceLine,
        QStringLiteral("</style>\r\n"),
    };
}

// One line: no piece has a line end.
QStringList styleSheetSkeleton()
{
    // The CDATA marks stand inside CSS comments: a style sheet parser skips them, while an XML
    // parser still sees a CDATA section and leaves characters such as < in the rules alone. Rules
    // therefore belong between the second piece and the third.
    return {
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("/*<![CDATA[*/"),
        QStringLiteral("/*]]>*/"),
        QStringLiteral("</style>"),
    };
}

// The last piece has no line end.
QStringList tableSkeleton()
{
    // The first two literals have no comma between them and form one piece, the whole <table> tag,
    // so the list has five pieces, not six.
    return {
        QStringLiteral("<table border=\"\" align=\"\" width=\"\" height=\"\" cellspacing=\"\" "
                       "cellpadding=\"\" bgcolor=\"\" bordercolor=\"\">\r\n"),
        QStringLiteral("<tr bgcolor=\"\">\r\n"),
        QStringLiteral("<td>\"1-1\"</td>\r\n"),
        QStringLiteral("</tr>\r\n"),
        QStringLiteral("</table>"),
    };
}

// Labels must be unique and are matched exactly: findSnippet stops at the first hit, so a second
// row with the same label could never be found through it.
QList<Snippet> buildCatalogue()
{
    // Made once for the two table rows, one from the menu and one from the toolbar, so that they
    // can't drift apart.
    const QStringList table = tableSkeleton();
    // Each row is a label, then its list of pieces. A single QString needs braces of its own to
    // become a list; the functions that return a QStringList are passed without them.
    return {
        // Toolbar page 文本
        {QStringLiteral("toolbar 文本 / 粗体"), {Strong}},
        {QStringLiteral("toolbar 文本 / 斜体"), {Emphasis}},
        {QStringLiteral("toolbar 文本 / 加强"), {Strong}},
        {QStringLiteral("toolbar 文本 / 强调"), {Emphasis}},
        {QStringLiteral("toolbar 文本 / 段落"), {QStringLiteral("<p></p>")}},
        {QStringLiteral("toolbar 文本 / 块引用"), {QStringLiteral("<blockquote></blockquote>")}},
        {QStringLiteral("toolbar 文本 / 已编排格式"), {QStringLiteral("<pre></pre>")}},
        {QStringLiteral("toolbar 文本 / 标题1"), {QStringLiteral("<h1></h1>")}},
        {QStringLiteral("toolbar 文本 / 标题2"), {QStringLiteral("<h2></h2>")}},
        {QStringLiteral("toolbar 文本 / 标题3"), {QStringLiteral("<h3></h3>")}},
        {QStringLiteral("toolbar 文本 / 项目列表"), {QStringLiteral("<ul></ul>")}},
        {QStringLiteral("toolbar 文本 / 编号列表"), {QStringLiteral("<ol></ol>")}},
        {QStringLiteral("toolbar 文本 / 列表项"), {QStringLiteral("<li></li>")}},
        {QStringLiteral("toolbar 文本 / 定义列表"), {QStringLiteral("<dl></dl>")}},
        {QStringLiteral("toolbar 文本 / 定义术语"), {QStringLiteral("<dt></dt>")}},
        {QStringLiteral("toolbar 文本 / 定义说明"), {QStringLiteral("<dd></dd>")}},
        // Toolbar page 常用 (the fixed-text buttons)
        {QStringLiteral("toolbar 常用 / 水平线"), {Rule}},
        {QStringLiteral("toolbar 常用 / 注解"), {QStringLiteral("<!--       -->")}},
        // Toolbar page 表单 (the fixed-text buttons)
        {QStringLiteral("toolbar 表单 / 单选框"), {RadioButton}},
        {QStringLiteral("toolbar 表单 / 复选框"), {CheckBox}},
        // Toolbar page 特殊字符: labelled by the character each button shows
        {QStringLiteral("toolbar 特殊字符 / ™"), {QStringLiteral("&#8482;")}},
        {QStringLiteral("toolbar 特殊字符 / ®"), {QStringLiteral("&reg;")}},
        {QStringLiteral("toolbar 特殊字符 / ©"), {QStringLiteral("&copy;")}},
        {QStringLiteral("toolbar 特殊字符 / ¶"), {QStringLiteral("&para;")}},
        {QStringLiteral("toolbar 特殊字符 / £"), {QStringLiteral("&pound;")}},
        {QStringLiteral("toolbar 特殊字符 / ¢"), {QStringLiteral("&cent;")}},
        {QStringLiteral("toolbar 特殊字符 / ¥"), {QStringLiteral("&yen;")}},
        {QStringLiteral("toolbar 特殊字符 / §"), {QStringLiteral("&sect;")}},
        {QStringLiteral("toolbar 特殊字符 / ‰"), {QStringLiteral("&#8240;")}},
        // Menu 插入
        {QStringLiteral("插入 > 水平线"), {Rule}},
        {QStringLiteral("插入 > 表格 > TR"), {QStringLiteral("<TR></TR>")}},
        {QStringLiteral("插入 > 表格 > TH"), {QStringLiteral("<TH></TH>")}},
        {QStringLiteral("插入 > 表格 > TD"), {QStringLiteral("<TD></TD>")}},
        {QStringLiteral("插入 > 表单 > 复选框"), {CheckBox}},
        {QStringLiteral("插入 > 表单 > 单选框"), {RadioButton}},
        {QStringLiteral("插入 > 脚本对象 > 插入noscript"), {QStringLiteral("<noscript></noscript>")}},
        {QStringLiteral("插入 > 时间标签"), {QStringLiteral("<!--%TimeStamp%-->2005-05-31 21:31<!---->")}},
        // Menu SQL
        {QStringLiteral("SQL > 筛选 > SELECT*FROM..WHERE"), {QStringLiteral("SELECT*FROM..WHERE")}},
        {QStringLiteral("SQL > 筛选 > SELECT*FROM..WHERE..LIKE"), {QStringLiteral("SELECT*FROM..WHERE..LIKE")}},
        {QStringLiteral("SQL > 筛选 > SELECT*FROM..WHERE..IN"), {QStringLiteral("SELECT*FROM..WHERE..IN")}},
        {QStringLiteral("SQL > 筛选 > SELECT*FROM..WHERE..BETWEEN"),
         {QStringLiteral("SELECT*FROM..WHERE..BETWEEN")}},
        {QStringLiteral("SQL > 排序 > 递增"), {QStringLiteral("SELECT*FROM 表 ORDER BY 字段 ASC")}},
        {QStringLiteral("SQL > 排序 > 递减"), {QStringLiteral("SELECT*FROM 表 ORDER BY 字段 DESC")}},
        {QStringLiteral("SQL > 增加记录"),
         {QStringLiteral("INSERT INTO 表名称 (字段1,字段2,字段3,...)VALUES(数据1,数据2,数据3,...)")}},
        {QStringLiteral("SQL > 更新记录"), {QStringLiteral("UPDATE 表名称 SET 字段1=数据1,字段2=数据2 WHERE 条件")}},
        {QStringLiteral("SQL > 删除记录"), {QStringLiteral("DELETE*FROM 表名称 WHERE 条件")}},
        // Menu java特效 (one-line texts)
        {QStringLiteral("java特效 > 调整窗体大小"),
         {QStringLiteral("<input type=button value=调节到宽200高300 onclick=window.resizeTo(200,300)>")}},
        {QStringLiteral("java特效 > IE按钮"),
         {QStringLiteral("<input type=button value=后退 onclick=history.go(-1)>"
                         "<input type=button value=刷新 onclick=history.go(-0)>"
                         "<input type=button value=前进 onclick=history.go(+1)>")}},
        {QStringLiteral("java特效 > 检测浏览器"),
         {QStringLiteral("<script>document.write(\"当前浏览器：\"+navigator.appName+\" \"+navigator.appVersion);"
                         "</script>")}},
        {QStringLiteral("java特效 > 设为首页"), {setHomePageText()}},
        {QStringLiteral("java特效 > 加入收藏夹"), {addFavouriteText()}},
        // Multi-line blocks
        {QStringLiteral("java特效 > 分时问候"), greetingScript()},
        {QStringLiteral("java特效 > 防止网页被他人调用"), frameBreakingScript()},
        {QStringLiteral("java特效 > 前后退按钮"), historyButtons()},
        {QStringLiteral("java特效 > IE浏览器滚动条设置"), scrollBarStyle()},
        {QStringLiteral("插入 > 编辑样式表"), styleSheetSkeleton()},
        {QStringLiteral("插入 > 表格 > 表格"), table},
        {QStringLiteral("toolbar 常用 / 表格"), table},
    };
}

} // namespace

// The list is constant and lives until the program's static objects are destroyed, so references
// to it and pointers to its rows stay valid until then.
const QList<Snippet> &catalogue()
{
    // Initialised on the first call, once even if several threads arrive together. That call must
    // not come from another file's static initialiser, which may run before the strings above are
    // constructed.
    static const QList<Snippet> rows = buildCatalogue();
    return rows;
}

// Null when no row has the label, so callers must test the result. The row belongs to the
// catalogue and must not be deleted. Case, spaces and separators count: "插入 > 水平线" finds the <hr>
// row, "插入>水平线" finds nothing.
const Snippet *findSnippet(const QString &label)
{
    // The row must be taken by reference: its address is returned, and that of a copy would dangle
    // once the loop ends.
    for (const Snippet &row : catalogue()) {
        if (row.label == label)
            return &row;
    }
    return nullptr;
}

} // namespace snippets
