/*
 * Handles the whole press cycle itself and passes other events on to CButtonUI after reporting
 * hover. A press inside sets the captured state, a release clears it and activates if the pointer
 * is still inside, and painting puts the hand image over the button's own.
 */
#include "ondrel/editors/CHandImgButtonUI.h"

#include "ondrel/editors/HandImageEvents.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

CControlUI* CHandImgButtonUI::CreateInstance() {
    return new CHandImgButtonUI();
}

void CHandImgButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // Outside the button or while disabled the press is dropped, and the button
            // underneath never sees it either.
            if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            // A release counts only after a press that was accepted here.
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                const bool inside = m_rcItem.Contains(event.ptMouse);
                // State is cleared before Activate, so whoever handles the click already sees the
                // button released. Activate stays last because nothing here needs the button after
                // it.
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (inside) {
                    Activate();
                }
            }
            return;
        case UIEVENT_MOUSEMOVE:
            FollowPushedState(*this, event);
            return;
        default:
            break;
    }
    // Presses, releases and moves have returned by now, so only the remaining events are examined
    // for hover.
    ReportHover(*this, event);
    CButtonUI::DoEvent(event);
}

void CHandImgButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"handimage")) {
        SetHandImage(value);
    } else if (IEquals(name, L"deletenormalimage")) {
        m_sDeleteNormalImage = value;
    } else if (IEquals(name, L"deletehotimage")) {
        m_sDeleteHotImage = value;
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void CHandImgButtonUI::PaintStatusImage(HDC hDC) {
    // The base paints first; the other way round its status images would cover the picture.
    CButtonUI::PaintStatusImage(hDC);
    if (!m_sHandImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sHandImage);
    }
}

void CHandImgButtonUI::SetHandImage(std::wstring_view image) {
    m_sHandImage = image;
    Invalidate();
}
