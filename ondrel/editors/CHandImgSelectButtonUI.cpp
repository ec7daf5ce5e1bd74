/*
 * Shows a picture that may be larger than its control and lets the user drag it around.
 * UpdateHandImage reads the picture's size and sets the source window m_rcSource to the top left
 * corner; while a drag is on, each mouse move goes through Pan, which shifts that window and has
 * ComposeDrawImage write it into the image string m_sDrawImage. PaintStatusImage draws from that
 * string alone, so a change of the window shows only after it has been composed again.
 */
#include "ondrel/editors/CHandImgSelectButtonUI.h"

#include <array>
#include <utility>

#include "ondrel/editors/HandImageEvents.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/TImageInfo.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// The count in the type has to match the rows: with fewer rows the array would end in null names,
// which HandCursorFromName would then compare.
constexpr std::array<std::pair<const wchar_t*, HandCursor>, 14> kCursorNames{{
    {L"arrow", HandCursor::Arrow},
    {L"ibeam", HandCursor::IBeam},
    {L"wait", HandCursor::Wait},
    {L"cross", HandCursor::Cross},
    {L"uparrow", HandCursor::UpArrow},
    {L"size", HandCursor::Size},
    {L"icon", HandCursor::Icon},
    {L"sizenwse", HandCursor::SizeNwse},
    {L"sizenesw", HandCursor::SizeNesw},
    {L"sizewe", HandCursor::SizeWe},
    {L"sizens", HandCursor::SizeNs},
    {L"sizeall", HandCursor::SizeAll},
    {L"no", HandCursor::No},
    {L"hand", HandCursor::Hand},
}};

// One axis of panning: the shown window [low, high) of a picture `extent` pixels long moves
// with the pointer going from `last` to `now`, like dragging the picture itself.
void PanAxis(int& low, int& high, int extent, int last, int now) {
    // Dragging towards smaller coordinates reveals what lies further on. Going from 100 to 80
    // moves the window [0, 200) of a 500 pixel picture to [20, 220). Once high has reached the
    // extent, nothing moves.
    if (now < last) {
        const int d = last - now;
        if (high < extent) {
            low += d;
            high += d;
        }
    } else {
        const int d = now - last;
        if (low > 0) {
            if (low > d) {
                low -= d;
                high -= d;
            } else {
                // A step as long as or longer than the remaining distance stops at the picture's
                // start and keeps the window's length: [15, 215) with a step of 20 becomes [0,
                // 200). The high end must be adjusted first, while low still holds the old offset.
                high -= low;
                low = 0;
            }
        }
    }
}

// The pointer shape the window system shows for a cursor of the table.
const char* PointerShapeOf(HandCursor cursor) {
    switch (cursor) {
        case HandCursor::IBeam:
            return "text";
        case HandCursor::Wait:
            return "wait";
        case HandCursor::Cross:
            return "crosshair";
        case HandCursor::SizeNwse:
            return "nwse-resize";
        case HandCursor::SizeNesw:
            return "nesw-resize";
        case HandCursor::SizeWe:
            return "ew-resize";
        case HandCursor::SizeNs:
            return "ns-resize";
        case HandCursor::Size:
        case HandCursor::SizeAll:
            return "move";
        case HandCursor::No:
            return "not-allowed";
        case HandCursor::Hand:
            return "pointer";
        // Arrow, UpArrow and Icon have no case of their own and end up here.
        default:
            return "default";
    }
}

}  // namespace

HandCursor HandCursorFromName(std::wstring_view name) {
    // Compares through IEquals in table order; a name that is not in the table gives None, which
    // callers treat as no cursor.
    for (const auto& [text, cursor] : kCursorNames) {
        if (IEquals(name, text)) {
            return cursor;
        }
    }
    return HandCursor::None;
}

CControlUI* CHandImgSelectButtonUI::CreateInstance() {
    return new CHandImgSelectButtonUI();
}

void CHandImgSelectButtonUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                // Starting point for the first Pan of this drag; later moves are measured from the
                // previous one.
                m_ptLast = event.ptMouse;
                Invalidate();
            }
            m_bDragging = true;
            return;
        case UIEVENT_BUTTONUP:
            // Never activates: the surface is for looking, not a click target.
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
            }
            m_bDragging = false;
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_bDragging) {
                Pan(event.ptMouse);
            }
            FollowPushedState(*this, event);
            Invalidate();
            return;
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
            // The chosen cursor shows while the pointer is over the surface.
            if (m_cursor != HandCursor::None && m_pManager) {
                SetCursorName(m_pManager->GetPaintWindow(),
                              event.Type == UIEVENT_MOUSEENTER ? PointerShapeOf(m_cursor)
                                                               : "default");
            }
            break;
        default:
            break;
    }
    ReportHover(*this, event);
    CButtonUI::DoEvent(event);
}

void CHandImgSelectButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"handimage")) {
        SetHandImage(value);
    } else if (IEquals(name, L"cursor") && !value.empty()) {
        const HandCursor cursor = HandCursorFromName(value);
        // An unknown name keeps the cursor chosen before.
        if (cursor != HandCursor::None) {
            m_cursor = cursor;
        }
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void CHandImgSelectButtonUI::PaintStatusImage(HDC hDC) {
    CButtonUI::PaintStatusImage(hDC);
    if (!m_sDrawImage.empty()) {
        CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, m_sDrawImage);
    }
}

void CHandImgSelectButtonUI::SetHandImage(std::wstring_view fileName) {
    // Stored even when the picture cannot be looked up yet; without a manager, UpdateHandImage has
    // to run again later before this picture is drawn.
    m_sHandImage = fileName;
    UpdateHandImage();
    Invalidate();
}

void CHandImgSelectButtonUI::UpdateHandImage() {
    // Each early return leaves the size, the source window and the draw string as they were.
    if (!m_pManager || m_sHandImage.empty()) {
        return;
    }
    const TImageInfo* image = m_pManager->GetImageEx(m_sHandImage);
    if (!image) {
        return;
    }
    m_nImageHeight = image->nY;
    m_nImageWidth = image->nX;
    const int width = GetWidth();
    const int height = GetHeight();
    // The window has the control's size, so any earlier panning is lost here.
    m_rcSource = RECT{0, 0, width, height};
    // Both dimensions must fit for the plain name to do. A 200 by 100 control with a 500 by 80
    // picture gets the source 0,0,200,100 and can be panned sideways only, as the vertical window
    // already reaches past the picture.
    if (width >= m_nImageWidth && height >= m_nImageHeight) {
        m_sDrawImage = m_sHandImage;
    } else {
        ComposeDrawImage();
    }
}

void CHandImgSelectButtonUI::Pan(POINT pt) {
    PanAxis(m_rcSource.left, m_rcSource.right, m_nImageWidth, m_ptLast.x, pt.x);
    PanAxis(m_rcSource.top, m_rcSource.bottom, m_nImageHeight, m_ptLast.y, pt.y);
    // Updated after both axes have used the old point, so each move adds only its own distance.
    m_ptLast = pt;
    ComposeDrawImage();
}

void CHandImgSelectButtonUI::ComposeDrawImage() {
    // The order is left, top, right, bottom: a file a.png with the window moved 20 to the right
    // gives file='a.png' source='20,0,220,100'.
    m_sDrawImage = L"file='" + m_sHandImage + L"' source='" + std::to_wstring(m_rcSource.left) +
                   L"," + std::to_wstring(m_rcSource.top) + L"," +
                   std::to_wstring(m_rcSource.right) + L"," +
                   std::to_wstring(m_rcSource.bottom) + L"'";
}
