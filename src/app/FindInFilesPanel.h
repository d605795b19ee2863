#pragma once
// 在文件中查找 (编辑 > 在文件中查找..., Ctrl+Shift+F) under the editor, as 检查网页's list is: the
// fields and switches of the search, its buttons, a line of summary and the files found, each
// with its hits (line number and line, the match marked). The search runs on threads of its own
// (sitesearch/SiteSearch.h); files come in as they are done. 全部替换 asks first, naming the
// files (any of them can be left out); 撤销全部替换 puts back what it wrote. The panel knows no
// document: the window lends it the tabs' texts, makes changes in a tab and shows a hit.
#include "sitesearch/SiteSearch.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <thread>

class MainWindow;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {

class FindInFilesPanel : public QWidget {
    Q_OBJECT
public:
    explicit FindInFilesPanel(QWidget *parent = nullptr);
    ~FindInFilesPanel() override; // stops a search and waits for it

    // What the window lends the panel, all on the GUI thread.
    struct Host {
        std::function<QStringList()> openFiles; // the files that tabs hold
        std::function<std::optional<sitesearch::OpenText>(const QString &path)> openText;
        // One undo step; false when the tab's text is no longer the one the change is for.
        std::function<bool(const sitesearch::TabChange &)> changeInTab;
        std::function<void(const QString &path, int line, qsizetype column, qsizetype length)> showHit;
        // The folder chosen in the system's dialog, starting at start; empty when none was.
        std::function<QString(const QString &start)> chooseFolder;
    };
    void setHost(const Host &host) { m_host = host; }
    // The question before 全部替换: true to go on with files (from which it may take some).
    using Confirm = std::function<bool(QWidget *parent, QList<sitesearch::FileHits> &files, qsizetype hits)>;
    void setConfirm(const Confirm &confirm) { m_confirm = confirm; }

    // The folder proposed when the field is empty; the pattern field takes the focus.
    void prepare(const QString &folder);

    void findAll();
    void replaceAll();
    void stop();
    void undoReplace();
    bool busy() const;

    QTreeWidget *results() const { return m_results; }
    QString summary() const;

signals:
    void closeRequested();
    void finished(); // a search, a replacement or its undo is over

private:
    sitesearch::Query query() const;
    sitesearch::Scope scope() const;
    sitesearch::OpenTexts snapshot() const;
    void start(bool thenReplace);
    void addFile(const sitesearch::FileHits &file);
    void searchDone(const sitesearch::Summary &summary);
    void askAndReplace();
    void replaced(sitesearch::ReplaceOutcome outcome);
    void inBackground(const std::function<void()> &work, const std::function<void()> &done);
    void showProblems(const QString &head, const QList<sitesearch::Problem> &problems);
    void setBusy(bool busy);

    Host m_host;
    Confirm m_confirm;
    QLineEdit *m_pattern, *m_replacement, *m_folder, *m_types;
    QCheckBox *m_matchCase, *m_wholeWord, *m_regex, *m_subfolders;
    QPushButton *m_findAll, *m_replaceAll, *m_stop, *m_undo;
    QLabel *m_summary;
    QTreeWidget *m_results;

    QList<sitesearch::FileHits> m_files; // of the last search
    sitesearch::Query m_searched;        // what it looked for
    QString m_searchedFolder;
    bool m_current = false; // m_files answer the fields as they are
    bool m_replaceAfter = false;
    int m_generation = 0;                 // of the search whose results are welcome
    int m_shownRows = 0;                  // in the results
    QList<sitesearch::Written> m_written; // of the last replacement
    std::atomic<bool> m_stopWork{false};
    std::thread m_worker; // a replacement or its undo
    sitesearch::SiteSearch m_search;
};

// The panel's host made from the window's document and editor.
void bindFindInFiles(MainWindow &window, FindInFilesPanel &panel);

} // namespace app
