// Control notifications of the main window: dispatched by type, then by the sender's name.
// Repeated controls carry a prefix and an index ("DPI_slider_3"); names compare without case
// unless a row says otherwise.
#include <algorithm>
#include <cwctype>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

constexpr int kUlmorDpiMin = 200;
constexpr int kUlmorDpiMax = 6500;

bool Same(std::wstring_view a, const wchar_t* b) {
    return platform::EqualsIgnoringCase(a, b);
}

std::wstring NameOf(const TNotifyUI& msg) {
    // A notification without a sender gets an empty name, which matches none of the named rows, so
    // handlers can compare names without a null test.
    return msg.pSender ? msg.pSender->GetName() : std::wstring();
}

// The leading decimal digits of a text as a number (none: 0), saturating instead of
// overflowing on a long run of digits.
long long LeadingNumber(const std::wstring& text) {
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is not a digit: " -12ab" gives -12 and "abc" gives 0.
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        negative = text[at] == L'-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        // The cap is applied after each digit. From 2^40 the next step reaches at most about
        // 1.1e13, far inside a long long, so no length of input can overflow it.
        value = std::min<long long>(value * 10 + (text[at] - L'0'), 1LL << 40);
    }
    return negative ? -value : value;
}


// A combo of the key-set panel that chooses a key's function or its details.
bool IsKeySetChoice(const std::wstring& name) {
    constexpr std::wstring_view kPrefix = L"keyset_";
    constexpr std::wstring_view kSuffix = L"_combo";
    // The strict size test asks for at least one character between prefix and suffix, and keeps
    // the two from overlapping. Both comparisons are case-sensitive, unlike Same.
    return name.size() > kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}
}  // namespace

void CMainWnd::Notify(TNotifyUI& msg) {
    // Timer notifications are kept out of the debug trace; the dispatch below still sees them.
    if (msg.sType != DUI_MSGTYPE_TIMER) {
        platform::DebugOutputW(msg.sType);
        platform::DebugOutputW(NameOf(msg));
    }
    // Types are compared exactly, with case, and at most one row runs. After its handler the
    // notification goes on to the base class at the end, unless the row returns first.
    const std::wstring& type = msg.sType;
    if (type == DUI_MSGTYPE_WINDOWINIT) {
        OnWindowInit();
    } else if (type == DUI_MSGTYPE_WINDOWSIZE) {
        OnWindowSize(msg.pSender);
    } else if (type == DUI_MSGTYPE_COLORCHANGED) {
        OnColorChanged(msg);
    } else if (type == DUI_MSGTYPE_CLICK) {
        HandleClick(msg);
    } else if (type == DUI_MSGTYPE_SELECTCHANGED) {
        OnSelectChanged(msg);
    } else if (type == DUI_MSGTYPE_VALUECHANGED) {
        OnValueChanged(msg);
    } else if (type == DUI_MSGTYPE_MOVEVALUECHANGED) {
        OnMoveValueChanged(msg);
    } else if (type == DUI_MSGTYPE_ITEMSELECT) {
        OnItemSelect(msg);
    } else if (type == DUI_MSGTYPE_TEXTCHANGED) {
        OnTextChanged(msg);
    } else if (type == L"click_wpremove" || type == L"click_wpedit") {
        return;  // never handed on
    } else if (type == DUI_MSGTYPE_KILLFOCUS) {
        OnKillFocus(msg);
    } else if (type == L"click_select_end") {
        OnSelectEnd(msg);
    }
    WindowImplBase::Notify(msg);
}

// A click passes through up to three stages. The close, minimise, maximise and restore buttons
// return in the first; other controls fall through, so one click can match a row in more than one
// stage. A new row must therefore use a name that no later stage also acts on, or return.
void CMainWnd::HandleClick(TNotifyUI& msg) {
    CControlUI* sender = msg.pSender;
    const std::wstring name = NameOf(msg);

    // Stage 1: the window's own controls.
    if (Same(name, L"closebtn")) {
        // The sub-windows are closed before the main window is hidden, so none stays on screen
        // without it. The process keeps running.
        CloseSubWindows();
        platform::ui::ShowWindow(m_hWnd, SW_HIDE);  // to the tray, not the end
        SetPowerValueOnPages(1);
        return;
    }
    if (Same(name, L"nodevice_ok_btn")) {
        platform::ui::ShowWindow(m_hWnd, SW_HIDE);
    } else if (Same(name, L"control_light_status")) {
        ToggleLightControlStatus();
    } else if (sender && sender == m_pMinBtn) {
        // The window buttons are recognised by pointer, not by name. The test for a non-null
        // sender matters because a button pointer that is null would otherwise equal a missing
        // sender.
        platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    } else if (sender && sender == m_pMaxBtn) {
        platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return;
    } else if (sender && sender == m_pRestoreBtn) {
        platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    } else if (sender && sender == m_pSkinBtn) {
        OpenSkinChooser();
    } else if (sender && sender == m_pSetBtn) {
        OpenSettingsWindow(0);
    }

    // Stage 2: repeated controls.
    std::wstring prefix;
    int index = 0;
    // The prefix keeps its trailing underscore: "key_12" is compared as "key_" with index 12.
    if (SplitNameIndex(name, prefix, index)) {
        if (Same(prefix, L"key_")) {
            SelectDeviceKey(index);
        } else if (Same(prefix, L"color_option_")) {
            SetLightColorPreset(index);
        } else if (Same(prefix, L"audiocolor_option_")) {
            OnAudioColorOption(index);
        } else if (Same(prefix, L"DPI_color_option_") || Same(prefix, L"DPI_select_check_")) {
            // The colour option and the select check of a DPI stage open the same window, and the
            // index says which stage.
            OpenColorWindow(index);
        } else if (Same(prefix, L"DPI_edit_")) {
            RefreshDpiStagesFromSliders(index);
        }
    }

    // Stage 3: named controls; each check runs.
    HandleCommandClick(msg);
    if (Same(name, L"shootdate_save_btn")) SendShootData();
    if (Same(name, L"shootdate_reset_btn")) ResetGunData();
    if (Same(name, L"shootdate_import_btn")) ImportGunData();
    if (Same(name, L"shootdate_export_btn")) ExportGunData();
    if (Same(name, L"bullet_selected_prev")) StepBullet(0);
    if (Same(name, L"bullet_selected_next")) StepBullet(1);
    if (Same(name, L"deng_same_mode")) SyncLightToAllDevices();
    if (Same(name, L"device_select_prev")) SelectPreviousDevice();
    if (Same(name, L"device_select_next")) SelectNextDevice();
    // The keyboard handler gets the name of each click that reaches this stage. It ignores names
    // it does not know, and does nothing when the current device is no keyboard.
    OnKeyboardClick(name);
    if (Same(name, L"hs_EQ_btn_save")) SaveCustomEq();
    if (Same(name, L"hs_EQ_btn_delete")) DeleteCustomEq();
    if (Same(name, L"Close_bkColor_btn")) ClearAudioBackground();
    if (Same(name, L"music_setting_btn")) OpenMusicWindow();
}

void CMainWnd::ToggleLightControlStatus() {
    CControlUI* status = m_pm.FindControl(L"control_light_status");
    // BroadcastSystemMessage takes this by pointer and writes back which recipients got the
    // message, so it has to be a variable and not a constant.
    DWORD recipients = BSM_APPLICATIONS;
    if (m_nLightControl == 0) {
        m_nLightControl = 1;
        // An id of 0 is not broadcast, since message 0 is WM_NULL and would tell the recipients
        // nothing. The local state still changes.
        if (WM_LIGHT_CONTROL_ANNOUNCE_MSG != 0) {
            // The message is posted, so this window does not wait for other applications to handle
            // it. The last argument carries the new state, 1 here and 0 in the other branch.
            BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, WM_LIGHT_CONTROL_ANNOUNCE_MSG, 1, 1);
        }
        if (status) {
            status->SetText(L"控制灯光");
        }
    } else {
        m_nLightControl = 0;
        if (WM_LIGHT_CONTROL_ANNOUNCE_MSG != 0) {
            BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, WM_LIGHT_CONTROL_ANNOUNCE_MSG, 1, 0);
        }
        if (status) {
            status->SetText(L"不控制灯光");
        }
    }
    // This runs after either branch, so it gets the state just chosen: from 0 the flag becomes 1
    // and 1 is passed on.
    SetLightControl(m_nLightControl);
}

// Three steps run in turn: indexed names, the tab table, then single names. None of them returns
// early, so a name handled by one step is still compared in the next.
void CMainWnd::OnSelectChanged(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    std::wstring prefix;
    int index = 0;
    if (SplitNameIndex(name, prefix, index)) {
        if (Same(prefix, L"shoot_gun_op_")) {
            SelectGun(index);
        } else if (Same(prefix, L"bullet_op_")) {
            SelectBullet(index);
        } else if (Same(prefix, L"6533_eq_option_") || Same(prefix, L"magic_option_")) {
            // In a group only the option that became selected counts, not the one it cleared.
            auto* option = msg.pSender ? static_cast<COptionUI*>(msg.pSender->GetInterface(DUI_CTR_OPTION))
                                       : nullptr;
            if (option && option->IsSelected()) {
                if (Same(prefix, L"6533_eq_option_")) {
                    SelectEqPreset(index);
                } else {
                    SelectMagicVoice(index);
                }
            }
        } else if (Same(prefix, L"key_ComBox_check_")) {
            // Only the option that became selected counts, not the one its group cleared.
            auto* option = msg.pSender ? static_cast<COptionUI*>(msg.pSender->GetInterface(DUI_CTR_OPTION))
                                       : nullptr;
            if (option && option->IsSelected()) {
                SelectKeyModifier(index);
            }
        } else {
            // Indexed options without a row above, such as the keyboard's "polling_rate_option_",
            // are offered to the page handler.
            OnPageOptionSelected(prefix, index);
        }
    }
    // A row maps a tab's name to the function page it shows. marksTab says whether the page's tab
    // option is selected as well.
    struct TabRow {
        const wchar_t* name;
        int page;
        bool marksTab;
    };
    // Two tabs lead to page 2, but only "key_Op_tab" marks it. When a row is added, the page
    // number has to agree with SelectFunctionPageOnMice and, if marked, with
    // SelectFunctionTabOption.
    static constexpr TabRow kTabs[] = {
        {L"deng_Op_tab", 2, false},        {L"key_Op_tab", 2, true},
        {L"macro_Op_tab", 3, true},        {L"performance_Op_tab", 8, true},
        {L"system_Op_tab", 4, true},       {L"cursor_Op_tab", 5, false},
        {L"6533_voice_Op_tab", 6, false},  {L"magic_Op_tab", 7, false},
        {L"About_Op_tab", 9, true},        {L"Virtual7.1_Op_tab", 10, false},
    };
    for (const TabRow& tab : kTabs) {
        if (Same(name, tab.name)) {
            SelectFunctionPageOnMice(tab.page);
            if (tab.marksTab) {
                SelectFunctionTabOption(tab.page);
            }
            // The update list is refreshed each time page 9 is chosen, so it is not left as it was
            // on the previous visit.
            if (tab.page == 9) {
                RefreshUpdateList();
            }
        }
    }
    if (Same(name, L"deng_FXL_check")) SetLightDirection(1);
    if (Same(name, L"deng_FXR_check")) SetLightDirection(0);
    if (Same(name, L"deng_7color_check")) SetLightMultiColor();
    if (Same(name, L"bullet_x_check")) UpdateBulletXText();
    if (Same(name, L"bullet_y_check")) UpdateBulletYText();
    if (Same(name, L"device_select")) ApplySelectedEntry();
    // The toggles from here on are called without the option's new state, so the called method has
    // to find the state itself.
    if (Same(name, L"magic_enable_option")) ToggleMagicVoice();
    if (Same(name, L"6533_MicIn_option")) ToggleMicMute();
    if (Same(name, L"6533_MicMoniter_option")) ToggleMicMonitor();
    if (Same(name, L"deng_7audiocolor_check")) ApplyAudioLightFromPanel();
    if (Same(name, L"audio_BkColor_check") || Same(name, L"audio_FgColor_check")) OnAudioColorTarget();
    // The page handler gets the name even if a row above has matched it, so it must ignore names
    // it does not own.
    OnPageCheckSelected(name);
}

void CMainWnd::OnValueChanged(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    std::wstring prefix;
    int index = 0;
    // The page is asked first, and only for a name that splits. When it returns true the value is
    // dealt with and no other row sees it.
    if (SplitNameIndex(name, prefix, index) && OnPageSliderChanged(prefix, index)) {
        return;
    }
    // This point is reached when the name did not split or when the page refused it, so the split
    // is tested again.
    if (SplitNameIndex(name, prefix, index) && Same(prefix, L"6533_eq_hz_slider_")) {
        SetEqBand(index);
        return;
    }
    if (Same(name, L"6533_MicIn_slider")) {
        SetMicVolume();
    } else if (Same(name, L"6533_MicMoniter_slider")) {
        SetMicMonitorVolume();
    } else if (Same(name, L"deng_light_slider")) {
        SetLightBrightness();
    } else if (Same(name, L"deng_speed_slider")) {
        SetLightSpeed();
    } else if (Same(name, L"R_light_slider")) {
        // The last argument selects the colour channel: 0 for red, 1 for green and 2 for blue.
        SendCompanionColour(msg.pSender, 0);
    } else if (Same(name, L"G_light_slider")) {
        SendCompanionColour(msg.pSender, 1);
    } else if (Same(name, L"B_light_slider")) {
        SendCompanionColour(msg.pSender, 2);
    } else {
        // The whole name goes in place of the prefix, and -1 says that no index was taken from it.
        // An indexed name that the page refused above also comes here, this time undivided.
        OnPageSliderChanged(name, -1);
    }
}

void CMainWnd::OnMoveValueChanged(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    std::wstring prefix;
    int index = 0;
    // While a slider moves only indexed names matter; others wait for the value-changed
    // notification.
    if (!SplitNameIndex(name, prefix, index)) {
        return;
    }
    if (Same(prefix, L"ulmor_DPI_slider_")) {
        // GetInterface gives null when the sender is not a slider, and the text is then left
        // alone.
        auto* slider = msg.pSender ? static_cast<CSliderUI*>(msg.pSender->GetInterface(DUI_CTR_SLIDER))
                                   : nullptr;
        // Slider and edit are paired by index: moving "ulmor_DPI_slider_2" updates
        // "ulmor_DPI_edit_2". Only the text changes here.
        CControlUI* edit = m_pm.FindControl(L"ulmor_DPI_edit_" + std::to_wstring(index));
        if (slider && edit) {
            edit->SetText(std::to_wstring(slider->GetValue()));
        }
    } else {
        OnPageSliderMoved(prefix, index);
    }
}

void CMainWnd::OnItemSelect(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    if (Same(name, L"device_profile_combo")) {
        // The profile is not switched at once but when the timer fires after 400 ms. Setting a
        // timer with the same id again restarts it, so several quick picks lead to one switch, for
        // the last of them.
        SetTimer(m_hWnd, kTimerSelectProfile, 400);
    } else if (Same(name, L"light_combo_modeSelect")) {
        SetLightMode();
    } else if (Same(name, L"light_combo_ZZCCmodeSelect")) {
        SetZZCCLightMode();
    } else if (Same(name, L"light_combo_custommodeSelect")) {
        SetCustomLightGroup();
    } else if (Same(name, L"light_combo_audiomodeSelect")) {
        ApplyAudioLightFromPanel();
    } else if (Same(name, L"macro_name_list")) {
        ShowSelectedMacro();
    } else if (Same(name, L"custom_eq_name_combo")) {
        ApplyCustomEq();
    } else if (IsKeySetChoice(name)) {
        // Key-set combos without a row of their own stop in this branch and are not offered to the
        // page handler.
        if (Same(name, L"keyset_function_combo")) {
            OnKeyFunctionSelected();
        } else if (Same(name, L"keyset_macro_over_combo")) {
            OnMacroRunModeSelected();
        }
    } else {
        OnPageItemSelected(name);
    }
    // What is picked in the key panel is the key's function at once: Apply sends it, Cancel
    // takes it back, and OK and Apply come alive while it is pending.
    static constexpr const wchar_t* kAppliedChoices[] = {
        L"keyset_function_combo", L"keyset_mousekey_combo", L"keyset_mouseswing_combo",
        L"keyset_mousewheel_combo", L"keyset_mousedpi_combo", L"keyset_media_combo",
        L"keyset_system_combo",   L"keyset_macro_combo",    L"keyset_macro_over_combo",
        L"keyset_gunkey_combo",   L"keyset_combokey_combo",
    };
    // This loop has to follow the chain above. For "keyset_function_combo", OnKeyFunctionSelected
    // runs first and ApplyKeyFunction then works on the panel as that call left it. The break ends
    // the search after the one match.
    for (const wchar_t* choice : kAppliedChoices) {
        if (Same(name, choice)) {
            ApplyKeyFunction();
            break;
        }
    }
}

void CMainWnd::OnTextChanged(TNotifyUI& msg) {
    // The profile combo has two roles: a changed text renames the profile, while a picked item
    // starts the timer in OnItemSelect that selects one.
    if (Same(NameOf(msg), L"device_profile_combo")) {
        RenameProfile();
    }
}

// Typed values are taken over when their edit loses the focus, not on each keystroke, so a
// half-typed number is not applied.
void CMainWnd::OnKillFocus(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    std::wstring prefix;
    int index = 0;
    // An indexed edit also goes through the chain below. "DPI_edit_2" is handled here first and
    // then reaches OnPageEditLeft with its full name.
    if (SplitNameIndex(name, prefix, index)) {
        if (Same(prefix, L"ulmor_DPI_edit_")) {
            OnUlmorDpiEditKillFocus(index);
        } else if (Same(prefix, L"DPI_edit_")) {
            OnDpiEditKillFocus(index);
        }
    }
    if (Same(name, L"deng_edit_R")) {
        SetLightRedFromEdit();
    } else if (Same(name, L"deng_edit_G")) {
        SetLightGreenFromEdit();
    } else if (Same(name, L"deng_edit_B")) {
        SetLightBlueFromEdit();
    } else if (Same(name, L"deng_audioedit_R")) {
        OnAudioRgbEdit(0);
    } else if (Same(name, L"deng_audioedit_G")) {
        OnAudioRgbEdit(1);
    } else if (Same(name, L"deng_audioedit_B")) {
        OnAudioRgbEdit(2);
    } else if (Same(name, L"keyset_keyboard_text_edit")) {
        // This ends what OnControlSetFocus began for the same edit: 1 is sent when it gains the
        // focus, 0 when it loses it. The two must stay paired, or the key hook state outlasts the
        // edit's focus.
        platform::ui::SendMessage(m_hWnd, WM_KEYHOOK_MSG, 0, 0);
    } else if (Same(name, L"keyset_macro_cycle_edit")) {
        ApplyKeyFunction();
    } else if (Same(name, L"bullet_x_eidt") || Same(name, L"bullet_y_eidt") ||
               Same(name, L"bullet_delay_eidt")) {
        // The three bullet edits share one save, so leaving any of them stores the bullet.
        SaveBullet();
    } else if (Same(name, L"macro_delay")) {
        // A delay typed into a step is kept as soon as the user leaves its edit.
        SaveMacro();
    } else {
        OnPageEditLeft(name);
    }
}

void CMainWnd::OnUlmorDpiEditKillFocus(int index) {
    CControlUI* edit = m_pm.FindControl(L"ulmor_DPI_edit_" + std::to_wstring(index));
    if (!edit) {
        return;
    }
    // The clamp works on the long long, before the cast to int, so a very long number cannot be
    // cut to a wrong one. "7000" becomes 6500, while "150", "-300" and a text without digits
    // become 200.
    const int value = static_cast<int>(
        std::clamp<long long>(LeadingNumber(edit->GetText()), kUlmorDpiMin, kUlmorDpiMax));
    // The corrected number is written back, so the edit shows the value that the slider gets
    // below.
    edit->SetText(std::to_wstring(value));
    CControlUI* control = m_pm.FindControl(L"ulmor_DPI_slider_" + std::to_wstring(index));
    // The slider is optional: if it is missing or has another type, the edit still keeps its
    // corrected text.
    if (auto* slider = control ? static_cast<CSliderUI*>(control->GetInterface(DUI_CTR_SLIDER)) : nullptr) {
        slider->SetValue(value);
    }
}

void CMainWnd::OnColorChanged(TNotifyUI& msg) {
    // The light panel and the audio panel each have their own palette, and the name decides which
    // colour is changed.
    if (Same(NameOf(msg), L"deng_Color_Pallet")) {
        SetLightColorFromPalette();
    } else if (Same(NameOf(msg), L"deng_audioColor_Pallet")) {
        OnAudioPaletteColor();
    }
}

void CMainWnd::OnSelectEnd(TNotifyUI& msg) {
    const std::wstring name = NameOf(msg);
    // The end of a selection drag is handled separately for the keyboard's key picture and the
    // mouse's, and the message is passed on so that the handler can read its details.
    if (Same(name, L"device_key_light")) {
        OnKeyboardLightSelectionEnd(msg);
    } else if (Same(name, L"mouse_device_key_light")) {
        OnMouseLightSelectionEnd(msg);
    }
}

void CMainWnd::OnItemActivate(TNotifyUI& msg) {
    // Only the macro step list opens a menu on activation; the message goes along to the menu
    // method.
    if (Same(NameOf(msg), L"macro_action")) {
        ShowMacroActionMenu(msg);
    }
}

void CMainWnd::OnControlSetFocus(TNotifyUI& msg) {
    if (Same(NameOf(msg), L"keyset_keyboard_text_edit")) {
        // SendMessage returns only after the window has handled the message, so the key hook
        // request is dealt with before the focus notification ends.
        platform::ui::SendMessage(m_hWnd, WM_KEYHOOK_MSG, 1, 0);
    }
}
