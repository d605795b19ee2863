#pragma once
// The layout logic of MainWindow: the sizes that follow the window size, and the places of the
// controls that sit on tab pages.
#include <QPointer>
#include <QRect>

#include <vector>

class QWidget;

namespace layout {

constexpr int InitialWidth = 702;
constexpr int InitialHeight = 551;
// Below this the rule would give some control no room at all.
constexpr int MinimumWidth = 480;
constexpr int MinimumHeight = 360;

struct Sizes {
    int referenceTabsHeight;      // H - 134
    int effectCategoryTabsHeight; // H - 175
    int editPreviewTabsHeight;    // H - 135
    int sourceEditorHeight;       // H - 156
    int previewBrowserHeight;     // H - 156
    int sourceEditorWidth;        // W - 174
    int previewBrowserWidth;      // W - 174
    int toolbarTabsWidth;         // W - 8
    int editPreviewTabsWidth;     // W - 170
    int referenceListHeight;      // H - 175, the four reference lists
    int effectListHeight;         // H - 240, the nine effect lists
};

// The resize rule: depends only on the new width W and height H of the window.
Sizes resizeRule(int width, int height);

// The design places of the controls that sit on tab pages. A design rectangle counts from the
// tab control that holds the control, its page tabs included (as the layout tables give it);
// apply() maps it into the page.
class Places {
public:
    // The design rectangle of widget (an empty one, added, when it has none yet).
    QRect &operator[](QWidget *widget);
    // The widget is placed by something else from now on.
    void erase(QWidget *widget);
    // Sets the geometry of every control from its design rectangle: moved up by the height of
    // the page tabs (a control the design puts at the top of its page stays there) and kept
    // inside its page. Controls that have gone are dropped.
    void apply();

private:
    struct Place {
        QPointer<QWidget> widget;
        QRect design;
    };
    std::vector<Place> m_places;
};

} // namespace layout
