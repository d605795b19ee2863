#pragma once
// The one piece of layout logic of MainWindow: sizes that follow the window size.
#include <array>

namespace layout {

constexpr int InitialWidth = 702;
constexpr int InitialHeight = 551;
// Below this the rule would give some control no room at all.
constexpr int MinimumWidth = 480;
constexpr int MinimumHeight = 360;

struct Sizes {
    int referenceTabsHeight;       // H - 134
    int effectCategoryTabsHeight;  // H - 175
    int editPreviewTabsHeight;     // H - 135
    int sourceEditorHeight;        // H - 156
    int previewBrowserHeight;      // H - 156
    int sourceEditorWidth;         // W - 174
    int previewBrowserWidth;       // W - 174
    int toolbarTabsWidth;          // W - 8
    int editPreviewTabsWidth;      // W - 170
    int referenceListHeight;       // H - 175, the four reference lists
    int effectListHeight;          // H - 240, the nine effect lists
};

// The resize rule: depends only on the new width W and height H of the window.
Sizes resizeRule(int width, int height);

} // namespace layout
