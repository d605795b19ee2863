#pragma once
// A small file system of the test's own (tmpfs, mounted on a folder inside a temporary folder),
// for a full disk or a read-only one. Mounting needs root: mounted() says whether it worked and
// why not.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, const QByteArray &size) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, ("size=" + size + ",mode=0755").constData()) == 0)
            m_mounted = true;
        else
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return QStringLiteral("cannot mount a small tmpfs: ") + m_why; }
    // From now on nothing on it can be written (files already open for writing included).
    bool makeReadOnly()
    {
        return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_why;
};
