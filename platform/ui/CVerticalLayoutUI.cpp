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
    const RECT inset = GetInset();
    const RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                    rc.bottom - inset.bottom};
    const int content =
        LinearLayout::Arrange(m_items, area, LinearLayout::Axis::Vertical, GetChildPadding(),
                              m_szScrollPos.cy, [this](CControlUI* item) { SetFloatPos(item); });
    SetContentSize(content);
}

}  // namespace platform::ui
