/*
 * Turns mouse input on a track and thumb into scroll positions of the owning container. The
 * container reports range, position and page through SetScrollState, and the thumb is computed
 * from these three whenever it is needed. Input handling does not write the bar's own position: it
 * asks the owner to scroll, and the thumb follows once the owner reports the new state. Styles
 * wait until the first manager is known, since the defaults come from it.
 */
#include "platform/ui/CScrollBarUI.h"

#include <algorithm>

#include "platform/ui/CContainerUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {
constexpr int kDefaultThickness = 8;
// A thumb never gets shorter than this (layout pixels), so it stays easy to grab.
constexpr int kMinThumbLength = 16;
// The thumb of a bar given neither a thumb image nor a colour: visible on dark and light.
constexpr DWORD kFallbackThumbColor = 0xFF808890;
}  // namespace

CScrollBarUI::CScrollBarUI(CContainerUI* owner, bool horizontal)
    : m_pOwner(owner), m_bHorizontal(horizontal) {
    m_pParent = owner;
}

void* CScrollBarUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_SCROLLBAR) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

int CScrollBarUI::GetThickness() const {
    // A fixed size is returned as it stands; only the default is scaled here.
    const int fixed = m_bHorizontal ? GetFixedHeight() : GetFixedWidth();
    if (fixed > 0) {
        return fixed;
    }
    return m_pManager ? m_pManager->ScaleValue(kDefaultThickness) : kDefaultThickness;
}

void CScrollBarUI::SetScrollState(int range, int pos, int page) {
    // The range is fixed up first because it is the upper bound for the position.
    range = std::max(0, range);
    pos = std::clamp(pos, 0, range);
    page = std::max(0, page);
    // A layout that finds nothing new causes no repaint.
    if (range == m_nRange && pos == m_nPos && page == m_nPage) {
        return;
    }
    m_nRange = range;
    m_nPos = pos;
    m_nPage = page;
    Invalidate();
}

RECT CScrollBarUI::GetThumbRect() const {
    if (m_nRange <= 0 || m_rcItem.IsEmpty()) {
        return RECT{};
    }
    const int track = m_bHorizontal ? m_rcItem.Width() : m_rcItem.Height();
    // Limited to the track, so a very short bar gets a thumb that fills it and does not stick out.
    const int minThumb =
        std::min(track, m_pManager ? m_pManager->ScaleValue(kMinThumbLength) : kMinThumbLength);
    const long long total = static_cast<long long>(m_nPage) + m_nRange;
    // The thumb is to the track as the page is to page plus range. A track of 200 with page 100
    // and range 300 gives 200 * 100 / 400 = 50; position 150 then puts it at (200 - 50) * 150 /
    // 300 = 75. The products are taken in 64 bits so that long contents do not overflow.
    const int length = std::max(
        minThumb, static_cast<int>(track * static_cast<long long>(m_nPage) / std::max(1LL, total)));
    const int offset = static_cast<int>(static_cast<long long>(track - length) * m_nPos / m_nRange);
    if (m_bHorizontal) {
        return RECT{m_rcItem.left + offset, m_rcItem.top, m_rcItem.left + offset + length,
                    m_rcItem.bottom};
    }
    return RECT{m_rcItem.left, m_rcItem.top + offset, m_rcItem.right,
                m_rcItem.top + offset + length};
}

void CScrollBarUI::SetStyle(std::wstring_view attributeList) {
    m_sStyle = attributeList;
    // Before the first manager the list is only stored, and SetManager applies it. Later lists go
    // on top of the earlier ones, so an attribute that a new list omits keeps its value.
    if (m_bStyled) {
        ApplyAttributeList(m_sStyle);
    }
}

void CScrollBarUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    CControlUI::SetManager(pManager, pParent ? pParent : m_pOwner, bInit);
    if (pManager && !m_bStyled) {
        // Happens once: a later manager does not apply the lists again. The defaults go first so
        // that the owner's own list overrides them.
        m_bStyled = true;
        const std::wstring defaults =
            pManager->GetDefaultAttributeList(m_bHorizontal ? L"HScrollBar" : L"VScrollBar");
        if (!defaults.empty()) {
            ApplyAttributeList(defaults);
        }
        if (!m_sStyle.empty()) {
            ApplyAttributeList(m_sStyle);
        }
    }
}

void CScrollBarUI::ScrollOwnerTo(int pos) {
    if (!m_pOwner) {
        return;
    }
    // Read both axes and replace one, so the other direction keeps its position.
    SIZE scroll = m_pOwner->GetScrollPos();
    (m_bHorizontal ? scroll.cx : scroll.cy) = std::clamp(pos, 0, m_nRange);
    m_pOwner->SetScrollPos(scroll);
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    const int along = m_bHorizontal ? event.ptMouse.x : event.ptMouse.y;
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // A double click counts as a press, so fast clicks on the track page each time.
        case UIEVENT_DBLCLICK: {
            if (!IsEnabled() || m_nRange <= 0) {
                return;
            }
            const RECT thumb = GetThumbRect();
            if (thumb.Contains(event.ptMouse)) {
                m_bDragging = true;
                // The drag is measured from this point and position until the button is released.
                m_nDragStartPoint = along;
                m_nDragStartPos = m_nPos;
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            } else {
                // A press on the track moves a page towards the press.
                const int thumbStart = m_bHorizontal ? thumb.left : thumb.top;
                // At least 1, so a press still moves something while the page is 0. ScrollOwnerTo
                // limits the result to the range.
                const int page = std::max(1, m_nPage);
                ScrollOwnerTo(along < thumbStart ? m_nPos - page : m_nPos + page);
            }
            return;
        }
        case UIEVENT_MOUSEMOVE:
            if (m_bDragging) {
                const RECT thumb = GetThumbRect();
                const int track = m_bHorizontal ? m_rcItem.Width() : m_rcItem.Height();
                const int thumbLength = m_bHorizontal ? thumb.Width() : thumb.Height();
                // The thumb can travel the track less its own length; the minimum of 1 avoids a
                // division by zero when it fills the track.
                const int travel = std::max(1, track - thumbLength);
                const long long moved = along - m_nDragStartPoint;
                // With travel 150 and range 300, a move of 30 pixels scrolls by 60. Counting from
                // the press and not from the last event keeps rounding errors from adding up, and
                // moving back to the start restores the position.
                ScrollOwnerTo(m_nDragStartPos + static_cast<int>(moved * m_nRange / travel));
            }
            return;
        case UIEVENT_BUTTONUP:
            // The pointer is not tested, so a release outside the bar ends the drag too.
            if (m_bDragging || (m_uButtonState & UISTATE_CAPTURED) != 0) {
                m_bDragging = false;
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
            }
            return;
        default:
            break;
    }
    // The wheel and the rest go to the container.
    CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"thumbnormalimage")) {
        m_sThumbNormalImage = value;
    } else if (IEquals(name, L"thumbhotimage")) {
        m_sThumbHotImage = value;
    } else if (IEquals(name, L"thumbpushedimage")) {
        m_sThumbPushedImage = value;
    } else if (IEquals(name, L"thumbcolor")) {
        m_dwThumbColor = ParseColor(value);
    } else {
        CControlUI::SetAttribute(name, value);
        return;
    }
    Invalidate();
}

bool CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    // Without a range nothing is drawn, not even the track.
    if (m_nRange <= 0) {
        return true;
    }
    // The track: the control's own background colour, image and border.
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);
    const RECT thumb = GetThumbRect();
    RECT visible;
    if (thumb.IsEmpty() || !IntersectRect(&visible, thumb, rcPaint)) {
        return true;
    }
    const std::wstring* image = &m_sThumbNormalImage;
    // Pushed goes before hot, as both can be set during a drag; a state without an image of its
    // own uses the normal one.
    if ((m_uButtonState & UISTATE_PUSHED) != 0 && !m_sThumbPushedImage.empty()) {
        image = &m_sThumbPushedImage;
    } else if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sThumbHotImage.empty()) {
        image = &m_sThumbHotImage;
    }
    // A missing image, or one that cannot be drawn, falls through to the plain colour.
    if (!image->empty() &&
        CRenderEngine::DrawImageString(hDC, m_pManager, thumb, rcPaint, *image)) {
        return true;
    }
    // A colour of 0 means unset. Only the part of the thumb inside the paint area is filled.
    CRenderEngine::DrawColor(hDC, visible,
                             m_dwThumbColor != 0 ? m_dwThumbColor : kFallbackThumbColor);
    return true;
}

}  // namespace platform::ui
