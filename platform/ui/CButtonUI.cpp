/*
 * Turns mouse and key events into a click and picks the text colour and image that match the
 * button's state. DoEvent keeps the press in the bits of m_uButtonState, and the paint methods
 * read the same bits, so each change of them is followed by Invalidate. Mouse and keyboard both
 * end in Activate, the one place that sends the notification. Events and attributes not handled
 * here go on to CLabelUI.
 */
#include "platform/ui/CButtonUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CButtonUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_BUTTON) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    }
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        // Replaces the whole state instead of adding a bit, so a press under way is forgotten:
        // with UISTATE_CAPTURED gone, the release that follows does not click.
        m_uButtonState = UISTATE_DISABLED;
    }
}

void CButtonUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_KEYDOWN:
            if (IsKeyboardEnabled() && (event.chKey == L' ' || event.chKey == VK_RETURN)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        // A double click counts as a press, so the second press of a fast pair leads to a click of
        // its own.
        case UIEVENT_DBLCLICK:
            if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, the pushed look follows the pointer: dragging out lifts the button,
            // dragging back in presses it again, and the capture itself stays until the release.
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                if (m_rcItem.Contains(event.ptMouse)) {
                    m_uButtonState |= UISTATE_PUSHED;
                } else {
                    m_uButtonState &= ~UISTATE_PUSHED;
                }
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                // The bits are cleared before Activate because the click handler runs inside that
                // call and should find the button released. Nothing here touches the button after
                // it.
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (m_rcItem.Contains(event.ptMouse)) {
                    Activate();
                }
            }
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

// The image setters only copy the string and ask for a repaint; the string is first used when
// PaintStatusImage draws it.
void CButtonUI::SetNormalImage(std::wstring_view image) {
    m_sNormalImage = image;
    Invalidate();
}
void CButtonUI::SetHotImage(std::wstring_view image) {
    m_sHotImage = image;
    Invalidate();
}
void CButtonUI::SetPushedImage(std::wstring_view image) {
    m_sPushedImage = image;
    Invalidate();
}
void CButtonUI::SetFocusedImage(std::wstring_view image) {
    m_sFocusedImage = image;
    Invalidate();
}
void CButtonUI::SetDisabledImage(std::wstring_view image) {
    m_sDisabledImage = image;
    Invalidate();
}

void CButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"normalimage")) {
        SetNormalImage(value);
    } else if (IEquals(name, L"hotimage")) {
        SetHotImage(value);
    } else if (IEquals(name, L"pushedimage")) {
        SetPushedImage(value);
    } else if (IEquals(name, L"focusedimage")) {
        SetFocusedImage(value);
    } else if (IEquals(name, L"disabledimage")) {
        SetDisabledImage(value);
    } else if (IEquals(name, L"hottextcolor")) {
        SetHotTextColor(ParseColor(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CButtonUI::PaintText(HDC hDC) {
    DWORD color = m_dwTextColor;
    if (!IsEnabled()) {
        color = m_dwDisabledTextColor;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    }
    PaintTextWithColor(hDC, color);
}

// The first state that both applies and has an image wins, in the order disabled, pushed, hot,
// focused, normal. A state without an image falls through: a button pushed under the pointer with
// no pushed image shows its hot image.
void CButtonUI::PaintStatusImage(HDC hDC) {
    const std::wstring* image = &m_sNormalImage;
    if (!IsEnabled() && !m_sDisabledImage.empty()) {
        image = &m_sDisabledImage;
    } else if ((m_uButtonState & UISTATE_PUSHED) != 0 && !m_sPushedImage.empty()) {
        image = &m_sPushedImage;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sHotImage.empty()) {
        image = &m_sHotImage;
    } else if (IsFocused() && !m_sFocusedImage.empty()) {
        image = &m_sFocusedImage;
    }
    if (!image->empty()) {
        DrawImage(hDC, *image);
    }
}

}  // namespace platform::ui
