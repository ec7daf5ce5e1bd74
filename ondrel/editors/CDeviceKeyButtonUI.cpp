/*
 * Draws a key or LED button as layers over the normal button and repaints it sparingly. SetLight
 * only stores the light; PaintStatusImage notes which light it painted, and
 * InvalidateIfLightChanged compares the two to decide on a repaint. A page therefore calls
 * SetLight first and InvalidateIfLightChanged afterwards. The flag and image setters ask for their
 * repaint themselves.
 */
#include "ondrel/editors/CDeviceKeyButtonUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

CControlUI* CDeviceKeyButtonUI::CreateInstance() {
    return new CDeviceKeyButtonUI();
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_DBLCLICK) {
        // The double click is the button's own: it never reaches the button's press handling.
        if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_DBCLICK);
            }
            Invalidate();
        }
        return;
    }
    CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"lightimage")) {
        SetLightImage(value);
    } else if (IEquals(name, L"keysetimage")) {
        SetKeySetImage(value);
    } else if (IEquals(name, L"keyunsetimage")) {
        SetKeyUnsetImage(value);
    } else if (IEquals(name, L"gmnametextcolor")) {
        // Accepted so layouts that carry it build cleanly; nothing is drawn from it.
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void CDeviceKeyButtonUI::PaintStatusImage(HDC hDC) {
    CButtonUI::PaintStatusImage(hDC);
    // The light is noted even when it is off or has no image, since an unlit button is also an
    // up-to-date drawing. Without this, InvalidateIfLightChanged would ask for a repaint on every
    // call.
    m_bLightPainted = true;
    m_dwPaintedColor = m_dwLightColor;
    m_nPaintedLevel = m_nLightLevel;
    m_bPaintedOn = m_bLightOn;
    if (m_bLightOn && !m_sLightImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sLightImage, {},
                                       nullptr, m_dwLightColor, m_nLightLevel, m_bLightOn);
    }
    // Drawing order matters: with both flags at 0 the assigned overlay lands on top of the
    // unassigned one.
    if (m_nKeyUnsetFlag == 0 && !m_sKeyUnsetImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sKeyUnsetImage);
    }
    if (m_nKeySetFlag == 0 && !m_sKeySetImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sKeySetImage);
    }
}

void CDeviceKeyButtonUI::SetLight(DWORD color, int level, bool on) {
    // Swaps the packed order into 0xRRGGBB. For 0x030201, red is 0x01, blue 0x02 and green 0x03,
    // which gives 0x010302. The level is stored as passed, without clamping.
    const DWORD red = color & 0xFF;
    const DWORD blue = (color >> 8) & 0xFF;
    const DWORD green = (color >> 16) & 0xFF;
    m_dwLightColor = red << 16 | green << 8 | blue;
    m_nLightLevel = level;
    m_bLightOn = on;
}

bool CDeviceKeyButtonUI::InvalidateIfLightChanged() {
    // A hidden button returns false but keeps the difference, so the first call after it is shown
    // again still asks for the repaint.
    if (!IsVisible() || (m_bLightPainted && m_dwPaintedColor == m_dwLightColor &&
                         m_nPaintedLevel == m_nLightLevel && m_bPaintedOn == m_bLightOn)) {
        return false;
    }
    Invalidate();
    return true;
}

void CDeviceKeyButtonUI::SetKeySetFlag(int value) {
    if (value != m_nKeySetFlag) {
        m_nKeySetFlag = value;
        Invalidate();
    }
}

void CDeviceKeyButtonUI::SetKeyUnsetFlag(int value) {
    if (value != m_nKeyUnsetFlag) {
        m_nKeyUnsetFlag = value;
        Invalidate();
    }
}

void CDeviceKeyButtonUI::SetSelectFlag(int value) {
    if (value != m_nSelectFlag) {
        m_nSelectFlag = value;
        Invalidate();
    }
}

void CDeviceKeyButtonUI::SetRangeSelected(int value) {
    m_nRangeSelected = value;
}

void CDeviceKeyButtonUI::SetLightImage(std::wstring_view image) {
    // Unlike the flag setters, the image setters repaint even when the new string equals the old
    // one.
    m_sLightImage = image;
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeySetImage(std::wstring_view image) {
    m_sKeySetImage = image;
    Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetImage(std::wstring_view image) {
    m_sKeyUnsetImage = image;
    Invalidate();
}
