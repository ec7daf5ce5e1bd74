/*
 * Keeps a button's pushed and hot state bits in step with the pointer. Both functions change only
 * their own bit, so the other state flags survive.
 */
#include "ondrel/editors/HandImageEvents.h"

#include "platform/ui/CPaintManagerUI.h"

using namespace platform::ui;

void FollowPushedState(CButtonUI& button, const TEventUI& event) {
    UINT state = button.GetState();
    if ((state & UISTATE_CAPTURED) == 0) {
        return;
    }
    if (button.GetPos().Contains(event.ptMouse)) {
        state |= UISTATE_PUSHED;
    } else {
        state &= ~UISTATE_PUSHED;
    }
    button.SetState(state);
    button.Invalidate();
}

void ReportHover(CButtonUI& button, const TEventUI& event) {
    if (!button.IsEnabled()) {
        return;
    }
    const wchar_t* type = nullptr;
    if (event.Type == UIEVENT_MOUSEENTER) {
        button.SetState(button.GetState() | UISTATE_HOT);
        type = L"msenter";
    } else if (event.Type == UIEVENT_MOUSELEAVE) {
        button.SetState(button.GetState() & ~UISTATE_HOT);
        type = L"msleave";
    } else {
        return;
    }
    // Sent after the state is set, so a receiver already sees the new hot bit; without a manager
    // the button still changes and repaints.
    if (button.GetManager()) {
        button.GetManager()->SendNotify(&button, type);
    }
    button.Invalidate();
}
