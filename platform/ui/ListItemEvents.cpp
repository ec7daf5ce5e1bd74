/*
 * Turns an event aimed at a list row into calls on the row and its owner, and tells the caller
 * through the result whether the event is used up. A press selects through the owner before the
 * click is notified, a double click activates the row, and entering or leaving changes the hot bit
 * together with the owner's record of the hot item. Keys and the wheel are passed to the owner.
 */
#include "platform/ui/ListItemEvents.h"

#include "platform/ui/CPaintManagerUI.h"

namespace platform::ui {

bool HandleListItemEvent(CControlUI& row, IListItemUI& item, TEventUI& event) {
    CPaintManagerUI* manager = row.GetManager();
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row.IsEnabled()) {
                if (IListOwnerUI* owner = item.GetOwner()) {
                    if (owner->IsMultiSelect() && (event.wParam & 0x0008) != 0) {
                        // With Ctrl held a multi-select list adds the row.
                        owner->SelectMultiItem(item.GetIndex(), true, true);
                    } else {
                        owner->SelectItem(item.GetIndex(), true, true);
                    }
                }
                if (manager) {
                    manager->SendNotify(&row, DUI_MSGTYPE_ITEMCLICK);
                }
                row.Invalidate();
            }
            // A press on a disabled row also counts as handled, so ListRow does not pass it to the
            // base class.
            return true;
        case UIEVENT_DBLCLICK:
            if (row.IsEnabled()) {
                row.Activate();
                row.Invalidate();
            }
            return true;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return true;
        case UIEVENT_MOUSEENTER:
            if (row.IsEnabled()) {
                row.SetState(row.GetState() | UISTATE_HOT);
                if (IListOwnerUI* owner = item.GetOwner()) {
                    owner->OnItemHot(item.GetIndex(), true);
                }
                row.Invalidate();
            }
            return true;
        case UIEVENT_MOUSELEAVE:
            // Tests the hot bit and not IsEnabled, so a row disabled while the pointer was over it
            // still loses its hot state.
            if ((row.GetState() & UISTATE_HOT) != 0) {
                row.SetState(row.GetState() & ~UISTATE_HOT);
                if (IListOwnerUI* owner = item.GetOwner()) {
                    owner->OnItemHot(item.GetIndex(), false);
                }
                row.Invalidate();
            }
            return true;
        case UIEVENT_KEYDOWN:
        case UIEVENT_SCROLLWHEEL:
            if (IListOwnerUI* owner = item.GetOwner()) {
                owner->DoEvent(event);
                return true;
            }
            // Without an owner the key or wheel event is left to the row's base class.
            return false;
        default:
            return false;
    }
}

}  // namespace platform::ui
