#pragma once
// Word from the system when entries of watched folders come, go or are renamed (inotify): the
// folders are named by their bytes, which a watcher working on Qt's file names would lose.
#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace site {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // Starts watching folder (the system's bytes): its watch number, which the same folder reached
    // by another path shares; -1 and errno when the system refuses (no such folder, no watches
    // left).
    int add(const QByteArray &folder);
    void remove(int watch);

signals:
    // An entry called name (bytes) of the folder came, went, or was renamed to or from name.
    void entryChanged(int watch, const QByteArray &name);
    // The folder itself was removed or moved away; its watch has ended.
    void folderGone(int watch);
    // The watch number is no longer the system's (the folder went, or remove() was called).
    void watchEnded(int watch);
    // Word was lost (too much at once): anything may have changed.
    void overflowed();

private:
    void readEvents();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace site
