#pragma once
// The recovery copy: while the document has changes that are not in a file, a copy of its bytes
// is kept in the user's state folder ($XDG_STATE_HOME/quillora, ~/.local/state/quillora when it is
// not set), written a moment after the typing, off the keystroke. A normal exit removes it; a
// signal or a lost display writes it once more and leaves it; the next start offers it back.
#include "document/DocumentFile.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class SourceEditor;

namespace document {

class Recovery : public QObject {
    Q_OBJECT
public:
    // How long after a change the copy is written: DelayMs, and for a big page a second more for
    // each PageBytesPerSecond of it, since every copy writes the whole page (typing into 100 MB
    // would otherwise write 100 MB every two seconds).
    static constexpr int DelayMs = 2000;
    static constexpr qsizetype PageBytesPerSecond = qsizetype(4) << 20;
    static int delayMs(qsizetype pageBytes) { return DelayMs + int(pageBytes / PageBytesPerSecond) * 1000; }

    explicit Recovery(SourceEditor *editor, QObject *parent = nullptr);
    ~Recovery() override;

    static QString folder();
    // This process's copy.
    QString filePath() const;

    // From now on every change is copied (the document as it stands needs no copy).
    void watch();
    // The document has no change that is not in a file (new, opened, saved): the copy goes.
    void settle();
    // Writes the copy now, on this thread, when there are changes to keep.
    void writeNow();
    // A normal end: no copy is left. The copy also goes with this object, unless keepAtExit()
    // was called (the program is ending from outside and the copy is for the next start).
    void discard();
    void keepAtExit() { m_keep = true; }

    // Copies left by earlier runs of the program that did not end normally, newest first.
    static QStringList leftBehind();

private:
    void writeLater();
    void write(const QByteArray &bytes, quint64 generation, Durability durability);

    SourceEditor *m_editor;
    QTimer m_timer;
    bool m_watching = false;
    bool m_dirty = false;
    bool m_keep = false;
    QThreadPool m_writer;
    QMutex m_fileLock;        // one writer of the file at a time
    quint64 m_generation = 0; // bumped by settle(): a copy begun earlier is not put in place
};

} // namespace document
