#pragma once
// The fixed fragments and blocks that commands insert, byte for byte (UTF-8 here, GB18030 in the
// document). Each is a list of pieces, one InsertAtCaret per piece; a piece that completes a line
// ends with "\r\n". The command table (app/Commands.cpp) says which command inserts which.

namespace snippets {

// The maker's home page, written into the 设为首页 and 加入收藏夹 texts.
#define QUILLORA_HOME_PAGE "http://www.vendrolux.com/"
inline constexpr char HomePageAddress[] = QUILLORA_HOME_PAGE;

// ---- One-line texts -------------------------------------------------------------------------

// Toolbar page 文本
inline constexpr const char *Strong[] = {"<strong></strong>"}; // 粗体 and 加强
inline constexpr const char *Emphasis[] = {"<em></em>"};       // 斜体 and 强调
inline constexpr const char *Paragraph[] = {"<p></p>"};
inline constexpr const char *BlockQuote[] = {"<blockquote></blockquote>"};
inline constexpr const char *Preformatted[] = {"<pre></pre>"};
inline constexpr const char *Heading1[] = {"<h1></h1>"};
inline constexpr const char *Heading2[] = {"<h2></h2>"};
inline constexpr const char *Heading3[] = {"<h3></h3>"};
inline constexpr const char *UnorderedList[] = {"<ul></ul>"};
inline constexpr const char *OrderedList[] = {"<ol></ol>"};
inline constexpr const char *ListItem[] = {"<li></li>"};
inline constexpr const char *DefinitionList[] = {"<dl></dl>"};
inline constexpr const char *DefinitionTerm[] = {"<dt></dt>"};
inline constexpr const char *DefinitionDescription[] = {"<dd></dd>"};

// Toolbar pages 常用 and 表单, and the same texts in the 插入 menu
inline constexpr const char *Rule[] = {"<hr>"};
inline constexpr const char *Comment[] = {"<!--       -->"}; // seven blanks
inline constexpr const char *RadioButton[] = {"<input type=\"radio\" value=\"V1\" checked name=\"R1\">"};
inline constexpr const char *CheckBox[] = {"<input type=\"checkbox\" value=\"ON\" checked name=\"C1\">"};

// Toolbar page 特殊字符: the reference of the character each button shows
inline constexpr const char *TradeMark[] = {"&#8482;"};
inline constexpr const char *Registered[] = {"&reg;"};
inline constexpr const char *Copyright[] = {"&copy;"};
inline constexpr const char *Pilcrow[] = {"&para;"};
inline constexpr const char *Pound[] = {"&pound;"};
inline constexpr const char *Cent[] = {"&cent;"};
inline constexpr const char *Yen[] = {"&yen;"};
inline constexpr const char *Section[] = {"&sect;"};
inline constexpr const char *PerMille[] = {"&#8240;"};

// Menu 插入
inline constexpr const char *TableRow[] = {"<TR></TR>"};
inline constexpr const char *TableHeaderCell[] = {"<TH></TH>"};
inline constexpr const char *TableCell[] = {"<TD></TD>"};
inline constexpr const char *NoScript[] = {"<noscript></noscript>"};
inline constexpr const char *TimeStamp[] = {"<!--%TimeStamp%-->2005-05-31 21:31<!---->"}; // always this stamp

// Menu SQL
inline constexpr const char *SelectWhere[] = {"SELECT*FROM..WHERE"};
inline constexpr const char *SelectWhereLike[] = {"SELECT*FROM..WHERE..LIKE"};
inline constexpr const char *SelectWhereIn[] = {"SELECT*FROM..WHERE..IN"};
inline constexpr const char *SelectWhereBetween[] = {"SELECT*FROM..WHERE..BETWEEN"};
inline constexpr const char *OrderAscending[] = {"SELECT*FROM 表 ORDER BY 字段 ASC"};
inline constexpr const char *OrderDescending[] = {"SELECT*FROM 表 ORDER BY 字段 DESC"};
inline constexpr const char *InsertRecord[] = {
    "INSERT INTO 表名称 (字段1,字段2,字段3,...)VALUES(数据1,数据2,数据3,...)"};
inline constexpr const char *UpdateRecord[] = {"UPDATE 表名称 SET 字段1=数据1,字段2=数据2 WHERE 条件"};
inline constexpr const char *DeleteRecord[] = {"DELETE*FROM 表名称 WHERE 条件"};

// Menu java特效
inline constexpr const char *ResizeWindow[] = {
    "<input type=button value=调节到宽200高300 onclick=window.resizeTo(200,300)>"};
inline constexpr const char *BrowserButtons[] = {"<input type=button value=后退 onclick=history.go(-1)>"
                                                 "<input type=button value=刷新 onclick=history.go(-0)>"
                                                 "<input type=button value=前进 onclick=history.go(+1)>"};
inline constexpr const char *DetectBrowser[] = {
    "<script>document.write(\"当前浏览器：\"+navigator.appName+\" \"+navigator.appVersion);</script>"};
// One text each, the home page address inside.
inline constexpr const char *SetHomePage[] = {"<a href style=\"cursor:hand\" onClick=\"this.style.behavior="
                                              "'url(#default#homepage)';this.setHomePage('" QUILLORA_HOME_PAGE
                                              "');\">设为首页</a>"};
inline constexpr const char *AddFavourite[] = {
    "<a href=javascript:void(0);onclick=window.external.AddFavorite(\"" QUILLORA_HOME_PAGE
    "\",\"Vendrolux\");>[加入收藏]</a>"};

#undef QUILLORA_HOME_PAGE

// ---- Multi-line blocks ----------------------------------------------------------------------

inline constexpr const char *GreetingScript[] = {
    "<script language=\"javaScript\">\r\n",
    "<!--\r\n",
    "now = new Date(),hour = now.getHours()\r\n",
    "if(hour < 6){document.write(\"凌晨好!\")}\r\n",
    "else if (hour < 9){document.write(\"早上好!\")}\r\n",
    "else if (hour < 12){document.write(\"上午好!\")}\r\n",
    "else if (hour < 14){document.write(\"中午好!\")}\r\n",
    "else if (hour < 17){document.write(\"下午好!\")}\r\n",
    "else if (hour < 19){document.write(\"傍晚好!\")}\r\n",
    "else if (hour < 22){document.write(\"晚上好!\")}\r\n",
    "else {document.write(\"夜里好!\")}\r\n",
    "// -->\r\n",
    "</script>\r\n",
};

// A closing brace on a line of its own, shared by the two blocks below.
inline constexpr char ClosingBraceLine[] = "}\r\n";

inline constexpr const char *FrameBreakingScript[] = {
    "<SCRIPT LANGUAGE=JAVASCRIPT>\r\n",
    "if (top.location !== self.location)\r\n",
    "{\r\n",
    "top.location=self.location;\r\n",
    ClosingBraceLine,
    "</SCRIPT>\r\n",
};

// The last piece has no line end.
inline constexpr const char *HistoryButtons[] = {
    "<FORM>\r\n",
    "<INPUT TYPE=\"button\" VALUE=\"<<后退\" onClick=\"history.go(-1)\">\r\n",
    "<INPUT TYPE=\"button\" VALUE=\"前进>>\" onClick=\"history.go(1)\">\r\n",
    "</FORM>",
};

inline constexpr const char *ScrollBarStyle[] = {
    "<style>\r\n",
    "BODY {\r\n",
    "SCROLLBAR-FACE-COLOR: #80EE80;\r\n",
    "SCROLLBAR-HIGHLIGHT-COLOR: #C0C0C0;\r\n",
    "SCROLLBAR-SHADOW-COLOR: #A0A0A0;\r\n",
    "SCROLLBAR-3DLIGHT-COLOR: #C0FFC0;\r\n",
    "SCROLLBAR-DARKSHADOW-COLOR: #C0FFC0;\r\n",
    "SCROLLBAR-ARROW-COLOR: #108810;\r\n",
    "SCROLLBAR-TRACK-COLOR: #C0FFC0;\r\n",
    "SCROLLBAR-BASE-COLOR: #000000;\r\n",
    ClosingBraceLine,
    "</style>\r\n",
};

// One line: no piece has a line end.
inline constexpr const char *StyleSheetSkeleton[] = {
    "<style type=\"text/css\">",
    "/*<![CDATA[*/",
    "/*]]>*/",
    "</style>",
};

// 插入 > 表格 > 表格 and the 常用 button 表格. The last piece has no line end.
inline constexpr const char *TableSkeleton[] = {
    "<table border=\"\" align=\"\" width=\"\" height=\"\" cellspacing=\"\" "
    "cellpadding=\"\" bgcolor=\"\" bordercolor=\"\">\r\n",
    "<tr bgcolor=\"\">\r\n",
    "<td>\"1-1\"</td>\r\n",
    "</tr>\r\n",
    "</table>",
};

} // namespace snippets
