#pragma once
// The command table: one row per command of MainWindow, holding its identifier, where it sits
// (menu items, toolbar buttons, pop-up items), its shortcut and what it runs. The menu bar, the
// toolbar pages and the pop-up menu are built from the rows (Menus.cpp, Toolbar.cpp), so a
// control cannot exist without its command; the compiler checks that every identifier has its
// row, in order, and that every row has a place (Commands.cpp).
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <span>

class MainWindow;

namespace commands {

// Every command, in the order of the table.
enum class Id {
    // 文件
    NewHtmlFile,
    NewAspFile,
    NewCssFile,
    Open,
    Save,
    SaveAs,
    Exit,
    // 编辑 and the pop-up menu
    Undo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    SelectRangeAll,
    // 插入
    Link,
    Image,
    Rule,
    Flash,
    MediaFile,
    BackgroundSound,
    StyleSheetLink,
    StyleSheetSkeleton,
    Table,
    TableRow,
    TableHeaderCell,
    TableCell,
    TableCaption,
    Form,
    TextField,
    CheckBox,
    RadioButton,
    Label,
    Button,
    Select,
    Script,
    NoScript,
    JavaScript,
    VBScript,
    DateStamp,
    TimeStamp,
    // 工具
    VbReference,
    HtmlReference,
    IhtmlReference,
    AspReference,
    EffectsReference,
    // java特效
    AddFavourite,
    SetHomePage,
    ResizeWindow,
    BrowserButtons,
    Greeting,
    HistoryButtons,
    DetectBrowser,
    FrameBreaking,
    ScrollBarStyle,
    // SQL
    SelectWhere,
    SelectWhereLike,
    SelectWhereIn,
    SelectWhereBetween,
    OrderAscending,
    OrderDescending,
    InsertRecord,
    UpdateRecord,
    DeleteRecord,
    // 选项, 帮助
    EditorFont,
    BackgroundColour,
    Help,
    // Toolbar buttons only
    MailLink,
    Anchor,
    Comment,
    Bold,
    Italic,
    Strong,
    Emphasis,
    Paragraph,
    BlockQuote,
    Preformatted,
    Heading1,
    Heading2,
    Heading3,
    UnorderedList,
    OrderedList,
    ListItem,
    DefinitionList,
    DefinitionTerm,
    DefinitionDescription,
    TradeMark,
    Registered,
    Copyright,
    Pilcrow,
    Pound,
    Cent,
    Yen,
    Section,
    PerMille,
    // 编辑, after the items above
    Find,
    FindNext,
    FindPrevious,
    Replace,
    GoToLine,
    Redo,
    // 文件, after the items above
    ReadAsGb18030,
    ReadAsUtf8,
    ConvertToGb18030,
    ConvertToUtf8,
    // 选项, after its items
    SideBySide,
    // 编辑, after the items above: tag pairs and folding
    GoToPartnerTag,
    FoldAll,
    UnfoldAll,
    // 选项, after the items above: the editor's switches
    AutoComplete,
    AutoCloseTags,
    MarkTagPairs,
    CodeFolding,
    // 编辑, after its items: the tag at the caret in its dialog
    EditTag,
    // 编辑, after its items: the page checked by HTML Tidy
    CheckPage,
    // 文件, after its items: the documents in tabs
    NewTab,
    OpenInNewTab,
    CloseTab,
    OpenSiteFolder,
    PreviewInBrowser,
    NextDocument,
    PreviousDocument,
    // 选项, after its items: the browser of 在浏览器中预览
    ChooseBrowser,
    // 编辑, after its items: find and replace across a folder
    FindInFiles,
    Count
};
inline constexpr std::size_t Count = std::size_t(Id::Count);

// The menu bar's top-level captions, exactly, blanks included, in menu bar order. A menu path
// starts with one of them without its blanks.
inline constexpr const char *MenuBarCaptions[] = {"  文件  ",   "  编辑  ", "  插入  ", "  工具",
                                                  "  java特效", "   SQL  ", "  选项",   "  帮助  "};
// The pop-up menu of SourceEditor, not in the menu bar.
inline constexpr char PopupCaption[] = "鼠标菜单";

// The pages of ToolbarTabs, in page order.
enum class ToolbarPage { Common, Text, Form, Characters, Media };
inline constexpr const char *ToolbarPageCaptions[] = {"常用", "文本", "表单", "特殊字符", "媒体"};

// How a toolbar button looks: a picture, or a face text in a face font.
struct ButtonLook {
    const char *picture = nullptr; // file under :/icons/
    bool smallPicture = false;     // drawn 18 x 18 rather than 28 x 28
    const char *face = nullptr;
    const char *font = nullptr;
    int pixels = 0;
    bool italic = false;
};

// One control that runs a command.
struct Place {
    enum class Kind { None, Menu, Popup, Button };
    Kind kind = Kind::None;
    // Menu: the path from the menu bar down, "插入 > 表格 > TR"; a "-" step puts a separator
    // there ("插入 > 表格 > - > TR": a separator in 表格 above TR). Popup: the item, with the
    // same "- > " for a separator above it. Button: the hint (tooltip), empty on 特殊字符.
    const char *path = nullptr;
    ToolbarPage page = ToolbarPage::Common;
    int left = 0; // the button's left edge on its page; every button is 32 x 32 at top 27
    ButtonLook look;
};

constexpr Place menu(const char *path)
{
    Place p;
    p.kind = Place::Kind::Menu;
    p.path = path;
    return p;
}
constexpr Place popup(const char *item)
{
    Place p;
    p.kind = Place::Kind::Popup;
    p.path = item;
    return p;
}
constexpr Place button(ToolbarPage page, int left, const char *hint, ButtonLook look)
{
    Place p;
    p.kind = Place::Kind::Button;
    p.path = hint;
    p.page = page;
    p.left = left;
    p.look = look;
    return p;
}
constexpr Place picture(ToolbarPage page, int left, const char *hint, const char *file, bool small = false)
{
    ButtonLook look;
    look.picture = file;
    look.smallPicture = small;
    return button(page, left, hint, look);
}
constexpr Place face(ToolbarPage page, int left, const char *text, const char *hint, const char *font, int pixels,
                     bool italic = false)
{
    ButtonLook look;
    look.face = text;
    look.font = font;
    look.pixels = pixels;
    look.italic = italic;
    return button(page, left, hint, look);
}
// A 特殊字符 button: no hint, the character as its face.
constexpr Place character(int left, const char *ch)
{
    return face(ToolbarPage::Characters, left, ch, "", "宋体", 20);
}

// The keys of a command, shown beside its menu bar item. Keys the editor handles itself
// (the 编辑 commands) are only shown there, so the editor keeps them.
struct Shortcut {
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    const char *keys = nullptr;
    bool shownOnly = false;
};
constexpr Shortcut keys(QKeySequence::StandardKey standard)
{
    Shortcut s;
    s.standard = standard;
    return s;
}
constexpr Shortcut keys(const char *sequence)
{
    Shortcut s;
    s.keys = sequence;
    return s;
}
constexpr Shortcut shownKeys(const char *sequence)
{
    Shortcut s = keys(sequence);
    s.shownOnly = true;
    return s;
}

using Action = void (*)(MainWindow &);
// Texts inserted one after another, each one InsertAtCaret, as one undo step.
using Pieces = std::span<const char *const>;

struct Row {
    Id id;
    std::array<Place, 3> places;
    Action action = nullptr; // what it runs ...
    Pieces pieces;           // ... or what it inserts
    Shortcut shortcut;

    constexpr Row(Id id, std::array<Place, 3> places, Action action, Shortcut shortcut = {})
        : id(id), places(places), action(action), shortcut(shortcut)
    {
    }
    constexpr Row(Id id, std::array<Place, 3> places, Pieces pieces)
        : id(id), places(places), pieces(pieces), m_inserts(true)
    {
    }
    Row(Id, std::array<Place, 3>, std::nullptr_t, Shortcut = {}) = delete; // a row must do something

    constexpr bool inserts() const { return m_inserts; }
    void run(MainWindow &window) const;

private:
    bool m_inserts = false;
};

// The rows, in Id order.
std::span<const Row> table();
const Row &row(Id id);

// ---- Command labels: the one reading of menu paths (Commands.cpp) ---------------------------

// A control's objectName: the command label of the place ("插入 > 表格 > TR",
// "鼠标菜单 > 剪切", "toolbar 常用 / 表格", "toolbar 特殊字符 / ©").
QString label(const Place &place);

// One step down a menu or pop-up place: a menu, a separator or, last, the item.
struct MenuStep {
    QString caption; // as shown: "表格"; "-" for a separator
    QString label;   // the path from the root down to this step, "插入 > 表格"; empty for a separator
    bool separator() const { return label.isEmpty(); }
};
// The steps of a menu or pop-up place from its root (the top-level menu, or the pop-up menu)
// down to its item; the item's label is the place's label. Empty for a toolbar button.
QList<MenuStep> menuSteps(const Place &place);
// The label of a top-level menu, the first step of its paths: its caption without the blanks
// around it ("  文件  " is "文件").
QString menuBarLabel(const char *caption);

} // namespace commands
