/*
 * Places its children in a column by giving ArrangeScrolled a callback that runs
 * LinearLayout::Arrange along the vertical axis with the area and scroll offset it receives.
 * Floating children are positioned through SetFloatPos instead.
 */
#include "platform/ui/CVerticalLayoutUI.h"

#include "platform/ui/LinearLayout.h"

namespace platform::ui {

void* CVerticalLayoutUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_VERTICALLAYOUT) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    ArrangeScrolled(rc, [this](const RECT& area, SIZE scroll) {
        return LinearLayout::Arrange(m_items, area, LinearLayout::Axis::Vertical,
                                     GetChildPadding(), scroll,
                                     [this](CControlUI* item) { SetFloatPos(item); });
    });
}

}  // namespace platform::ui
