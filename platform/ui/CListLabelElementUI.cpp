#include "platform/ui/CListLabelElementUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"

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

void CListLabelElementUI::PaintText(HDC hDC) {
    CRenderEngine::DrawText(hDC, m_pManager, m_rcItem, GetText(), 0xFF000000, -1,
                            DT_VCENTER | DT_SINGLELINE);
}

}  // namespace platform::ui
