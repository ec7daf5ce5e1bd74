/*
 * Turns a list row into a menu row. An attribute is tried against the check flags first, then
 * against the row text, and goes to the list row only when neither takes it. Painting reads that
 * same text object and those same flags, so the mark follows the colour the text has in the
 * current button state.
 */
#include "platform/ui/CMenuElementUI.h"

#include <algorithm>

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
    // A mark needs both flags, so "checked" on an item without "checkitem" is stored but not
    // drawn.
    if (!hDC || !m_bCheckItem || !m_bChecked) {
        return;
    }
    // The check mark, in the text colour, in the left padding before the text.
    auto scaled = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    // Unscaled in a row 28 high, min(8, 14) gives a mark 8 wide. A row 6 high gives 3, which the
    // floor raises to 4.
    const int size = std::max(4, std::min(scaled(8), m_rcItem.Height() / 2));
    const int left = m_rcItem.left + scaled(2);
    const int middle = (m_rcItem.top + m_rcItem.bottom) / 2;
    const DWORD color = m_text.ColorFor(m_uButtonState, IsEnabled());
    // Integer arithmetic: unscaled this is 2 / 2 + 1 = 2.
    const int line = std::max(1, scaled(2) / 2 + 1);
    hDC->DrawLine(POINT{left, middle}, POINT{left + size / 3, middle + size / 3}, line, color);
    hDC->DrawLine(POINT{left + size / 3, middle + size / 3}, POINT{left + size, middle - size / 2},
                  line, color);
}

}  // namespace platform::ui
