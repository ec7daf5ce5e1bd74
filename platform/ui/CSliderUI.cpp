/*
 * Adds a thumb to a progress bar and lets the mouse set the value. GetThumbRect maps the value to
 * a place and ValueFromPoint maps a point back; both work on the control's length less the
 * thumb's, so a change to one needs the same change in the other. A press captures the slider,
 * moves then report each changed value, and the release reports the final one. The thumb is
 * painted after the progress bar's own foreground.
 */
#include "platform/ui/CSliderUI.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CSliderUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_SLIDER) {
        return this;
    }
    return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const {
    return IsEnabled() ? UIFLAG_SETCURSOR : 0;
}

void CSliderUI::SetEnabled(bool enabled) {
    CProgressUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        // Overwrites the whole state, captured and pushed bits included, so disabling during a
        // drag ends it: later moves and the release find no capture.
        m_uButtonState = UISTATE_DISABLED;
    }
}

void CSliderUI::SetChangeStep(int step) {
    // A step of 0 or less is ignored and the former one stays.
    if (step > 0) {
        m_nStep = step;
    }
}

void CSliderUI::SetThumbSize(SIZE size) {
    m_szThumb = size;
    Invalidate();
}

void CSliderUI::SetThumbImage(std::wstring_view image) {
    m_sThumbImage = image;
    Invalidate();
}
void CSliderUI::SetThumbHotImage(std::wstring_view image) {
    m_sThumbHotImage = image;
    Invalidate();
}
void CSliderUI::SetThumbPushedImage(std::wstring_view image) {
    m_sThumbPushedImage = image;
    Invalidate();
}

RECT CSliderUI::GetThumbRect() const {
    const int cx = m_pManager ? m_pManager->ScaleValue(m_szThumb.cx) : m_szThumb.cx;
    const int cy = m_pManager ? m_pManager->ScaleValue(m_szThumb.cy) : m_szThumb.cy;
    // Avoids a division by zero when minimum and maximum are equal.
    const int range = std::max(1, m_nMax - m_nMin);
    const long long at = m_nValue - m_nMin;
    if (m_bHorizontal) {
        // A width of 210 with a thumb of 10 leaves a track of 200; value 25 of 0 to 100 puts the
        // thumb 25 * 200 / 100 = 50 pixels from the left.
        const int left = m_rcItem.left + static_cast<int>(at * (m_rcItem.Width() - cx) / range);
        const int top = (m_rcItem.top + m_rcItem.bottom - cy) / 2;
        return RECT{left, top, left + cx, top + cy};
    }
    // A vertical slider has its minimum at the bottom, so the offset is taken upwards from there.
    const int top = m_rcItem.bottom - cy - static_cast<int>(at * (m_rcItem.Height() - cy) / range);
    const int left = (m_rcItem.left + m_rcItem.right - cx) / 2;
    return RECT{left, top, left + cx, top + cy};
}

int CSliderUI::ValueFromPoint(POINT pt) const {
    const int cx = m_pManager ? m_pManager->ScaleValue(m_szThumb.cx) : m_szThumb.cx;
    const int cy = m_pManager ? m_pManager->ScaleValue(m_szThumb.cy) : m_szThumb.cy;
    const long long range = m_nMax - m_nMin;
    long long value;
    if (m_bHorizontal) {
        const int track = std::max(1, m_rcItem.Width() - cx);
        // Half the thumb is taken off so that its centre comes under the pointer. The clamp lets a
        // drag go on past the ends of the control, where it holds the first or last value.
        const long long offset = std::clamp(pt.x - m_rcItem.left - cx / 2, 0, track);
        // Adding half the track rounds to the nearest value. With the 200 pixel track and values 0
        // to 100, a point 55 pixels from the left has offset 50 and gives (50 * 100 + 100) / 200 =
        // 25, the reverse of GetThumbRect.
        value = m_nMin + (offset * range + track / 2) / track;
    } else {
        const int track = std::max(1, m_rcItem.Height() - cy);
        const long long offset = std::clamp(m_rcItem.bottom - pt.y - cy / 2, 0, track);
        value = m_nMin + (offset * range + track / 2) / track;
    }
    if (m_nStep > 1) {
        // Steps count from the minimum, to the nearest one: with minimum 0 and step 10, 25 becomes
        // (25 + 5) / 10 * 10 = 30.
        value = m_nMin + ((value - m_nMin + m_nStep / 2) / m_nStep) * m_nStep;
    }
    // Rounding to a step can pass the maximum: if that is 25, the 30 above comes back to 25, so
    // the end can be reached even when it is no whole step.
    return static_cast<int>(std::clamp<long long>(value, m_nMin, m_nMax));
}

void CSliderUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled() && m_rcItem.Contains(event.ptMouse)) {
                m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
                // A press on the thumb leaves the value alone, so the thumb does not jump; a press
                // beside it moves the thumb there. Neither notifies yet, the release does.
                if (!GetThumbRect().Contains(event.ptMouse)) {
                    SetValue(ValueFromPoint(event.ptMouse));
                }
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                const int value = ValueFromPoint(event.ptMouse);
                // Moves that stay within the same value or step send nothing.
                if (value != m_nValue) {
                    SetValue(value);
                    if (m_pManager) {
                        m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
                    }
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                // The capture is dropped before the notification goes out, so its handler meets a
                // slider that is already released. The notification is sent even if the value did
                // not change.
                m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
                SetValue(ValueFromPoint(event.ptMouse));
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
                }
                Invalidate();
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            if (IsEnabled()) {
                // A nonzero wParam lowers the value by one step, and zero raises it.
                SetValue(m_nValue + (event.wParam != 0 ? -m_nStep : m_nStep));
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
                }
            }
            return;
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"step")) {
        SetChangeStep(ParseInt(value, 1));
    } else if (IEquals(name, L"thumbsize")) {
        SetThumbSize(ParseSize(value));
    } else if (IEquals(name, L"thumbimage")) {
        SetThumbImage(value);
    } else if (IEquals(name, L"thumbhotimage")) {
        SetThumbHotImage(value);
    } else if (IEquals(name, L"thumbpushedimage")) {
        SetThumbPushedImage(value);
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

void CSliderUI::PaintForeImage(HDC hDC) {
    CProgressUI::PaintForeImage(hDC);
    const RECT thumb = GetThumbRect();
    // The "dest" rectangle is given relative to the control's corner: a control at 100,50 with its
    // thumb at 150,55 yields a dest starting at 50,5.
    const RECT relative{thumb.left - m_rcItem.left, thumb.top - m_rcItem.top,
                        thumb.right - m_rcItem.left, thumb.bottom - m_rcItem.top};
    wchar_t modify[96];
    // Four integers of up to 11 characters plus the fixed text take 54 characters, so the buffer
    // of 96 is enough.
    swprintf(modify, 96, L"dest='%d,%d,%d,%d'", relative.left, relative.top, relative.right,
             relative.bottom);
    const std::wstring* image = &m_sThumbImage;
    if ((m_uButtonState & UISTATE_CAPTURED) != 0 && !m_sThumbPushedImage.empty()) {
        image = &m_sThumbPushedImage;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sThumbHotImage.empty()) {
        image = &m_sThumbHotImage;
    }
    // Without an image no thumb is drawn, yet the mouse still works on its rectangle.
    if (!image->empty()) {
        DrawImage(hDC, *image, modify);
    }
}

}  // namespace platform::ui
