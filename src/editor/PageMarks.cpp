#include "editor/PageMarks.h"

#include "markup/Folds.h"
#include "text/ChangeSet.h"

namespace editor {

PageMarks::PageMarks(MarkSurface *surface, QObject *parent) : QObject(parent), m_surface(surface)
{
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &PageMarks::atRest);
    connect(snapshots(), &text::Snapshots::ready, this, &PageMarks::atRest);
}

void PageMarks::caretMovedOrTextChanged()
{
    if (!m_followedName.holds(m_surface->markedDocument()->caretPosition()))
        m_followedName.stop();
    // On a large page the copy to walk waits for a longer pause in the typing.
    if (m_tagPairsOn || m_foldingOn)
        m_rest.start(m_surface->markedDocument()->editorLength() > text::Snapshots::MakeAtOnce ? 400 : 30);
}

void PageMarks::atRest()
{
    m_rest.stop();
    markTagPair();
    applyFolds(false);
}

void PageMarks::setTagPairsEnabled(bool on)
{
    m_tagPairsOn = on;
    if (on) {
        markTagPair();
        return;
    }
    m_rest.stop();
    m_followedName.stop();
    showPair({});
}

void PageMarks::markTagPair()
{
    if (!m_tagPairsOn)
        return;
    const long caret = m_surface->markedDocument()->caretPosition();
    // A name being typed keeps its partner while the caret stays at it, also when emptied to be
    // typed anew (the page then holds no tag there).
    if (m_followedName.holds(caret)) {
        m_surface->showPairMarks({m_followedName.name(), m_followedName.partnerName()});
        return;
    }
    const text::SnapshotPtr now = snapshots()->current();
    if (!now)
        return; // walked on its own thread; ready() comes back here
    const TagPair pair = tagPairAt(now->page, caret);
    showPair(pair);
    if (pair.hasPartner() && caret >= pair.name.start && caret <= pair.name.end)
        m_followedName.follow(pair);
    else
        m_followedName.stop();
}

void PageMarks::showPair(const TagPair &pair)
{
    m_surface->showPairMarks(pair.hasPartner() ? QList<markup::Span>{pair.name, pair.partnerName}
                                               : QList<markup::Span>{});
}

bool PageMarks::goToPartnerTag()
{
    const text::SnapshotPtr now = snapshots()->current(true);
    const TagPair pair = tagPairAt(now->page, m_surface->markedDocument()->caretPosition());
    if (!pair.hasPartner())
        return false;
    m_surface->goTo(pair.partnerName.start);
    markTagPair();
    return true;
}

void PageMarks::setFoldingEnabled(bool on)
{
    m_foldingOn = on;
    m_foldsApplied = 0;
    applyFolds(false);
}

void PageMarks::setStyleSheet(bool styleSheet)
{
    m_styleSheet = styleSheet;
    m_foldsApplied = 0;
}

void PageMarks::applyFolds(bool wait)
{
    if (!m_foldingOn || m_foldsApplied == m_surface->markedDocument()->changeCount())
        return;
    const text::SnapshotPtr now = snapshots()->current(wait);
    if (!now)
        return; // walked on its own thread; ready() comes back here
    m_surface->setFoldDepths(markup::foldDepths(now->text, m_styleSheet ? nullptr : &now->page));
    m_foldsApplied = now->change;
}

bool PageMarks::typingStarted()
{
    return !std::exchange(m_typing, true);
}

void PageMarks::typingEnded()
{
    m_typing = false;
    if (std::exchange(m_renameStep, false)) {
        renamePartner();
        m_surface->endStep();
    }
}

void PageMarks::aboutToEdit(bool insert, bool undoRedo, qsizetype position, qsizetype length)
{
    if (m_renaming)
        return;
    if (!m_typing || undoRedo) {
        m_followedName.stop(); // an edit by a command, an undo: the pair is read again at rest
        return;
    }
    if (m_followedName.edit(insert, position, length) && !m_renameStep) {
        // Before the edit is recorded, so that it and the partner's new name are one step.
        m_surface->beginStep();
        m_renameStep = true;
    }
}

QByteArray PageMarks::textAt(markup::Span span) const
{
    const text::TextHolder *holder = m_surface->markedDocument()->holder();
    return QByteArray(holder->textRange(long(span.start), long(span.size())), span.size());
}

void PageMarks::renamePartner()
{
    if (!m_followedName.following())
        return;
    const NameReading reading = readTagName(textAt(m_followedName.name()));
    if (!reading.name.isEmpty() && reading.name != textAt(m_followedName.partnerName())) {
        m_renaming = true;
        const markup::Span partner = m_followedName.partnerName();
        text::ChangeSet rename;
        rename.replace(partner.start, partner.end, reading.name);
        rename.applyTo(*m_surface->markedDocument());
        m_renaming = false;
        m_followedName.partnerRenamed(reading.name.size());
    }
    if (!reading.whole)
        m_followedName.stop();
    if (m_tagPairsOn && m_followedName.following())
        m_surface->showPairMarks({m_followedName.name(), m_followedName.partnerName()});
}

} // namespace editor
