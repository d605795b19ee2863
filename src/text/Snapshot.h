#pragma once
// One snapshot of the document per change: its text in the editor's form, its change count and
// the page's walk, shared and read-only. Whatever asks about the page's markup (tag pairs,
// renaming, folds; the assist, 编辑标签, the preview's map and patches, 检查网页 through the
// window's wiring) reads the snapshot of the change it is at; nothing walks the page again for
// itself. A text of up to MakeAtOnce bytes is walked where it is first asked for (a few
// milliseconds); a larger one on a copy, on a thread of its own, one walk at a time, and ready()
// says when its snapshot is there. A walk finished for an older change count is never the
// current one; it is kept only as the latest(), for what it says of the text before the changes.
#include "markup/Markup.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <thread>

namespace text {

class TextDocument;

struct Snapshot {
    quint64 change = 0; // the document's change count when it was taken
    QByteArray text;    // the editor's form
    markup::Markup page;
};
using SnapshotPtr = std::shared_ptr<const Snapshot>;

class Snapshots : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MakeAtOnce = qsizetype(1) << 20;

    explicit Snapshots(TextDocument *document);
    ~Snapshots() override; // waits for a walk under way

    // The snapshot of the text as it is now. Null while a large text is being walked aside
    // (ready() follows), unless wait: then it is walked here.
    SnapshotPtr current(bool wait = false);
    // The one of the text as it is now if it has been made, else null; never starts a walk.
    SnapshotPtr madeForNow() const;

    // A snapshot made elsewhere (the preview's planner, off the GUI thread) kept when it is of the
    // text as it is now and none is made yet.
    void offer(SnapshotPtr made);

    // A snapshot of text at change count change, walked here.
    static SnapshotPtr make(quint64 change, QByteArray text);

    // The newest snapshot at hand, for whatever change count (null while none is: before the
    // first, and while a large text is being walked aside), and in sameBefore how many of its
    // text's first bytes the text still has: what it says of them holds for the text as it is.
    SnapshotPtr latest(long *sameBefore) const;
    // The text has changed from position on (the document says so at each change).
    void changedFrom(long position);

signals:
    // The snapshot of the text as it is now has been made aside.
    void ready();

private:
    void startAside(quint64 change, QByteArray text);
    void finished(quint64 job, SnapshotPtr made);

    TextDocument *m_document;
    SnapshotPtr m_made;
    long m_madeSame = 0; // of m_made's text, the first bytes the text still has
    long m_walkSame = 0; // and of the text being walked aside
    std::thread m_thread;
    bool m_walking = false;
    bool m_wanted = false; // asked for while an older walk was under way
    quint64 m_jobs = 0;    // the walks started, the last one the one under way
};

} // namespace text
