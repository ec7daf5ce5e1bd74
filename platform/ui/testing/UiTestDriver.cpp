/*
 * Turns user actions into window messages sent straight to a control's window, then pumps the
 * process-wide MessageQueue so that whatever the action queued is handled before the call returns.
 * Most mouse actions first pass CanReach, which refuses what a user could not point at and brings
 * the layout up to date, so positions are read after it. Time moves only through Advance, which
 * steps the virtual clock from timer to timer.
 */
#include "platform/ui/testing/UiTestDriver.h"

#include <filesystem>

#include "platform/ui/CComboUI.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

// Halves are cut to whole pixels: edges 10 and 21 give 15.
POINT Centre(const RECT& rc) {
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}
}  // namespace

UiTestDriver::UiTestDriver(VirtualClock& clock) : clock_(clock) {
    MessageQueue::Instance().BindUiThread();
}

// The queue is one instance for the whole process, so this also clears it for any other driver
// still alive.
UiTestDriver::~UiTestDriver() {
    MessageQueue::Instance().ResetForTests();
}

void UiTestDriver::UseSkinFolder(const std::wstring& folder) {
    CPaintManagerUI::SetResourcePath(folder);
    if (std::filesystem::exists(ResolveResourceFile(L"res.xml"))) {
        CResourceManager::GetInstance().LoadResource(L"res.xml");
    }
}

int UiTestDriver::Pump() {
    return MessageQueue::Instance().PumpPending();
}

// The clock moves by ms in total, however many timers fire. With a 30 ms repeating timer,
// Advance(100) stops at 30, 60 and 90, then finds the next tick beyond the 10 ms left, moves those
// 10 and returns.
void UiTestDriver::Advance(uint64_t ms) {
    // Messages already waiting may start or stop timers, so they are handled before the first gap
    // is measured.
    Pump();
    uint64_t remaining = ms;
    while (true) {
        const int64_t next = MessageQueue::Instance().MsUntilNextTimer();
        // A negative gap means no timer is pending, so the rest of the time passes in one step.
        if (next < 0 || static_cast<uint64_t>(next) > remaining) {
            clock_.Advance(remaining);
            Pump();
            return;
        }
        clock_.Advance(static_cast<uint64_t>(next));
        remaining -= static_cast<uint64_t>(next);
        Pump();
        // The time is used up and the timers due at this instant have had their pump; going round
        // again could spin on a timer that stays due.
        if (next == 0 && remaining == 0) {
            return;
        }
    }
}

CControlUI* UiTestDriver::FindControl(CPaintManagerUI& manager, std::wstring_view name) {
    manager.UpdateLayout();
    return manager.FindControl(name);
}

void* UiTestDriver::InterfaceOf(CControlUI* control, const wchar_t* name) {
    // With a null name the control comes back as it is, through void*, so Find must then be asked
    // for CControlUI itself.
    return name ? control->GetInterface(name) : control;
}

bool UiTestDriver::CanReach(CControlUI* control) {
    if (!control || !control->GetManager() || !control->IsVisible()) {
        return false;
    }
    const HWND hwnd = control->GetManager()->GetPaintWindow();
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) {
        return false;
    }
    // The rectangle may be stale or still empty until the layout has run, so this comes before the
    // check of GetPos.
    control->GetManager()->UpdateLayout();
    return !control->GetPos().IsEmpty();
}

// The control serves only to find the window; the message carries just the point, in the window's
// client pixels.
LRESULT UiTestDriver::SendMouse(CControlUI* control, UINT msg, POINT pt, WPARAM keys) {
    const HWND hwnd = control->GetManager()->GetPaintWindow();
    return SendMessage(hwnd, msg, keys, MAKELPARAM(pt.x, pt.y));
}

bool UiTestDriver::MouseAtCentre(CControlUI* control, std::initializer_list<MouseStep> steps) {
    if (!CanReach(control)) {
        return false;
    }
    // Taken once, so all steps hit the same point even if one of them moves the control.
    const POINT pt = Centre(control->GetPos());
    for (const MouseStep& step : steps) {
        SendMouse(control, step.msg, pt, step.keys);
    }
    Pump();
    return true;
}

bool UiTestDriver::Hover(CControlUI* control) {
    return MouseAtCentre(control, {{WM_MOUSEMOVE, 0}});
}

bool UiTestDriver::Click(CControlUI* control) {
    // The key flags give the buttons held after the event, as Windows reports them: set on the
    // press, clear on the release.
    return MouseAtCentre(control,
                         {{WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}});
}

bool UiTestDriver::DoubleClick(CControlUI* control) {
    // In the Windows order the second press arrives as WM_LBUTTONDBLCLK in place of a second
    // WM_LBUTTONDOWN.
    return MouseAtCentre(control, {{WM_MOUSEMOVE, 0},
                                   {WM_LBUTTONDOWN, MK_LBUTTON},
                                   {WM_LBUTTONUP, 0},
                                   {WM_LBUTTONDBLCLK, MK_LBUTTON},
                                   {WM_LBUTTONUP, 0}});
}

bool UiTestDriver::RightClick(CControlUI* control) {
    return MouseAtCentre(control, {{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}});
}

bool UiTestDriver::Type(CControlUI* edit, std::wstring_view text) {
    // A click alone does not prove that the edit took the focus, and without it the characters
    // would go elsewhere. A null edit fails in Click, before it is dereferenced here. Text already
    // in the edit is not cleared.
    if (!Click(edit) || edit->GetManager()->GetFocus() != edit) {
        return false;
    }
    const HWND hwnd = edit->GetManager()->GetPaintWindow();
    for (wchar_t ch : text) {
        SendMessage(hwnd, WM_CHAR, static_cast<WPARAM>(ch), 0);
    }
    Pump();
    return true;
}

// The key goes to the window, not to a chosen control, so set the focus first. True means only
// that the keys were sent.
bool UiTestDriver::PressKey(CPaintManagerUI& manager, WPARAM virtualKey) {
    const HWND hwnd = manager.GetPaintWindow();
    if (!IsWindowEnabled(hwnd)) {
        return false;
    }
    SendMessage(hwnd, WM_KEYDOWN, virtualKey, 0);
    SendMessage(hwnd, WM_KEYUP, virtualKey, 0);
    Pump();
    return true;
}

void UiTestDriver::LeaveFocus(CPaintManagerUI& manager) {
    manager.SetFocus(nullptr);
    Pump();
}

bool UiTestDriver::DragSlider(CSliderUI* slider, std::initializer_list<int> values) {
    if (!CanReach(slider) || values.size() == 0) {
        return false;
    }
    const RECT rc = slider->GetPos();
    const RECT thumb = slider->GetThumbRect();
    const int thumbWidth = thumb.Width();
    // Maps a value to the point where the thumb's centre stands for it. For a range of 0 to 100,
    // left edge 10, width 210 and thumb 10, the track is 200 and value 50 gives 10 + 5 + 100 =
    // 115. Both max calls keep the divisor and the track at 1 or more, and the product is made in
    // 64 bits so that large ranges do not overflow. Values outside the range are not clamped here.
    auto pointOf = [&](int value) {
        const int range = std::max(1, slider->GetMaxValue() - slider->GetMinValue());
        const int track = std::max(1, rc.Width() - thumbWidth);
        const int x =
            rc.left + thumbWidth / 2 +
            static_cast<int>(static_cast<long long>(value - slider->GetMinValue()) * track / range);
        return POINT{x, (rc.top + rc.bottom) / 2};
    };
    SendMouse(slider, WM_MOUSEMOVE, Centre(thumb));
    SendMouse(slider, WM_LBUTTONDOWN, Centre(thumb), MK_LBUTTON);
    for (int value : values) {
        SendMouse(slider, WM_MOUSEMOVE, pointOf(value), MK_LBUTTON);
    }
    // The check for an empty list above makes end() - 1 valid.
    SendMouse(slider, WM_LBUTTONUP, pointOf(*(values.end() - 1)));
    Pump();
    return true;
}

// Only the opening is a mouse click; the row is then chosen by a direct call, not by a click in
// the list.
bool UiTestDriver::ChooseComboRow(CComboUI* combo, int row) {
    if (!Click(combo) || !combo->IsDropped()) {
        return false;
    }
    const bool chosen = combo->SelectItem(row, true, true);
    // Closed even when the row was refused, so a failed choice does not leave the list open.
    combo->CloseDropList();
    Pump();
    return chosen;
}

bool UiTestDriver::ClickListRow(CListUI* list, int row, bool withCtrl) {
    CControlUI* control = list ? list->GetItemAt(row) : nullptr;
    if (!control || !CanReach(list)) {
        return false;
    }
    // Scrolling moves the rows, so the row's own reach is checked and its centre read only after
    // this.
    list->EnsureVisible(row);
    if (!CanReach(control)) {
        return false;
    }
    const POINT pt = Centre(control->GetPos());
    SendMouse(control, WM_MOUSEMOVE, pt);
    // Ctrl is reported on the press only, not on the move or the release.
    SendMouse(control, WM_LBUTTONDOWN, pt, MK_LBUTTON | (withCtrl ? MK_CONTROL : 0));
    SendMouse(control, WM_LBUTTONUP, pt);
    Pump();
    return true;
}

}  // namespace platform::ui
