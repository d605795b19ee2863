#pragma once
// The program's only top-level window: it lays out the controls, builds the menus, toolbar and
// pop-up from the command table (Commands.cpp), binds the lists and runs start-up and shutdown.
// The open document, with everything that follows its changes, is document::Document.
#include "app/Layout.h"
#include "app/Menus.h"
#include "app/StatusPanels.h"
#include "platform/Platform.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <array>

class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QWebEngineView;
class SourceEditor;
namespace app {
class CheckPanel;
class FindInFilesPanel;
} // namespace app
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
namespace site {
class SitePanel;
}
namespace session {
class OpenDocuments;
struct OpenDocument;
} // namespace session

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The pages of ReferenceTabs, in page order.
    enum class ReferencePage { Vb, Html, Ihtml, Asp, Effects, Site };

    explicit MainWindow(Platform *platform, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: show the window, open each of files in a tab of its own (the last
    // in front), or with none reopen the last session, or else insert the start-up document;
    // fill the effect lists; offer what a run that did not end normally left. A folder among
    // files opens as the site (startSite). The preview view is created when 预览 is first shown.
    // resume: the session may come back (the program's start; tests ask for it).
    void startUp(const QStringList &files = {}, bool resume = false);

    // Opens the file at path in a tab of its own, or brings the tab that holds it to the front;
    // false when it could not be opened (and that was said, or put in why when given).
    bool openInTab(const QString &path, QString *why = nullptr);
    // 新建标签页: a new tab holding the HTML template, in front.
    void newTab();
    // 在新标签页中打开...: the open dialog, the file in a tab of its own.
    void openInNewTab();
    // 关闭标签页 (and a tab's close button, a middle click): a document with unsaved changes is
    // asked about as ConfirmDiscard asks; the last tab leaves a new document in its place. False when the question was
    // cancelled.
    bool closeTab(int index);
    // The next (1) or previous (-1) document.
    void stepDocument(int by);
    // 在浏览器中预览: the document in front in the user's browser: its file when it is saved,
    // else a copy beside it (removed when the program ends).
    void previewInBrowser();
    // 选项 > 选择浏览器...: the browser 在浏览器中预览 uses (none: the system's own).
    void chooseBrowser();
    // The open documents: tabs, and the document in front.
    session::OpenDocuments &openDocuments() const { return *m_open; }
    // The session as it stands written now (the tabs, the window); done a moment after every
    // change of the tabs and at a normal exit.
    void saveSession();

    // The document in front, and its editor: what every command acts on.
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
    // 在文件中查找: the panel under the editor (and under 检查网页's), made at its first use.
    void findInFiles();
    app::FindInFilesPanel *findInFilesPanel() const { return m_findInFiles; }

    // The site's folder on the 站点 page: the folder named on the command line, else the one of
    // the last start. 打开站点文件夹... chooses another.
    void startSite(const QString &folder);
    void chooseSiteFolder();
    site::SitePanel *sitePanel() const { return m_site; }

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
    // A file activated in the site's tree.
    void openSiteFile(const QString &path);
    // DocumentTabs.cpp: what follows each document, and the window following the one in front.
    void adopt(const session::OpenDocument &open);
    void showFront();
    static void matchAppearance(const SourceEditor *from, SourceEditor *to);
    // A tab for a document about to be loaded: the front one when it is the start-up document
    // nobody has touched, else a new one.
    int tabToFill();
    bool restoreSession();
    bool confirmClose();
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn, Ctrl+PgUp anywhere in the window: the step, else 0.
    int documentStepKey(QObject *watched, QEvent *event) const;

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
    site::SitePanel *m_site = nullptr;               // on the 站点 page
    QList<QListWidget *> m_effectLists;              // page order
    QMenu *m_editorContextMenu = nullptr;
    menus::MenuItems m_menuItems{};
    layout::Places m_places;

    session::OpenDocuments *m_open = nullptr;
    document::Document *m_document = nullptr;        // the one in front
    SourceEditor *m_editor = nullptr;                // its editor
    document::Document *m_startupDocument = nullptr; // holding the start-up document, untouched
    quint64 m_startupChanges = 0;
    bool m_started = false;      // startUp() has run: new documents' copies are watched at once
    QTimer m_sessionSoon;        // the session written a moment after the tabs change
    QStringList m_browserCopies; // 在浏览器中预览's copies, removed at the end
    preview::Preview *m_preview = nullptr;
    preview::NoticeStrip *m_notices = nullptr; // over the editors
    app::StatusPanels m_statusPanels;
    QHash<SourceEditor *, editor::FindReplaceDialog *> m_findDialogs; // one for each editor
    app::CheckPanel *m_checkPanel = nullptr;        // made at the first check, under the editor's place
    app::FindInFilesPanel *m_findInFiles = nullptr; // below it, made at its first use
};
