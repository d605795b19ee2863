// The command table of MainWindow: every menu item, toolbar button and pop-up item, by
// command, and what it runs. Fixed texts come from the snippet catalogue (snippets/Snippets.h).
// To add a command: an Id in Commands.h and its row here, in the same place.
#include "app/Commands.h"

#include "app/EditorSwitches.h"
#include "app/MainWindow.h"
#include "app/TagEditing.h"
#include "dialogs/DialogKit.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/LinkDialogs.h"
#include "dialogs/MediaDialogs.h"
#include "dialogs/ScriptDialogs.h"
#include "dialogs/SelectDialogs.h"
#include "dialogs/TextFieldDialogs.h"
#include "document/Document.h"
#include "editor/Appearance.h"
#include "editor/FindReplaceDialog.h"
#include "editor/GoToLineDialog.h"
#include "editor/SourceEditor.h"
#include "session/OpenDocuments.h"
#include "snippets/Snippets.h"
#include "snippets/Templates.h"

#include <string_view>

namespace commands {

namespace {

using enum ToolbarPage;
using Page = MainWindow::ReferencePage;
namespace s = snippets;

// Loads the dialog modally over the window; what it inserts goes in at the caret.
template <class Dialog> void open(MainWindow &w)
{
    // The document is fixed here, before the dialog runs, so the insert callback and the file
    // dialog state both belong to the one document that was current when the command was chosen.
    // The callback captures a pointer by value.
    document::Document *document = &w.document();
    dialogs::DialogContext context;
    context.insert = [document](const QStringList &texts) { document->insertPieces(texts); };
    context.platform = w.platform();
    context.fileDialog = &document->fileDialog();
    // The dialog lives on the stack and exec() returns only when it is closed, so the context and
    // the captured pointer are needed no longer than this call.
    Dialog dialog(context, &w);
    dialog.exec();
}

// The page is a template argument, not a parameter, because Row::action is a plain function
// pointer taking only the window. Each show<Page::X> is such a function; a lambda capturing the
// page would not convert to one.
template <Page page> void show(MainWindow &w)
{
    w.showReferencePage(page);
}

// Asks the window at each call, so a command works on the editor the window gives at that moment.
// Keep no result of it between commands.
SourceEditor *ed(MainWindow &w)
{
    return w.sourceEditor();
}

// Font families for the face() buttons below. They end up in ButtonLook::font, which
// wellFormedButton() requires wherever a button has a face.
constexpr const char *Kai = "楷体_GB2312";
constexpr const char *Song = "宋体";

// The type of a row's third argument picks the constructor: a function or a lambda without
// captures becomes the action, a snippet becomes the pieces to insert. Only the action constructor
// takes a shortcut. Up to three places fit in a row, as for Flash with a menu item and two
// buttons; slots left out stay Kind::None. The table is constexpr so that the static_asserts below
// can read it.
constexpr Row Rows[] = {
    // 文件
    {Id::NewHtmlFile,
     {menu("文件 > 新建 > 新建html文件")},
     [](MainWindow &w) { w.document().NewDocument(snippets::HtmlTemplate); }},
    {Id::NewAspFile,
     {menu("文件 > 新建 > 新建asp文件")},
     [](MainWindow &w) { w.document().NewDocument(snippets::AspTemplate); }},
    {Id::NewCssFile,
     {menu("文件 > 新建 > 新建css文件")},
     [](MainWindow &w) { w.document().NewDocument(snippets::CssTemplate); }},
    {Id::Open, {menu("文件 > 打开")}, [](MainWindow &w) { w.document().OpenDocument(); }, keys(QKeySequence::Open)},
    {Id::Save, {menu("文件 > - > 保存")}, [](MainWindow &w) { w.document().SaveDocument(); }, keys(QKeySequence::Save)},
    {Id::SaveAs, {menu("文件 > 另存为")}, [](MainWindow &w) { w.document().SaveDocument(); }, keys("Ctrl+Shift+S")},
    // Through the close request, so a modified document is asked about.
    {Id::Exit, {menu("文件 > - > 退出")}, [](MainWindow &w) { w.close(); }},

    // 编辑, and the same commands in the pop-up menu
    {Id::Undo, {menu("编辑 > 撤消")}, [](MainWindow &w) { ed(w)->undo(); }, shownKeys("Ctrl+Z")},
    {Id::Cut, {menu("编辑 > - > 剪切"), popup("剪切")}, [](MainWindow &w) { ed(w)->cut(); }, shownKeys("Ctrl+X")},
    {Id::Copy, {menu("编辑 > 复制"), popup("复制")}, [](MainWindow &w) { ed(w)->copy(); }, shownKeys("Ctrl+C")},
    {Id::Paste, {menu("编辑 > 粘贴"), popup("粘贴")}, [](MainWindow &w) { ed(w)->paste(); }, shownKeys("Ctrl+V")},
    {Id::Delete,
     {menu("编辑 > 删除"), popup("删除")},
     [](MainWindow &w) { ed(w)->deleteSelection(); },
     shownKeys("Del")},
    {Id::SelectAll, {menu("编辑 > - > 全选")}, [](MainWindow &w) { ed(w)->selectAll(); }, shownKeys("Ctrl+A")},
    {Id::SelectRangeAll, {popup("- > 全选")}, [](MainWindow &w) { ed(w)->selectRange(0, -1); }},

    // 插入
    {Id::Link, {menu("插入 > 超级链接"), picture(Common, 9, "超连接", "common1.svg", true)}, open<dialogs::LinkDialog>},
    {Id::Image, {menu("插入 > 图片"), picture(Common, 137, "图片", "common5.svg")}, open<dialogs::ImageDialog>},
    {Id::Rule, {menu("插入 > 水平线"), picture(Common, 234, "水平线", "common8.svg")}, s::Rule},
    {Id::Flash,
     {menu("插入 > 多媒体 > flash"), picture(Common, 170, "flash元素", "common6.svg"),
      picture(Media, 9, "flash", "media1.svg")},
     open<dialogs::FlashDialog>},
    {Id::MediaFile,
     {menu("插入 > 多媒体 > 媒体文件"), picture(Media, 42, "mp", "media2.svg")},
     open<dialogs::MediaFileDialog>},
    {Id::BackgroundSound,
     {menu("插入 > 多媒体 > 背景音乐"), picture(Media, 75, "背景音乐", "media3.svg", true)},
     open<dialogs::BackgroundSoundDialog>},
    {Id::StyleSheetLink, {menu("插入 > - > 插入样式表")}, open<dialogs::StyleSheetDialog>},
    {Id::StyleSheetSkeleton, {menu("插入 > 编辑样式表")}, s::StyleSheetSkeleton},
    {Id::Table, {menu("插入 > - > 表格 > 表格"), picture(Common, 105, "表格", "common4.svg")}, s::TableSkeleton},
    {Id::TableRow, {menu("插入 > 表格 > - > TR")}, s::TableRow},
    {Id::TableHeaderCell, {menu("插入 > 表格 > TH")}, s::TableHeaderCell},
    {Id::TableCell, {menu("插入 > 表格 > TD")}, s::TableCell},
    {Id::TableCaption, {menu("插入 > 表格 > 标题")}, open<dialogs::CaptionDialog>},
    {Id::Form, {menu("插入 > 表单 > 表单"), picture(Form, 9, "表域", "form1.svg")}, open<dialogs::FormDialog>},
    {Id::TextField,
     {menu("插入 > 表单 > - > 文本框"), picture(Form, 74, "文本框", "form3.svg")},
     open<dialogs::TextFieldDialog>},
    {Id::CheckBox, {menu("插入 > 表单 > 复选框"), picture(Form, 140, "复选框", "form5.svg")}, s::CheckBox},
    {Id::RadioButton, {menu("插入 > 表单 > 单选框"), picture(Form, 107, "单选框", "form4.svg")}, s::RadioButton},
    {Id::Label, {menu("插入 > 表单 > 分组框"), picture(Form, 206, "分组框", "form7.svg")}, open<dialogs::LabelDialog>},
    {Id::Button, {menu("插入 > 表单 > 按键"), picture(Form, 41, "按钮", "form2.svg")}, open<dialogs::ButtonDialog>},
    {Id::Select,
     {menu("插入 > 表单 > 下拉式列表"), picture(Form, 173, "下拉框", "form6.svg")},
     open<dialogs::SelectDialog>},
    // The three script items open the dialog alike; it does not learn which one was chosen.
    {Id::Script,
     {menu("插入 > 脚本对象 > 插入脚本"), picture(Common, 202, "脚本", "common7.svg")},
     open<dialogs::ScriptDialog>},
    {Id::NoScript, {menu("插入 > 脚本对象 > 插入noscript")}, s::NoScript},
    {Id::JavaScript, {menu("插入 > 脚本对象 > - > 插入JavaScript")}, open<dialogs::ScriptDialog>},
    {Id::VBScript, {menu("插入 > 脚本对象 > 插入VBScript")}, open<dialogs::ScriptDialog>},
    {Id::DateStamp,
     {menu("插入 > - > 日期标签"), picture(Common, 266, "日期", "common9.svg")},
     open<dialogs::DateStampDialog>},
    {Id::TimeStamp, {menu("插入 > 时间标签")}, s::TimeStamp},

    // 工具: the pages of ReferenceTabs
    {Id::VbReference, {menu("工具 > vb参考")}, show<Page::Vb>},
    {Id::HtmlReference, {menu("工具 > html参考")}, show<Page::Html>},
    {Id::IhtmlReference, {menu("工具 > ihtml参考")}, show<Page::Ihtml>},
    {Id::AspReference, {menu("工具 > asp参考")}, show<Page::Asp>},
    {Id::EffectsReference, {menu("工具 > 网页特效")}, show<Page::Effects>},

    // java特效
    {Id::AddFavourite, {menu("java特效 > 加入收藏夹")}, s::AddFavourite},
    {Id::SetHomePage, {menu("java特效 > 设为首页")}, s::SetHomePage},
    {Id::ResizeWindow, {menu("java特效 > 调整窗体大小")}, s::ResizeWindow},
    {Id::BrowserButtons, {menu("java特效 > IE按钮")}, s::BrowserButtons},
    {Id::Greeting, {menu("java特效 > - > 分时问候")}, s::GreetingScript},
    {Id::HistoryButtons, {menu("java特效 > 前后退按钮")}, s::HistoryButtons},
    {Id::DetectBrowser, {menu("java特效 > 检测浏览器")}, s::DetectBrowser},
    {Id::FrameBreaking, {menu("java特效 > 防止网页被他人调用")}, s::FrameBreakingScript},
    {Id::ScrollBarStyle, {menu("java特效 > IE浏览器滚动条设置")}, s::ScrollBarStyle},

    // SQL
    {Id::SelectWhere, {menu("SQL > 筛选 > SELECT*FROM..WHERE")}, s::SelectWhere},
    {Id::SelectWhereLike, {menu("SQL > 筛选 > SELECT*FROM..WHERE..LIKE")}, s::SelectWhereLike},
    {Id::SelectWhereIn, {menu("SQL > 筛选 > SELECT*FROM..WHERE..IN")}, s::SelectWhereIn},
    {Id::SelectWhereBetween, {menu("SQL > 筛选 > SELECT*FROM..WHERE..BETWEEN")}, s::SelectWhereBetween},
    {Id::OrderAscending, {menu("SQL > - > 排序 > 递增")}, s::OrderAscending},
    {Id::OrderDescending, {menu("SQL > 排序 > 递减")}, s::OrderDescending},
    {Id::InsertRecord, {menu("SQL > - > 增加记录")}, s::InsertRecord},
    {Id::UpdateRecord, {menu("SQL > 更新记录")}, s::UpdateRecord},
    {Id::DeleteRecord, {menu("SQL > 删除记录")}, s::DeleteRecord},

    // 选项, 帮助
    {Id::EditorFont,
     {menu("选项 > 字体设置")},
     [](MainWindow &w) { editor::ChooseEditorFont(ed(w), w.platform(), &w.document().fileDialog(), &w); }},
    {Id::BackgroundColour,
     {menu("选项 > 背景颜色")},
     [](MainWindow &w) { editor::BackgroundColorDialog(ed(w), w.platform(), &w).exec(); }},
    {Id::Help, {menu("帮助 > 即时帮助")}, [](MainWindow &w) { w.openSupportPage(); }},

    // Toolbar page 常用, the buttons without a menu item
    {Id::MailLink, {picture(Common, 41, "E-mail", "common2.svg")}, open<dialogs::MailLinkDialog>},
    {Id::Anchor, {picture(Common, 73, "命名标记", "common3.svg")}, open<dialogs::AnchorDialog>},
    {Id::Comment, {picture(Common, 298, "注解", "common10.svg")}, s::Comment},

    // Toolbar page 文本
    {Id::Bold, {face(Text, 9, "B", "粗体", Kai, 20)}, s::Strong},
    {Id::Italic, {face(Text, 41, "I", "斜体", Kai, 20, true)}, s::Emphasis},
    {Id::Strong, {face(Text, 74, "S", "加强", Kai, 20)}, s::Strong},
    {Id::Emphasis, {face(Text, 107, "em", "强调", Kai, 19)}, s::Emphasis},
    {Id::Paragraph, {face(Text, 140, "§", "段落", Kai, 19)}, s::Paragraph},
    {Id::BlockQuote, {face(Text, 173, "[]", "块引用", Kai, 19)}, s::BlockQuote},
    {Id::Preformatted, {face(Text, 206, "PRE", "已编排格式", Kai, 16)}, s::Preformatted},
    {Id::Heading1, {face(Text, 239, "h1", "标题1", Song, 16)}, s::Heading1},
    {Id::Heading2, {face(Text, 272, "h2", "标题2", Song, 16)}, s::Heading2},
    {Id::Heading3, {face(Text, 305, "h3", "标题3", Song, 16)}, s::Heading3},
    {Id::UnorderedList, {face(Text, 338, "ul", "项目列表", Song, 16)}, s::UnorderedList},
    {Id::OrderedList, {face(Text, 371, "ol", "编号列表", Song, 16)}, s::OrderedList},
    {Id::ListItem, {face(Text, 404, "li", "列表项", Song, 16)}, s::ListItem},
    {Id::DefinitionList, {face(Text, 437, "dl", "定义列表", Song, 16)}, s::DefinitionList},
    {Id::DefinitionTerm, {face(Text, 470, "dt", "定义术语", Song, 16)}, s::DefinitionTerm},
    {Id::DefinitionDescription, {face(Text, 503, "dd", "定义说明", Song, 16)}, s::DefinitionDescription},

    // Toolbar page 特殊字符
    {Id::TradeMark, {character(9, "™")}, s::TradeMark},
    {Id::Registered, {character(41, "®")}, s::Registered},
    {Id::Copyright, {character(73, "©")}, s::Copyright},
    {Id::Pilcrow, {character(105, "¶")}, s::Pilcrow},
    {Id::Pound, {character(137, "£")}, s::Pound},
    {Id::Cent, {character(169, "¢")}, s::Cent},
    {Id::Yen, {character(201, "¥")}, s::Yen},
    {Id::Section, {character(233, "§")}, s::Section},
    {Id::PerMille, {character(265, "‰")}, s::PerMille},

    // 编辑: finding, replacing and moving about, after the items above
    {Id::Find,
     {menu("编辑 > - > 查找...")},
     [](MainWindow &w) { w.findDialog()->showFind(); },
     keys(QKeySequence::Find)},
    {Id::FindNext, {menu("编辑 > 查找下一个")}, [](MainWindow &w) { w.findDialog()->findNext(); }, keys("F3")},
    {Id::FindPrevious,
     {menu("编辑 > 查找上一个")},
     [](MainWindow &w) { w.findDialog()->findPrevious(); },
     keys("Shift+F3")},
    {Id::Replace, {menu("编辑 > 替换...")}, [](MainWindow &w) { w.findDialog()->showReplace(); }, keys("Ctrl+H")},
    {Id::GoToLine,
     {menu("编辑 > 转到行...")},
     [](MainWindow &w) { editor::GoToLineDialog(ed(w), &w).exec(); },
     keys("Ctrl+G")},
    // The editor's own redo; it also answers Ctrl+Shift+Z.
    {Id::Redo, {menu("编辑 > 重做")}, [](MainWindow &w) { ed(w)->redo(); }, shownKeys("Ctrl+Y")},
    // 文件, after its items: the document's code page read again or converted
    {Id::ReadAsGb18030,
     {menu("文件 > - > 编码 > 按 GB18030 重新读取")},
     [](MainWindow &w) { w.document().readAgainAs(codepage::Encoding::Gb18030); }},
    {Id::ReadAsUtf8,
     {menu("文件 > 编码 > 按 UTF-8 重新读取")},
     [](MainWindow &w) { w.document().readAgainAs(codepage::Encoding::Utf8); }},
    {Id::ConvertToGb18030,
     {menu("文件 > 编码 > - > 转换为 GB18030")},
     [](MainWindow &w) { w.document().convertTo(codepage::Encoding::Gb18030); }},
    {Id::ConvertToUtf8,
     {menu("文件 > 编码 > 转换为 UTF-8")},
     [](MainWindow &w) { w.document().convertTo(codepage::Encoding::Utf8); }},
    // 选项, after its items: the preview beside the source
    {Id::SideBySide,
     {menu("选项 > - > 并排预览")},
     [](MainWindow &w) { w.setSideBySide(!w.isSideBySide()); },
     keys("F12")},
    // 编辑, after its items: tag pairs and folding
    {Id::GoToPartnerTag,
     {menu("编辑 > - > 转到配对标签")},
     [](MainWindow &w) { ed(w)->goToPartnerTag(); },
     keys("Ctrl+Shift+M")},
    {Id::FoldAll, {menu("编辑 > - > 全部折叠")}, [](MainWindow &w) { ed(w)->foldEverything(); }},
    {Id::UnfoldAll, {menu("编辑 > 全部展开")}, [](MainWindow &w) { ed(w)->unfoldEverything(); }},
    // 选项, after its items: the editor's switches, remembered between starts (EditorSwitches.h)
    {Id::AutoComplete,
     {menu("选项 > - > 自动完成")},
     [](MainWindow &w) { app::toggleEditorSwitch(w, app::EditorSwitch::Completion); }},
    {Id::AutoCloseTags,
     {menu("选项 > 自动闭合标签")},
     [](MainWindow &w) { app::toggleEditorSwitch(w, app::EditorSwitch::TagClosing); }},
    {Id::MarkTagPairs,
     {menu("选项 > 标记配对标签")},
     [](MainWindow &w) { app::toggleEditorSwitch(w, app::EditorSwitch::TagPairs); }},
    {Id::CodeFolding,
     {menu("选项 > 代码折叠")},
     [](MainWindow &w) { app::toggleEditorSwitch(w, app::EditorSwitch::Folding); }},
    // 编辑, after its items: the element at the caret in its insert dialog, filled from its tag
    {Id::EditTag, {menu("编辑 > - > 编辑标签...")}, [](MainWindow &w) { app::EditTagAtCaret(w); }, keys("Ctrl+E")},
    {Id::CheckPage, {menu("编辑 > 检查网页")}, [](MainWindow &w) { w.checkPage(); }, keys("F7")},
    // 文件, after its items: the documents in tabs (the keys to the next and previous one work
    // anywhere in the window: MainWindow::eventFilter)
    {Id::NewTab, {menu("文件 > - > 新建标签页")}, [](MainWindow &w) { w.newTab(); }, keys("Ctrl+T")},
    {Id::OpenInNewTab,
     {menu("文件 > 在新标签页中打开...")},
     [](MainWindow &w) { w.openInNewTab(); },
     keys("Ctrl+Shift+O")},
    {Id::CloseTab,
     {menu("文件 > 关闭标签页")},
     [](MainWindow &w) { w.closeTab(w.openDocuments().currentIndex()); },
     keys("Ctrl+W")},
    {Id::OpenSiteFolder, {menu("文件 > 打开站点文件夹...")}, [](MainWindow &w) { w.chooseSiteFolder(); }},
    {Id::PreviewInBrowser, {menu("文件 > 在浏览器中预览")}, [](MainWindow &w) { w.previewInBrowser(); }},
    {Id::NextDocument,
     {menu("文件 > 下一个文档")},
     [](MainWindow &w) { w.stepDocument(1); },
     keys("Ctrl+Tab; Ctrl+PgDown")},
    {Id::PreviousDocument,
     {menu("文件 > 上一个文档")},
     [](MainWindow &w) { w.stepDocument(-1); },
     keys("Ctrl+Shift+Tab; Ctrl+PgUp")},
    // 选项, after its items: the browser of 在浏览器中预览 (none chosen: the system's)
    {Id::ChooseBrowser, {menu("选项 > - > 选择浏览器...")}, [](MainWindow &w) { w.chooseBrowser(); }},
    {Id::FindInFiles, {menu("编辑 > 在文件中查找...")}, [](MainWindow &w) { w.findInFiles(); }, keys("Ctrl+Shift+F")},
};

// ---- The grammar of menu paths: read here alone, by the checks below at compile time and by
// the command labels at run time ---------------------------------------------------------------

using std::string_view;
// The blanks are part of the divider: a ">" without one on each side stays inside its caption.
constexpr string_view Step = " > ";
// Counts as a separator only when it is the whole step; a caption that merely contains a hyphen is
// still a caption.
constexpr string_view SeparatorStep = "-";

// The steps of a path ("插入 > - > 表格 > 表格"), one at a time.
struct Steps {
    // A view into the path's own characters, so nothing is copied and the steps handed out last as
    // long as the path does. Building it from a null path is not allowed, so callers look at
    // Place::kind first: an unused place has a null path.
    string_view rest;
    // Cuts the next step off the front of rest. Returns false once nothing is left and then leaves
    // the caller's step as it was.
    constexpr bool next(string_view &step)
    {
        if (rest.empty())
            return false;
        // For "文件 > 打开" the first call gives "文件" and leaves "打开"; the second finds no divider, so
        // at is npos and substr(0, npos) takes all that remains.
        const auto at = rest.find(Step);
        step = rest.substr(0, at);
        // The npos case has to be handled apart: npos + 3 wraps round to 2, which would leave a
        // tail of the last step as a further step instead of ending the path.
        rest = at == string_view::npos ? string_view() : rest.substr(at + Step.size());
        return true;
    }
};

// Strips blanks at both ends only, never inside. The empty() tests come first because front() and
// back() need at least one character; a text of blanks alone becomes empty.
constexpr string_view trimmed(string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// ---- What the compiler checks about the table ----------------------------------------------

constexpr bool isMenuCaption(string_view caption)
{
    // The captions carry blanks for display while paths are written without them, so "   SQL  "
    // has to be trimmed before it can equal the step "SQL".
    for (const char *c : MenuBarCaptions)
        if (trimmed(c) == caption)
            return true;
    return false;
}

// Every step is a caption; "-" stands only before a caption; a menu path has a top-level menu
// and an item below it.
constexpr bool wellFormed(const Place &p)
{
    // Here count is the number of captions read so far, and separator is true while the last step
    // read was a "-" still waiting for its caption. "插入 > 表格 > - > TR" ends with count 3 and
    // separator false, and passes.
    Steps steps{p.path};
    string_view step;
    int count = 0;
    bool separator = false;
    while (steps.next(step)) {
        // An empty step comes from a path that starts with the divider or has two in a row. A step
        // that trimming would change has a stray blank, which would make it a different menu from
        // the one meant: " 表格" is not "表格".
        if (step.empty() || trimmed(step) != step)
            return false;
        if (step == SeparatorStep) {
            // Refuses two separators in a row, and one at the very start of a menu path, which
            // would belong in the menu bar itself. A pop-up path may start with one, as "- > 全选"
            // does, because its root is not written in the path.
            if (separator || (count == 0 && p.kind == Place::Kind::Menu))
                return false;
            separator = true;
            continue;
        }
        if (count == 0 && p.kind == Place::Kind::Menu && !isMenuCaption(step))
            return false;
        separator = false;
        ++count;
    }
    // A separator still pending means the path ended in "-" with no item after it. A menu path
    // needs two captions, "文件 > 打开"; for a pop-up item one is enough, "剪切".
    return !separator && count >= (p.kind == Place::Kind::Menu ? 2 : 1);
}

// Two paths naming the same item (separators do not count).
constexpr bool sameItem(const Place &a, const Place &b)
{
    // Both paths are walked side by side, one caption from each per round. "插入 > - > 表格 > 表格"
    // therefore equals "插入 > 表格 > 表格", which would lead to the same label twice.
    Steps x{a.path}, y{b.path};
    string_view sx, sy;
    for (;;) {
        bool more = x.next(sx);
        while (more && sx == SeparatorStep)
            more = x.next(sx);
        bool moreToo = y.next(sy);
        while (moreToo && sy == SeparatorStep)
            moreToo = y.next(sy);
        // One path ended before the other: "插入 > 表格" is the menu above "插入 > 表格 > TR", not the
        // same item.
        if (more != moreToo)
            return false;
        // Both ended together and every caption before matched, so they name one item.
        if (!more)
            return true;
        if (sx != sy)
            return false;
    }
}

// Two buttons clash only on the same page: left edge 9 is used on several pages without conflict.
constexpr bool sameButton(const Place &a, const Place &b)
{
    // The name is the hint or, where the hint is empty as on 特殊字符, the face. label() makes the
    // same choice, so equal names here would mean equal labels. Comparing views compares the
    // characters, not the addresses.
    auto name = [](const Place &p) { return string_view(p.path).empty() ? string_view(p.look.face) : p.path; };
    return a.page == b.page && (a.left == b.left || name(a) == name(b));
}

// On 特殊字符 a button must have a face and no hint; on the other pages it must have a hint. In both
// cases it has either a picture or a face, not both and not neither, and a face needs its font. An
// empty face text counts as no face.
constexpr bool wellFormedButton(const Place &p)
{
    const bool characters = p.page == ToolbarPage::Characters;
    const bool hasFace = p.look.face && *p.look.face;
    return p.left > 0 && (characters ? string_view(p.path).empty() && hasFace : !string_view(p.path).empty()) &&
           (p.look.picture != nullptr) != hasFace && (!hasFace || p.look.font);
}

// Unused slots are counted too, as Kind::None: a row with one menu item and one button gives 1 for
// Menu, 1 for Button and 1 for None.
constexpr int count(const Row &r, Place::Kind kind)
{
    int n = 0;
    for (const Place &p : r.places)
        n += p.kind == kind;
    return n;
}

// row() finds a row by using the Id as an index, so the position of each row has to equal the
// value of its Id.
constexpr bool everyIdHasItsRowInOrder()
{
    // Compared first so that the loop below cannot index past the end of the table when an Id has
    // no row yet.
    if (std::size(Rows) != Count)
        return false;
    for (std::size_t i = 0; i < Count; ++i)
        if (Rows[i].id != Id(i))
            return false;
    return true;
}

// Three slots of Kind::None mean that no control leads to the command. An inserting row with no
// pieces would be a control that does nothing.
constexpr bool everyRowHasAPlaceAndOneThingToDo()
{
    for (const Row &r : Rows) {
        // A row that inserts has texts; one that runs an action cannot have a null one (that
        // constructor is deleted).
        if (count(r, Place::Kind::None) == 3 || (r.inserts() && r.pieces.empty()))
            return false;
        // Built in table order: one menu bar item and one pop-up item at most.
        if (count(r, Place::Kind::Menu) > 1 || count(r, Place::Kind::Popup) > 1)
            return false;
        // A shortcut is shown beside a menu bar item.
        if ((r.shortcut.keys || r.shortcut.standard != QKeySequence::UnknownKey) && !count(r, Place::Kind::Menu))
            return false;
    }
    return true;
}

constexpr bool everyPlaceWellFormedAndUnique()
{
    // Each place is compared with those of its own row and of the rows after it. Earlier rows need
    // no second look, since they were compared with this one when their turn came.
    for (std::size_t i = 0; i < std::size(Rows); ++i)
        for (const Place &p : Rows[i].places) {
            // This has to come before the checks below, which build views from the path: that of
            // an unused place is null.
            if (p.kind == Place::Kind::None)
                continue;
            if (p.kind == Place::Kind::Button ? !wellFormedButton(p) : !wellFormed(p))
                return false;
            for (std::size_t j = i; j < std::size(Rows); ++j)
                for (const Place &q : Rows[j].places) {
                    // Skips the place itself, recognised by its address, so both loops must go by
                    // reference. Kinds are compared separately: 剪切 may stand both in a menu and in
                    // the pop-up menu.
                    if (&p == &q || p.kind != q.kind)
                        continue;
                    if (p.kind == Place::Kind::Button ? sameButton(p, q) : sameItem(p, q))
                        return false;
                }
        }
    return true;
}

// A failed check stops the build, so the functions below need no tests of their own at run time:
// row() indexes without a bounds check on the strength of this one.
static_assert(everyIdHasItsRowInOrder(), "every command Id needs its row, in the order of the enum");
static_assert(everyRowHasAPlaceAndOneThingToDo(),
              "every row needs a control (one menu item and one pop-up item at most), exactly one of an action and "
              "texts to insert, and a menu item for its shortcut");
// label() gives each control its objectName, and this check is what keeps those names distinct.
static_assert(everyPlaceWellFormedAndUnique(),
              "every place needs a well-formed path under a menu bar caption (or a toolbar button with its hint and "
              "one of picture and face), and no two controls may share a label or a button position");

} // namespace

// The span refers to the one constant table, which exists for the whole run, so rows and
// references taken from it stay valid.
std::span<const Row> table()
{
    return Rows;
}

const Row &row(Id id)
{
    // Id::Count is the number of commands, not a command; passing it would read past the last row.
    return Rows[std::size_t(id)];
}

void Row::run(MainWindow &window) const
{
    // An inserting row has a null action, so this test must come before the call.
    if (!inserts()) {
        action(window);
        return;
    }
    // All pieces are converted from UTF-8 and handed over in one call, in row order, because one
    // insertPieces() call is one undo step. The dialogs insert through the same function.
    QStringList texts;
    for (const char *piece : pieces)
        texts << QString::fromUtf8(piece);
    window.document().insertPieces(texts);
}

namespace {

// The length has to be passed along: a step is a slice of a longer path with no terminating null
// of its own, so reading from data() alone would run on to the end of the whole path.
QString fromView(string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

QList<MenuStep> menuSteps(const Place &place)
{
    QList<MenuStep> steps;
    // A button's path is a hint, not a menu path, and that of an unused place is null, so neither
    // may reach the reader below.
    if (place.kind != Place::Kind::Menu && place.kind != Place::Kind::Popup)
        return steps;
    QString path;
    // Grows path by one caption at a time, so each step carries the label of everything down to
    // it. "插入 > - > 表格 > 表格" gives the labels "插入", an empty one, "插入 > 表格" and "插入 > 表格 > 表格".
    auto add = [&](string_view step) {
        if (step == SeparatorStep) {
            // The empty label is what marks a separator for MenuStep::separator(). path is left
            // alone, so moving or adding a separator changes no label.
            steps.append({fromView(step), QString()});
            return;
        }
        path = path.isEmpty() ? fromView(step) : path + fromView(Step) + fromView(step);
        steps.append({fromView(step), path});
    };
    // The root of the pop-up menu is not written in its paths and is put in front here: "- > 全选"
    // ends with the label "鼠标菜单 > 全选".
    if (place.kind == Place::Kind::Popup)
        add(PopupCaption);
    Steps reader{place.path};
    for (string_view step; reader.next(step);)
        add(step);
    return steps;
}

QString menuBarLabel(const char *caption)
{
    // Trimmed by the same function that checks the paths at compile time, so the result equals the
    // first step's label in menuSteps().
    return fromView(trimmed(caption));
}

QString label(const Place &place)
{
    // The page's value is used as an index, so ToolbarPageCaptions must keep the order of the
    // ToolbarPage enum. With an empty hint the face stands in, as in "toolbar 特殊字符 / ©".
    if (place.kind == Place::Kind::Button)
        return QStringLiteral("toolbar ") + QString::fromUtf8(ToolbarPageCaptions[int(place.page)]) +
               QStringLiteral(" / ") + QString::fromUtf8(*place.path ? place.path : place.look.face);
    // The last step is the item, never a separator, because wellFormed() refuses a path ending in
    // "-". An unused place has no steps and gets an empty label; last() must not be called on an
    // empty list.
    const QList<MenuStep> steps = menuSteps(place);
    return steps.isEmpty() ? QString() : steps.last().label;
}

} // namespace commands
