/*
 * Makes a row of one text by passing attributes and painting on to a RowText.
 */
#include "platform/ui/CListLabelElementUI.h"

#include "platform/ui/CPaintManagerUI.h"

namespace platform::ui {

namespace {
constexpr int kDefaultRowHeight = 24;
}

void* CListLabelElementUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LISTLABELELEMENT) {
        return this;
    }
    return CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
    return EstimateWithRowHeight(available, kDefaultRowHeight);
}

void CListLabelElementUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // The row text is offered each attribute first; only a name it does not accept reaches the
    // base class, and an accepted one needs a repaint here.
    if (m_text.SetAttribute(name, value)) {
        Invalidate();
    } else {
        CListElementUI::SetAttribute(name, value);
    }
}

void CListLabelElementUI::PaintText(HDC hDC) {
    m_text.Paint(hDC, m_pManager, m_rcItem, GetText(), m_uButtonState, IsEnabled());
}

}  // namespace platform::ui
