// The editor's side of the page marks (editor::PageMarks): tag pairs marked and renamed together,
// 转到配对标签, and the fold levels, reaching the widget through the adapter alone; and the
// switches the editor passes on.
#include "editor/PageMarks.h"
#include "editor/SourceEditor.h"
#include "markup/Folds.h"

#include <algorithm>

// The page marks' one way to the widget.
class SourceEditor::MarkAdapter : public editor::MarkSurface {
public:
    explicit MarkAdapter(SourceEditor *editor) : e(editor) {}

    // m_document is a QPointer, so this gives null once the document has been destroyed.
    text::TextDocument *markedDocument() const override { return e->m_document; }
    void showPairMarks(const QList<markup::Span> &names) override
    {
        // Clearing and filling act on the current indicator, so it is chosen first. The whole text
        // is cleared before the names are filled; an empty list just removes the marks.
        const auto indicator = static_cast<unsigned long>(e->m_tagPairIndicator);
        e->SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        e->SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, static_cast<long>(e->rawLength()));
        for (const markup::Span &name : names)
            e->SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(name.start),
                             static_cast<long>(name.size()));
    }
    // Each beginStep() needs its endStep(): Scintilla keeps gathering edits into one undo step
    // until the matching end.
    void beginStep() override { e->SendScintilla(SCI_BEGINUNDOACTION); }
    void endStep() override { e->SendScintilla(SCI_ENDUNDOACTION); }
    void setFoldDepths(const QList<int> &depths) override
    {
        // Scintilla has levels up to SC_FOLDLEVELNUMBERMASK; deeper blocks share the last one.
        constexpr int Deepest = SC_FOLDLEVELNUMBERMASK - SC_FOLDLEVELBASE;
        // The depths may have been worked out for another number of lines; the smaller count keeps
        // both the index and the line in range.
        const long lines = std::min<long>(e->SendScintilla(SCI_GETLINECOUNT), long(depths.size()));
        for (long line = 0; line < lines; ++line) {
            const int entry = depths[line];
            // An entry holds the depth in the bits below FoldHeader and the header mark in
            // FoldHeader itself. A header at depth 2 becomes 0x400 + 2 with the flag 0x2000, that
            // is 0x2402.
            const long level = (SC_FOLDLEVELBASE + std::min(entry & (markup::FoldHeader - 1), Deepest)) |
                               (entry & markup::FoldHeader ? SC_FOLDLEVELHEADERFLAG : 0);
            // Writing a level makes Scintilla send a change notification, so lines that already
            // have theirs are left alone.
            if (e->SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) != level)
                e->SendScintilla(SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), level);
        }
    }
    void goTo(qsizetype position) override
    {
        // The target line may lie inside a closed fold; it is opened first so that the caret does
        // not land on a hidden line.
        e->SendScintilla(SCI_ENSUREVISIBLEENFORCEPOLICY, e->SendScintilla(SCI_LINEFROMPOSITION, long(position)));
        e->showPosition(long(position));
    }

private:
    SourceEditor *e;
};

void SourceEditor::setUpTagPairsAndFolding()
{
    m_tagPairIndicator = indicatorDefine(StraightBoxIndicator);
    setIndicatorForegroundColor(QColor(70, 110, 190), m_tagPairIndicator);
    SendScintilla(SCI_INDICSETALPHA, static_cast<unsigned long>(m_tagPairIndicator), 40L);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(m_tagPairIndicator), 120L);
    SendScintilla(SCI_INDICSETUNDER, static_cast<unsigned long>(m_tagPairIndicator), 1L);

    m_markAdapter = std::make_unique<MarkAdapter>(this);
    // The marks get a bare pointer to the adapter, which the editor owns, so the adapter is made
    // first.
    m_marks = new editor::PageMarks(m_markAdapter.get(), this);
    connect(this, &SourceEditor::caretMoved, m_marks, &editor::PageMarks::caretMovedOrTextChanged);
    connect(this, &SourceEditor::documentChanged, m_marks, &editor::PageMarks::caretMovedOrTextChanged);

    // Has to follow the making of m_marks, which setFoldingEnabled() uses.
    setFoldingEnabled(true); // with the page's own fold levels (setUpDocument)
}

void SourceEditor::setTagPairsEnabled(bool on)
{
    m_marks->setTagPairsEnabled(on);
}

bool SourceEditor::tagPairsEnabled() const
{
    return m_marks->tagPairsEnabled();
}

void SourceEditor::markTagPair()
{
    m_marks->markTagPair();
}

bool SourceEditor::goToPartnerTag()
{
    return m_marks->goToPartnerTag();
}

// With typing false, typingStarted() is not called at all. m_outer keeps its answer, so that only
// a guard that got true calls typingEnded().
SourceEditor::TagNameTyping::TagNameTyping(SourceEditor *editor, bool typing)
    : m_editor(editor), m_outer(typing && editor->m_marks->typingStarted())
{
}

SourceEditor::TagNameTyping::~TagNameTyping()
{
    if (m_outer)
        m_editor->m_marks->typingEnded();
}

void SourceEditor::setFoldingEnabled(bool on)
{
    if (!on) {
        unfoldEverything(); // no line stays hidden without a margin to show it again
        setFolding(NoFoldStyle);
    } else {
        setFolding(BoxedTreeFoldStyle);
        setFoldMarginColors(QColor(220, 222, 238), QColor(220, 222, 238));
    }
    m_marks->setFoldingEnabled(on);
}

bool SourceEditor::foldingEnabled() const
{
    return m_marks->foldingEnabled();
}

void SourceEditor::foldEverything()
{
    if (!m_marks->foldingEnabled())
        return;
    // Comes before the loop, which picks its lines by the levels the widget holds at that moment.
    m_marks->applyFolds(true);
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        const long level = SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        // Only headers at the base level are contracted here, as SCI_FOLDCHILDREN closes the folds
        // inside them too: 0x2400 is taken, while 0x2401 is closed through its parent.
        if ((level & SC_FOLDLEVELHEADERFLAG) && (level & SC_FOLDLEVELNUMBERMASK) == SC_FOLDLEVELBASE)
            SendScintilla(SCI_FOLDCHILDREN, static_cast<unsigned long>(line),
                          static_cast<long>(SC_FOLDACTION_CONTRACT));
    }
}

void SourceEditor::unfoldEverything()
{
    // Works whether folding is on or off; setFoldingEnabled(false) relies on it before the margin
    // goes.
    SendScintilla(SCI_FOLDALL, static_cast<unsigned long>(SC_FOLDACTION_EXPAND));
}
