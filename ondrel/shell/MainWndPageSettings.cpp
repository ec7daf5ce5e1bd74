// The settings the main window edits itself on the mouse pages: DPI stages, the system settings
// block, the cursor-page values and the recoil data's device side. "Store" is: the page's
// setter with the changed block, then the profile saved; "store and send" also sends the
// settings. Rows for a page of another kind do nothing.
#include <algorithm>

#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/ShellFileDialogs.h"
#include "platform/base/TextCase.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// The GetKind value GetCurrentMouse requires before it tries the cast.
constexpr int kKindMouse = 2;

// Layout control names are matched without regard to case throughout the handlers below.
bool Same(std::wstring_view a, const wchar_t* b) {
    return platform::EqualsIgnoringCase(a, b);
}

// Stores one stage's DPI as 16 bits, low byte first: 1600 is 0x0640, so dpiX[0] becomes 0x40 and
// dpiX[1] 0x06. Bits above the sixteenth are dropped. Only dpiX changes, so the stage's other
// values stay as they were.
void SetStageDpi(std::vector<DpiStage>& stages, int stage, int dpi) {
    if (stage < 0) {
        return;
    }
    // A stored list may be shorter than the page's stages. With 3 entries and stage 5 it grows to
    // 6, and entries 3 and 4 are default ones.
    if (stages.size() < static_cast<size_t>(stage) + 1) {
        stages.resize(static_cast<size_t>(stage) + 1, DpiStage{});
    }
    stages[stage].dpiX[0] = static_cast<uint8_t>(dpi & 0xFF);
    stages[stage].dpiX[1] = static_cast<uint8_t>((dpi >> 8) & 0xFF);
}

// The stage index a page control carries must name one of its six stages.
bool IsStage(int stage) {
    return stage >= 0 && stage < CTessaronMouseDevice::kDpiStageCount;
}

}  // namespace

// Gives null for no device, a device of another kind, or a failed cast. The handlers below take
// null to mean that there is no mouse page to act on.
CTessaronMouseDevice* CMainWnd::GetCurrentMouse() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device || device->GetKind() != kKindMouse) {
        return nullptr;
    }
    return dynamic_cast<CTessaronMouseDevice*>(device);
}

// The whole block is replaced, so a caller must start from GetSystemStages and change only its own
// fields; a freshly built block would wipe the others. The setter runs before SaveProfile so that
// the saved profile already holds the change.
void CMainWnd::StoreMouseSettings(CTessaronMouseDevice& mouse, const MouseSystemSettings& settings,
                                  bool send) {
    mouse.SetSystemStages(settings);
    mouse.SaveProfile();
    if (send) {
        mouse.SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
    }
}

// Selects the stage on every mouse page, but reads the sliders of the current page alone and
// stores them in that page's profile.
void CMainWnd::RefreshDpiStagesFromSliders(int stage) {
    CTessaronMouseDevice* current = GetCurrentMouse();
    if (!current || !IsStage(stage)) {
        return;
    }
    for (CTessaronUSBDevice* device : MouseDevices()) {
        if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
            mouse->SelectDpiStage(stage);
        }
    }
    // Starting from the stored list keeps what the sliders do not show, since SetStageDpi
    // overwrites just the two DPI bytes of each stage.
    std::vector<DpiStage> stages = current->GetDPIStages();
    for (int i = 0; i < CTessaronMouseDevice::kDpiStageCount; ++i) {
        const int value = current->GetDpiSliderValue(i);
        current->SetDpiSliderValue(i, value);
        SetStageDpi(stages, i, value);
    }
    // The list is set and saved before the timer is started, so the later send finds the new
    // stages in place.
    current->SetDPIStages(stages);
    current->SaveProfile();
    // The settings go out 4 ms later, from the window's timer.
    SetTimer(m_hWnd, kTimerSendSettings, 4);
}

void CMainWnd::OnDpiEditKillFocus(int stage) {
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    if (!mouse || !IsStage(stage)) {
        return;
    }
    // The typed number is read before the profile is read again, so nothing that step does to the
    // page can replace it.
    const int value = mouse->GetDpiEditValue(stage);
    if (CDeviceProfileUI* profiles = mouse->GetProfileControl()) {
        profiles->ReadSelectedProfile();
    }
    mouse->UpdateProfilePaths();
    mouse->SetDpiSliderValue(stage, value);
    // Fetched after the profile was read, so the change is applied to the list as the profile now
    // has it. With an empty list the slider has moved but nothing is saved or sent; the list is
    // not grown from nothing here.
    std::vector<DpiStage> stages = mouse->GetDPIStages();
    if (stages.empty()) {
        return;
    }
    SetStageDpi(stages, stage, value);
    mouse->SetDPIStages(stages);
    mouse->SaveProfile();
    mouse->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
}

// Takes a control name split into its prefix and number. The page switch is tried first, then the
// keyboard handler, and the mouse settings come last. For most prefixes the number is the value to
// store, but for "DPI_enable_check_" it is the stage. A prefix that matches nothing changes
// nothing.
void CMainWnd::OnPageOptionSelected(const std::wstring& prefix, int n) {
    if (Same(prefix, L"mouse_device_seting_option_")) {
        if (CTessaronMouseDevice* mouse = GetCurrentMouse()) {
            mouse->SelectOptionPage(n);
        }
        return;
    }
    if (OnKeyboardOptionSelected(prefix, n)) {
        return;
    }
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    // The number is narrowed to 16 bits below; without this limit 65536 would be stored as 0.
    if (!mouse || n < 0 || n > 0xFFFF) {
        return;
    }
    const auto value = static_cast<uint16_t>(n);
    MouseSystemSettings settings = mouse->GetSystemStages();
    if (Same(prefix, L"DPI_enable_check_")) {
        if (!IsStage(n)) {
            return;
        }
        // The new state is read from the page, because the number passed in says only which stage
        // was clicked. It goes into the stage list, not into the system settings block copied
        // above.
        const bool enabled = mouse->IsDpiStageEnabled(n);
        mouse->SetDpiStageEnabled(n, enabled);
        std::vector<DpiStage> stages = mouse->GetDPIStages();
        if (stages.size() < static_cast<size_t>(n) + 1) {
            stages.resize(static_cast<size_t>(n) + 1, DpiStage{});
        }
        stages[n].active = enabled ? 1 : 0;
        mouse->SetDPIStages(stages);
        mouse->SaveProfile();
        mouse->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
    } else if (Same(prefix, L"polling_rate_option_")) {
        mouse->SetPollingRateOption(n);
        // Three fields carry the same polling choice and must change together: option 2 puts 2 in
        // all of them.
        settings.field[5] = settings.field[17] = settings.field[18] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"Silent_Altitude_option_")) {
        mouse->SetSilentAltitudeOption(n);
        settings.field[9] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"deep_sleep_option_")) {
        mouse->SetDeepSleepOption(n);
        settings.field[14] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"Linear_Calibration_option_")) {
        mouse->SetLinearCalibrationOption(n);
        settings.field[12] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"motion_sync_option_")) {
        mouse->SetMotionSyncOption(n);
        settings.field[11] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"sensor_lif_option_")) {
        mouse->SetSensorLifOption(n);
        settings.field[10] = value;
        StoreMouseSettings(*mouse, settings, true);
    } else if (Same(prefix, L"receiver_power_option_")) {
        // Saved only: the receiver takes it with the next settings sent.
        settings.field[19] = value;
        mouse->SetSystemStages(settings);
        mouse->SetReceiverPowerOption(n);
        mouse->SaveProfile();
    }
}

// The keyboard handler gets the name first and its result is not looked at, so the mouse checks
// are tried as well. Both mouse checks are saved without sending.
void CMainWnd::OnPageCheckSelected(const std::wstring& name) {
    OnKeyboardCheckSelected(name);
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    if (!mouse) {
        return;
    }
    MouseSystemSettings settings = mouse->GetSystemStages();
    if (Same(name, L"pointer_precision_check")) {
        settings.field[2] = mouse->GetPointerPrecision() ? 1 : 0;
        StoreMouseSettings(*mouse, settings, false);
    } else if (Same(name, L"scrolls_page_check")) {
        // SetScrollSettings takes the flag and the speed together, so both are read before it is
        // called. The speed is stored even while page scrolling is on: speed 3 with the check set
        // gives field 4 = 3 and field 3 = 1.
        const int speed = mouse->GetScrollSpeed();
        const bool page = mouse->GetScrollsPage();
        mouse->SetScrollSettings(page, speed);
        settings.field[4] = static_cast<uint16_t>(speed);
        settings.field[3] = page ? 1 : 0;
        StoreMouseSettings(*mouse, settings, false);
    }
}

// An index of 0 or more means a numbered slider, a negative one a slider known by its name alone.
// The result tells the caller whether the name was recognised here, not whether anything was
// stored.
bool CMainWnd::OnPageSliderChanged(const std::wstring& name, int index) {
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    if (index >= 0) {
        if (!Same(name, L"DPI_slider_")) {
            return false;
        }
        if (mouse && IsStage(index)) {
            const int value = mouse->GetDpiSliderValue(index);
            mouse->SetDpiSliderValue(index, value);
            std::vector<DpiStage> stages = mouse->GetDPIStages();
            SetStageDpi(stages, index, value);
            mouse->SetDPIStages(stages);
            mouse->SaveProfile();
            mouse->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
        }
        // A DPI slider counts as handled even without a mouse page or with a stage out of range.
        return true;
    }
    if (OnKeyboardSliderChanged(name)) {
        return true;
    }
    if (!mouse) {
        return false;
    }
    MouseSystemSettings settings = mouse->GetSystemStages();
    // The cursor page's values are kept in the profile only; nothing is sent for them.
    if (Same(name, L"pointer_speed_slider")) {
        settings.field[1] = static_cast<uint16_t>(mouse->GetPointerSpeed());
    } else if (Same(name, L"scroll_speed_slider")) {
        // Moving the speed slider also ends page scrolling: at 5, field 4 becomes 5 and field 3
        // becomes 0, even if it was 1 before.
        const int speed = mouse->GetScrollSpeed();
        mouse->SetScrollSettings(false, speed);
        settings.field[4] = static_cast<uint16_t>(speed);
        settings.field[3] = 0;
    } else if (Same(name, L"double_click_slider")) {
        settings.field[0] = static_cast<uint16_t>(mouse->GetDoubleClickValue());
    } else {
        // Leaving here skips the store below, so an unknown slider does not cause a profile save.
        return false;
    }
    StoreMouseSettings(*mouse, settings, false);
    return true;
}

// Puts the slider's value back through the page's setter and goes no further; storing, saving and
// sending are left to OnPageSliderChanged.
void CMainWnd::OnPageSliderMoved(const std::wstring& prefix, int index) {
    if (!Same(prefix, L"DPI_slider_") || !IsStage(index)) {
        return;
    }
    if (CTessaronMouseDevice* mouse = GetCurrentMouse()) {
        mouse->SetDpiSliderValue(index, mouse->GetDpiSliderValue(index));
    }
}

void CMainWnd::OnPageItemSelected(const std::wstring& name) {
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    if (!mouse) {
        return;
    }
    MouseSystemSettings settings = mouse->GetSystemStages();
    if (Same(name, L"Dormancy_combo_timeSelect")) {
        // A negative item, such as -1, is stored as 0; the cast alone would turn it into 65535.
        settings.field[6] = static_cast<uint16_t>(std::max(0, mouse->GetDormancyItem()));
    } else if (Same(name, L"Anti_Shake_combo_timeSelect")) {
        settings.field[8] = static_cast<uint16_t>(std::max(0, mouse->GetAntiShakeItem()));
    } else if (Same(name, L"Key_Delay_combo_timeSelect")) {
        // OnPageEditLeft writes this same field, so the later of the two choices is the one that
        // stays.
        settings.field[13] = static_cast<uint16_t>(std::max(0, mouse->GetKeyDelayItem()));
    } else {
        return;
    }
    StoreMouseSettings(*mouse, settings, true);
}

void CMainWnd::OnPageEditLeft(const std::wstring& name) {
    if (!Same(name, L"Key_Delay_edit_timeSet")) {
        return;
    }
    CTessaronMouseDevice* mouse = GetCurrentMouse();
    if (!mouse) {
        return;
    }
    // The value stored and sent is the one the edit shows, kept within 2 to 50 ms, so the
    // device never gets a delay the page would not show.
    const int value = std::clamp(mouse->GetKeyDelayValue(), CTessaronMouseDevice::kKeyDelayMin,
                                 CTessaronMouseDevice::kKeyDelayMax);
    // The limited value goes back to the page as well, so the edit and field 13 agree: 1 becomes
    // 2, and 80 becomes 50.
    mouse->SetKeyDelayValue(value);
    MouseSystemSettings settings = mouse->GetSystemStages();
    settings.field[13] = static_cast<uint16_t>(value);
    StoreMouseSettings(*mouse, settings, true);
}

// Goes through all mouse pages, not just the current one, so a page opened later already has its
// texts in the new language. The keyboard texts have their own call.
void CMainWnd::RefreshKeyTextsAfterLanguage() {
    for (CTessaronUSBDevice* device : MouseDevices()) {
        if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
            mouse->RefreshKeyInfoTexts();
        }
    }
    UpdateKeyboardKeyTexts();
}

void CMainWnd::SendShootData() {
    if (CTessaronMouseDevice* mouse = GetCurrentMouse()) {
        mouse->SendShootData();
    }
}

// The shoot panel is asked for only while a mouse page is current. A cancelled dialog or an empty
// path leaves the data as it was.
void CMainWnd::ImportGunData() {
    CShootControlUI* shoot = GetCurrentMouse() ? ShootPanel() : nullptr;
    if (!shoot) {
        return;
    }
    std::wstring path;
    if (ShowOpenFileDialog(kShootFileFilter, m_hWnd, path, 0) && !path.empty()) {
        (void)shoot->ImportGunData(path);
    }
}

void CMainWnd::ExportGunData() {
    CShootControlUI* shoot = GetCurrentMouse() ? ShootPanel() : nullptr;
    if (!shoot) {
        return;
    }
    std::wstring path;
    if (ShowSaveFileDialog(kShootFileFilter, m_hWnd, path, 0) && !path.empty()) {
        (void)shoot->ExportGunData(path);
    }
}
