/*
 * Turns window messages into control events, using three pointers: the focused control, the
 * hovered one and the one the left button is held on. HandleMessage picks the target from the
 * message kind, by position or from one of these pointers, and SendEvent delivers at once.
 * Handlers can therefore call back into the router in the middle of a method, so the pointers are
 * updated before events go out. The pointers are not owned.
 */
#include "platform/ui/InputRouter.h"

#include "platform/base/Clock.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

void InputRouter::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam,
                            LPARAM lParam, wchar_t key, WORD keyState) {
    if (!control) {
        return;
    }
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetClock().GetTickCount();
    event.ptMouse = pt;
    event.chKey = key;
    event.wParam = wParam;
    event.lParam = lParam;
    event.wKeyState = keyState;
    control->Event(event);
}

void InputRouter::SetFocus(CControlUI* control) {
    if (control == focus_) {
        return;
    }
    // The focus is cleared before the old control hears of it, so its handler already sees no
    // focused control. The event's wParam carries the control that is to get the focus, or null.
    if (CControlUI* old = focus_) {
        focus_ = nullptr;
        old->SetFocusedState(false);
        SendEvent(old, UIEVENT_KILLFOCUS, POINT{}, reinterpret_cast<WPARAM>(control));
    }
    // When the new control belongs to another manager, is hidden or is disabled, the focus stays
    // empty; it does not go back to the old control.
    if (control && control->GetManager() == &manager_ && control->IsVisible() &&
        control->IsEnabled()) {
        focus_ = control;
        control->SetFocusedState(true);
        SendEvent(control, UIEVENT_SETFOCUS, POINT{});
        manager_.SendNotify(control, DUI_MSGTYPE_SETFOCUS);
    }
}

// Only compares addresses and sends nothing, so the control itself is not touched. Without this
// call a later message would go to a dead pointer.
void InputRouter::Forget(const CControlUI* control) {
    if (focus_ == control) {
        focus_ = nullptr;
    }
    if (hover_ == control) {
        hover_ = nullptr;
    }
    if (click_ == control) {
        click_ = nullptr;
    }
}

void InputRouter::Reset() {
    // The focused control gets its kill-focus event here, while hover and press are dropped
    // silently.
    SetFocus(nullptr);
    hover_ = nullptr;
    click_ = nullptr;
}

void InputRouter::OnMouseMove(POINT pt) {
    CControlUI* control = manager_.FindControl(pt);
    if (control != hover_) {
        if (CControlUI* old = hover_) {
            // Cleared first so that the leave handler does not find the control still hovered; the
            // new control gets its enter event only after the old one's leave.
            hover_ = nullptr;
            SendEvent(old, UIEVENT_MOUSELEAVE, pt);
        }
        hover_ = control;
        if (control) {
            SendEvent(control, UIEVENT_MOUSEENTER, pt);
        }
    }
    // Hover follows the pointer even during a press, but the move event goes to the pressed
    // control. Both pointers are read again here because an enter or leave handler may have led to
    // Forget.
    if (click_) {
        SendEvent(click_, UIEVENT_MOUSEMOVE, pt);
    } else if (hover_) {
        SendEvent(hover_, UIEVENT_MOUSEMOVE, pt);
    }
}

bool InputRouter::OnLeftButtonDown(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam) {
    CControlUI* control = manager_.FindControl(pt);
    if (!control || control->GetManager() != &manager_) {
        return false;
    }
    // Set before the focus change, so that Forget can clear it if a focus handler removes the
    // control. The comparison below relies on this order.
    click_ = control;
    SetCapture(manager_.GetPaintWindow());
    SetFocus(control);
    // The focus change may have removed the control.
    if (click_ == control) {
        SendEvent(control, msg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt,
                  wParam, lParam);
    }
    return true;
}

bool InputRouter::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Decoded for every message but meaningful only for those that carry a position; key events
    // are sent with an empty point instead.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            NotePointerInWindow(manager_.GetPaintWindow(), pt);
            break;
        default:
            break;
    }
    switch (msg) {
        case WM_MOUSEMOVE:
            OnMouseMove(pt);
            return true;
        case WM_MOUSELEAVE:
            if (CControlUI* old = hover_) {
                hover_ = nullptr;
                SendEvent(old, UIEVENT_MOUSELEAVE, pt);
            }
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLeftButtonDown(msg, pt, wParam, lParam);
        case WM_LBUTTONUP: {
            CControlUI* control = click_;
            // The press ends before the capture is released and the event is sent, so a handler
            // that causes further mouse moves no longer has them routed to this control.
            click_ = nullptr;
            // The capture is released only if this window still holds it; another window may have
            // taken it since the button went down.
            if (GetCapture() == manager_.GetPaintWindow()) {
                ReleaseCapture();
            }
            if (control) {
                SendEvent(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
            }
            return control != nullptr;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            CControlUI* control = manager_.FindControl(pt);
            if (control) {
                SendEvent(control, msg == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN : UIEVENT_RBUTTONUP,
                          pt, wParam, lParam);
            }
            return control != nullptr;
        }
        case WM_MOUSEWHEEL: {
            CControlUI* control = manager_.FindControl(pt);
            if (control) {
                // The high word is a signed wheel delta, hence the cast: 0xFF88 reads as -120 and
                // is sent as 1 (down), while 120 is sent as 0 (up).
                const bool down = static_cast<int16_t>(HIWORD(wParam)) < 0;
                SendEvent(control, UIEVENT_SCROLLWHEEL, pt, down ? 1 : 0, lParam);
            }
            return control != nullptr;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            // Tracked before the focus test, so a modifier pressed while nothing has the focus
            // still counts later. WM_CHAR is left out because its wParam is a character code,
            // which can equal a key code.
            if (msg != WM_CHAR && wParam == VK_SHIFT) {
                shiftDown_ = msg == WM_KEYDOWN;
            } else if (msg != WM_CHAR && wParam == VK_CONTROL) {
                controlDown_ = msg == WM_KEYDOWN;
            }
            if (focus_) {
                const int type = msg == WM_KEYDOWN ? UIEVENT_KEYDOWN
                                 : msg == WM_KEYUP ? UIEVENT_KEYUP
                                                   : UIEVENT_CHAR;
                const WORD keyState =
                    static_cast<WORD>((shiftDown_ ? MK_SHIFT : 0) | (controlDown_ ? MK_CONTROL : 0));
                SendEvent(focus_, type, POINT{}, wParam, lParam, static_cast<wchar_t>(wParam),
                          keyState);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace platform::ui
