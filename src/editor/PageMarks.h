#pragma once
// The page marks apart from the widget: 标记配对标签 (the names of the tag holding the resting caret
// and of its partner marked), the partner's name following a tag name being typed in the same
// undo step, 转到配对标签, and the fold levels of 代码折叠. They read the document's snapshot of
// the change they are at (text/Snapshot.h), never the widget: the editor reaches them through
// the events it forwards, they reach it through MarkSurface alone.
#include "editor/TagPairs.h"
#include "text/Snapshot.h"
#include "text/TextDocument.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace editor {

// What the page marks need of the editor.
class MarkSurface {
public:
    virtual ~MarkSurface() = default;
    // The text, its caret, change count and snapshots; the partner's name is written through it.
    virtual text::TextDocument *markedDocument() const = 0;
    // The tag pair marks over these spans, the old ones gone (none: no marks).
    virtual void showPairMarks(const QList<markup::Span> &names) = 0;
    // An undo step opened before a key's edit and closed after the partner's name followed it.
    virtual void beginStep() = 0;
    virtual void endStep() = 0;
    // The lines' fold levels, from markup::foldDepths entries.
    virtual void setFoldDepths(const QList<int> &depths) = 0;
    // The caret to position, its line unfolded and in sight.
    virtual void goTo(qsizetype position) = 0;
};

class PageMarks : public QObject {
    Q_OBJECT
public:
    PageMarks(MarkSurface *surface, QObject *parent = nullptr);

    void setTagPairsEnabled(bool on);
    bool tagPairsEnabled() const { return m_tagPairsOn; }
    void setFoldingEnabled(bool on);
    bool foldingEnabled() const { return m_foldingOn; }
    // A style sheet folds its braces alone.
    void setStyleSheet(bool styleSheet);

    // The marks for the tag at the caret, at once (null snapshot: when a large page's walk is
    // ready).
    void markTagPair();
    bool goToPartnerTag();
    // The folds of the text as it is given to the lines, waiting for a walk under way if wait.
    void applyFolds(bool wait);

    // ---- Told by the editor ----
    // The caret moved or the text changed: the marks come once the caret rests.
    void caretMovedOrTextChanged();
    // A key or a committed input: true when this is the outermost; typingEnded() then follows.
    bool typingStarted();
    void typingEnded();
    // An edit about to be made: length bytes inserted at position, or [position, +length) deleted;
    // undoRedo for an undo or redo.
    void aboutToEdit(bool insert, bool undoRedo, qsizetype position, qsizetype length);

private:
    void atRest(); // the tag pair marked and the folds set for the text as it is
    void renamePartner();
    void showPair(const TagPair &pair);
    text::Snapshots *snapshots() const { return m_surface->markedDocument()->snapshots(); }
    QByteArray textAt(markup::Span span) const;

    MarkSurface *m_surface;
    FollowedName m_followedName;
    QTimer m_rest;
    bool m_tagPairsOn = true;
    bool m_foldingOn = true;
    bool m_styleSheet = false;
    quint64 m_foldsApplied = 0; // the change count whose folds the lines have (0: none)
    bool m_typing = false;      // between typingStarted() and typingEnded()
    bool m_renameStep = false;  // the undo step of a name and its partner is open
    bool m_renaming = false;    // the partner's name is being written
};

} // namespace editor
