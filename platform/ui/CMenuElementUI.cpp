#include "platform/ui/CMenuElementUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {
constexpr int kItemHeight = 28;
}

void* CMenuElementUI::GetInterface(std::wstring_view name) {
    if (name == L"MenuElement") {
        return this;
    }
    return CListContainerElementUI::GetInterface(name);
}

SIZE CMenuElementUI::EstimateSize(SIZE available) {
    return EstimateWithRowHeight(available, kItemHeight);
}

void CMenuElementUI::SetChecked(bool checked) {
    m_bChecked = checked;
    Invalidate();
}

void CMenuElementUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"checkitem")) {
        SetCheckItem(ParseBool(value));
    } else if (IEquals(name, L"checked")) {
        SetChecked(ParseBool(value));
    } else if (m_text.SetAttribute(name, value)) {
        Invalidate();
    } else {
        CListContainerElementUI::SetAttribute(name, value);
    }
}

void CMenuElementUI::PaintText(HDC hDC) {
    m_text.Paint(hDC, m_pManager, m_rcItem, GetText(), m_uButtonState, IsEnabled());
}

}  // namespace platform::ui
