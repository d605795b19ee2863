#include "editor/Assist.h"

#include "markup/Completion.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstring>
#include <utility>

namespace editor {

namespace {
// After a deprecated name in the list; what goes in is the name alone (the item up to its space).
const QByteArray DeprecatedMark = QStringLiteral(" （已废弃）").toUtf8();
// How much of the text after the caret a '>' reads: to see whether its end tag follows already.
constexpr long LookAhead = 256;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether a list for a place of kind comes with the typed character (0: asked for, or a letter
// that begins a name: any place).
bool fits(char typed, markup::CompletionKind kind)
{
    using K = markup::CompletionKind;
    const bool css = kind == K::CssProperty || kind == K::CssValue;
    switch (typed) {
    case '<':
        return kind == K::ElementName;
    case '/':
        return kind == K::EndTagName;
    case ' ':
        return kind == K::AttributeName;
    case '&':
        return kind == K::CharacterReference;
    case ':':
    case ';':
    case '{':
        return css;
    case '"':
    case '\'':
        return kind == K::AttributeValue || css;
    default:
        return true;
    }
}

// Posted after the key: low priority, so that the repaint the key asked for comes first.
const QEvent::Type OfferForWord = QEvent::Type(QEvent::registerEventType());

// Where a walk may start at or before offset: the start of the comment, tag, script, style or
// other raw text that holds it, else offset itself.
qsizetype walkStart(const markup::Markup &page, qsizetype offset)
{
    using markup::Kind;
    const markup::Region r = page.regionAt(offset);
    switch (r.kind) {
    case Kind::Text:
        return offset;
    case Kind::StartTag:
    case Kind::TagName:
    case Kind::AttributeName:
    case Kind::AttributeValue:
    case Kind::Script:
    case Kind::Style:
    case Kind::RawText:
    case Kind::Asp: // one in a tag or in a script's content has that element, else none
        return r.element >= 0 ? page.elements()[r.element].start : r.span.start;
    default:
        return r.span.start;
    }
}
} // namespace

struct Assist::Window {
    std::shared_ptr<const markup::Markup> walk;
    QByteArray text; // from base on
    long base = 0;
};

Assist::Assist(const text::TextHolder &text, AssistHost &host, QObject *parent)
    : QObject(parent), m_text(text), m_host(host)
{
}

Assist::Window Assist::window(long caret, long after) const
{
    Window w;
    if (!m_cssDocument)
        w.walk = m_host.walkAtHand();
    const long length = m_text.textLength();
    const long end = w.walk ? length : std::min(length, caret + after);
    if (w.walk) {
        w.text = QByteArray(m_text.textRange(0, end), end);
        return w;
    }
    long base = std::max(0L, caret - long(markup::WalkWindow));
    QByteArray opened; // the start tags of the elements open at base, as an earlier walk has them
    long same = 0;
    if (const text::SnapshotPtr earlier = m_cssDocument ? nullptr : m_host.earlierWalk(&same); earlier && base < same) {
        const markup::Markup &page = earlier->page;
        base = long(walkStart(page, base));
        for (int e : page.openAt(base)) {
            const markup::Element &element = page.elements()[e];
            if (element.start < base)
                opened += '<' + earlier->text.mid(element.nameSpan.start, element.nameSpan.size()) + '>';
        }
    }
    w.base = base - long(opened.size());
    w.text = opened + QByteArray(m_text.textRange(base, end - base), end - base);
    w.walk = std::make_shared<const markup::Markup>(m_cssDocument ? QByteArrayView()
                                                                  : QByteArrayView(w.text).first(caret - w.base));
    return w;
}

bool Assist::keyBefore(const QKeyEvent &event)
{
    if (m_host.listShown()) {
        // The list is for the word at the caret; Return takes a name only once one is typed or
        // chosen, and otherwise ends the line as always.
        const int key = event.key();
        m_moved =
            m_moved || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        const bool returnKey = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!inPlace() || (returnKey && m_text.caretPosition() == m_start && !m_moved))
            m_host.cancelList();
    }
    if (event.key() == Qt::Key_Space && event.modifiers() == Qt::ControlModifier) {
        offer(true, 0);
        return true;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return typeOver(event.text()) || typeClosingTag(event.text());
}

void Assist::keyAfter(const QKeyEvent &event, bool listed)
{
    // The list holds only the names that start with the word as it now is.
    const long caret = m_text.caretPosition();
    const bool typing = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (listed && m_host.listShown() && caret >= m_start && caret != m_caret)
        showList();
    else if (typing)
        completeAfterTyping(event.text());
    m_caret = m_text.caretPosition();
}

void Assist::followCaret()
{
    m_caret = m_text.caretPosition();
}

void Assist::textChanging(long position)
{
    // A change away from the list's word closes the list.
    if (m_start >= 0 && (position < m_start || position > m_text.caretPosition()) && m_host.listShown())
        m_host.cancelList();
    m_overAt = -1;
}

bool Assist::typeOver(const QString &typed)
{
    if (m_overAt < 0)
        return false;
    const bool same = typed.size() == 1 && m_text.caretPosition() == m_overAt && m_host.caretAlone() &&
                      lower(typed.front().toLatin1()) == lower(m_over.front());
    if (!same) {
        m_overAt = -1;
        return false;
    }
    m_over.remove(0, 1);
    if (m_over.isEmpty())
        m_overAt = -1;
    return true;
}

bool Assist::typeClosingTag(const QString &typed)
{
    if (!m_closingOn || (typed != QLatin1String(">") && typed != QLatin1String("/")) || !m_host.caretAlone())
        return false;
    const long caret = m_text.caretPosition();
    if (caret == 0)
        return false;
    if (typed == QLatin1String("/")) {
        // "</": the end tag of the element the walk has open, whole.
        if (*m_text.textRange(caret - 1, 1) != '<')
            return false;
        const Window w = window(caret, 0);
        const QByteArray name = markup::endTagFor(*w.walk, w.text, caret - w.base);
        if (name.isEmpty())
            return false;
        m_host.cancelList();
        const long end = caret + long(name.size()) + 2;
        m_host.replace(caret, caret, "/" + name + ">", end);
        m_over = name + '>';
        m_overAt = end;
        return true;
    }
    // '>': the start tag's end tag after the caret, the '>' and it one step.
    const Window w = window(caret, LookAhead);
    const QByteArray name = markup::closingTagAt(*w.walk, w.text, caret - w.base);
    if (name.isEmpty())
        return false;
    m_host.cancelList();
    m_host.replace(caret, caret, "></" + name + ">", caret + 1);
    return true;
}

void Assist::completeAfterTyping(const QString &typed)
{
    if (!m_completionOn || typed.size() != 1 || !m_host.caretAlone())
        return;
    const char c = typed.front().toLatin1();
    const bool begun = isLetter(c); // a name begun: any place where names fit
    if (!begun && (c == 0 || !std::strchr("<&/ \"':;{", c)))
        return;
    const long caret = m_text.caretPosition();
    if (caret < 2 && !std::strchr("<&", c) && !begun)
        return;
    const long from = std::max(0L, caret - 2);
    const QByteArray before(m_text.textRange(from, caret - from), caret - from);
    if (before.isEmpty() || before.back() != c)
        return; // not typed here
    const char previous = before.size() == 2 ? before[0] : 0;
    if ((begun && isNameChar(previous)) || (c == '/' && previous != '<') ||
        ((c == '"' || c == '\'') && previous != '='))
        return;
    if (c == ' ' && !m_cssDocument) {
        // Only in a start tag, as far as the nearest '<' and '>' tell; a space elsewhere costs no more.
        const long base = std::max(0L, caret - 8 * 1024L);
        const QByteArrayView near(m_text.textRange(base, caret - base), caret - base);
        const qsizetype lt = near.lastIndexOf('<');
        if (lt < 0 || near.lastIndexOf('>') > lt)
            return;
    }
    if (begun)
        offerForWordSoon(caret);
    else
        offer(false, c);
}

void Assist::offerForWordSoon(long caret)
{
    if (m_wordAt < 0)
        QCoreApplication::postEvent(this, new QEvent(OfferForWord), Qt::LowEventPriority);
    m_wordAt = caret;
}

bool Assist::event(QEvent *event)
{
    if (event->type() != OfferForWord)
        return QObject::event(event);
    // Still in the word that letter began (more of it may have been typed meanwhile).
    const long at = std::exchange(m_wordAt, -1);
    const long caret = m_text.caretPosition();
    if (!m_completionOn || at < 0 || caret < at || caret - at > 64 || m_host.listShown() || !m_host.caretAlone())
        return true;
    const QByteArray typed(m_text.textRange(at - 1, caret - at + 1), caret - at + 1);
    if (std::all_of(typed.begin(), typed.end(), isNameChar))
        offer(false, 'a');
    return true;
}

bool Assist::offer(bool asked, char typed)
{
    using markup::CompletionKind;
    const long caret = m_text.caretPosition();
    const Window w = window(caret, 0);
    markup::CompletionOptions options;
    options.asked = asked;
    options.cssDocument = m_cssDocument;
    const markup::Completion found = markup::findCompletion(*w.walk, w.text, caret - w.base, options);
    if (found.kind == CompletionKind::None || found.candidates.isEmpty() || !fits(typed, found.kind))
        return false;
    m_kind = int(found.kind);
    m_start = w.base + long(found.wordStart);
    m_caret = caret;
    m_moved = false;
    m_candidates = found.candidates;
    showList();
    return m_host.listShown();
}

void Assist::showList()
{
    const long typed = m_text.caretPosition() - m_start;
    const QByteArray word = QByteArray(m_text.textRange(m_start, typed), typed).toLower();
    const bool references = markup::CompletionKind(m_kind) == markup::CompletionKind::CharacterReference;
    QByteArray items;
    for (const vocabulary::Entry &entry : std::as_const(m_candidates)) {
        if (!entry.name.toLower().startsWith(word))
            continue;
        if (!items.isEmpty())
            items += '\n';
        items += entry.name;
        if (entry.deprecated)
            items += DeprecatedMark;
        else if (references && !entry.note.trimmed().isEmpty())
            items += ' ' + entry.note.toUtf8();
    }
    if (items.isEmpty())
        m_host.cancelList();
    else
        m_host.showList(typed, items);
}

void Assist::accept(const char *item, long wordStart)
{
    m_host.cancelList();
    QByteArray name(item);
    name.truncate(name.indexOf(' ') < 0 ? name.size() : name.indexOf(' '));
    const long caret = m_text.caretPosition();
    if (name.isEmpty() || wordStart != m_start || !inPlace())
        return;
    const bool attribute = markup::CompletionKind(m_kind) == markup::CompletionKind::AttributeName;
    const bool equalsFollows = caret < m_text.textLength() && *m_text.textRange(caret, 1) == '=';
    if (!attribute || equalsFollows) {
        m_host.replace(wordStart, caret, name, wordStart + long(name.size()));
        return;
    }
    // An attribute comes with its quotes, the caret between them, and the list of its values.
    m_host.replace(wordStart, caret, name + "=\"\"", wordStart + long(name.size()) + 2);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_completionOn && !m_host.listShown())
                offer(false, '"');
        },
        Qt::QueuedConnection);
}

bool Assist::inPlace() const
{
    const long caret = m_text.caretPosition();
    return m_start >= 0 && caret >= m_start && caret == m_caret && m_host.caretAlone();
}

} // namespace editor
