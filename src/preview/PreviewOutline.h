#pragma once
// The element under the editor's caret, outlined in the preview, and the way back: a Ctrl+click
// on an element of the preview asks for the caret at its start tag.
//
// After each load the page's elements are listed (by a script in a world of the program's own,
// which the page's scripts cannot see or change) and aligned with the source's tags (PageMap.h),
// off the GUI thread; a newer load cancels the build of an older one's. A patch of the page
// (PagePatch.h) carries the map along. The outline is a frame drawn by the view over the page,
// never a change to the page; a caret moved into an element out of sight scrolls the page to it.
// Until the page shows an edit, the map is of older text and the caret is not followed.
#include "preview/PageMap.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <memory>

class QWebEngineView;
class QWebEnginePage;
class QWidget;
namespace markup {
class Markup;
}
namespace text {
class TextDocument;
}

namespace preview {

struct PagePatch;

class PreviewOutline : public QObject {
    Q_OBJECT
public:
    PreviewOutline(text::TextDocument *document, QObject *parent);
    ~PreviewOutline() override;

    void setView(QWebEngineView *view);
    // The text outlined is another document's from now on (a new page follows).
    void setDocument(text::TextDocument *document);
    // A new page: nothing of the old one's is kept.
    void setPage(QWebEnginePage *page);
    // The page is being loaded anew: the map is not of it any more.
    void pageChanging();
    // The page finished loading text, the editor's text at change count `changes`.
    void pageLoaded(const QByteArray &text, quint64 changes);
    // The page was patched (answer: the patch's) to show text, the editor's text at change count
    // `changes`; next: the map made for it from the one the patch was planned against (null when
    // the page is to be listed anew).
    // box: the answer of boxScript(boxed) run right after the patch, when boxed is not -1.
    void patched(const PagePatch &patch, const QVariant &answer, const QByteArray &text,
                 std::shared_ptr<const PageMap> next, quint64 changes, int boxed = -1, const QVariant &box = {});
    // The rendered element the outline will want once the page has the map next, when its box can
    // be asked for with the patch (the outline is shown and not waiting for an answer); -1 if not.
    int outlineAfter(const PageMap &next) const;
    // A script answering the box of a listed element (null when it has none), with the scroll
    // position; intoView: scrolled into sight first.
    static QString boxScript(int rendered, bool intoView);
    // Shown (the preview is in sight) or not; hidden, there is no outline and no caret watch.
    void setActive(bool active);

    // For tests and benchmarks.
    const PageMap &map() const { return *m_map; }
    // The map as it is now, for work off the GUI thread; a newer map is another object.
    std::shared_ptr<const PageMap> mapSnapshot() const { return m_map; }
    bool isCurrent() const;                          // the map is of the editor's text as it is
    bool hasPageMap() const { return m_pageMapped; } // the map is of the page as it is
    bool isMapping() const { return m_mapping; }     // and will be once a build under way is done
    int outlined() const { return m_outlined; }
    QRect frameGeometry() const; // in the view; empty when nothing is outlined

signals:
    // The caret is wanted at this editor position (a Ctrl+click in the page).
    void sourceRequested(qsizetype position);
    // The tag at this editor position is wanted in its dialog (a Ctrl+double-click in the page).
    void tagEditRequested(qsizetype position);
    // The map was made anew / the outline has been placed (or taken away).
    void mapped();
    void outlineShown(int rendered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The caret's element outlined; intoView: scrolled into sight first when it is out of it (a
    // move of the caret; not a reload or a change of the layout, which keep the reader's place).
    void follow(bool intoView);
    void outline(int rendered, bool intoView);
    void place();
    // The answer of boxScript taken as the outline's box.
    void takeBox(const QVariant &answer);
    // edit: a double-click, asking for the tag's dialog rather than the caret.
    void clickAt(QPointF viewPosition, bool edit = false);
    void watchInput(QObject *child);
    void build(const QByteArray &text, const QByteArray &listed, quint64 changes);

    text::TextDocument *m_document;
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWidget> m_frame;
    // Never null; replaced, never changed, so that a patch can be planned against it elsewhere.
    std::shared_ptr<const PageMap> m_map = std::make_shared<const PageMap>();
    quint64 m_mappedAt = ~quint64(0); // the editor's change count the map is of
    bool m_pageMapped = false;
    bool m_mapping = false;
    QThreadPool m_builder;                      // one thread, for the newest build
    std::shared_ptr<std::atomic_bool> m_cancel; // set to cancel the build under way
    int m_generation = 0;                       // counts pages and loads: answers for older ones are dropped
    bool m_active = false;
    int m_outlined = -1;
    int m_wanted = -1; // asked for while an answer was on its way
    bool m_wantedIntoView = false;
    bool m_asking = false; // a question to the page is on its way
    QRectF m_box;          // the outlined element, in the page's coordinates (CSS pixels)
    QPointF m_scroll;      // the page's scroll position as last known
    QSizeF m_boxContents;  // the size of the page's contents when m_box was measured
    bool m_swallowRelease = false;
};

} // namespace preview
