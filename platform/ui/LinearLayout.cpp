/*
 * Lays children out in a row or column in two passes over the same list. The first adds up fixed
 * sizes, paddings and gaps to find what is left for children that estimate their size as zero; the
 * second gives each child its rectangle and measures the content. Both axes go through AxisView,
 * so one body of code serves both directions. The size returned does not depend on the scroll
 * offset, except through what the children themselves report.
 */
#include "platform/ui/LinearLayout.h"

#include <algorithm>

#include "platform/ui/CControlUI.h"

namespace platform::ui {

namespace {

// One axis of a child: its size, limits and paddings before and after it.
struct AxisView {
    bool vertical;

    int Size(SIZE sz) const { return vertical ? sz.cy : sz.cx; }
    int Min(const CControlUI& item) const {
        return vertical ? item.GetMinHeight() : item.GetMinWidth();
    }
    int Max(const CControlUI& item) const {
        return vertical ? item.GetMaxHeight() : item.GetMaxWidth();
    }
    int PadBefore(const RECT& pad) const { return vertical ? pad.top : pad.left; }
    int PadAfter(const RECT& pad) const { return vertical ? pad.bottom : pad.right; }
    int Start(const RECT& rc) const { return vertical ? rc.top : rc.left; }
    int Length(const RECT& rc) const { return vertical ? rc.Height() : rc.Width(); }
    // A limit set below the minimum does not undercut the minimum.
    int Clamp(const CControlUI& item, int value) const {
        // std::clamp needs its lower bound to be no greater than its upper one. With a minimum of
        // 50 and a maximum of 20 the upper bound becomes 50, and so does the result.
        return std::clamp(value, Min(item), std::max(Min(item), Max(item)));
    }
};

}  // namespace

SIZE LinearLayout::Arrange(const std::vector<CControlUI*>& items, const RECT& area, Axis axis,
                           int childPadding, SIZE scroll,
                           const std::function<void(CControlUI*)>& placeFloat) {
    // The two views are opposites: in a column, along reads heights and tops while across reads
    // widths and lefts.
    const AxisView along{axis == Axis::Vertical};
    const AxisView across{axis != Axis::Vertical};
    const SIZE available{area.Width(), area.Height()};

    int adjustable = 0;
    int fixedTotal = 0;
    int counted = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible() || item->IsFloat()) {
            continue;
        }
        const RECT pad = item->GetPadding();
        const int size = along.Size(item->EstimateSize(available));
        // Zero means the child takes a share of the leftover space. Its paddings are still counted
        // as fixed below.
        if (size == 0) {
            ++adjustable;
        } else {
            fixedTotal += along.Clamp(*item, size);
        }
        fixedTotal += along.PadBefore(pad) + along.PadAfter(pad);
        ++counted;
    }
    fixedTotal += std::max(0, counted - 1) * childPadding;
    // In a length of 300 with gaps of 10, one child of 100 and two of size zero without paddings,
    // 120 is fixed and each of the two gets (300 - 120) / 2 = 90. If the fixed part is too long
    // the share is 0. Limits apply only in the second pass, and what they add or cut is not shared
    // out again.
    const int expand =
        adjustable > 0 ? std::max(0, (along.Length(area) - fixedTotal) / adjustable) : 0;

    const int scrollAlong = along.vertical ? scroll.cy : scroll.cx;
    const int scrollAcross = along.vertical ? scroll.cx : scroll.cy;
    // Scrolling moves the children the other way: an offset of 40 starts the first one 40 pixels
    // before the area.
    int position = along.Start(area) - scrollAlong;
    int content = 0;
    int extent = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible()) {
            continue;
        }
        if (item->IsFloat()) {
            // A floating child takes no room and does not move the position; the caller's function
            // places it.
            placeFloat(item);
            continue;
        }
        const RECT pad = item->GetPadding();
        // Asked with the same available size as in the first pass, so that the sizes placed agree
        // with those summed.
        const SIZE sz = item->EstimateSize(available);
        const int main = along.Clamp(*item, along.Size(sz) == 0 ? expand : along.Size(sz));
        // A child with no cross size fills the area less its own paddings. In a very narrow area
        // this can be negative, and the clamp then lifts it to the child's minimum.
        const int crossSize = across.Size(sz) == 0 ? across.Length(area) - across.PadBefore(pad) -
                                                         across.PadAfter(pad)
                                                   : across.Size(sz);
        const int cross = across.Clamp(*item, crossSize);
        const int mainStart = position + along.PadBefore(pad);
        const int crossStart = across.Start(area) - scrollAcross + across.PadBefore(pad);
        extent = std::max(extent, across.PadBefore(pad) + cross + across.PadAfter(pad));
        const RECT child = along.vertical
                               ? RECT{crossStart, mainStart, crossStart + cross, mainStart + main}
                               : RECT{mainStart, crossStart, mainStart + main, crossStart + cross};
        item->SetPos(child, false);
        const int step = along.PadBefore(pad) + main + along.PadAfter(pad) + childPadding;
        position += step;
        content += step;
    }
    // Each step includes a gap, so the one after the last child is taken off: steps of 110, 100
    // and 100 make 310, and the length is 300. With no child placed it stays 0.
    const int length = content > 0 ? content - childPadding : 0;
    return along.vertical ? SIZE{extent, length} : SIZE{length, extent};
}

}  // namespace platform::ui
