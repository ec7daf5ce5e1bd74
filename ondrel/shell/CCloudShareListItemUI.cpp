/*
 * Gives a list row its own hot state: mouse enter and leave change a flag and ask for a repaint,
 * and PaintBorder draws a frame from it after the base class has painted.
 */
#include "ondrel/shell/CCloudShareListItemUI.h"

#include "platform/ui/IPainter.h"

using namespace platform::ui;

void CCloudShareListItemUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_MOUSEENTER) {
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        return;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
        return;
    }
    CListContainerElementUI::DoEvent(event);
}

void CCloudShareListItemUI::PaintBorder(HDC hDC) {
    CListContainerElementUI::PaintBorder(hDC);
    if (hDC && IsHot() && !IsSelected()) {
        hDC->DrawRect(m_rcItem, 1, 0xFF00B4D8);
    }
}
