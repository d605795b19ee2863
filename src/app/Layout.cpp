/*
 * Computes control sizes from the window size and keeps design rectangles that callers edit
 * through operator[]; apply() works on copies of them, so it can run again after every resize
 * without drift.
 */
#include "app/Layout.h"

#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace layout {

Sizes resizeRule(int width, int height)
{
    const double w = width;
    const double h = height;
    auto whole = [](double v) { return static_cast<int>(v); };
    return Sizes{
        whole(h - 134), whole(h - 175), whole(h - 135), whole(h - 156), whole(h - 156), whole(w - 174),
        whole(w - 174), whole(w - 8),   whole(w - 170), whole(h - 175), whole(h - 240),
    };
}

QRect &Places::operator[](QWidget *widget)
{
    for (Place &place : m_places)
        if (place.widget == widget)
            return place.design;
    // The returned reference points into the vector, so it holds only until another control is
    // added or erased.
    m_places.push_back({widget, QRect()});
    return m_places.back().design;
}

void Places::erase(QWidget *widget)
{
    std::erase_if(m_places, [widget](const Place &place) { return place.widget == widget; });
}

void Places::apply()
{
    std::erase_if(m_places, [](const Place &place) { return !place.widget; });
    for (const Place &place : m_places) {
        QWidget *page = place.widget->parentWidget();
        QWidget *tabs = page ? page->parentWidget() : nullptr; // the QStackedWidget
        while (tabs && !qobject_cast<QTabWidget *>(tabs))
            tabs = tabs->parentWidget();
        QRect r = place.design;
        if (tabs) {
            const QPoint offset = page->mapTo(tabs, QPoint(0, 0));
            // With an offset of 25, a top of 40 becomes 15, while a top of 10 becomes 0, not -15.
            const int dy = r.top() >= offset.y() ? offset.y() : r.top();
            r.translate(0, -dy);
            // An empty page gets a huge room, so its controls aren't clipped to nothing.
            const QRect room = page->rect().isEmpty() ? QRect(0, 0, 10000, 10000) : page->rect();
            if (r.right() > room.right())
                r.setRight(room.right());
            if (r.bottom() > room.bottom())
                r.setBottom(room.bottom());
            // Moves only the left edge: a negative left narrows the control.
            r.setLeft(std::max(0, r.left()));
        }
        place.widget->setGeometry(r);
    }
}

} // namespace layout
