#include "ondrel/editors/CSelectPanelUI.h"

#include <algorithm>

#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "platform/ui/CPaintManagerUI.h"

using namespace platform::ui;

namespace {
constexpr const wchar_t* kSelectEndNotification = L"click_select_end";
}  // namespace

CControlUI* CSelectPanelUI::CreateInstance() {
    return new CSelectPanelUI();
}

CSelectPanelUI::~CSelectPanelUI() = default;

void CSelectPanelUI::DoEvent(TEventUI& event) {
    CVerticalLayoutUI::DoEvent(event);
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            // A press on a child that the child does not take comes up to us too; it is the
            // child's, not the start of a band.
            if (IsEnabled() && event.pSender == this) {
                m_nPressed = 1;
                m_ptStart = event.ptMouse;
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_nPressed != 0) {
                m_bSelecting = true;
            }
            if (m_bSelecting) {
                m_ptCurrent = event.ptMouse;
                m_rcBand = RECT{
                    std::min(m_ptStart.x, m_ptCurrent.x), std::min(m_ptStart.y, m_ptCurrent.y),
                    std::max(m_ptStart.x, m_ptCurrent.x), std::max(m_ptStart.y, m_ptCurrent.y)};
                NeedUpdate();
            }
            return;
        case UIEVENT_BUTTONUP:
            m_nPressed = 0;
            if (!m_bSelecting) {
                return;
            }
            m_bSelecting = false;
            m_ptStart = m_ptCurrent;
            for (CControlUI* item : m_items) {
                if (item->GetClass() != L"DeviceKeyButton") {
                    continue;
                }
                // Right and bottom edges lie outside a rectangle, so a band that only touches
                // a button, or has no height, meets nothing.
                RECT met;
                const bool meets = IntersectRect(&met, m_rcBand, item->GetPos());
                static_cast<CDeviceKeyButtonUI*>(item)->SetRangeSelected(meets ? 1 : 0);
            }
            NeedUpdate();
            if (m_pManager) {
                m_pManager->SendNotify(this, kSelectEndNotification, 0, 0);
            }
            return;
        default:
            return;
    }
}
