#pragma once
// The assist: completion and closing tags while typing, apart from the widget. It decides when a
// list of names starts (a name begun where names fit, a typed '<', "</", a space in a start tag,
// '="', '&', ':', ';', '{', or asked for), over which range (the word it completes), when it
// stops (the caret leaves the word, an edit elsewhere, Return with nothing chosen) and what is
// written when a tag is closed (a typed '>' of a start tag, a typed "</"), and it types over what
// it has just written when the same characters are typed by habit.
//
// Where the caret is comes from the page's walk (markup::Markup): the editor's walk of the whole
// text when it has one at hand for the text as it is, else a walk of a window before the caret
// (markup::WalkWindow bytes), so that no key walks a large page. The window starts where an
// earlier walk of the page says a walk may start (not inside a comment, a script or a tag), and
// the elements open there are written before it, so that its walk has them open too.
// The list for a letter that begins a word is looked for once the key has been painted (the
// question may walk a window of the page), before the next key is handled.
// It reads the text through the text holder and reaches the editor through AssistHost alone.
// Positions are in the editor's form of the text.
#include "markup/Markup.h"
#include "text/Snapshot.h"
#include "text/TextDocument.h"
#include "vocabulary/Vocabulary.h"

#include <QObject>

#include <memory>

class QKeyEvent;

namespace editor {

// What the assist asks of the editor besides its text.
class AssistHost {
public:
    virtual ~AssistHost() = default;
    // The walk of the whole text as it is now, when one is at hand; null otherwise.
    virtual std::shared_ptr<const markup::Markup> walkAtHand() = 0;
    // Otherwise the newest walk of the whole text there is, of an earlier change perhaps, with
    // how many first bytes of its text the text still has (null when there is none).
    virtual text::SnapshotPtr earlierWalk(long *sameBefore) = 0;
    // One caret, nothing selected, in a text that may be changed.
    virtual bool caretAlone() const = 0;
    // The list of items (separated by '\n') for the typed bytes before the caret.
    virtual void showList(long typed, const QByteArray &items) = 0;
    virtual void cancelList() = 0;
    virtual bool listShown() const = 0;
    // [start, end) replaced by text (UTF-8) by the editor's one road, one change and one undo
    // step; the caret at caret afterwards.
    virtual void replace(long start, long end, const QByteArray &text, long caret) = 0;
};

class Assist : public QObject {
public:
    Assist(const text::TextHolder &text, AssistHost &host, QObject *parent = nullptr);

    void setCompletionEnabled(bool on) { m_completionOn = on; }
    bool completionEnabled() const { return m_completionOn; }
    void setTagClosingEnabled(bool on) { m_closingOn = on; }
    bool tagClosingEnabled() const { return m_closingOn; }
    // The text is a style sheet: CSS properties and keywords everywhere.
    void setCssDocument(bool css) { m_cssDocument = css; }

    // A key on its way to the editor: true when the assist has done all it asks for (the list
    // asked for with Ctrl+Space, a tag closed, a character typed over). A list it no longer fits
    // is closed.
    bool keyBefore(const QKeyEvent &event);
    // The editor has typed the key; listed: the list was shown before it.
    void keyAfter(const QKeyEvent &event, bool listed);
    // Text from an input method is in: the list follows the caret.
    void followCaret();
    // An edit is about to be made at position.
    void textChanging(long position);

    // Shows the list for the caret's place; asked: inside <% %>, comments and scripts too. typed
    // is the character that asks for it (0 when asked), which only some places fit. False when
    // nothing fits there.
    bool offer(bool asked, char typed);
    // The list's item was chosen for the word at wordStart.
    void accept(const char *item, long wordStart);

protected:
    bool event(QEvent *event) override;

private:
    struct Window; // the walk and text the questions are asked of
    Window window(long caret, long after) const;
    bool typeOver(const QString &typed);
    bool typeClosingTag(const QString &typed);
    void completeAfterTyping(const QString &typed);
    void offerForWordSoon(long caret);
    void showList();
    bool inPlace() const;

    const text::TextHolder &m_text;
    AssistHost &m_host;
    bool m_completionOn = true;
    bool m_closingOn = true;
    bool m_cssDocument = false;
    // The list shown
    int m_kind = 0;       // its markup::CompletionKind
    long m_start = -1;    // where its word starts
    long m_caret = -1;    // where the caret was left, the list shown, after the last key
    bool m_moved = false; // a choice was made in it with the arrow keys
    QList<vocabulary::Entry> m_candidates;
    // A letter that began a word at m_wordAt - 1: its list comes once the key is on the screen.
    long m_wordAt = -1;
    // What the last "</" wrote after the caret's place m_overAt, still to be typed over.
    QByteArray m_over;
    long m_overAt = -1;
};

} // namespace editor
