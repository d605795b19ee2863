#pragma once
// The 站点 page: the site's folder as a tree beside the pages (SiteModel), with its name above
// it, a button to choose one while there is none, and a pop-up menu that makes new pages (from
// the new-document templates) and folders in it. Activating a file asks for it to be opened;
// the window decides how.
#include <QModelIndex>
#include <QWidget>

class Platform;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace site {

class SiteModel;

class SitePanel : public QWidget {
    Q_OBJECT
public:
    explicit SitePanel(Platform *platform, QWidget *parent = nullptr);

    // Opens folder as the site and keeps it for the next start; false, said in a message box and
    // nothing changed, when it cannot be.
    bool openFolder(const QString &folder);
    // 打开站点文件夹...: the folder chosen in the folder dialog; false when cancelled or refused.
    bool chooseFolder();
    // The site of the last start; false when there is none, or when it is gone (said, and
    // forgotten).
    bool openRemembered();
    QString folder() const;

    SiteModel *model() const { return m_model; }
    QTreeView *tree() const { return m_tree; }
    // The pop-up's items ("站点 > 新建html文件", ...), acting on the tree's current item: in the
    // folder it is, or the one it is in; in the site itself when there is none.
    const QList<QAction *> &popupItems() const { return m_popupItems; }

signals:
    // A file of the site was activated (double-click, Enter): path is its absolute name, bytes
    // kept. Folders open in the tree, pictures are not pages to edit.
    void fileActivated(const QString &path);
    // Something the user should know, for the notice strip.
    void said(const QString &text);

private:
    void showSite();
    void activate(const QModelIndex &index);
    void showPopup(const QPoint &at);
    // The pop-up's new page or folder (by its row in the table of what it makes) in the folder of
    // at; true when it was made.
    bool create(std::size_t which, const QModelIndex &at);
    void createdIn(const QModelIndex &folder, const QString &name);

    Platform *m_platform;
    SiteModel *m_model;
    QLabel *m_title;
    QPushButton *m_openButton;
    QTreeView *m_tree;
    QMenu *m_popup;
    QList<QAction *> m_popupItems;
};

} // namespace site
