#include "platform/ui/CVerticalLayoutUI.h"

#include <algorithm>

namespace platform::ui {

void* CVerticalLayoutUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_VERTICALLAYOUT) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inset = GetInset();
    const RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                    rc.bottom - inset.bottom};
    const int width = area.Width();
    const int childPadding = GetChildPadding();

    int adjustable = 0;
    int fixedTotal = 0;
    int counted = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible() || item->IsFloat()) {
            continue;
        }
        const RECT pad = item->GetPadding();
        SIZE sz = item->EstimateSize(SIZE{width, area.Height()});
        if (sz.cy == 0) {
            ++adjustable;
        } else {
            fixedTotal += std::clamp(sz.cy, item->GetMinHeight(), item->GetMaxHeight());
        }
        fixedTotal += pad.top + pad.bottom;
        ++counted;
    }
    fixedTotal += std::max(0, counted - 1) * childPadding;
    int expand = adjustable > 0 ? std::max(0, (area.Height() - fixedTotal) / adjustable) : 0;

    int y = area.top - m_szScrollPos.cy;
    int contentHeight = 0;
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) {
            continue;
        }
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        const RECT pad = item->GetPadding();
        SIZE sz = item->EstimateSize(SIZE{width, area.Height()});
        int cy = sz.cy == 0 ? expand : sz.cy;
        cy = std::clamp(cy, item->GetMinHeight(),
                        std::max(item->GetMinHeight(), item->GetMaxHeight()));
        int cx = sz.cx == 0 ? width - pad.left - pad.right : sz.cx;
        cx =
            std::clamp(cx, item->GetMinWidth(), std::max(item->GetMinWidth(), item->GetMaxWidth()));
        const RECT child{area.left + pad.left, y + pad.top, area.left + pad.left + cx,
                         y + pad.top + cy};
        item->SetPos(child, false);
        const int step = pad.top + cy + pad.bottom + childPadding;
        y += step;
        contentHeight += step;
    }
    if (contentHeight > 0) {
        contentHeight -= childPadding;
    }
    SetContentSize(contentHeight);
}

}  // namespace platform::ui
