/*
 * Edits a set of four light styles in memory, with tabs choosing the style and three sliders
 * showing its colour levels. When the window starts, the set fills the controls; after that,
 * control events write back into the set. A slider change is stored under whichever tab is
 * selected, and a name is stored when its edit loses focus. The tab and slider pointers are looked
 * up once and shared by the handlers, which do without them if the layout lacks one. The modal
 * result tells the opener whether to take the edited set.
 */
#include "ondrel/shell/MusicWnd.h"

#include <algorithm>

#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// The position in these lists is the index used in the set: the tab and edit lists give the style,
// the slider list the colour component. Reordering one would file values under the wrong style or
// colour.
constexpr const wchar_t* kTabNames[kAudioStyleCount] = {L"audio_select_tab1", L"audio_select_tab2",
                                                        L"audio_select_tab3", L"audio_select_tab4"};
constexpr const wchar_t* kSliderNames[3] = {L"audio_r_slider", L"audio_g_slider", L"audio_b_slider"};
constexpr const wchar_t* kNameEdits[kAudioStyleCount] = {L"audio_edit_name1", L"audio_edit_name2",
                                                         L"audio_edit_name3", L"audio_edit_name4"};

// The index of the name in the list (compared without case), or -1.
template <size_t N>
int IndexOf(const std::wstring& name, const wchar_t* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (platform::EqualsIgnoringCase(name, names[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

MusicWnd::MusicWnd() {
    // Lost focus is missing from this map because Notify deals with it.
    AddMessageMap({
        {DUI_MSGTYPE_WINDOWINIT, L"", [this](TNotifyUI&) { OnWindowInit(); }},
        {DUI_MSGTYPE_SELECTCHANGED, L"", [this](TNotifyUI& msg) { OnSelectChanged(msg); }},
        {DUI_MSGTYPE_ITEMSELECT, L"", [](TNotifyUI&) {}},
        {DUI_MSGTYPE_VALUECHANGED, L"", [this](TNotifyUI& msg) { OnValueChanged(msg); }},
    });
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::array<std::wstring, kAudioStyleCount>& MusicWnd::DefaultStyleNames() {
    static const std::array<std::wstring, kAudioStyleCount> names = {L"第一组", L"第二组", L"第三组",
                                                                     L"第四组"};
    return names;
}

void MusicWnd::SetDpi(int dpi) {
    frame_.SetDpi(m_pm, dpi, "SET_WND DPI SET ERROR");
}

void MusicWnd::InitWindow() {
    // The opener creates the window in unscaled pixels; at a higher DPI the scaled layout would
    // be cut off, so the window takes its layout's size at the window's DPI.
    const SIZE layout = m_pm.GetInitSize();
    // A layout that gives no size leaves the window as the opener created it. SWP_NOMOVE keeps the
    // position, so the two zeros are ignored.
    if (layout.cx > 0 && layout.cy > 0) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, m_pm.ScaleValue(layout.cx), m_pm.ScaleValue(layout.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    frame_.FindTitleBar(m_pm, false);
}

// Only pointers still null are looked up, so repeated calls cost little and each handler can call
// this before using the controls. One missing tab or slider makes the whole result false.
bool MusicWnd::FindControls() {
    for (int i = 0; i < kAudioStyleCount; ++i) {
        if (!tabs_[i]) {
            CControlUI* control = m_pm.FindControl(kTabNames[i]);
            tabs_[i] = control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!sliders_[i]) {
            CControlUI* control = m_pm.FindControl(kSliderNames[i]);
            sliders_[i] = control ? static_cast<CSliderUI*>(control->GetInterface(DUI_CTR_SLIDER)) : nullptr;
        }
    }
    for (auto* tab : tabs_) {
        if (!tab) {
            platform::DebugOutput("GetAudioLightInfo control is NULL");
            return false;
        }
    }
    for (auto* slider : sliders_) {
        if (!slider) {
            platform::DebugOutput("GetAudioLightInfo control is NULL");
            return false;
        }
    }
    return true;
}

void MusicWnd::OnWindowInit() {
    if (FindControls()) {
        for (CSliderUI* slider : sliders_) {
            // The range is set before ShowStyleLevels puts values in, so the levels are shown on
            // the scale they were stored for.
            slider->SetMinValue(0);
            slider->SetMaxValue(kAudioStyleLevelMax);
        }
        for (int i = 0; i < kAudioStyleCount; ++i) {
            tabs_[i]->Selected(i == set_.selected, false);
        }
        // The style is read from the tabs, not from the stored number. A stored number outside 0
        // to 3 selects no tab, so style 0 is shown and the index stays within the array.
        const auto& levels = set_.levels[GetSelectedStyle()];
        ShowStyleLevels(levels[0], levels[1], levels[2]);
    }
    // Outside the check above, so the names appear even when a tab or slider is missing.
    for (int i = 0; i < kAudioStyleCount; ++i) {
        if (CControlUI* edit = m_pm.FindControl(kNameEdits[i])) {
            edit->SetText(set_.names[i]);
        }
    }
}

void MusicWnd::OnClick(TNotifyUI& msg) {
    // The null test matters when no close button was found: a message without a sender would
    // otherwise match it and close the window.
    if (msg.pSender && msg.pSender == frame_.closeButton) {
        Close(0);
    } else if (msg.pSender && msg.pSender->GetName() == L"okbtn") {
        Close(1);
    }
}

// The name is stored first, then the base class still gets the message for its normal handling.
void MusicWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
        OnNameKillFocus(msg);
    }
    WindowImplBase::Notify(msg);
}

void MusicWnd::OnSelectChanged(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const int style = IndexOf(msg.pSender->GetName(), kTabNames);
    // The tab its group just cleared says nothing; the one that became selected does.
    auto* tab = static_cast<COptionUI*>(msg.pSender->GetInterface(DUI_CTR_OPTION));
    if (style < 0 || !tab || !tab->IsSelected()) {
        return;
    }
    // The new tab is already selected at this point, so a value change caused by moving the
    // sliders is filed under the new style and cannot alter the one just left.
    set_.selected = static_cast<uint8_t>(style);
    const auto& levels = set_.levels[style];
    ShowStyleLevels(levels[0], levels[1], levels[2]);
}

void MusicWnd::OnValueChanged(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const int component = IndexOf(msg.pSender->GetName(), kSliderNames);
    if (component < 0 || !FindControls()) {
        return;
    }
    // The level is read from the slider and limited before it is narrowed to a byte, so 12 is
    // stored as 9.
    const int value = std::clamp(sliders_[component]->GetValue(), 0, kAudioStyleLevelMax);
    set_.levels[GetSelectedStyle()][component] = static_cast<uint8_t>(value);
}

void MusicWnd::OnNameKillFocus(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const int style = IndexOf(msg.pSender->GetName(), kNameEdits);
    if (style < 0) {
        return;
    }
    std::wstring name = msg.pSender->GetText();
    // Only a completely empty text is replaced; spaces count as a name. The default is also put in
    // the edit, so the window shows what is stored: clearing the third edit brings back L"第三组".
    if (name.empty()) {
        name = DefaultStyleNames()[style];
        msg.pSender->SetText(name);
    }
    set_.names[style] = name;
}

// The result can be used as an index directly, since missing controls also give 0.
int MusicWnd::GetSelectedStyle() {
    if (!FindControls()) {
        return 0;
    }
    for (int i = 0; i < kAudioStyleCount; ++i) {
        if (tabs_[i]->IsSelected()) {
            return i;
        }
    }
    return 0;
}

// The order matches kSliderNames. If a control is missing, no slider is moved.
void MusicWnd::ShowStyleLevels(int red, int green, int blue) {
    if (!FindControls()) {
        return;
    }
    sliders_[0]->SetValue(red);
    sliders_[1]->SetValue(green);
    sliders_[2]->SetValue(blue);
}

LRESULT MusicWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return frame_.HandleSysCommand(*this, wParam, lParam, bHandled);
}

LRESULT MusicWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The language-change message the main window sends is left to the default processing.
    if (msg == WM_DPICHANGED) {
        frame_.OnDpiChanged(m_hWnd, m_pm, wParam, lParam);
    }
    // Left unhandled even after a DPI change, so the default processing still sees the message.
    bHandled = FALSE;
    return 0;
}
