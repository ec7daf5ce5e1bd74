/*
 * Arranges children along the horizontal axis with LinearLayout, inside the scrolling that the
 * container's ArrangeScrolled provides.
 */
#include "platform/ui/CHorizontalLayoutUI.h"

#include "platform/ui/LinearLayout.h"

namespace platform::ui {

void* CHorizontalLayoutUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_HORIZONTALLAYOUT) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // Calls CControlUI directly, past the container's own SetPos; the children are placed by the
    // call below.
    CControlUI::SetPos(rc, bNeedInvalidate);
    ArrangeScrolled(rc, [this](const RECT& area, SIZE scroll) {
        return LinearLayout::Arrange(m_items, area, LinearLayout::Axis::Horizontal,
                                     GetChildPadding(), scroll,
                                     [this](CControlUI* item) { SetFloatPos(item); });
    });
}

}  // namespace platform::ui
