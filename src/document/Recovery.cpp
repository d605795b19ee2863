#include "document/Recovery.h"

#include "document/DocumentFile.h"
#include "editor/SourceEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace document {

namespace {

const QString FilePrefix = QStringLiteral("recovery-");
const QString FileSuffix = QStringLiteral(".htm");

QString processExecutable(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

} // namespace

Recovery::Recovery(SourceEditor *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    m_writer.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Recovery::writeLater);
}

Recovery::~Recovery()
{
    m_writer.waitForDone();
    if (!m_keep)
        settle();
}

QString Recovery::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillora");
}

QString Recovery::filePath() const
{
    return folder() + QLatin1Char('/') + FilePrefix + QString::number(QCoreApplication::applicationPid()) + FileSuffix;
}

void Recovery::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    connect(m_editor, &SourceEditor::documentChanged, this, [this] {
        m_dirty = true;
        if (!m_timer.isActive())
            m_timer.start(delayMs(m_editor->documentLength()));
    });
}

void Recovery::settle()
{
    m_timer.stop();
    m_dirty = false;
    QMutexLocker lock(&m_fileLock);
    ++m_generation;
    QFile::remove(filePath());
}

void Recovery::writeLater()
{
    if (!m_dirty)
        return;
    // The bytes are taken here, between keystrokes, as the editor's own pieces (shared, not
    // copied: joining 100 MB would hold the keys up for tens of milliseconds); the worker joins
    // them and writes the disk.
    const QList<QByteArray> pieces = m_editor->documentPieces();
    quint64 generation;
    {
        QMutexLocker lock(&m_fileLock);
        generation = m_generation;
    }
    // While the program runs, the system's cache is enough for a copy that is to outlive it; the
    // disk is not waited for (for a page of 10 MB that is four times the cost, every 2 s of typing).
    m_writer.start([this, pieces, generation] { write(pieces.join(), generation, Durability::Cached); });
}

void Recovery::write(const QByteArray &bytes, quint64 generation, Durability durability)
{
    QMutexLocker lock(&m_fileLock);
    if (generation != m_generation)
        return; // settled meanwhile
    if (!QDir().mkpath(folder()))
        return;
    const QString error = writeDocumentFile(filePath(), bytes, durability);
    if (!error.isEmpty())
        qWarning("recovery: cannot write %s: %s", qPrintable(filePath()), qPrintable(error));
}

void Recovery::writeNow()
{
    m_timer.stop();
    if (!m_dirty)
        return;
    m_writer.waitForDone();
    write(m_editor->documentBytes(), m_generation, Durability::OnDisk);
}

void Recovery::discard()
{
    m_writer.waitForDone();
    settle();
}

QStringList Recovery::leftBehind()
{
    const QString self = processExecutable(QCoreApplication::applicationPid());
    QFileInfoList files = QDir(folder()).entryInfoList({FilePrefix + QStringLiteral("*") + FileSuffix}, QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    QStringList result;
    for (const QFileInfo &file : files) {
        bool ok = false;
        const qint64 pid = file.completeBaseName().mid(FilePrefix.size()).toLongLong(&ok);
        // A copy whose program still runs (this one included) is that program's own.
        if (ok && ::kill(pid_t(pid), 0) == 0 && processExecutable(pid) == self)
            continue;
        result << file.absoluteFilePath();
    }
    return result;
}

} // namespace document
