// The editor's side of the assist (editor::Assist): the list in Scintilla, the page's walk when
// the editor has it, and the one road in; and the switches the editor passes on.
#include "editor/Assist.h"
#include "editor/SourceEditor.h"
#include "markup/Completion.h"
#include "text/Snapshot.h"

// The assist's way into the editor: the list, the caret and the one road in.
class SourceEditor::AssistPort : public editor::AssistHost {
public:
    explicit AssistPort(SourceEditor *editor) : e(editor) {}

    std::shared_ptr<const markup::Markup> walkAtHand() override
    {
        // A page no longer than the window the assist would walk is walked whole, once per change,
        // for the assist, the tag pairs and the folds alike; of a longer one the assist walks the
        // window before the caret, so that no key walks more than that.
        if (e->rawLength() > markup::WalkWindow)
            return nullptr;
        const text::SnapshotPtr now = e->document().snapshots()->current(true);
        return std::shared_ptr<const markup::Markup>(now, &now->page);
    }
    text::SnapshotPtr earlierWalk(long *sameBefore) override { return e->document().snapshots()->latest(sameBefore); }
    bool caretAlone() const override
    {
        return !e->isReadOnly() && e->SendScintilla(SCI_GETSELECTIONS) == 1 && e->SendScintilla(SCI_GETSELECTIONEMPTY);
    }
    void showList(long typed, const QByteArray &items) override
    {
        e->SendScintilla(SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
        e->SendScintilla(SCI_AUTOCSETTYPESEPARATOR, static_cast<unsigned long>('\x1e'));
        e->SendScintilla(SCI_AUTOCSETIGNORECASE, 1UL);
        e->SendScintilla(SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR,
                         static_cast<unsigned long>(SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE));
        e->SendScintilla(SCI_AUTOCSETORDER, static_cast<unsigned long>(SC_ORDER_CUSTOM));
        e->SendScintilla(SCI_AUTOCSETAUTOHIDE, 1UL);
        e->SendScintilla(SCI_AUTOCSETCHOOSESINGLE, 0UL);
        e->SendScintilla(SCI_AUTOCSETDROPRESTOFWORD, 0UL);
        e->SendScintilla(SCI_AUTOCSETCANCELATSTART, 0UL); // the list is shown again on each key
        e->SendScintilla(SCI_AUTOCSETFILLUPS, "");
        e->SendScintilla(SCI_AUTOCSTOPS, " \t\r\n<>=\"'/;:{}()");
        e->SendScintilla(SCI_AUTOCSHOW, static_cast<unsigned long>(typed), items.constData());
    }
    void cancelList() override { e->SendScintilla(SCI_AUTOCCANCEL); }
    bool listShown() const override { return e->SendScintilla(SCI_AUTOCACTIVE) != 0; }
    void replace(long start, long end, const QByteArray &text, long caret) override
    {
        Compound step(e);
        e->replaceRange(start, end, QString::fromUtf8(text), Caret::Unchanged);
        e->SendScintilla(SCI_SETSEL, caret, caret);
        e->SendScintilla(SCI_SCROLLCARET);
    }

private:
    SourceEditor *e;
};

std::unique_ptr<editor::AssistHost> SourceEditor::makeAssistPort()
{
    return std::make_unique<AssistPort>(this);
}

void SourceEditor::setCompletionEnabled(bool on)
{
    m_assist->setCompletionEnabled(on);
}

bool SourceEditor::completionEnabled() const
{
    return m_assist->completionEnabled();
}

void SourceEditor::setTagClosingEnabled(bool on)
{
    m_assist->setTagClosingEnabled(on);
}

bool SourceEditor::tagClosingEnabled() const
{
    return m_assist->tagClosingEnabled();
}

bool SourceEditor::showCompletion()
{
    return m_assist->offer(true, 0);
}
