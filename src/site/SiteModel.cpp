/*
 * Shows a site's folder as a tree model that reads each folder in the background when a view first
 * asks for it, then follows the disk. A reading ends in listed() and gathered events end in
 * update(); both work out which rows go and which come, and hand them to apply(), which changes
 * the tree and tells the views. Rows are kept in EntryOrder throughout, because finding a node's
 * row or a name is a binary search. m_listing and m_watched hold plain node pointers, so forget()
 * must run before a node is destroyed.
 */
#include "site/SiteModel.h"

#include "encoding/FileNames.h"
#include "site/FolderWatch.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

#include <sys/stat.h>

namespace site {

// One row of the tree, or the root, which has no parent and no row. Model indexes carry the node's
// address, which stays the same while its neighbours move because each node is allocated by
// itself.
struct SiteModel::Node {
    enum class State : quint8 { Unlisted, Listing, Listed };
    Entry entry; // the site's own: its absolute path
    Node *parent = nullptr;
    Nodes children; // in EntryOrder
    // A failed reading also ends as Listed, with error set.
    State state = State::Unlisted;
    bool again = false; // word came while it was being read: read once more
    int error = 0;      // why it could not be read
    // The watch number, -1 for none. Several nodes can share one, when a link leads to a folder
    // that is also shown elsewhere.
    int watch = -1;
    // The row where the node was last found. It may be out of date, so rowOf() checks it before
    // use; mutable because looking up a row is const.
    mutable int rowHint = 0;
};

namespace {

QFuture<Listing> listInBackground(const QString &folder)
{
    // Shared because the pool's job has to be copyable and a QPromise can only be moved.
    auto promise = std::make_shared<QPromise<Listing>>();
    QFuture<Listing> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, folder] {
        promise->addResult(listFolder(folder));
        promise->finish();
    });
    return future;
}

// Word from the disk comes in bursts (an unpacked archive, a checkout): it is gathered this long.
constexpr int GatherMs = 30;

} // namespace

SiteModel::SiteModel(QObject *parent) : QAbstractItemModel(parent), m_watch(new FolderWatch(this))
{
    connect(m_watch, &FolderWatch::entryChanged, this, [this](int watch, const QByteArray &name) {
        m_pending[watch].insert(name);
        // A running timer is not started again, so a long stream of events is still applied about
        // every 30 ms instead of being put off until it stops.
        if (!m_applyTimer.isActive())
            m_applyTimer.start();
    });
    connect(m_watch, &FolderWatch::watchEnded, this, [this](int watch) {
        // With -1 the node is watched afresh by its next startListing().
        for (Node *node : m_watched.values(watch))
            node->watch = -1;
        m_watched.remove(watch);
    });
    connect(m_watch, &FolderWatch::folderGone, this, [this](int watch) {
        // Only the root is dealt with here; a folder further down goes when its parent's watch
        // reports the name.
        if (m_root && m_root->watch == watch) {
            // Copied first, because clear() destroys the node that holds the path.
            const QString path = folder();
            clear();
            emit folderGone(path);
        }
    });
    connect(m_watch, &FolderWatch::overflowed, this, [this] {
        // The names gathered so far are covered by reading every listed folder again.
        m_pending.clear();
        if (m_root)
            relistAll(m_root.get());
    });
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(GatherMs);
    connect(&m_applyTimer, &QTimer::timeout, this, &SiteModel::applyPending);

    const QFileIconProvider icons;
    const QIcon file = icons.icon(QAbstractFileIconProvider::File);
    m_icons[int(Kind::Folder)] = icons.icon(QAbstractFileIconProvider::Folder);
    m_icons[int(Kind::WebFile)] = QIcon::fromTheme(QStringLiteral("text-html"), file);
    m_icons[int(Kind::Picture)] = QIcon::fromTheme(QStringLiteral("image-x-generic"), file);
    m_icons[int(Kind::Other)] = file;
}

// Defined here because destroying the nodes needs the complete Node type.
SiteModel::~SiteModel() = default;

// Both checks come before clear(), so a path that is refused leaves the present site in place. On
// success the rows arrive later, when the background reading ends.
platform::FileResult SiteModel::setFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    struct stat st;
    if (::stat(encoding::fileNameToBytes(folder).constData(), &st) != 0)
        return platform::FileResult::fromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return platform::FileResult::refused(QStringLiteral("这不是文件夹"), ENOTDIR);
    clear();
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_root->entry = Entry{folder, encoding::displayFileName(folder), Kind::Folder};
    endResetModel();
    startListing(m_root.get());
    return {};
}

void SiteModel::clear()
{
    if (!m_root)
        return;
    beginResetModel();
    // Before the nodes are destroyed, so that no watch or reading still refers to them.
    forget(m_root.get());
    m_root.reset();
    m_pending.clear();
    endResetModel();
}

QString SiteModel::folder() const
{
    return m_root ? m_root->entry.name : QString();
}

// ---- Rows --------------------------------------------------------------------------------

SiteModel::Node *SiteModel::nodeOf(const QModelIndex &index) const
{
    // The invalid index stands for the root, so the result is null only when there is no site.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex SiteModel::indexOf(const Node *node) const
{
    // The root is the invalid index to the views, so callers cannot tell it from "no node" by the
    // result.
    if (!node || node == m_root.get())
        return {};
    return createIndex(rowOf(node), 0, const_cast<Node *>(node));
}

// Tries the remembered row, then searches by order. The node must have a parent and already sit
// among its children; the search finds exactly that node because no two entries are equal.
int SiteModel::rowOf(const Node *node) const
{
    const Nodes &siblings = node->parent->children;
    if (std::size_t(node->rowHint) < siblings.size() && siblings[std::size_t(node->rowHint)].get() == node)
        return node->rowHint;
    node->rowHint = insertionRow(node->parent, node->entry);
    return node->rowHint;
}

// The first row whose entry does not come before the given one: that entry's own row if it is
// there, otherwise where it belongs. With a.htm and c.htm as rows, b.htm gives 1.
int SiteModel::insertionRow(const Node *folder, const Entry &entry) const
{
    const Nodes &children = folder->children;
    const auto at =
        std::lower_bound(children.begin(), children.end(), entry,
                         [this](const std::unique_ptr<Node> &n, const Entry &e) { return m_order(n->entry, e); });
    return int(at - children.begin());
}

int SiteModel::rowNamed(const Node *folder, const QString &name) const
{
    // Folders and files stand apart in the order: the name is looked for among both.
    for (const bool isFolder : {true, false}) {
        const int row = insertionRow(folder, makeEntry(name, isFolder));
        // The search gives a row even when nothing matches, so the name is compared exactly.
        if (std::size_t(row) < folder->children.size() && folder->children[std::size_t(row)]->entry.name == name)
            return row;
    }
    return -1;
}

QString SiteModel::pathOf(const Node *node) const
{
    // Collects names up to the root, whose name is the absolute path: "/srv/www", "img" and
    // "a.png" give "/srv/www/img/a.png". For a root of "/" no second slash is added.
    QStringList names;
    for (; node->parent; node = node->parent)
        names.prepend(node->entry.name);
    const QString &root = node->entry.name;
    if (names.isEmpty())
        return root;
    return root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + names.join(QLatin1Char('/'));
}

QModelIndex SiteModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *folder = nodeOf(parent);
    if (!folder || column != 0 || row < 0 || std::size_t(row) >= folder->children.size())
        return {};
    Node *child = folder->children[std::size_t(row)].get();
    // The row is known here, so a later parent() call on a child of this node needs no search.
    child->rowHint = row;
    return createIndex(row, 0, child);
}

QModelIndex SiteModel::parent(const QModelIndex &child) const
{
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int SiteModel::rowCount(const QModelIndex &parent) const
{
    const Node *folder = nodeOf(parent);
    return folder ? int(folder->children.size()) : 0;
}

int SiteModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool SiteModel::hasChildren(const QModelIndex &parent) const
{
    const Node *folder = nodeOf(parent);
    if (!folder || folder->entry.kind != Kind::Folder)
        return false;
    // A folder not yet read claims to have children, so that the view offers to open it and so
    // asks for the reading.
    return folder->state != Node::State::Listed || !folder->children.empty();
}

bool SiteModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *folder = nodeOf(parent);
    // Only Unlisted qualifies: a reading under way is not started twice, and a folder that could
    // not be read is not tried again each time it is opened.
    return folder && folder->entry.kind == Kind::Folder && folder->state == Node::State::Unlisted;
}

void SiteModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        startListing(nodeOf(parent));
}

QVariant SiteModel::data(const QModelIndex &index, int role) const
{
    const Node *node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node)
        return {};
    const Entry &entry = node->entry;
    switch (role) {
    case Qt::DisplayRole:
        return entry.display;
    case Qt::DecorationRole:
        // Indexed by the value of Kind, as the constructor filled it.
        return m_icons[int(entry.kind)];
    case Qt::ForegroundRole:
        if (entry.kind == Kind::Other)
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole: {
        // The path below the site: for the root "/srv/www" the file "/srv/www/img/a.png" shows as
        // "img/a.png". Under "/" the cut leaves no leading slash, hence the test.
        QString tip = encoding::displayFileName(pathOf(node).mid(m_root->entry.name.size()));
        if (tip.startsWith(QLatin1Char('/')))
            tip.remove(0, 1);
        if (entry.kind == Kind::Picture)
            tip += QLatin1Char('\n') + pictureNote(pathOf(node));
        else if (node->error)
            tip += QStringLiteral("\n无法读取：") + platform::systemReason(node->error);
        return tip;
    }
    case PathRole:
        return pathOf(node);
    case KindRole:
        return int(entry.kind);
    default:
        return {};
    }
}

QString SiteModel::filePath(const QModelIndex &index) const
{
    // An invalid index gives the site's own path, and an empty string when there is no site.
    const Node *node = nodeOf(index);
    return node ? pathOf(node) : QString();
}

Kind SiteModel::kind(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->entry.kind : Kind::Other;
}

int SiteModel::listingError(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->error : 0;
}

// Finds only rows already read; it starts no reading, so a name in an unread folder gives an
// invalid index.
QModelIndex SiteModel::childNamed(const QModelIndex &folder, const QString &name) const
{
    const Node *node = nodeOf(folder);
    const int row = node ? rowNamed(node, name) : -1;
    return row < 0 ? QModelIndex() : indexOf(node->children[std::size_t(row)].get());
}

// Looks at one name at once, without waiting for the watch. A folder being read is read once more,
// as the reading may have passed the name already; an unread one needs nothing, since its first
// reading will see it.
void SiteModel::refreshEntry(const QModelIndex &folder, const QString &name)
{
    Node *node = nodeOf(folder);
    if (!node || node->entry.kind != Kind::Folder)
        return;
    if (node->state == Node::State::Listing)
        node->again = true;
    else if (node->state == Node::State::Listed)
        update(node, {encoding::fileNameToBytes(name)});
}

// ---- Reading folders and following the disk ------------------------------------------------

void SiteModel::startListing(Node *node)
{
    // Rows from an earlier reading stay in place until the new one is compared with them.
    node->state = Node::State::Listing;
    node->again = false;
    if (node->watch < 0)
        watch(node); // before reading, so nothing that comes meanwhile is missed
    // Tells this reading from others for the same address. If a node with ticket 5 is destroyed
    // and a new one at that address gets 6, the end of reading 5 finds 6 and is dropped. Counting
    // starts above 0, the value a missing node gives.
    const quint64 ticket = ++m_tickets;
    m_listing.insert(node, ticket);
    auto *reading = new QFutureWatcher<Listing>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, node, ticket] {
        reading->deleteLater();
        // A folder that went meanwhile, or that is being read again, is not this reading's.
        if (m_listing.value(node) != ticket)
            return;
        m_listing.remove(node);
        listed(node, reading->result());
    });
    // Set after the connection is made, so that the end of even a very quick reading is heard. The
    // path is worked out here, and the background job never touches a node.
    reading->setFuture(listInBackground(pathOf(node)));
}

// Walks the rows and the new listing side by side. Rows a, c against a listing of b, c give row 0
// as removed and b as added; c is left alone, with whatever was read below it. A failed reading
// has no entries, so all rows go.
void SiteModel::listed(Node *node, const Listing &listing)
{
    node->state = Node::State::Listed;
    node->error = listing.error;
    // The reading against the rows: both in EntryOrder.
    std::vector<int> removed;
    std::vector<Entry> added;
    const Nodes &children = node->children;
    std::size_t i = 0, j = 0;
    while (i < children.size() || j < listing.entries.size()) {
        if (j == listing.entries.size() || (i < children.size() && m_order(children[i]->entry, listing.entries[j]))) {
            removed.push_back(int(i++));
        } else if (i == children.size() || m_order(listing.entries[j], children[i]->entry)) {
            added.push_back(listing.entries[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    apply(node, removed, std::move(added));
    const QModelIndex index = indexOf(node);
    if (node->children.empty() && index.isValid())
        emit dataChanged(index, index); // no rows after all: the branch loses its arrow
    // Something changed during the reading, and the result may or may not include it.
    if (node->again)
        startListing(node);
    emit folderListed(index);
}

// Goes by what is on the disk now, not by what kind of event came: a file made and deleted within
// one burst changes nothing. All rows are looked up before any is changed, so the numbers in
// removed stay right until apply().
void SiteModel::update(Node *folder, const QSet<QByteArray> &names)
{
    const QString path = pathOf(folder);
    std::vector<int> removed;
    std::vector<Entry> added;
    for (const QByteArray &bytes : names) {
        const QString name = encoding::fileNameFromBytes(bytes);
        const std::optional<Entry> now = entryOnDisk(path, name);
        const int row = rowNamed(folder, name);
        // A folder that took a file's name, or the reverse, belongs at another place in the order,
        // so the old row goes and a new one comes.
        const bool replaced =
            row >= 0 && now &&
            (now->kind == Kind::Folder) != (folder->children[std::size_t(row)]->entry.kind == Kind::Folder);
        if (row >= 0 && (!now || replaced))
            removed.push_back(row);
        if (now && (row < 0 || replaced))
            added.push_back(*now);
    }
    // The names come from a set in no particular order, while apply() needs both lists sorted.
    std::sort(removed.begin(), removed.end());
    std::sort(added.begin(), added.end(), m_order);
    apply(folder, removed, std::move(added));
}

std::unique_ptr<SiteModel::Node> SiteModel::newNode(Node *parent, Entry entry) const
{
    auto node = std::make_unique<Node>();
    node->entry = std::move(entry);
    node->parent = parent;
    return node;
}

// Carries out one set of changes. removed holds present rows in ascending order and added is in
// EntryOrder; the rows for added are worked out only after the removals.
void SiteModel::apply(Node *folder, const std::vector<int> &removed, std::vector<Entry> added)
{
    if (removed.empty() && added.empty())
        return;
    // Past this many changes, two signals replace one for each run. An empty folder needs no
    // rebuild: everything goes in at row 0 as a single run.
    if (removed.size() + added.size() > BulkChanges && !folder->children.empty()) {
        rebuild(folder, removed, std::move(added));
        return;
    }
    const QModelIndex parent = indexOf(folder);
    Nodes &children = folder->children;
    // Runs of neighbouring rows, from the last one back, so the rows before stay where they are.
    for (std::size_t i = removed.size(); i > 0;) {
        const int last = removed[--i];
        int first = last;
        // Rows 1, 2 and 5 go as two runs: 5 first, then 1 to 2.
        while (i > 0 && removed[i - 1] == first - 1)
            first = removed[--i];
        beginRemoveRows(parent, first, last);
        // The nodes must still exist here, as erase() destroys them.
        for (int row = first; row <= last; ++row)
            forget(children[std::size_t(row)].get());
        children.erase(children.begin() + first, children.begin() + last + 1);
        endRemoveRows();
    }
    // The new entries that go in at the same row, as one run; the last run first.
    std::vector<int> rows;
    rows.reserve(added.size());
    for (const Entry &entry : added)
        rows.push_back(insertionRow(folder, entry));
    for (std::size_t end = added.size(); end > 0;) {
        std::size_t begin = end - 1;
        // With rows a, d and new entries b, c, e the places are 1, 1, 2: e goes in at 2 first,
        // then b and c together at 1, which e has not shifted.
        while (begin > 0 && rows[begin - 1] == rows[end - 1])
            --begin;
        const int row = rows[end - 1];
        beginInsertRows(parent, row, row + int(end - begin) - 1);
        Nodes run;
        run.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k)
            run.push_back(newNode(folder, std::move(added[k])));
        children.insert(children.begin() + row, std::make_move_iterator(run.begin()),
                        std::make_move_iterator(run.end()));
        endInsertRows();
        end = begin;
    }
}

// Takes all rows out and puts the merged ones back, which ends a view's persistent indexes even
// for nodes that stay. The folder must have rows, since the range removed ends at size - 1.
void SiteModel::rebuild(Node *folder, const std::vector<int> &removed, std::vector<Entry> added)
{
    const QModelIndex parent = indexOf(folder);
    beginRemoveRows(parent, 0, int(folder->children.size()) - 1);
    // Set aside rather than destroyed, so the rows that stay can move back with their subtrees.
    Nodes old = std::move(folder->children);
    folder->children.clear();
    endRemoveRows();
    // What stays keeps its folders as they were read (and watched); the rest goes.
    Nodes merged;
    merged.reserve(old.size() - removed.size() + added.size());
    std::size_t next = 0, k = 0;
    for (std::size_t row = 0; row < old.size(); ++row) {
        if (next < removed.size() && std::size_t(removed[next]) == row) {
            ++next;
            forget(old[row].get());
            continue;
        }
        // New entries that sort before this row go in ahead of it, which keeps the order without
        // another sort.
        while (k < added.size() && m_order(added[k], old[row]->entry))
            merged.push_back(newNode(folder, std::move(added[k++])));
        merged.push_back(std::move(old[row]));
    }
    while (k < added.size())
        merged.push_back(newNode(folder, std::move(added[k++])));
    // An empty range must not be announced as inserted.
    if (merged.empty())
        return;
    beginInsertRows(parent, 0, int(merged.size()) - 1);
    folder->children = std::move(merged);
    endInsertRows();
}

// A refusal does not stop the folder from being read; it is listed without following later
// changes. The flag keeps the message about used-up watches to one.
void SiteModel::watch(Node *node)
{
    const int watch = m_watch->add(encoding::fileNameToBytes(pathOf(node)));
    if (watch >= 0) {
        node->watch = watch;
        m_watched.insert(watch, node);
    } else if (errno == ENOSPC && !m_toldNoWatches) {
        m_toldNoWatches = true;
        emit said(QStringLiteral("系统能监视的文件夹已经用完：“%1”和此后打开的文件夹里的变化不会自动显示。")
                      .arg(encoding::displayFileName(pathOf(node))));
    }
}

// Drops what refers to a node and everything below it, without destroying them. A reading still
// running then finds no ticket and is ignored.
void SiteModel::forget(Node *node)
{
    for (const std::unique_ptr<Node> &child : node->children)
        forget(child.get());
    m_listing.remove(node);
    if (node->watch >= 0) {
        m_watched.remove(node->watch, node);
        // The system's watch ends only with the last node that shares it.
        if (!m_watched.contains(node->watch))
            m_watch->remove(node->watch);
        node->watch = -1;
    }
}

void SiteModel::applyPending()
{
    // Taken out whole, so that the loop works on a fixed set while m_pending starts again empty.
    const QHash<int, QSet<QByteArray>> pending = std::exchange(m_pending, {});
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        // The folders of this watch one at a time, looked up again after each: an update may take
        // out another folder of the same watch (a link to a folder above).
        QSet<Node *> done;
        for (;;) {
            Node *folder = nullptr;
            for (Node *node : m_watched.values(it.key()))
                if (!done.contains(node))
                    folder = node;
            if (!folder)
                break;
            done.insert(folder);
            if (folder->state == Node::State::Listing)
                folder->again = true;
            else if (folder->state == Node::State::Listed)
                update(folder, it.value());
        }
    }
}

// Only starts readings; their results arrive later through the event loop, so the children do not
// change while they are walked. Files are never listed and stop at the first test.
void SiteModel::relistAll(Node *node)
{
    if (node->state == Node::State::Unlisted)
        return;
    for (const std::unique_ptr<Node> &child : node->children)
        relistAll(child.get());
    if (node->state == Node::State::Listing)
        node->again = true;
    else
        startListing(node);
}

} // namespace site
