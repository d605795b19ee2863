// The command map: every menu item and toolbar button of MainWindow, by its label,
// and what it does. Fixed texts come from the snippet catalogue; everything else is
// in the table below.
#include "app/MainWindow.h"

#include "dialogs/DialogKit.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/LinkDialogs.h"
#include "dialogs/MediaDialogs.h"
#include "dialogs/ScriptDialogs.h"
#include "dialogs/SelectDialogs.h"
#include "dialogs/TextFieldDialogs.h"
#include "editor/Appearance.h"
#include "editor/Documents.h"
#include "editor/SourceEditor.h"
#include "library/EffectsLibrary.h"
#include "library/ReferenceLists.h"
#include "snippets/Snippets.h"

#include <QListWidget>
#include <QTabWidget>

template <class Dialog> void MainWindow::openDialog()
{
    dialogs::DialogContext context;
    context.insert = [this](const QStringList &texts) { m_editor->insertPieces(texts); };
    context.platform = m_platform;
    context.fileDialog = &m_fileDialog;
    Dialog dialog(context, this);
    dialog.exec();
}

QList<Command> MainWindow::commandTable()
{
    using namespace dialogs;
    auto *docs = m_documents;
    auto *ed = m_editor;
    QList<Command> table = {
        {QStringLiteral("文件 > 新建 > 新建html文件"), [docs] { docs->NewDocument(editor::HtmlTemplate); }},
        {QStringLiteral("文件 > 新建 > 新建asp文件"), [docs] { docs->NewDocument(editor::AspTemplate); }},
        {QStringLiteral("文件 > 新建 > 新建css文件"), [docs] { docs->NewDocument(editor::CssTemplate); }},
        {QStringLiteral("文件 > 打开"), [docs] { docs->OpenDocument(); }},
        {QStringLiteral("文件 > 保存"), [docs] { docs->SaveDocument(); }},
        {QStringLiteral("文件 > 另存为"), [docs] { docs->SaveDocument(); }},
        // Quitting goes through the close request, so a modified document is asked about.
        {QStringLiteral("文件 > 退出"), [this] { close(); }},

        {QStringLiteral("编辑 > 撤消"), [ed] { ed->undo(); }},
        {QStringLiteral("编辑 > 剪切"), [ed] { ed->cut(); }},
        {QStringLiteral("编辑 > 复制"), [ed] { ed->copy(); }},
        {QStringLiteral("编辑 > 粘贴"), [ed] { ed->paste(); }},
        {QStringLiteral("编辑 > 删除"), [ed] { ed->deleteSelection(); }},
        {QStringLiteral("编辑 > 全选"), [ed] { ed->selectAll(); }},
        {QStringLiteral("鼠标菜单 > 剪切"), [ed] { ed->cut(); }},
        {QStringLiteral("鼠标菜单 > 复制"), [ed] { ed->copy(); }},
        {QStringLiteral("鼠标菜单 > 粘贴"), [ed] { ed->paste(); }},
        {QStringLiteral("鼠标菜单 > 删除"), [ed] { ed->deleteSelection(); }},
        {QStringLiteral("鼠标菜单 > 全选"), [ed] { ed->selectRange(0, -1); }},

        {QStringLiteral("工具 > vb参考"), [this] { showReferencePage(0); }},
        {QStringLiteral("工具 > html参考"), [this] { showReferencePage(1); }},
        {QStringLiteral("工具 > ihtml参考"), [this] { showReferencePage(2); }},
        {QStringLiteral("工具 > asp参考"), [this] { showReferencePage(3); }},
        {QStringLiteral("工具 > 网页特效"), [this] { showReferencePage(4); }},

        {QStringLiteral("选项 > 字体设置"), [this] { editor::ChooseEditorFont(m_editor, m_platform, &m_fileDialog, this); }},
        {QStringLiteral("选项 > 背景颜色"), [this] { editor::BackgroundColorDialog(m_editor, m_platform, this).exec(); }},
        {QStringLiteral("帮助 > 即时帮助"), [this] { openSupportPage(); }},

        {QStringLiteral("插入 > 超级链接"), [this] { openDialog<LinkDialog>(); }},
        {QStringLiteral("toolbar 常用 / 超连接"), [this] { openDialog<LinkDialog>(); }},
        {QStringLiteral("toolbar 常用 / E-mail"), [this] { openDialog<MailLinkDialog>(); }},
        {QStringLiteral("toolbar 常用 / 命名标记"), [this] { openDialog<AnchorDialog>(); }},
        {QStringLiteral("插入 > 图片"), [this] { openDialog<ImageDialog>(); }},
        {QStringLiteral("toolbar 常用 / 图片"), [this] { openDialog<ImageDialog>(); }},
        {QStringLiteral("插入 > 多媒体 > 媒体文件"), [this] { openDialog<MediaFileDialog>(); }},
        {QStringLiteral("toolbar 媒体 / mp"), [this] { openDialog<MediaFileDialog>(); }},
        {QStringLiteral("插入 > 多媒体 > 背景音乐"), [this] { openDialog<BackgroundSoundDialog>(); }},
        {QStringLiteral("toolbar 媒体 / 背景音乐"), [this] { openDialog<BackgroundSoundDialog>(); }},
        {QStringLiteral("插入 > 多媒体 > flash"), [this] { openDialog<FlashDialog>(); }},
        {QStringLiteral("toolbar 常用 / flash元素"), [this] { openDialog<FlashDialog>(); }},
        {QStringLiteral("toolbar 媒体 / flash"), [this] { openDialog<FlashDialog>(); }},
        {QStringLiteral("插入 > 表单 > 表单"), [this] { openDialog<FormDialog>(); }},
        {QStringLiteral("toolbar 表单 / 表域"), [this] { openDialog<FormDialog>(); }},
        {QStringLiteral("插入 > 表单 > 文本框"), [this] { openDialog<TextFieldDialog>(); }},
        {QStringLiteral("toolbar 表单 / 文本框"), [this] { openDialog<TextFieldDialog>(); }},
        {QStringLiteral("插入 > 表单 > 按键"), [this] { openDialog<ButtonDialog>(); }},
        {QStringLiteral("toolbar 表单 / 按钮"), [this] { openDialog<ButtonDialog>(); }},
        {QStringLiteral("插入 > 表单 > 下拉式列表"), [this] { openDialog<SelectDialog>(); }},
        {QStringLiteral("toolbar 表单 / 下拉框"), [this] { openDialog<SelectDialog>(); }},
        {QStringLiteral("插入 > 表单 > 分组框"), [this] { openDialog<LabelDialog>(); }},
        {QStringLiteral("toolbar 表单 / 分组框"), [this] { openDialog<LabelDialog>(); }},
        {QStringLiteral("插入 > 表格 > 标题"), [this] { openDialog<CaptionDialog>(); }},
        {QStringLiteral("插入 > 脚本对象 > 插入脚本"), [this] { openDialog<ScriptDialog>(); }},
        {QStringLiteral("插入 > 脚本对象 > 插入JavaScript"), [this] { openDialog<ScriptDialog>(); }},
        {QStringLiteral("插入 > 脚本对象 > 插入VBScript"), [this] { openDialog<ScriptDialog>(); }},
        {QStringLiteral("toolbar 常用 / 脚本"), [this] { openDialog<ScriptDialog>(); }},
        {QStringLiteral("插入 > 日期标签"), [this] { openDialog<DateStampDialog>(); }},
        {QStringLiteral("toolbar 常用 / 日期"), [this] { openDialog<DateStampDialog>(); }},
        {QStringLiteral("插入 > 插入样式表"), [this] { openDialog<StyleSheetDialog>(); }},
    };
    for (const snippets::Snippet &snippet : snippets::catalogue())
        table.append({snippet.label, [ed, pieces = snippet.pieces] { ed->insertPieces(pieces); }});
    return table;
}

void MainWindow::fillReferenceLists()
{
    m_aspKeywordList->addItems(library::aspKeywords());
    m_htmlTagList->addItems(library::htmlTags());
    m_ihtmlTagList->addItems(library::ihtmlTags());
    m_serverVariableList->addItems(library::serverVariables());
}

void MainWindow::fillEffectLists()
{
    library::fillEffectLists(m_effectsRoot, m_effectLists);
}

void MainWindow::insertListEntry(QListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        m_editor->insertAtCaret(item->text() + QStringLiteral("\r\n"));
}

void MainWindow::insertEffect(QListWidget *list)
{
    m_editor->insertAtCaretBytes(library::effectInsertion(m_effectsRoot, list, list->currentItem()));
}
