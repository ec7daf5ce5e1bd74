/*
 * Keeps a value inside a range and paints the share of the control that the value covers. Each
 * setter restores min <= value <= max, and layout attributes go through the same setters, so their
 * order counts: with the default maximum of 100, value 150 given before max 200 ends as 100. Both
 * paint methods take their area from ValueRect, so colour and image cover the same pixels.
 */
#include "platform/ui/CProgressUI.h"

#include <algorithm>

#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CProgressUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_PROGRESS) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
    m_bHorizontal = horizontal;
    Invalidate();
}

// A minimum above the maximum pulls the maximum up with it, while SetMaxValue raises a too small
// maximum to the minimum instead.
void CProgressUI::SetMinValue(int min) {
    m_nMin = min;
    if (m_nMax < m_nMin) {
        m_nMax = m_nMin;
    }
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
    m_nMax = std::max(max, m_nMin);
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    value = std::clamp(value, m_nMin, m_nMax);
    if (value == m_nValue) {
        return;
    }
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"hor")) {
        SetHorizontal(ParseBool(value));
    } else if (IEquals(name, L"min")) {
        SetMinValue(ParseInt(value));
    } else if (IEquals(name, L"max")) {
        SetMaxValue(ParseInt(value));
    } else if (IEquals(name, L"value")) {
        SetValue(ParseInt(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

RECT CProgressUI::ValueRect() const {
    RECT rc = m_rcItem;
    const int range = m_nMax - m_nMin;
    if (range <= 0) {
        // An empty range counts as full and covers the whole control; this also avoids a division
        // by zero.
        return rc;
    }
    const long long covered = m_nValue - m_nMin;
    if (m_bHorizontal) {
        // Rounded down: 25 of 0..100 on 210 pixels covers 52.
        rc.right = rc.left + static_cast<int>(covered * m_rcItem.Width() / range);
    } else {
        // A vertical bar grows upwards from the bottom edge.
        rc.top = rc.bottom - static_cast<int>(covered * m_rcItem.Height() / range);
    }
    return rc;
}

void CProgressUI::PaintForeColor(HDC hDC) {
    if (m_dwForeColor != 0) {
        CRenderEngine::DrawColor(hDC, ValueRect(), GetAdjustColor(m_dwForeColor));
    }
}

void CProgressUI::PaintForeImage(HDC hDC) {
    if (m_sForeImage.empty()) {
        return;
    }
    const RECT rc = ValueRect();
    // Relative to the control's corner, because CRenderEngine::DrawImageInfo adds that corner to a
    // dest.
    const RECT relative{rc.left - m_rcItem.left, rc.top - m_rcItem.top, rc.right - m_rcItem.left,
                        rc.bottom - m_rcItem.top};
    wchar_t modify[96];
    swprintf(modify, 96, L"dest='%d,%d,%d,%d'", relative.left, relative.top, relative.right,
             relative.bottom);
    DrawImage(hDC, m_sForeImage, modify);
}

}  // namespace platform::ui
