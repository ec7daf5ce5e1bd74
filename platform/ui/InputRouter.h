#pragma once
// Focus, hover and mouse-capture tracking of one window, and the routing of its mouse and key
// messages to controls as UI events.
//
// The control under the pointer is the hot one (UIEVENT_MOUSEENTER / UIEVENT_MOUSELEAVE); the
// control a left button went down on gets every move and the button-up, wherever the pointer
// is; keys go to the focused control. Forget must be called for a control that goes away.
//
// Threads: the UI thread.

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CControlUI;
class CPaintManagerUI;

class InputRouter {
public:
    explicit InputRouter(CPaintManagerUI& manager) : manager_(manager) {}

    CControlUI* GetFocus() const { return focus_; }
    CControlUI* GetHover() const { return hover_; }
    // The old control gets UIEVENT_KILLFOCUS, the new one (when visible and enabled)
    // UIEVENT_SETFOCUS and the notification "setfocus".
    void SetFocus(CControlUI* control);

    // True when the message reached a control; messages of other kinds are not taken.
    bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Forget(const CControlUI* control);
    // Drops focus, hover and capture, telling the focused control it lost the focus.
    void Reset();
    // Drops them without telling anyone (the tree is going away).
    void Clear() { focus_ = hover_ = click_ = nullptr; }

    // keyState: MK_SHIFT and MK_CONTROL held (key events), MK_LBUTTON (mouse moves).
    static void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0,
                          LPARAM lParam = 0, wchar_t key = 0, WORD keyState = 0);

private:
    void OnMouseMove(POINT pt);
    bool OnLeftButtonDown(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam);

    CPaintManagerUI& manager_;
    CControlUI* focus_ = nullptr;
    CControlUI* hover_ = nullptr;
    CControlUI* click_ = nullptr;
    // Shift and Control as the key messages left them.
    bool shiftDown_ = false;
    bool controlDown_ = false;
};

}  // namespace platform::ui
