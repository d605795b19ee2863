#include "app/MainWindow.h"

#include "app/CheckPanel.h"
#include "app/EditorSwitches.h"
#include "app/EngineSetup.h"
#include "app/FindInFilesPanel.h"
#include "app/KeyboardReturn.h"
#include "app/TagEditing.h"
#include "app/Toolbar.h"
#include "check/PageCheck.h"
#include "document/Document.h"
#include "document/Recovery.h"
#include "editor/FindReplaceDialog.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "encoding/FileNames.h"
#include "encoding/Format.h"
#include "library/EffectsLibrary.h"
#include "library/ReferenceLists.h"
#include "platform/Signals.h"
#include "preview/Preview.h"
#include "preview/PreviewNotices.h"
#include "session/OpenDocuments.h"
#include "site/SitePanel.h"
#include "snippets/Templates.h"
#include "text/Snapshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first four pages of ReferenceTabs (in ReferencePage order) hold one list each; the fifth,
// 网页特效, holds EffectCategoryTabs. A list's accessible name is its page caption; its design
// place counts from ReferenceTabs.
struct ReferencePageSpec {
    const char *caption;
    const char *list;
    QRect design;
    const QStringList &(*entries)();
};
const ReferencePageSpec ReferencePages[] = {
    {"vb", "AspKeywordList", QRect(1, 40, 156, 378), library::aspKeywords},
    {"html", "HtmlTagList", QRect(1, 40, 156, 378), library::htmlTags},
    {"ihtml", "IhtmlTagList", QRect(0, 40, 156, 378), library::ihtmlTags},
    {"asp", "ServerVariableList", QRect(0, 40, 156, 378), library::serverVariables},
};
static_assert(std::size(ReferencePages) == std::size_t(MainWindow::ReferencePage::Effects));
const char EffectsPageCaption[] = "网页特效";
const char SitePageCaption[] = "站点";

QTabWidget *newTabs(QWidget *parent, const char *name, const QStringList &pages)
{
    auto *tabs = new QTabWidget(parent);
    tabs->setObjectName(QString::fromUtf8(name));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    tabs->setFont(font);
    tabs->tabBar()->setFont(font);
    tabs->tabBar()->setUsesScrollButtons(true);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
    for (const QString &page : pages) {
        auto *widget = new QWidget;
        widget->setObjectName(QString::fromUtf8(name) + QLatin1Char(' ') + page);
        tabs->addTab(widget, page);
    }
    return tabs;
}

QListWidget *newList(QWidget *page, const QString &name, const QString &accessibleName)
{
    auto *list = new QListWidget(page);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

MainWindow::MainWindow(Platform *platform, QWidget *parent)
    : QMainWindow(parent), m_platform(platform), m_effectsRoot(library::effectsRoot())
{
    Q_INIT_RESOURCE(quillora);
    // The faces the window is designed with, and what draws them here.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                                        QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"),
                                                               QStringLiteral("AR PL UKai CN")});

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Quillora"));
    QIcon icon;
    for (int size : {128, 96, 72, 64, 48, 32, 24, 16})
        icon.addFile(size <= 24 ? QStringLiteral(":/icons/quillora-16.svg") : QStringLiteral(":/icons/quillora.svg"),
                     QSize(size, size));
    setWindowIcon(icon);
    setMinimumSize(layout::MinimumWidth, layout::MinimumHeight);
    setAcceptDrops(true);

    buildControls();
    m_statusPanels = buildStatusBar();
    m_menuItems = menus::buildMenuBar(menuBar(), *this);
    menuItem(commands::Id::SideBySide)->setCheckable(true);
    app::applyEditorSwitches(*this);
    m_editorContextMenu = menus::buildPopupMenu(*this);

    // The preview follows the document in front (DocumentTabs.cpp).
    m_preview = new preview::Preview(&m_document->text(), this);
    // A Ctrl+click in the preview: the caret to the element's start tag, on the 编辑 page.
    connect(m_preview->outline(), &preview::PreviewOutline::sourceRequested, this, [this](qsizetype position) {
        if (!m_beside)
            m_editPreviewTabs->setCurrentIndex(0);
        m_editor->showPosition(long(position));
        m_editor->setFocus();
    });
    // A Ctrl+double-click in the page beside the source: that element's tag in its dialog, once
    // the page's answer has been handled.
    connect(
        m_preview->outline(), &preview::PreviewOutline::tagEditRequested, this,
        [this](qsizetype position) { app::EditTagAt(*this, long(position)); }, Qt::QueuedConnection);
    m_notices =
        new preview::NoticeStrip(m_open->editorArea(), QStringLiteral("EditorNoticeStrip"), QStringLiteral("编辑提示"));
    m_notices->dockAbove();
    // Back from another program: the files on disk may have changed under the documents.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            for (int i = 0; i < m_open->count(); ++i)
                if (const QString changed = m_open->at(i).document->fileChangedOnDisk(); !changed.isEmpty())
                    notify(changed);
    });
    m_sessionSoon.setSingleShot(true);
    m_sessionSoon.setInterval(300);
    connect(&m_sessionSoon, &QTimer::timeout, this, &MainWindow::saveSession);
    connect(m_open, &session::OpenDocuments::tabsChanged, this, [this] {
        if (m_started)
            m_sessionSoon.start();
    });
    connect(m_open, &session::OpenDocuments::frontChanged, this, &MainWindow::showFront);
    connect(m_open, &session::OpenDocuments::closeRequested, this, [this](int index) { closeTab(index); });
    // The keys that step through the documents, wherever the keyboard is in the window.
    qApp->installEventFilter(this);
    bindCommands();
    // Whatever dialog closes, the keyboard comes back to the window and its editor.
    new app::KeyboardReturn(this, m_open);
    move(50, 50);
    resize(layout::InitialWidth, layout::InitialHeight);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The documents go while what follows them is still whole (the page beside them too).
    disconnect(m_open, nullptr, this, nullptr);
    delete m_open;
    delete m_previewWindow; // a window of its own: not among this one's children
    m_previewWindow = nullptr;
    for (const QString &copy : std::as_const(m_browserCopies))
        ::unlink(encoding::fileNameToBytes(copy).constData());
    preview::Preview::deletePreviewFile();
}

FileDialogState &MainWindow::fileDialog() const
{
    return m_document->fileDialog();
}

void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    m_toolbarTabs = newTabs(client, "ToolbarTabs", {});
    for (QToolButton *button : toolbar::buildToolbar(m_toolbarTabs, *this))
        m_places[button] = button->geometry();
    m_toolbarTabs->setGeometry(0, 0, 694, 64);

    buildReferenceArea(client);

    m_editPreviewTabs = newTabs(client, "EditPreviewTabs", {QStringLiteral("编辑"), QStringLiteral("预览")});
    m_editPreviewTabs->setGeometry(165, 66, 532, 416);
    m_open = new session::OpenDocuments(m_platform, this, m_editPreviewTabs->widget(0));
    m_places[m_open] = QRect(0, 0, 528, 395);
    connect(m_open, &session::OpenDocuments::added, this, &MainWindow::adopt);
    m_open->add();
    m_document = m_open->front().document;
    m_editor = m_open->front().editor;
    m_previewPage = m_editPreviewTabs->widget(1);
}

void MainWindow::buildReferenceArea(QWidget *client)
{
    QStringList pages;
    for (const ReferencePageSpec &page : ReferencePages)
        pages << QString::fromUtf8(page.caption);
    pages << QString::fromUtf8(EffectsPageCaption) << QString::fromUtf8(SitePageCaption);
    m_referenceTabs = newTabs(client, "ReferenceTabs", pages);
    // Six captions in 160 pixels: tabs as narrow as their text.
    m_referenceTabs->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px 0px; margin: 0px; min-width: 0px; border: 1px solid #a8a8a8;"
                       " border-left: none; border-bottom: none; background: #e4e4e4; }"
                       "QTabBar::tab:first { border-left: 1px solid #a8a8a8; }"
                       "QTabBar::tab:selected { background: #ffffff; }"));
    m_referenceTabs->setGeometry(1, 64, 160, 416);
    for (int i = 0; i < int(std::size(ReferencePages)); ++i) {
        const ReferencePageSpec &page = ReferencePages[i];
        QListWidget *list = newList(m_referenceTabs->widget(i), QString::fromUtf8(page.list), pages[i]);
        list->addItems(page.entries());
        m_places[list] = page.design;
        m_referenceLists[i] = list;
    }

    QStringList categories;
    for (const library::EffectCategory &category : library::effectCategories())
        categories << category.page;
    m_effectCategoryTabs =
        newTabs(m_referenceTabs->widget(int(ReferencePage::Effects)), "EffectCategoryTabs", categories);
    m_places[m_effectCategoryTabs] = QRect(1, 40, 158, 380);
    for (int i = 0; i < categories.size(); ++i) {
        QListWidget *list =
            newList(m_effectCategoryTabs->widget(i), QStringLiteral("EffectList%1").arg(i), categories[i]);
        m_places[list] = QRect(1, 0, 156, 315);
        m_effectLists << list;
    }
    m_site = new site::SitePanel(m_platform);
    auto *sitePage = new QVBoxLayout(m_referenceTabs->widget(int(ReferencePage::Site)));
    sitePage->setContentsMargins(0, 0, 0, 0);
    sitePage->addWidget(m_site);
    m_referenceTabs->setCurrentIndex(int(ReferencePage::Effects));
}

app::StatusPanels MainWindow::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    setStatusBar(bar);
    static const int widths[] = {55, 50, 55, 50, 55, 50, 55, 100, -1};
    const QStringList texts = {
        QStringLiteral("程序行数"),           QStringLiteral("0"), QStringLiteral("光标行位"), QStringLiteral("1"),
        QStringLiteral("光标列位"),           QStringLiteral("0"), QStringLiteral("程序长度"), QString(),
        QStringLiteral("          Vendrolux")};
    static const char *roles[] = {nullptr,    "程序行数", nullptr,    "光标行位", nullptr,
                                  "光标列位", nullptr,    "程序长度", nullptr};
    QList<QLabel *> panels;
    for (int i = 0; i < 9; ++i) {
        auto *panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (roles[i]) // a value panel: its caption and its value
            panel->setAccessibleName(QString::fromUtf8(roles[i]) + QLatin1Char(' ') + texts[i]);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        panels << panel;
    }
    // The document's code page, at the far right, after the nine panels.
    const QString encoding = codepage::encodingName(codepage::Encoding::Gb18030);
    auto *encodingPanel = new QLabel(encoding, bar);
    encodingPanel->setObjectName(QStringLiteral("EncodingPanel"));
    encodingPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    encodingPanel->setAccessibleName(QStringLiteral("编码 ") + encoding);
    encodingPanel->setToolTip(QStringLiteral("文档的编码"));
    bar->addPermanentWidget(encodingPanel);
    return app::StatusPanels{panels[1], panels[3], panels[5], panels[7], encodingPanel};
}

void MainWindow::applyLayout()
{
    const layout::Sizes s = layout::resizeRule(width(), height());
    m_referenceTabs->resize(m_referenceTabs->width(), s.referenceTabsHeight);
    m_places[m_effectCategoryTabs].setHeight(s.effectCategoryTabsHeight);
    m_editPreviewTabs->resize(s.editPreviewTabsWidth, s.editPreviewTabsHeight);
    // Beside each other, the editor and the preview share the editor's place.
    QWidget *editorPlace = m_beside ? static_cast<QWidget *>(m_splitter) : m_open;
    // The check's problems, when shown, take the lower part of the editor's place.
    const bool checking = m_checkPanel && !m_checkPanel->isHidden();
    const int checkHeight = checking ? std::clamp(s.sourceEditorHeight / 3, 60, 220) : 0;
    const bool finding = m_findInFiles && !m_findInFiles->isHidden();
    const int findHeight = finding ? std::clamp(s.sourceEditorHeight / 2, 150, 420) : 0;
    m_places[editorPlace].setHeight(s.sourceEditorHeight - checkHeight - findHeight);
    m_places[editorPlace].setWidth(s.sourceEditorWidth);
    m_toolbarTabs->resize(s.toolbarTabsWidth, m_toolbarTabs->height());
    for (QListWidget *list : m_referenceLists)
        m_places[list].setHeight(s.referenceListHeight);
    for (QListWidget *list : m_effectLists)
        m_places[list].setHeight(s.effectListHeight);
    if (m_previewHolder && !m_beside)
        m_places[m_previewHolder] = QRect(1, 0, s.previewBrowserWidth, s.previewBrowserHeight);
    m_places.apply();
    const QRect above = editorPlace->geometry();
    if (checking)
        m_checkPanel->setGeometry(above.left(), above.bottom() + 1, above.width(), checkHeight);
    if (finding)
        m_findInFiles->setGeometry(above.left(), above.bottom() + 1 + checkHeight, above.width(), findHeight);
    if (m_beside) {
        const int room = m_splitter->width() - m_splitter->handleWidth();
        const int left = int(room * m_besideShare + 0.5);
        m_splitter->setSizes({left, room - left});
    }
    if (m_previewHolder) // also while the holder is hidden, when it has no resize event yet
        m_previewWindow->resize(m_previewHolder->size());
}

void MainWindow::checkPage()
{
    if (!m_checkPanel) {
        m_checkPanel = new app::CheckPanel(m_editPreviewTabs->widget(0));
        connect(m_checkPanel, &app::CheckPanel::closeRequested, this, &MainWindow::hideCheckPanel);
        connect(m_checkPanel, &app::CheckPanel::positionChosen, this, [this](long position) {
            m_document->text().showPosition(position);
            m_editor->setFocus();
        });
    }
    // The page as the document's snapshot of this change has it, walked once for every reader.
    const text::SnapshotPtr now = m_document->text().snapshots()->current(true);
    m_checkPanel->showProblems(check::checkPage(now->text, now->page));
    m_checkPanel->show();
    applyLayout();
}

void MainWindow::hideCheckPanel()
{
    if (!m_checkPanel || m_checkPanel->isHidden())
        return;
    m_checkPanel->hide();
    applyLayout();
    m_editor->setFocus();
}

void MainWindow::findInFiles()
{
    if (!m_findInFiles) {
        m_findInFiles = new app::FindInFilesPanel(m_editPreviewTabs->widget(0));
        app::bindFindInFiles(*this, *m_findInFiles);
        connect(m_findInFiles, &app::FindInFilesPanel::closeRequested, this, [this] {
            m_findInFiles->hide();
            applyLayout();
            m_editor->setFocus();
        });
    }
    // The site's folder, else the folder of the page in front.
    const QString file = m_document->file();
    const QString folder = !m_site->folder().isEmpty() ? m_site->folder()
                           : file.isEmpty()            ? encoding::currentDirectory()
                                                       : QFileInfo(file).absolutePath();
    m_findInFiles->show();
    applyLayout();
    m_findInFiles->prepare(folder);
}

void MainWindow::setSideBySide(bool on)
{
    menuItem(commands::Id::SideBySide)->setChecked(on);
    if (on == m_beside)
        return;
    m_preview->setBeside(on);
    QWidget *editPage = m_editPreviewTabs->widget(0);
    if (on) {
        createPreviewView();
        if (!m_splitter) {
            m_splitter = new QSplitter(Qt::Horizontal, editPage);
            m_splitter->setObjectName(QStringLiteral("SideBySide"));
            m_splitter->setChildrenCollapsible(false);
            connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
                const QList<int> sizes = m_splitter->sizes();
                if (sizes[0] + sizes[1] > 0)
                    m_besideShare = double(sizes[0]) / (sizes[0] + sizes[1]);
            });
        }
        m_beside = true;
        m_places.erase(m_open);
        m_places.erase(m_previewHolder);
        m_splitter->addWidget(m_open);
        m_splitter->addWidget(m_previewHolder);
        m_splitter->show();
        m_editPreviewTabs->setCurrentIndex(0);
        m_editPreviewTabs->setTabEnabled(1, false); // the preview is on this page now
    } else {
        m_beside = false;
        m_open->setParent(editPage);
        m_previewHolder->setParent(m_previewPage);
        m_places[m_open] = QRect();
        m_splitter->hide();
        m_editPreviewTabs->setTabEnabled(1, true);
    }
    m_open->show();
    m_previewHolder->show();
    m_preview->setShown(on || m_editPreviewTabs->currentIndex() == 1);
    applyLayout();
    m_editor->setFocus();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The web view's window follows its holder (the holder moves the window, it does not size
    // the widget in it), also as the splitter moves.
    if (watched == m_previewHolder && event->type() == QEvent::Resize && m_previewWindow)
        m_previewWindow->resize(m_previewHolder->size());
    // The keys to the next and previous document are the window's, before any widget's own
    // (the editor would take Ctrl+PgUp for itself, a dialog Ctrl+Tab).
    if (const int by = documentStepKey(watched, event)) {
        if (event->type() == QEvent::ShortcutOverride)
            event->accept(); // no shortcut of the window takes it: the key press comes here
        else
            stepDocument(by);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tab pages have their real sizes only now.
    QTimer::singleShot(0, this, &MainWindow::applyLayout);
}

void MainWindow::startUp(const QStringList &files, bool resume)
{
    QStringList pages;
    for (const QString &file : files) {
        struct stat st {};
        if (::stat(encoding::fileNameToBytes(file).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            startSite(file);
        else
            pages << file;
    }
    // With nothing named, the last session comes back, window and all.
    show();
    const bool restored = resume && files.isEmpty() && restoreSession();
    // Each file named on the command line (or by the file manager) in a tab of its own; one
    // that cannot be opened has said why.
    for (const QString &page : pages)
        openInTab(page);
    if (!restored && m_open->count() == 1 && m_document->file().isEmpty()) {
        m_document->insertTemplate(snippets::StartupTemplate);
        m_startupDocument = m_document;
        m_startupChanges = m_document->text().changeCount();
    }
    fillEffectLists();
    m_started = true;
    for (int i = 0; i < m_open->count(); ++i)
        m_open->at(i).recovery->watch();
    offerRecovery();
    saveSession();
}

void MainWindow::createPreviewView()
{
    // The web engine (a renderer and helper processes, a hundred megabytes and more) starts
    // only when 预览 is first shown; until then the preview is its file alone.
    if (m_previewWindow)
        return;
    // The view draws through OpenGL, and a window with such a widget in it is composed through
    // OpenGL as a whole at every repaint (with a software renderer, several milliseconds for
    // each keystroke in the editor beside it), and is made again on screen when the first such
    // widget joins it. So the view has a window of its own, embedded in the 预览 page. An idle
    // OpenGL surface, never shown, makes that window of the OpenGL kind from the start; else the
    // view's own surface would have it made again under the page. (Headless platforms, and a
    // machine without a GPU, draw the view without OpenGL.)
    m_previewWindow = new QWidget;
    m_previewWindow->setObjectName(QStringLiteral("PreviewWindow"));
    m_previewWindow->setWindowTitle(QStringLiteral("预览"));
    m_previewWindow->setAttribute(Qt::WA_QuitOnClose, false); // the program ends with the main window
    auto *view = new QWebEngineView(m_previewWindow);
    view->setObjectName(QStringLiteral("PreviewBrowser"));
    view->setAccessibleName(QStringLiteral("预览"));
    view->setAccessibleDescription(QStringLiteral("按住 Ctrl 单击页面中的元素，转到它在源代码中的位置"));
    m_preview->setView(view); // the guest page, before the view would make a page of its own
    auto *fill = new QVBoxLayout(m_previewWindow);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
    const QString platform = QGuiApplication::platformName();
    if (app::drawsWithOpenGL() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        (new QOpenGLWidget(m_previewWindow))->hide();
    // The window's shortcuts work while the page has the focus too.
    for (QAction *action : findChildren<QAction *>())
        if (!action->shortcuts().isEmpty())
            m_previewWindow->addAction(action);
    m_previewWindow->winId();
    m_previewHolder = QWidget::createWindowContainer(m_previewWindow->windowHandle(), m_previewPage);
    m_previewHolder->setObjectName(QStringLiteral("PreviewHolder"));
    m_previewHolder->installEventFilter(this);
    m_previewHolder->show(); // placed by applyLayout(), which both callers run next
}

void MainWindow::startSite(const QString &folder)
{
    if (folder.isEmpty() ? m_site->openRemembered() : m_site->openFolder(folder))
        showReferencePage(ReferencePage::Site);
}

void MainWindow::chooseSiteFolder()
{
    showReferencePage(ReferencePage::Site);
    m_site->chooseFolder();
}

void MainWindow::openSiteFile(const QString &path)
{
    openInTab(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!SourceEditor::localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList files = SourceEditor::localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has finished: the question and the file's reading may take a while.
    QTimer::singleShot(0, this, [this, files] {
        for (const QString &file : files)
            openInTab(file);
    });
}

void MainWindow::notify(const QString &text)
{
    m_notices->add(text);
    if (preview::NoticeStrip *strip = m_preview->notices())
        strip->add(text);
}

editor::FindReplaceDialog *MainWindow::findDialog()
{
    editor::FindReplaceDialog *&dialog = m_findDialogs[m_editor];
    if (!dialog) {
        dialog = new editor::FindReplaceDialog(m_editor, this);
        // It searches its editor: it goes with it.
        connect(m_editor, &QObject::destroyed, dialog, [this, dialog, editor = m_editor] {
            m_findDialogs.remove(editor);
            delete dialog;
        });
    }
    return dialog;
}

void MainWindow::emergencyShutdown()
{
    for (int i = 0; i < m_open->count(); ++i) {
        m_open->at(i).recovery->writeNow();
        m_open->at(i).recovery->keepAtExit();
    }
    saveSession();
    preview::Preview::deletePreviewFile();
}

void MainWindow::showEditorContextMenu(const QPoint &globalPos)
{
    using commands::Id;
    // The 编辑 items of the menu bar follow the state of this moment; the pop-up's own items
    // are always enabled.
    menuItem(Id::Undo)->setEnabled(m_editor->isModified());
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    menuItem(Id::Paste)->setEnabled(clip && clip->hasText());
    const bool selected = m_editor->selectionLength() != 0;
    for (Id id : {Id::Cut, Id::Copy, Id::Delete})
        menuItem(id)->setEnabled(selected);
    m_editorContextMenu->exec(globalPos);
}

void MainWindow::showReferencePage(ReferencePage page)
{
    if (m_referenceTabs->currentIndex() != int(page))
        m_referenceTabs->setCurrentIndex(int(page));
}

void MainWindow::openSupportPage()
{
    m_platform->openUrl(QUrl(QStringLiteral("http://www.vendrolux.com/www/technic.asp")));
}

// The menus, toolbar and pop-up run their commands from the moment they are built (Menus.cpp,
// Toolbar.cpp); here the other events of the window's controls.
void MainWindow::bindCommands()
{
    connect(m_editPreviewTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            createPreviewView();
            applyLayout(); // the view's window takes the page's size once it is in sight
        }
        m_preview->setShown(index == 1 || m_beside);
    });
    for (QListWidget *list : m_referenceLists)
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { insertListEntry(list); });
    for (int page = 0; page < m_effectLists.size(); ++page)
        connect(m_effectLists[page], &QListWidget::itemDoubleClicked, this, [this, page] { insertEffect(page); });
    connect(m_site, &site::SitePanel::fileActivated, this, &MainWindow::openSiteFile);
    connect(m_site, &site::SitePanel::said, this, &MainWindow::notify);
}

void MainWindow::fillEffectLists()
{
    library::fillEffectLists(m_effectsRoot, m_effectLists);
}

void MainWindow::insertListEntry(QListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        m_document->InsertAtCaret(item->text() + QStringLiteral("\r\n"));
}

void MainWindow::insertEffect(int page)
{
    m_document->insertAtCaretBytes(library::effectInsertion(m_effectsRoot, library::effectCategories().at(page),
                                                            m_effectLists[page]->currentItem()));
}
