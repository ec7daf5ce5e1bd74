#pragma once
// The layout a row and a column share, along one axis: children with a fixed size along the
// axis get it, the others share what is left equally; across the axis a child fills the area
// unless its size is fixed. Minimum and maximum sizes and paddings hold on both axes.
//
// Threads: the UI thread.

#include <functional>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CControlUI;

class LinearLayout {
public:
    enum class Axis { Horizontal, Vertical };

    // Places the visible children in area, shifted back by scroll (x and y); a floating child
    // goes to placeFloat instead. Returns the size of the content: its length along the axis
    // and the largest extent across it (paddings included).
    static SIZE Arrange(const std::vector<CControlUI*>& items, const RECT& area, Axis axis,
                        int childPadding, SIZE scroll,
                        const std::function<void(CControlUI*)>& placeFloat);
};

}  // namespace platform::ui
