#include "platform/ui/CHorizontalLayoutUI.h"

#include <algorithm>

namespace platform::ui {

void* CHorizontalLayoutUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_HORIZONTALLAYOUT) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inset = GetInset();
    const RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                    rc.bottom - inset.bottom};
    const int height = area.Height();
    const int childPadding = GetChildPadding();

    int adjustable = 0;
    int fixedTotal = 0;
    int counted = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) {
            continue;
        }
        const RECT pad = item->GetPadding();
        SIZE sz = item->EstimateSize(SIZE{area.Width(), height});
        if (sz.cx == 0) {
            ++adjustable;
        } else {
            fixedTotal += std::clamp(sz.cx, item->GetMinWidth(), item->GetMaxWidth());
        }
        fixedTotal += pad.left + pad.right;
        ++counted;
    }
    fixedTotal += std::max(0, counted - 1) * childPadding;
    int expand = adjustable > 0 ? std::max(0, (area.Width() - fixedTotal) / adjustable) : 0;

    int x = area.left;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) {
            continue;
        }
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        const RECT pad = item->GetPadding();
        SIZE sz = item->EstimateSize(SIZE{area.Width(), height});
        int cx = sz.cx == 0 ? expand : sz.cx;
        cx =
            std::clamp(cx, item->GetMinWidth(), std::max(item->GetMinWidth(), item->GetMaxWidth()));
        int cy = sz.cy == 0 ? height - pad.top - pad.bottom : sz.cy;
        cy = std::clamp(cy, item->GetMinHeight(),
                        std::max(item->GetMinHeight(), item->GetMaxHeight()));
        const RECT child{x + pad.left, area.top + pad.top, x + pad.left + cx,
                         area.top + pad.top + cy};
        item->SetPos(child, false);
        x += pad.left + cx + pad.right + childPadding;
    }
}

}  // namespace platform::ui
