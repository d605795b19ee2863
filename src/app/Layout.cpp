#include "app/Layout.h"

namespace layout {

Sizes resizeRule(int width, int height)
{
    const double w = width;
    const double h = height;
    auto whole = [](double v) { return static_cast<int>(v); };
    return Sizes{
        whole(h - 134), whole(h - 175), whole(h - 135), whole(h - 156), whole(h - 156),
        whole(w - 174), whole(w - 174), whole(w - 8),   whole(w - 170), whole(h - 175),
        whole(h - 240),
    };
}

} // namespace layout
