#include "preview/PreviewOutline.h"

#include "markup/Markup.h"
#include "preview/PagePatch.h"
#include "text/Snapshot.h"
#include "text/TextDocument.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace preview {

namespace {

// The scripts run in the program's own world: its globals are not the page's.
constexpr auto World = QWebEngineScript::ApplicationWorld;

// Keeps the page's elements, in document order, and answers them as "name:signature", the
// signature a hash of their attributes (PageMap.cpp makes the same of the source's tags).
const char ListElements[] = R"JS(
(function () {
    var list = Array.prototype.slice.call(document.getElementsByTagName('*'));
    window.__quilloraElements = list;
    function signature(e) {
        var parts = [];
        for (var i = 0; i < e.attributes.length; i++)
            parts.push(e.attributes[i].name.toLowerCase() + '=' + e.attributes[i].value);
        var s = parts.sort().join('\u0001'), h = 0x811c9dc5;
        for (var k = 0; k < s.length; k++)
            h = Math.imul(h ^ s.charCodeAt(k), 0x01000193) >>> 0;
        return h;
    }
    return list.map(function (e) { return e.localName + ':' + signature(e); }).join(' ');
})()
)JS";

// The box of element %1 in the page's coordinates (first scrolled into view when it is out of sight
// and %2 is true), the scroll position and the size of the page's contents; null when it has gone
// or has no box.
const char BoxOf[] = R"JS(
(function (k, bring) {
    var e = (window.__quilloraElements || [])[k];
    if (!e || !e.isConnected) return null;
    var r = e.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) return null;
    if (bring && (r.bottom < 0 || r.top > innerHeight || r.right < 0 || r.left > innerWidth)) {
        e.scrollIntoView({block: 'center', inline: 'nearest'});
        r = e.getBoundingClientRect();
    }
    var page = document.scrollingElement || document.documentElement;
    return [r.left + scrollX, r.top + scrollY, r.width, r.height, scrollX, scrollY,
            page ? page.scrollWidth : -1, page ? page.scrollHeight : -1];
})(%1, %2)
)JS";

// The listed elements at a point of the view (CSS pixels): the innermost first, then those it is in.
const char ElementsAt[] = R"JS(
(function (x, y) {
    var list = window.__quilloraElements || [], found = [];
    for (var e = document.elementFromPoint(x, y); e; e = e.parentElement) {
        var i = list.indexOf(e);
        if (i >= 0) found.push(i);
    }
    return found;
})(%1, %2)
)JS";

class Frame : public QWidget {
public:
    explicit Frame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PreviewOutlineFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor blue(30, 120, 230);
        p.setPen(QPen(blue, 2));
        p.setBrush(QColor(blue.red(), blue.green(), blue.blue(), 24));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

PreviewOutline::PreviewOutline(text::TextDocument *document, QObject *parent) : QObject(parent), m_document(document)
{
    m_builder.setMaxThreadCount(1);
    connect(m_document, &text::TextDocument::caretMoved, this, [this] { follow(true); });
}

void PreviewOutline::setDocument(text::TextDocument *document)
{
    disconnect(m_document, &text::TextDocument::caretMoved, this, nullptr);
    m_document = document;
    connect(m_document, &text::TextDocument::caretMoved, this, [this] { follow(true); });
}

PreviewOutline::~PreviewOutline()
{
    if (m_cancel)
        m_cancel->store(true);
    m_builder.clear();
}

void PreviewOutline::setView(QWebEngineView *view)
{
    m_view = view;
    m_frame = new Frame(view);
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watchInput(child);
}

void PreviewOutline::setPage(QWebEnginePage *page)
{
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true);
    m_pageMapped = m_mapping = false;
    m_map = std::make_shared<const PageMap>();
    m_mappedAt = ~quint64(0);
    m_outlined = m_wanted = -1;
    m_asking = false;
    m_scroll = QPointF();
    if (m_frame)
        m_frame->hide();
    if (!page)
        return;
    connect(page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF &position) {
        m_scroll = position;
        place();
    });
    // Boxes move when the page's layout changes (a picture arrives, the view is resized).
    // (Not when the box was measured in contents of this size already: a patch that changes the
    // page's height answers the box of the layout the engine then reports.)
    connect(page, &QWebEnginePage::contentsSizeChanged, this, [this](const QSizeF &size) {
        if (m_outlined >= 0 && (m_asking || qAbs(size.width() - m_boxContents.width()) >= 1 ||
                                qAbs(size.height() - m_boxContents.height()) >= 1))
            outline(m_outlined, false);
    });
}

void PreviewOutline::setActive(bool active)
{
    m_active = active;
    if (active)
        follow(false);
    else if (m_frame)
        m_frame->hide();
}

bool PreviewOutline::isCurrent() const
{
    return m_mappedAt == m_document->changeCount();
}

QRect PreviewOutline::frameGeometry() const
{
    return m_frame && m_frame->isVisible() ? m_frame->geometry() : QRect();
}

void PreviewOutline::pageChanging()
{
    ++m_generation;
    m_pageMapped = m_mapping = false;
    if (m_cancel)
        m_cancel->store(true);
}

void PreviewOutline::pageLoaded(const QByteArray &text, quint64 changes)
{
    if (!m_page)
        return;
    pageChanging();
    m_mapping = true;
    const int generation = m_generation;
    m_asking = false;
    QPointer<PreviewOutline> self(this);
    m_page->runJavaScript(patchHelpers() + QString::fromLatin1(ListElements), World,
                          [self, generation, text, changes](const QVariant &v) {
                              if (self && self->m_generation == generation)
                                  self->build(text, v.toString().toUtf8(), changes);
                          });
}

void PreviewOutline::build(const QByteArray &text, const QByteArray &listed, quint64 changes)
{
    // The walk over a big page takes tens of milliseconds: not on the thread that types. A build
    // still waiting for the thread is dropped, one under way is told to stop: only the newest
    // page's map is of any use.
    if (m_cancel)
        m_cancel->store(true);
    m_builder.clear();
    auto cancel = m_cancel = std::make_shared<std::atomic_bool>(false);
    const int generation = m_generation;
    QPointer<PreviewOutline> self(this);
    // The document's snapshot of the change the page shows when it has been made; else it is
    // made there and offered back: the change is walked once, whoever asks first.
    text::SnapshotPtr made = m_document->snapshots()->madeForNow();
    if (made && made->change != changes)
        made.reset();
    m_builder.start([self, cancel, generation, changes, text, listed, made]() mutable {
        if (*cancel)
            return;
        if (!made)
            made = text::Snapshots::make(changes, text);
        auto map = std::make_shared<const PageMap>(text, std::shared_ptr<const markup::Markup>(made, &made->page),
                                                   listed.split(' '));
        if (*cancel)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, cancel, generation, changes, map, made = std::move(made)] {
                if (*cancel || !self || self->m_generation != generation)
                    return;
                self->m_document->snapshots()->offer(made);
                self->m_map = map;
                self->m_mappedAt = changes;
                self->m_pageMapped = true;
                self->m_mapping = false;
                self->m_outlined = -1;
                emit self->mapped();
                self->follow(false); // the reader's scroll position stays
            },
            Qt::QueuedConnection);
    });
}

int PreviewOutline::outlineAfter(const PageMap &next) const
{
    if (!m_active || !m_page || !m_frame || m_asking)
        return -1;
    return next.renderedAt(m_document->caretPosition());
}

QString PreviewOutline::boxScript(int rendered, bool intoView)
{
    return QString::fromLatin1(BoxOf).arg(rendered).arg(intoView ? "true" : "false");
}

void PreviewOutline::takeBox(const QVariant &answer)
{
    const QVariantList box = answer.toList();
    if (box.size() == 8) {
        m_box = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
        m_scroll = QPointF(box[4].toDouble(), box[5].toDouble());
        m_boxContents = QSizeF(box[6].toDouble(), box[7].toDouble());
    } else {
        m_box = QRectF();
        m_boxContents = QSizeF();
    }
}

void PreviewOutline::patched(const PagePatch &patch, const QVariant &answer, const QByteArray &text,
                             std::shared_ptr<const PageMap> next, quint64 changes, int boxed, const QVariant &box)
{
    if (!next || (patch.kind == PagePatch::Kind::Content && answer.toString() != patch.names)) {
        // The page's parser built the new content otherwise than the walk has it (a tbody
        // of its own, say): listed and aligned anew.
        pageLoaded(text, changes);
        return;
    }
    if (patch.kind == PagePatch::Kind::Content) {
        ++m_generation; // the listed elements have moved: older answers are of no use
        m_asking = false;
    }
    m_map = std::move(next);
    m_mappedAt = changes;
    m_pageMapped = true;
    emit mapped();
    if (boxed >= 0 && !m_asking && m_active && isCurrent() && boxed == m_map->renderedAt(m_document->caretPosition())) {
        // Its box came with the patch.
        m_outlined = boxed;
        m_wanted = -1;
        takeBox(box);
        place();
        emit outlineShown(boxed);
        return;
    }
    m_outlined = -1; // its box may have moved
    follow(false);
}

void PreviewOutline::follow(bool intoView)
{
    if (!m_active || !m_page || !isCurrent())
        return;
    const int rendered = m_map->renderedAt(m_document->caretPosition());
    if (rendered != m_outlined || (m_frame && !m_frame->isVisible() && rendered >= 0))
        outline(rendered, intoView);
}

void PreviewOutline::outline(int rendered, bool intoView)
{
    m_outlined = rendered;
    if (rendered < 0) {
        if (m_frame)
            m_frame->hide();
        emit outlineShown(-1);
        return;
    }
    if (m_asking) { // one question at a time; the newest wish is asked next
        m_wanted = rendered;
        m_wantedIntoView = intoView;
        return;
    }
    m_asking = true;
    const int generation = m_generation;
    QPointer<PreviewOutline> self(this);
    m_page->runJavaScript(boxScript(rendered, intoView), World, [self, generation, rendered](const QVariant &v) {
        if (!self || self->m_generation != generation)
            return;
        self->m_asking = false;
        self->takeBox(v);
        if (self->m_wanted >= 0 && self->m_wanted != rendered) {
            const int next = std::exchange(self->m_wanted, -1);
            self->outline(next, self->m_wantedIntoView);
            return;
        }
        self->m_wanted = -1;
        self->place();
        emit self->outlineShown(rendered);
    });
}

void PreviewOutline::place()
{
    if (!m_frame || !m_page)
        return;
    if (!m_active || m_outlined < 0 || m_box.isEmpty()) {
        m_frame->hide();
        return;
    }
    const qreal zoom = m_page->zoomFactor();
    const QRectF inView(QPointF(m_box.topLeft() - m_scroll) * zoom, m_box.size() * zoom);
    const QRect frame = inView.toAlignedRect().adjusted(-2, -2, 2, 2);
    if (!frame.intersects(m_view->rect())) {
        m_frame->hide();
        return;
    }
    m_frame->setGeometry(frame);
    m_frame->raise();
    m_frame->show();
}

void PreviewOutline::clickAt(QPointF viewPosition, bool edit)
{
    if (!m_page)
        return;
    const qreal zoom = m_page->zoomFactor();
    const int generation = m_generation;
    QPointer<PreviewOutline> self(this);
    m_page->runJavaScript(QString::fromLatin1(ElementsAt).arg(viewPosition.x() / zoom).arg(viewPosition.y() / zoom),
                          World, [self, generation, edit](const QVariant &v) {
                              if (!self || self->m_generation != generation)
                                  return;
                              // The innermost element that has a start tag in the source (not one
                              // the parser or a script made).
                              for (const QVariant &rendered : v.toList())
                                  if (const qsizetype at = self->m_map->sourceOf(rendered.toInt()); at >= 0) {
                                      if (edit)
                                          emit self->tagEditRequested(at);
                                      else
                                          emit self->sourceRequested(at);
                                      return;
                                  }
                          });
}

void PreviewOutline::watchInput(QObject *child)
{
    // The view's input goes to a widget of the web engine inside it (made again for some pages).
    if (child->isWidgetType() && child != m_frame)
        child->installEventFilter(this);
}

bool PreviewOutline::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view)
            watchInput(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_view || watched != m_view->focusProxy() || mouse->button() != Qt::LeftButton ||
            !(mouse->modifiers() & Qt::ControlModifier))
            break;
        // Ctrl+click is the program's: the page sees neither the press nor its release.
        m_swallowRelease = true;
        // The press moves the caret to the element; the double-click then opens its tag's dialog.
        auto *widget = static_cast<QWidget *>(watched);
        clickAt(widget->mapTo(m_view, mouse->position().toPoint()), event->type() == QEvent::MouseButtonDblClick);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_swallowRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_swallowRelease = false;
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == m_view)
            place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace preview
