#pragma once
// The site's folder as a tree model. Each folder is read when it is first shown (the site's own
// level at once, the folders below when expanded), off the GUI thread, so a folder of 50,000
// files never holds the window up; from then on it follows the disk: entries that come, go or
// are renamed appear in the tree without a refresh, each folder's changes applied as a few row
// moves. Names are the system's bytes throughout (encoding/FileNames.h).
#include "platform/FileResult.h"
#include "site/Entries.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QMultiHash>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace site {

class FolderWatch;

class SiteModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, KindRole };

    explicit SiteModel(QObject *parent = nullptr);
    ~SiteModel() override;

    // Shows the folder at path (absolute, bytes kept); its first level comes in once it has been
    // read. Refused, with the system's reason, when path is not a folder.
    platform::FileResult setFolder(const QString &path);
    // No folder: the tree is empty.
    void clear();
    QString folder() const;

    QString filePath(const QModelIndex &index) const;
    Kind kind(const QModelIndex &index) const;
    // The errno that kept the folder at index (the site itself for an invalid index) from being
    // read, 0 when it was read or is not yet.
    int listingError(const QModelIndex &index) const;
    // The entry called name in the folder at index (the site for an invalid one), when the tree
    // holds it.
    QModelIndex childNamed(const QModelIndex &folder, const QString &name) const;
    // Looks at the entry called name in the folder at index again now, as a word from the disk
    // would (the panel's own new files need not wait for it).
    void refreshEntry(const QModelIndex &folder, const QString &name);
    // Whether some folder is still being read.
    bool isListing() const { return !m_listing.isEmpty(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Beyond this many changes in one folder at once, its rows are given again as a whole.
    static constexpr std::size_t BulkChanges = 256;

signals:
    // A folder's entries are in the tree (the site's own for an invalid index).
    void folderListed(const QModelIndex &folder);
    // The site's folder was removed or moved away; the tree is empty.
    void folderGone(const QString &path);
    // Something the user should know (the system has no watches left).
    void said(const QString &text);

private:
    struct Node;
    using Nodes = std::vector<std::unique_ptr<Node>>;

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    int rowOf(const Node *node) const;
    int rowNamed(const Node *folder, const QString &name) const;
    int insertionRow(const Node *folder, const Entry &entry) const;
    QString pathOf(const Node *node) const;

    void startListing(Node *node);
    void listed(Node *node, const Listing &listing);
    void update(Node *folder, const QSet<QByteArray> &names);
    // Takes out the rows (ascending) and puts in the entries (in EntryOrder).
    void apply(Node *folder, const std::vector<int> &removed, std::vector<Entry> added);
    void rebuild(Node *folder, const std::vector<int> &removed, std::vector<Entry> added);
    std::unique_ptr<Node> newNode(Node *parent, Entry entry) const;
    void watch(Node *node);
    void forget(Node *node);
    void applyPending();
    void relistAll(Node *node);

    EntryOrder m_order;
    std::unique_ptr<Node> m_root;
    FolderWatch *m_watch;
    QMultiHash<int, Node *> m_watched; // by watch number (folders reached twice share one)
    QHash<Node *, quint64> m_listing;  // the folders being read, by the ticket of their reading
    quint64 m_tickets = 0;
    QHash<int, QSet<QByteArray>> m_pending; // names the disk has given word of, by watch
    QTimer m_applyTimer;
    bool m_toldNoWatches = false;
    QIcon m_icons[4]; // by Kind
};

} // namespace site
