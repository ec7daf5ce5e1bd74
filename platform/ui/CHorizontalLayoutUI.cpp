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
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inset = GetInset();
    const RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                    rc.bottom - inset.bottom};
    LinearLayout::Arrange(m_items, area, LinearLayout::Axis::Horizontal, GetChildPadding(), 0,
                          [this](CControlUI* item) { SetFloatPos(item); });
}

}  // namespace platform::ui
