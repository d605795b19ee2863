#pragma once
// The program's only top-level window: it lays out the controls, builds the menus, toolbar and
// pop-up from the command table (Commands.cpp), binds the lists and runs start-up and shutdown.
// The open document, with everything that follows its changes, is document::Document.
#include "app/Layout.h"
#include "app/Menus.h"
#include "app/StatusPanels.h"
#include "platform/Platform.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <array>

class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QWebEngineView;
class SourceEditor;
namespace app {
class CheckPanel;
}
namespace document {
class Document;
class Recovery;
} // namespace document
namespace editor {
class FindReplaceDialog;
}
namespace preview {
class NoticeStrip;
class Preview;
} // namespace preview

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The pages of ReferenceTabs, in page order.
    enum class ReferencePage { Vb, Html, Ihtml, Asp, Effects };

    explicit MainWindow(Platform *platform, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: show the window, open the first of files or else insert the
    // start-up document, fill the effect lists. The preview view is created when 预览 is first
    // shown.
    void startUp(const QStringList &files = {});

    // Opens the file at path in a tab of its own, or brings the tab that holds it to the front.
    void openInTab(const QString &path);

    document::Document &document() const { return *m_document; }
    SourceEditor *sourceEditor() const { return m_editor; }
    Platform *platform() const { return m_platform; }
    FileDialogState &fileDialog() const;
    // The menu bar item of a command (null when it has none).
    QAction *menuItem(commands::Id id) const { return m_menuItems[std::size_t(id)]; }

    // The effects library folder ("dat" beside the program unless set otherwise).
    void setEffectsRoot(const QString &root) { m_effectsRoot = root; }
    const QString &effectsRoot() const { return m_effectsRoot; }
    void fillEffectLists();

    // Applies the resize rule for the current size.
    void applyLayout();

    // 并排预览: the editor and the preview side by side on the 编辑 page, with a splitter between
    // them that keeps its share as the window is resized; off, the 编辑 and 预览 pages as they
    // are at start.
    void setSideBySide(bool on);
    bool isSideBySide() const { return m_beside; }

    // 检查网页: the page checked (never changed) and its problems listed under the editor, in
    // the editor's place; the list empties when the page changes. Hidden again by its close
    // button.
    void checkPage();
    void hideCheckPanel();
    app::CheckPanel *checkPanel() const { return m_checkPanel; }

    // The 工具 commands: bring a page of ReferenceTabs to the front.
    void showReferencePage(ReferencePage page);
    // 帮助 > 即时帮助.
    void openSupportPage();
    // The find and replace dialog, made at its first use and kept (it remembers its options).
    editor::FindReplaceDialog *findDialog();

    // The program is ending without its window being closed (a signal, a lost display): the
    // unsaved document goes to the recovery copy and the preview file is cleaned up.
    void emergencyShutdown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Files dropped on the window open as 打开 would (after the question about the old one).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void buildReferenceArea(QWidget *client);
    app::StatusPanels buildStatusBar();
    void bindCommands();
    void showEditorContextMenu(const QPoint &globalPos);
    void insertListEntry(QListWidget *list);
    void insertEffect(int page);
    void offerRecovery();
    // A notice in the strip over the editor, and over the preview once it is there.
    void notify(const QString &text);
    void createPreviewView();
    void sayOneDocumentAtATime(const QStringList &files);

    Platform *m_platform;
    QString m_effectsRoot;

    QTabWidget *m_toolbarTabs = nullptr;
    QTabWidget *m_referenceTabs = nullptr;
    QTabWidget *m_effectCategoryTabs = nullptr;
    QTabWidget *m_editPreviewTabs = nullptr;
    QWidget *m_previewPage = nullptr;
    QWidget *m_previewWindow = nullptr; // the web view's own window, embedded in the page
    QWidget *m_previewHolder = nullptr; // by this
    QSplitter *m_splitter = nullptr;    // holds the editor and the preview beside it
    bool m_beside = false;
    double m_besideShare = 0.5;                      // the editor's share of the splitter's width
    std::array<QListWidget *, 4> m_referenceLists{}; // by ReferencePage, Vb to Asp
    QList<QListWidget *> m_effectLists;              // page order
    QMenu *m_editorContextMenu = nullptr;
    menus::MenuItems m_menuItems{};
    layout::Places m_places;

    document::Document *m_document = nullptr;
    SourceEditor *m_editor = nullptr; // the document's editor
    preview::Preview *m_preview = nullptr;
    document::Recovery *m_recovery = nullptr;
    preview::NoticeStrip *m_notices = nullptr; // over the editor
    app::StatusPanels m_statusPanels;
    editor::FindReplaceDialog *m_findDialog = nullptr;
    app::CheckPanel *m_checkPanel = nullptr; // made at the first check, under the editor's place
};
