#include "app/MainWindow.h"

#include "app/Layout.h"
#include "app/Menus.h"
#include "app/Toolbar.h"
#include "editor/ChangeHandling.h"
#include "editor/Documents.h"
#include "editor/Preview.h"
#include "editor/Recovery.h"
#include "editor/SourceEditor.h"
#include "library/EffectsLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDateTime>
#include <QDir>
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
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>

namespace {

// The design place of a control inside a tab control: left and top count from the tab
// control's own edges (the page tabs included); applyLayout() maps them into the page.
void setDesignRect(QWidget *widget, int left, int top, int width, int height)
{
    widget->setProperty("designRect", QRect(left, top, width, height));
}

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
    buildStatusBar();
    menus::buildMenuBar(menuBar());
    m_editorContextMenu = menus::buildPopupMenu(menus::editorContextMenuTable(), this);

    m_changeHandler = new editor::ChangeHandler(m_editor, m_panels, this);
    m_documents = new editor::Documents(m_editor, m_platform, &m_fileDialog, this);
    m_preview = new editor::Preview(m_editor, this);
    m_changeHandler->setRefreshPreview([this] { m_preview->RefreshPreview(); });
    m_recovery = new editor::Recovery(m_editor, this);
    connect(m_documents, &editor::Documents::documentReplaced, m_recovery, &editor::Recovery::settle);
    connect(m_documents, &editor::Documents::documentSaved, m_recovery, &editor::Recovery::settle);
    connect(m_documents, &editor::Documents::documentReplaced, m_preview, &editor::Preview::documentReplaced);
    connect(m_documents, &editor::Documents::documentSaved, m_preview,
            [this](const QString &path) { m_preview->documentSaved(path); });

    bindCommands();
    move(50, 50);
    resize(layout::InitialWidth, layout::InitialHeight);
}

MainWindow::~MainWindow()
{
    editor::Preview::deletePreviewFile();
}

void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    m_toolbarTabs = newTabs(client, "ToolbarTabs", {});
    toolbar::buildToolbar(m_toolbarTabs);
    for (QAbstractButton *button : m_toolbarTabs->findChildren<QAbstractButton *>())
        if (button->parentWidget() != m_toolbarTabs->tabBar())
            setDesignRect(button, button->x(), button->y(), 32, 32);
    m_toolbarTabs->setGeometry(0, 0, 694, 64);

    m_referenceTabs = newTabs(client, "ReferenceTabs",
                              {QStringLiteral("vb"), QStringLiteral("html"), QStringLiteral("ihtml"),
                               QStringLiteral("asp"), QStringLiteral("网页特效")});
    // Five captions in 160 pixels: tabs as narrow as their text.
    m_referenceTabs->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 0px; margin: 0px; min-width: 0px; border: 1px solid #a8a8a8;"
        " border-left: none; border-bottom: none; background: #e4e4e4; }"
        "QTabBar::tab:first { border-left: 1px solid #a8a8a8; }"
        "QTabBar::tab:selected { background: #ffffff; }"));
    m_referenceTabs->setGeometry(1, 64, 160, 416);
    m_aspKeywordList = newList(m_referenceTabs->widget(0), QStringLiteral("AspKeywordList"), QStringLiteral("vb"));
    m_htmlTagList = newList(m_referenceTabs->widget(1), QStringLiteral("HtmlTagList"), QStringLiteral("html"));
    m_ihtmlTagList = newList(m_referenceTabs->widget(2), QStringLiteral("IhtmlTagList"), QStringLiteral("ihtml"));
    m_serverVariableList = newList(m_referenceTabs->widget(3), QStringLiteral("ServerVariableList"), QStringLiteral("asp"));
    setDesignRect(m_aspKeywordList, 1, 40, 156, 378);
    setDesignRect(m_htmlTagList, 1, 40, 156, 378);
    setDesignRect(m_ihtmlTagList, 0, 40, 156, 378);
    setDesignRect(m_serverVariableList, 0, 40, 156, 378);

    const QStringList categories = {QStringLiteral("窗口类"), QStringLiteral("连接类"), QStringLiteral("鼠标类"),
                                    QStringLiteral("时间类"), QStringLiteral("图片类"), QStringLiteral("网页类"),
                                    QStringLiteral("文字类"), QStringLiteral("游戏类"), QStringLiteral("专家类")};
    m_effectCategoryTabs = newTabs(m_referenceTabs->widget(4), "EffectCategoryTabs", categories);
    setDesignRect(m_effectCategoryTabs, 1, 40, 158, 380);
    for (int i = 0; i < categories.size(); ++i) {
        QListWidget *list = newList(m_effectCategoryTabs->widget(i), QStringLiteral("EffectList%1").arg(i),
                                    categories[i]);
        setDesignRect(list, 1, 0, 156, 315);
        m_effectLists << list;
    }
    m_referenceTabs->setCurrentIndex(4);
    fillReferenceLists();

    m_editPreviewTabs = newTabs(client, "EditPreviewTabs", {QStringLiteral("编辑"), QStringLiteral("预览")});
    m_editPreviewTabs->setGeometry(165, 66, 532, 416);
    m_editor = new SourceEditor(m_editPreviewTabs->widget(0));
    setDesignRect(m_editor, 0, 0, 528, 395);
    m_previewPage = m_editPreviewTabs->widget(1);
    // The web view draws through OpenGL. A window that learns it has such a child only when the
    // view joins it is destroyed and made again on screen (a blink, and possibly a new place);
    // this idle surface, never shown, makes the window of that kind from its first showing.
    // (Headless platforms draw the view without OpenGL, and have no such surface.)
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        auto *surface = new QOpenGLWidget(m_previewPage);
        surface->setObjectName(QStringLiteral("PreviewSurface"));
        surface->hide();
    }
}

void MainWindow::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    setStatusBar(bar);
    static const int widths[] = {55, 50, 55, 50, 55, 50, 55, 100, -1};
    const QStringList texts = {QStringLiteral("程序行数"), QStringLiteral("0"), QStringLiteral("光标行位"),
                               QStringLiteral("1"),        QStringLiteral("光标列位"), QStringLiteral("0"),
                               QStringLiteral("程序长度"), QString(), QStringLiteral("          Vendrolux")};
    static const char *roles[] = {nullptr, "程序行数", nullptr, "光标行位", nullptr, "光标列位", nullptr, "程序长度", nullptr};
    for (int i = 0; i < 9; ++i) {
        auto *panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (roles[i])
            panel->setAccessibleName(QString::fromUtf8(roles[i]));
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        m_panels << panel;
    }
}

void MainWindow::applyLayout()
{
    const layout::Sizes s = layout::resizeRule(width(), height());
    auto setHeight = [](QWidget *w, int v) {
        QRect r = w->property("designRect").toRect();
        r.setHeight(v);
        w->setProperty("designRect", r);
    };
    auto setWidth = [](QWidget *w, int v) {
        QRect r = w->property("designRect").toRect();
        r.setWidth(v);
        w->setProperty("designRect", r);
    };

    m_referenceTabs->resize(m_referenceTabs->width(), s.referenceTabsHeight);
    setHeight(m_effectCategoryTabs, s.effectCategoryTabsHeight);
    m_editPreviewTabs->resize(s.editPreviewTabsWidth, s.editPreviewTabsHeight);
    setHeight(m_editor, s.sourceEditorHeight);
    setWidth(m_editor, s.sourceEditorWidth);
    m_toolbarTabs->resize(s.toolbarTabsWidth, m_toolbarTabs->height());
    for (QListWidget *list : {m_ihtmlTagList, m_aspKeywordList, m_htmlTagList, m_serverVariableList})
        setHeight(list, s.referenceListHeight);
    for (QListWidget *list : m_effectLists)
        setHeight(list, s.effectListHeight);
    if (auto *view = m_preview->view())
        view->setProperty("designRect", QRect(1, 0, s.previewBrowserWidth, s.previewBrowserHeight));

    // Place every control of a tab page: its design rectangle counts from the tab control,
    // so it moves up by the height of the page tabs; it is kept inside its page.
    for (QWidget *w : findChildren<QWidget *>()) {
        const QVariant design = w->property("designRect");
        if (!design.isValid())
            continue;
        QWidget *page = w->parentWidget();
        QWidget *tabs = page ? page->parentWidget() : nullptr; // the QStackedWidget
        while (tabs && !qobject_cast<QTabWidget *>(tabs))
            tabs = tabs->parentWidget();
        QRect r = design.toRect();
        if (tabs) {
            const QPoint offset = page->mapTo(tabs, QPoint(0, 0));
            // Controls that the design puts at the top of a page stay at its top.
            const int dy = r.top() >= offset.y() ? offset.y() : r.top();
            r.translate(0, -dy);
            const QRect room = page->rect().isEmpty() ? QRect(0, 0, 10000, 10000) : page->rect();
            if (r.right() > room.right())
                r.setRight(room.right());
            if (r.bottom() > room.bottom())
                r.setBottom(room.bottom());
            r.setLeft(std::max(0, r.left()));
        }
        w->setGeometry(r);
    }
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

void MainWindow::startUp(const QStringList &files)
{
    show();
    // A file named on the command line (or by the file manager) replaces the start-up
    // document; one that cannot be opened has said why, and the start-up document comes.
    if (files.isEmpty() || !m_documents->openFile(files.first())) {
        for (const QString &piece : editor::StartupTemplate)
            m_editor->insertAtCaret(piece);
    }
    if (files.size() > 1)
        sayOneDocumentAtATime(files);
    fillEffectLists();
    m_recovery->watch();
    offerRecovery();
    // The web view is the slowest control to create: it comes once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        auto *view = new QWebEngineView(m_previewPage);
        view->setObjectName(QStringLiteral("PreviewBrowser"));
        view->setAccessibleName(QStringLiteral("预览"));
        m_preview->setView(view); // the guest page, before the view would make a page of its own
        view->show();
        applyLayout();
    });
}

void MainWindow::sayOneDocumentAtATime(const QStringList &files)
{
    m_platform->showError(this, QStringLiteral("打开"),
                          QStringLiteral("一次只编辑一个文档：只打开了“%1”，其余 %2 个文件没有打开。")
                              .arg(QDir::toNativeSeparators(files.first()))
                              .arg(files.size() - 1));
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
        if (!m_documents->ConfirmDiscard())
            return;
        m_documents->openFile(files.first());
        if (files.size() > 1)
            sayOneDocumentAtATime(files);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_documents->ConfirmDiscard()) {
        m_recovery->discard(); // kept or given up by the user: no copy is left
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::offerRecovery()
{
    // Each copy left by a run that did not end normally is offered once: Yes loads it as an
    // opened document would (it is then this run's unsaved document), No deletes it; closing the
    // question keeps it for the next start.
    bool restored = false;
    for (const QString &path : editor::Recovery::leftBehind()) {
        QFile file(path);
        if (restored || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString when = QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const auto answer = m_platform->askYesNoCancel(
            this, QStringLiteral("恢复"),
            QStringLiteral("上次没有正常退出，留下了一份未保存的文档（%1，%2 字节）。是否恢复它？").arg(when).arg(bytes.size()));
        if (answer == Platform::Answer::Cancel)
            continue;
        if (answer == Platform::Answer::Yes) {
            m_editor->setDocumentBytes(bytes);
            m_editor->startNewHistory();
            restored = true;
            m_recovery->writeNow(); // still unsaved: this run's own copy takes over

        }
        file.close();
        QFile::remove(path);
    }
}

void MainWindow::emergencyShutdown()
{
    m_recovery->writeNow();
    m_recovery->keepAtExit();
    editor::Preview::deletePreviewFile();
}

void MainWindow::showEditorContextMenu(const QPoint &globalPos)
{
    auto action = [this](const char *label) { return findChild<QAction *>(QString::fromUtf8(label)); };
    action("编辑 > 撤消")->setEnabled(m_editor->isModified());
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    action("编辑 > 粘贴")->setEnabled(clip && clip->hasText());
    const bool selected = m_editor->selectionLength() != 0;
    for (const char *name : {"编辑 > 剪切", "编辑 > 复制", "编辑 > 删除"})
        action(name)->setEnabled(selected);
    m_editorContextMenu->exec(globalPos);
}

void MainWindow::showReferencePage(int index)
{
    if (m_referenceTabs->currentIndex() != index)
        m_referenceTabs->setCurrentIndex(index);
}

void MainWindow::openSupportPage()
{
    m_platform->openUrl(QUrl(QStringLiteral("http://www.vendrolux.com/www/technic.asp")));
}

void MainWindow::bindCommands()
{
    for (const Command &command : commandTable()) {
        bool bound = false;
        for (QAction *action : findChildren<QAction *>(command.label)) {
            connect(action, &QAction::triggered, this, [run = command.run] { run(); });
            bound = true;
        }
        if (auto *button = findChild<QAbstractButton *>(command.label)) {
            connect(button, &QAbstractButton::clicked, this, [run = command.run] { run(); });
            bound = true;
        }
        Q_ASSERT_X(bound, "bindCommands", qPrintable(command.label));
    }
    connect(m_editor, &SourceEditor::rightButtonReleased, this, &MainWindow::showEditorContextMenu);
    connect(m_editPreviewTabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_preview->setShown(index == 1); });
    for (QListWidget *list : {m_aspKeywordList, m_htmlTagList, m_ihtmlTagList, m_serverVariableList})
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { insertListEntry(list); });
    for (QListWidget *list : m_effectLists)
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { insertEffect(list); });
}
