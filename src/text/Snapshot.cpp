#include "text/Snapshot.h"

#include "text/TextDocument.h"

#include <QMetaObject>

#include <algorithm>
#include <climits>

namespace text {

Snapshots *TextDocument::snapshots()
{
    if (!m_snapshots)
        m_snapshots = new Snapshots(this);
    return m_snapshots;
}

Snapshots::Snapshots(TextDocument *document) : QObject(document), m_document(document) {}

Snapshots::~Snapshots()
{
    if (m_thread.joinable())
        m_thread.join();
}

SnapshotPtr Snapshots::make(quint64 change, QByteArray text)
{
    auto made = std::make_shared<Snapshot>();
    made->change = change;
    made->page = markup::Markup(text);
    made->text = std::move(text);
    return made;
}

SnapshotPtr Snapshots::latest(long *sameBefore) const
{
    *sameBefore = m_made ? m_madeSame : 0;
    return m_made;
}

void Snapshots::changedFrom(long position)
{
    m_madeSame = std::min(m_madeSame, position);
    m_walkSame = std::min(m_walkSame, position);
}

SnapshotPtr Snapshots::madeForNow() const
{
    return m_made && m_made->change == m_document->changeCount() ? m_made : nullptr;
}

void Snapshots::offer(SnapshotPtr made)
{
    if (made && made->change == m_document->changeCount() && !madeForNow()) {
        m_made = std::move(made);
        m_madeSame = LONG_MAX;
    }
}

SnapshotPtr Snapshots::current(bool wait)
{
    if (SnapshotPtr now = madeForNow())
        return now;
    const quint64 change = m_document->changeCount();
    if (m_walking) {
        if (!wait) {
            m_wanted = true;
            return nullptr;
        }
        m_thread.join();
        m_walking = false; // its answer, queued, is for a job no longer under way
    }
    QByteArray text = m_document->editorForm();
    if (wait || text.size() <= MakeAtOnce) {
        m_made = make(change, std::move(text));
        m_madeSame = LONG_MAX;
        return m_made;
    }
    startAside(change, std::move(text));
    return nullptr;
}

void Snapshots::startAside(quint64 change, QByteArray text)
{
    if (m_thread.joinable())
        m_thread.join();
    m_walking = true;
    m_wanted = false;
    m_walkSame = LONG_MAX;
    const quint64 job = ++m_jobs;
    // The old snapshot of a large page (hundreds of thousands of elements) is freed there too,
    // when nothing else holds it.
    m_thread = std::thread([this, job, change, text = std::move(text), old = std::move(m_made)]() mutable {
        old.reset();
        SnapshotPtr made = make(change, std::move(text));
        QMetaObject::invokeMethod(
            this, [this, job, made] { finished(job, made); }, Qt::QueuedConnection);
    });
}

void Snapshots::finished(quint64 job, SnapshotPtr made)
{
    if (!m_walking || job != m_jobs)
        return; // a walk waited for has taken its place
    m_thread.join();
    m_walking = false;
    // Of an earlier change, it is kept all the same: what it says of the text before the first
    // change since still holds.
    const bool forNow = made->change == m_document->changeCount();
    m_made = std::move(made);
    m_madeSame = forNow ? LONG_MAX : m_walkSame;
    if (forNow)
        emit ready();
    else if (m_wanted)
        startAside(m_document->changeCount(), m_document->editorForm()); // the text has moved on
}

} // namespace text
