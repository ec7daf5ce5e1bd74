// The main window's keyboard branches: the system options of the keyboard page, the custom
// colour groups and the key texts. "Store" is the page's setter with the changed block, then the
// profile saved; "store and send" also sends the settings. Rows do nothing when the current
// device is not a keyboard.
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/base/TextCase.h"

namespace {

bool Same(std::wstring_view a, const wchar_t* b) { return platform::EqualsIgnoringCase(a, b); }

}  // namespace

// The kind is tested first, and the dynamic_cast still gives null for a page that reports the
// keyboard kind but has another type. One null test in the caller therefore covers no device,
// another kind and a wrong type.
CTessaronKeyboardDevice* CMainWnd::GetCurrentKeyboard() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device || device->GetKind() != CTessaronKeyboardDevice::kKind) {
        return nullptr;
    }
    return dynamic_cast<CTessaronKeyboardDevice*>(device);
}

void CMainWnd::StoreKeyboardSettings(CTessaronKeyboardDevice& keyboard,
                                     const KeyboardSystemSettings& stages, bool send) {
    // The setter takes the whole block, so callers copy the page's current block and change one
    // field; a block built from scratch would reset the others. The save comes after the setter so
    // that the profile is written with the new values in place.
    keyboard.SetSystemStages(stages);
    keyboard.SaveProfile();
    if (send) {
        keyboard.SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
    }
}

bool CMainWnd::OnKeyboardOptionSelected(const std::wstring& prefix, int n) {
    CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard();
    // The upper bound protects the casts below: 65536 would wrap to 0 in a uint16_t. False means
    // that nothing was stored.
    if (!keyboard || n < 0 || n > 0xFFFF) {
        return false;
    }
    KeyboardSystemSettings stages = keyboard->GetSystemStages();
    if (Same(prefix, L"polling_rate_option_")) {
        keyboard->SetPollingRateOption(n);
        stages.pollingRate = static_cast<uint16_t>(n);
        StoreKeyboardSettings(*keyboard, stages, true);
        return true;
    }
    if (Same(prefix, L"repeat_delay_check_")) {
        keyboard->SetRepeatDelayOption(n);
        stages.repeatDelay = static_cast<uint16_t>(n);
        // Unlike the polling rate, the delay is only stored; no settings are sent from here.
        StoreKeyboardSettings(*keyboard, stages, false);
        return true;
    }
    return false;
}

void CMainWnd::OnKeyboardCheckSelected(const std::wstring& name) {
    CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard();
    if (!keyboard) {
        return;
    }
    KeyboardSystemSettings stages = keyboard->GetSystemStages();
    // Each flag is read back from the page instead of being passed in, so switching on and
    // switching off take the same path.
    if (Same(name, L"winlockflag_option")) {
        stages.winFlag = keyboard->GetWinLockOption() ? 1 : 0;
    } else if (Same(name, L"wflag_option")) {
        stages.wFlag = keyboard->GetWFlagOption() ? 1 : 0;
    } else if (Same(name, L"6flag_option")) {
        stages.key6Flag = keyboard->GetKey6FlagOption() ? 1 : 0;
    } else {
        // A check of another panel leaves here, before the store, and so causes no save and no
        // send.
        return;
    }
    StoreKeyboardSettings(*keyboard, stages, true);
}

bool CMainWnd::OnKeyboardSliderChanged(const std::wstring& name) {
    CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard();
    if (!keyboard || !Same(name, L"repeat_rate_slider")) {
        return false;
    }
    KeyboardSystemSettings stages = keyboard->GetSystemStages();
    stages.repeat = static_cast<uint16_t>(keyboard->GetRepeatRate());
    StoreKeyboardSettings(*keyboard, stages, false);
    return true;
}

void CMainWnd::OnKeyboardClick(const std::wstring& name) {
    CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard();
    if (!keyboard) {
        return;
    }
    if (Same(name, L"reset_repeat_btn")) {
        keyboard->ClearRepeatInput();
    } else if (Same(name, L"custom_bright_color_btn")) {
        FillCustomKeyColors(1);
    } else if (Same(name, L"custom_off_color_btn")) {
        FillCustomKeyColors(0);
    }
}

void CMainWnd::FillCustomKeyColors(int on) {
    if (CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard()) {
        keyboard->FillCustomGroupColours(on != 0);
    }
}

void CMainWnd::SetCustomLightGroup() {
    CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard();
    CLightControlUI* light = keyboard ? keyboard->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const int row = light->GetCustomModeSel();
    // A negative row must not go on, because the uint8_t cast below would turn -1 into group 255.
    if (row < 0) {
        return;
    }
    // The group is set on the page and in the light block before the save and the send, so both
    // work with the new choice. The group's colours are reloaded last, when the new group is
    // already current.
    keyboard->SetCustomGroup(row);
    LightInfo info = keyboard->GetLightSettings();
    info.customGroup = static_cast<uint8_t>(row);
    StoreLight(keyboard, info, false);
    keyboard->SaveProfile();
    SendSettingsNow();
    keyboard->ReloadCustomGroupColours();
}

void CMainWnd::UpdateKeyboardKeyTexts() {
    for (CTessaronUSBDevice* device : KeyboardDevices()) {
        // This covers all keyboard pages, not just the current one. The cast gives null for a null
        // entry or another type, and such an entry is skipped.
        if (auto* keyboard = dynamic_cast<CTessaronKeyboardDevice*>(device)) {
            keyboard->UpdateKeyTexts();
        }
    }
}
