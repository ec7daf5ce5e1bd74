#pragma once
// Drives headless windows the way a user would, for tests: clicks, typing, leaving an edit,
// choosing options, combo and list rows, dragging sliders, and time passing on the virtual
// clock with the message loop pumped at every due timer. Input goes in as window messages, so
// it takes the same path through the paint manager as real input. Use on the UI thread.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CControlUI;
class CPaintManagerUI;
class CSliderUI;
class CComboUI;
class CListUI;

class UiTestDriver {
public:
    // The clock is the one the test installed (ScopedClockOverride); Advance moves it.
    explicit UiTestDriver(VirtualClock& clock);
    // Forgets queued messages, timers and the idle handler.
    ~UiTestDriver();
    UiTestDriver(const UiTestDriver&) = delete;
    UiTestDriver& operator=(const UiTestDriver&) = delete;

    // Points the toolkit at a skin folder and loads its "res.xml" when there is one.
    static void UseSkinFolder(const std::wstring& folder);

    // Handles everything ready now; returns the number of messages handled.
    int Pump();
    // Moves the clock forward by ms, stopping at each timer on the way so every due tick is
    // delivered in order.
    void Advance(uint64_t ms);

    // A left click in the middle of the control. False (nothing sent) when the control or its
    // window is hidden, or the window is disabled.
    bool Click(CControlUI* control);
    bool DoubleClick(CControlUI* control);
    bool RightClick(CControlUI* control);
    // Moves the mouse over the control (hot state).
    bool Hover(CControlUI* control);
    // Clicks the edit (focus) and types the text as character messages.
    bool Type(CControlUI* edit, std::wstring_view text);
    bool PressKey(CPaintManagerUI& manager, WPARAM virtualKey);
    // Takes the focus away from whatever has it (the user clicks on nothing).
    void LeaveFocus(CPaintManagerUI& manager);
    // Presses on the thumb, drags to each value in turn, releases at the last.
    bool DragSlider(CSliderUI* slider, std::initializer_list<int> values);
    // Opens the combo and chooses the row as the user does (with notification).
    bool ChooseComboRow(CComboUI* combo, int row);
    // Scrolls the row into view and clicks it (with Ctrl for a multi-select list).
    bool ClickListRow(CListUI* list, int row, bool withCtrl = false);

    // Finds a control of the window by name and casts it; null when missing or another type.
    template <typename T>
    static T* Find(CPaintManagerUI& manager, std::wstring_view name, const wchar_t* interfaceName) {
        CControlUI* control = FindControl(manager, name);
        return control ? static_cast<T*>(InterfaceOf(control, interfaceName)) : nullptr;
    }
    static CControlUI* FindControl(CPaintManagerUI& manager, std::wstring_view name);

private:
    static void* InterfaceOf(CControlUI* control, const wchar_t* name);
    bool CanReach(CControlUI* control);
    LRESULT SendMouse(CControlUI* control, UINT msg, POINT pt, WPARAM keys = 0);
    struct MouseStep {
        UINT msg;
        WPARAM keys;
    };
    // The steps at the centre of a reachable control, then a pump; false when it is out of
    // reach.
    bool MouseAtCentre(CControlUI* control, std::initializer_list<MouseStep> steps);

    VirtualClock& clock_;
};

}  // namespace platform::ui
