#pragma once
// The program's only top-level window: it lays out the controls, binds every menu
// item, toolbar button and list to its command (Commands.cpp), and runs start-up
// and shutdown.
#include "platform/Command.h"
#include "platform/Platform.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QWebEngineView;
class SourceEditor;
namespace editor { class ChangeHandler; class Documents; class Preview; class Recovery; }

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Platform *platform, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: show the window, open the first of files or else insert the
    // start-up document, fill the effect lists. The preview view is created once the window
    // is on screen.
    void startUp(const QStringList &files = {});

    SourceEditor *sourceEditor() const { return m_editor; }
    // The effects library folder ("dat" beside the program unless set otherwise).
    void setEffectsRoot(const QString &root) { m_effectsRoot = root; }
    const QString &effectsRoot() const { return m_effectsRoot; }
    void fillEffectLists();
    FileDialogState &fileDialog() { return m_fileDialog; }

    // Applies the resize rule for the current size.
    void applyLayout();

    // The program is ending without its window being closed (a signal, a lost display): the
    // unsaved document goes to the recovery copy and the preview file is cleaned up.
    void emergencyShutdown();
    editor::Documents *documents() const { return m_documents; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Files dropped on the window open as 打开 would (after the question about the old one).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void buildStatusBar();
    QList<Command> commandTable();
    void bindCommands();
    void showEditorContextMenu(const QPoint &globalPos);
    void showReferencePage(int index);
    void fillReferenceLists();
    void insertListEntry(QListWidget *list);
    void insertEffect(QListWidget *list);
    void openSupportPage();
    template <class Dialog> void openDialog();
    void offerRecovery();
    void sayOneDocumentAtATime(const QStringList &files);

    Platform *m_platform;
    QString m_effectsRoot;
    FileDialogState m_fileDialog;

    QTabWidget *m_toolbarTabs = nullptr;
    QTabWidget *m_referenceTabs = nullptr;
    QTabWidget *m_effectCategoryTabs = nullptr;
    QTabWidget *m_editPreviewTabs = nullptr;
    QWidget *m_previewPage = nullptr;
    QListWidget *m_aspKeywordList = nullptr;
    QListWidget *m_htmlTagList = nullptr;
    QListWidget *m_ihtmlTagList = nullptr;
    QListWidget *m_serverVariableList = nullptr;
    QList<QListWidget *> m_effectLists; // page order
    QList<QLabel *> m_panels;
    QMenu *m_editorContextMenu = nullptr;

    SourceEditor *m_editor = nullptr;
    editor::ChangeHandler *m_changeHandler = nullptr;
    editor::Documents *m_documents = nullptr;
    editor::Preview *m_preview = nullptr;
    editor::Recovery *m_recovery = nullptr;
};
