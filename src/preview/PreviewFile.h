#pragma once
// "browse.htm", written with the document's bytes at every refresh, without ever destroying a
// file that is not the program's own.
//
// A browse.htm that is already in a folder when the preview first writes there (a user's page,
// a symbolic link, a left-over: anything this run did not make) is renamed aside to
// "browse.htm.quillora-kept" and put back at exit; a link is moved, never written through. The
// file the preview made stays its own only while nobody else touches it: once it has been written,
// replaced, linked or re-owned by someone else (a document saved as browse.htm, another program),
// it is the user's and is kept the same way.
//
// The preview's own file carries the sticky bit (which means nothing on a regular file), and after
// each write a modification time with nanoseconds of its own, which anybody else's write
// replaces. When the preview first writes in a folder that holds files set aside and not put
// back (a run ended by kill -9 or a power cut), it takes them as set aside by itself, so that at
// its exit the user's file is back in place; and a browse.htm there with both marks, of this
// user and with one name, is that run's preview, untouched since: this run's to write over and
// remove.
#include "platform/FileResult.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace preview {

class PreviewFile {
public:
    static inline const QString Name = QStringLiteral("browse.htm");
    static inline const QString KeptName = QStringLiteral("browse.htm.quillora-kept");

    PreviewFile();
    ~PreviewFile();
    PreviewFile(const PreviewFile &) = delete;
    PreviewFile &operator=(const PreviewFile &) = delete;

    // Writes the bytes as folder/browse.htm. Fails, with the system's reason, when nothing usable
    // was written: the folder refuses a new file, a file there could not be set aside, or the
    // write failed; cancelled once the preview has ended. unchangedUpTo: the bytes before it are
    // those of the previous write; when the file is known to hold that write, only the rest is
    // written (else, and by default, the whole).
    platform::FileResult write(const QString &folder, const QByteArray &bytes, qsizetype unchangedUpTo = 0);
    // The same with the bytes given in pieces, written one after the other.
    platform::FileResult write(const QString &folder, const QList<QByteArray> &pieces, qsizetype unchangedUpTo = 0);

    // Someone has written the file at path (the user saved a document there): if it is the
    // preview file of a folder, it is the user's from now on.
    void savedByUser(const QString &path);

    // The end of the preview: its file in the current directory is removed, and in every folder
    // the newest file set aside is put back in place of the preview's. Runs once; later calls
    // (and writes) find nothing to do.
    void cleanUp();
    // cleanUp() of every PreviewFile alive: for the window's destruction and for the signal path.
    static void cleanUpAll();

    // The files set aside in folder, oldest first.
    QStringList kept(const QString &folder) const;

private:
    struct Folder {
        QString path;       // as last written to
        QString key;        // canonical
        bool ours = false;  // identity below is that of the preview's own file
        struct stat own {}; // device, inode and change time after our last write
        QStringList kept;   // users' files renamed aside, oldest first
        bool whole = false; // the file holds the whole of the last write
        bool seen = false;  // looked at: what an earlier run left there has been taken over
    };

    Folder &folder(const QString &path);
    bool isOurs(const Folder &f, const struct stat &st) const;
    void takeOverLeftovers(Folder &f, const QByteArray &path);
    int setAside(Folder &f, const QByteArray &path);
    platform::FileResult finishWrite(int fd, Folder &f, const QList<QByteArray> &pieces, qsizetype from);
    void putBack(Folder &f);

    QHash<QString, Folder> m_folders; // by canonical folder path
    QString m_lastWritten;            // the folder of the last write, when it succeeded
    bool m_ended = false;
};

} // namespace preview
