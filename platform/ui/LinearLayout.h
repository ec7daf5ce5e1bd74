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

    // Places the visible children in area, the first one scrollOffset before the start of the
    // area; a floating child goes to placeFloat instead. Returns the length of the content
    // along the axis.
    static int Arrange(const std::vector<CControlUI*>& items, const RECT& area, Axis axis,
                       int childPadding, int scrollOffset,
                       const std::function<void(CControlUI*)>& placeFloat);
};

}  // namespace platform::ui
