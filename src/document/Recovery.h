#pragma once
// The recovery copy: while the document has changes that are not in a file, a copy of its bytes
// is kept in the user's state folder ($XDG_STATE_HOME/quillora, ~/.local/state/quillora when it is
// not set), written a moment after the typing, off the keystroke. A normal exit removes it; a
// signal or a lost display writes it once more and leaves it; the next start offers it back.
//
// A copy is written beside its place and swapped into it, so a copy in place is always whole;
// the one it replaced is kept under its hidden name to be written over next time, from the
// first byte that differs (typing at the end of a large page writes only its end),
// and it is locked (flock) from before it is in place for as long as its writer runs: a copy that
// can be locked is one whose writer has ended. A run writes only over its own copy; a name taken
// by anyone else's file is left alone and the next free name used. A copy that its writer could
// no longer bring up to date (a full disk) is left as it was and marked older: its owner's write
// permission is taken away.
#include "document/DocumentFile.h"
#include "encoding/CodePage.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace text {
class TextDocument;
}

namespace document {

// A copy left by a run that did not end normally, found at start-up: a regular file of this user,
// not a link, within the size limit, whose writer has ended. Found means held: it stays locked
// until this object goes, so that no other start offers it meanwhile.
class LeftCopy {
public:
    LeftCopy(const QString &path, platform::Fd fd, const struct stat &st);

    const QString &path() const { return m_path; }
    qint64 size() const { return m_stat.st_size; }
    QDateTime written() const;
    // Its writer could not bring it up to date afterwards: the document went on without it.
    bool isOlder() const { return !(m_stat.st_mode & S_IWUSR); }
    // Its document's bytes, read as 打开 reads a file, the encoding they were written in (none for
    // a copy from a version that did not say it) and the file the document belongs to (empty for
    // an untitled one).
    FileRead read(const Progress &progress, std::optional<codepage::Encoding> &encoding, QString *file = nullptr) const;
    // The file its document belongs to, as its first line names it (empty for an untitled one).
    QString belongsTo() const;
    // Removes it, when its name still holds it.
    void remove() const;

private:
    QString m_path;
    platform::Fd m_fd;
    struct stat m_stat {};
};

struct LeftBehind {
    std::vector<LeftCopy> copies; // newest first
    QStringList notOffered;       // a message for each file that looked like a copy and was refused
};

class Recovery : public QObject {
    Q_OBJECT
public:
    // How long after a change the copy is written: DelayMs, and for a big page a second more for
    // each PageBytesPerSecond of it, since every copy writes the whole page (typing into 100 MB
    // would otherwise write 100 MB every two seconds).
    static constexpr int DelayMs = 2000;
    static constexpr qsizetype PageBytesPerSecond = qsizetype(4) << 20;
    static int delayMs(qsizetype pageBytes) { return DelayMs + int(pageBytes / PageBytesPerSecond) * 1000; }

    explicit Recovery(text::TextDocument *document, QObject *parent = nullptr);
    ~Recovery() override;

    static QString folder();
    // This run's copy (the name it takes when it has none yet).
    QString filePath() const;

    // From now on every change is copied (the document as it stands needs no copy).
    void watch();
    // The document has no change that is not in a file (new, opened, saved): the copy goes.
    void settle();
    // The document as it stands is unsaved work (a copy just restored): copied now.
    // True once the copy is written (the copy it came from can go then).
    bool keepDocument();

    // The file the document belongs to (opened from or saved to), named in its copy.
    void setFile(const QString &file) { m_file = file; }

    // A copy is its document's bytes after a first line naming their encoding and, when it has
    // one, the document's file (its bytes percent-encoded).
    static QByteArray copyHeader(codepage::Encoding encoding, const QString &file = QString());
    static std::optional<codepage::Encoding> takeCopyHeader(QByteArray &bytes, QString *file = nullptr);
    // Writes the copy now, on this thread, when there are changes to keep.
    bool writeNow();
    // A normal end: no copy is left. The copy also goes with this object, unless keepAtExit()
    // was called (the program is ending from outside and the copy is for the next start).
    void discard();
    void keepAtExit() { m_keep = true; }

    // Copies left by earlier runs of the program that did not end normally, newest first.
    static LeftBehind leftBehind();

signals:
    // The copy could not be written. Said when it first fails, and again only after a copy has
    // been written since.
    void copyFailed(const QString &message);

private:
    void writeLater();
    bool write(const QList<QByteArray> &pieces, quint64 generation, Durability durability); // true: written
    FileResult writeCopy(const QList<QByteArray> &pieces, Durability durability);
    bool copyInPlace() const;

    text::TextDocument *m_document;
    QTimer m_timer;
    bool m_watching = false;
    bool m_dirty = false;
    bool m_keep = false;
    QString m_file;
    QThreadPool m_writer;
    // Under m_fileLock, one writer of the file at a time:
    mutable QMutex m_fileLock;
    quint64 m_generation = 0;                       // bumped by settle(): a copy begun earlier is not put in place
    QByteArray m_name;                              // the copy's path, once it has one
    platform::Fd m_copy;                            // the copy in place, locked
    QList<QByteArray> m_copyPieces;                 // what the copy in place holds
    std::unique_ptr<platform::Replacement> m_spare; // the copy before it, to be written over next
    qint64 m_spareSame = 0;                         // how many of its first bytes are the same as the copy's
    bool m_failing = false;                         // the last write failed (and was said)
};

} // namespace document
