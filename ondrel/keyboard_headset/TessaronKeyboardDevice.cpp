// The keyboard page: construction, building the page, connection and synchronisation, profile
// load and refresh, key selection, the device side and the live frame. The option controls,
// the custom colour groups and the music input are in TessaronKeyboardDeviceSettings.cpp.
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"

#include <algorithm>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/PageLists.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "ondrel/keyboard_headset/KeyLayoutTable.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CContainerUI;
using platform::ui::CControlUI;

// Static, so one slot serves the whole class. OnInputReportCode leaves a defaults request here and
// OnDeviceSyncRequest takes it out with exchange(0), so one request resets the profile once.
std::atomic<uint16_t> CTessaronKeyboardDevice::rememberedSyncCode_{0};

namespace {

// With these two types, value1 is an index into macroNames; PruneMacroKeys relies on that to find
// keys whose macro is gone.
constexpr uint8_t kMacroRun = 0x70;
constexpr uint8_t kMacroRepeat = 0x71;
constexpr const wchar_t* kKeyLightArea = L"keyboard_device_key_light";
// The page's own tabs and the function page each shows.
struct PageTab {
    const wchar_t* name;
    int function;
};
// The numbers are also tested elsewhere: 1 is the lighting page in SelectFunctionPage and
// ShowFrameOnLedButtons, 2 is the keys page. Renumbering a tab means changing those tests too.
constexpr PageTab kPageTabs[] = {{L"kb_tab_light", 1},
                                 {L"kb_tab_keys", 2},
                                 {L"kb_tab_macros", 3},
                                 {L"kb_tab_system", 4}};

}  // namespace

CTessaronKeyboardDevice::CTessaronKeyboardDevice() {
    kind_ = kKind;
    SetInputKinds(kInputCable, kInputReceiverLink);
    SetLightExitText("KB灯光线程设定退出");
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
}

CTessaronKeyboardDevice::~CTessaronKeyboardDevice() {
    // The window's notifications must not reach a page that is gone.
    if (notifierManager_) {
        notifierManager_->RemoveNotifier(this);
    }
    // The threads read this class's members: they end before any goes.
    StopAllThreads();
}

// Null when the page has no manager yet or holds no such control; callers treat each control as
// optional and test the result.
CControlUI* CTessaronKeyboardDevice::Find(const std::wstring& name) {
    return GetManager() ? GetManager()->FindSubControlByName(this, name) : nullptr;
}

// The sender is looked up again by its own name under this page, so a control of the same name
// elsewhere in the window does not switch tabs here. The message goes on to the base class in
// either case.
void CTessaronKeyboardDevice::Notify(platform::ui::TNotifyUI& msg) {
    // The page switches its own tabs; everything else goes to the main window.
    if (msg.pSender && msg.sType == platform::ui::DUI_MSGTYPE_SELECTCHANGED && Find(msg.pSender->GetName()) == msg.pSender) {
        for (const PageTab& tab : kPageTabs) {
            if (msg.pSender->GetName() == tab.name) {
                SelectFunctionPage(tab.function);
            }
        }
    }
    CTessaronUSBDevice::Notify(msg);
}

// Building the page.

int CTessaronKeyboardDevice::InitDevicePage() {
    // The manager is remembered for two reasons: a second call does not register the page twice,
    // and the destructor removes it from the same manager it was added to.
    if (GetManager() && !notifierManager_) {
        notifierManager_ = GetManager();
        notifierManager_->AddNotifier(this);
    }
    BuildDevicePage();
    return 0;
}

// Sorts the drawing's buttons into two arrays by their user data: "key_12" goes to keyButtons_[12]
// and "light_12" to ledButtons_[12]. The arrays are not grown here, so an index past their size is
// dropped, and a repeated index leaves the last button in the slot.
void CTessaronKeyboardDevice::FileKeyLightArea(CContainerUI* area) {
    for (int i = 0; i < area->GetCount(); ++i) {
        CControlUI* child = area->GetItemAt(i);
        // The class name is checked before the static_cast below, which would accept any control
        // unchecked.
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        if (!SplitNameIndex(child->GetUserData(), prefix, index) || index < 0) {
            continue;
        }
        if (platform::EqualsIgnoringCase(prefix, L"key_") &&
            index < static_cast<int>(keyButtons_.size())) {
            keyButtons_[static_cast<size_t>(index)] = button;
        } else if (platform::EqualsIgnoringCase(prefix, L"light_") &&
                   index < static_cast<int>(ledButtons_.size())) {
            ledButtons_[static_cast<size_t>(index)] = button;
            // An LED button starts white at full level, until the first frame is shown on it.
            button->SetLight(0xFFFFFF, 255, true);
        }
    }
}

// Without a page layout the key and LED counts go to zero and the button lists are emptied;
// without the drawing area nothing is built. After that each panel is set up only if the layout
// has it, so the control pointers may stay null and later code tests them.
void CTessaronKeyboardDevice::BuildDevicePage() {
    if (pageXmlName_.empty()) {
        keyCount_ = 0;
        light_.SetLedCount(0);
        keyButtons_.clear();
        ledButtons_.clear();
        return;
    }
    CControlUI* found = Find(kKeyLightArea);
    auto* area = found ? static_cast<CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
    if (!area) {
        return;
    }
    FileKeyLightArea(area);
    if (!selectPanel_) {
        selectPanel_ = area;
    }
    if (auto* profiles = Find(L"DeviceProfileItem")) {
        profileControl_ = static_cast<CDeviceProfileUI*>(profiles);
        profileControl_->SetDeviceKind(kKind);
        profileControl_->SetFolders(GetUserDataDir(), GetDefaultProfilePath());
        profileControl_->InitProfileList();
        profileControl_->SelectOptionTab(1);
        // The list's selected UUID becomes the profile name before LoadSelectedProfile runs,
        // because UpdateProfilePaths builds the profile's file path from that name.
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    if (auto* light = Find(L"LightControlItem")) {
        lightControl_ = static_cast<CLightControlUI*>(light);
        lightControl_->SetDeviceKind(kKind);
        LoadMacroAndLightLists();
        LightModeList modes;
        modes.names = defaultLightNames;
        modes.visibleFlags.assign(defaultLightVisible.begin(), defaultLightVisible.end());
        modes.brightnessMax = 4;
        // The range of 0 to 4 belongs with the 4 - window[3] conversion in ReadDeviceSettings;
        // changing one without the other would shift the speeds.
        modes.speedMax = 4;
        lightControl_->SetModeList(modes);
    }
    if (auto* macros = Find(L"MacroControlItem")) {
        macroControl_ = static_cast<CMacroControlUI*>(macros);
        macroControl_->SetMacroFolder(GetUserDataDir());
        macroControl_->LoadMacroList();
    }
    if (auto* keys = Find(L"KeySetControlItem")) {
        keySetControl_ = static_cast<CKeySetControlUI*>(keys);
        keySetControl_->InitControls();
        keySetControl_->SetFunctionFilter(kKind);
        keySetControl_->ShowKeySetLayout(false);
        keySetControl_->SetOwnerWindow(mainWindow_);
        // The macro panel is set up above this one so that its names are already loaded when they
        // are handed over here.
        if (macroControl_) {
            keySetControl_->SetMacroList(macroControl_->GetMacroNames());
        }
    }
}

// Connection and synchronisation.

void CTessaronKeyboardDevice::ReadDeviceInfo() {
    // The maps go to the effects only after a successful read; after a failed one the effects keep
    // the maps they had.
    if (records_.ReadDeviceInfo()) {
        PassLedMapsToEffects();
    }
}

void CTessaronKeyboardDevice::PassLedMapsToEffects() {
    effects_.SetLedMaps(records_.KeyPositions(), records_.LightPositions());
}

// The order decides which values win. The LED maps come first, since starting a mode may need
// them. The profile is loaded next and the keyboard's own settings are laid over it, so the
// keyboard wins where both hold a value, and the profile's values stand if that read fails. The
// controls are then filled, and the light thread starts last, on complete settings.
void CTessaronKeyboardDevice::OnDeviceConnected() {
    ReadDeviceInfo();
    LoadSelectedProfile();
    int active = 0;
    ReadDeviceSettings(active);
    RefreshFromProfile();
    StartLightThread();
}

// Sorts a report code by range and hands over only what is cheap or needs no controls. A key code
// is the range's base plus the key number: kCodeKeyPress + 0x1E reaches the effects as a press of
// key 0x1E. Profile switches and synchronisation are parked in atomics for OnDeviceSyncRequest to
// pick up.
void CTessaronKeyboardDevice::OnInputReportCode(int kind, uint16_t code) {
    if (code == kCodeSyncRequest || code == kCodeSyncRequest2) {
        if (code == kCodeDefaultsRequest) {
            rememberedSyncCode_.store(code);
        }
        // Set before the base class is told, so the synchronisation finds the flag however soon it
        // runs.
        pendingSync_.store(true);
        CTessaronUSBDevice::OnInputReportCode(kind, code);
    } else if (code >= kCodeKeyPress && code < kCodeKeyPress + 0x100) {
        // Key events come on the cable's interface only; the effects take their own lock.
        if (kind == kInputCable) {
            effects_.OnKeyEvent(code - kCodeKeyPress, KeyboardLightEffects::kPress);
        }
    } else if (code >= kCodeKeyRelease && code < kCodeKeyRelease + 0x100) {
        if (kind == kInputCable) {
            effects_.OnKeyEvent(code - kCodeKeyRelease, KeyboardLightEffects::kRelease);
        }
    } else if ((code >> 8) == 0x10 || (code >> 8) == 0x11) {
        // The page's controls change on the UI thread: the sync timer's tick shows the switch.
        pendingSwitchCode_.store(code);
        ArmOptionTimer(kSyncRequestTimerId, GetSyncPeriodMs());
    }
}

// Both pending values are taken with exchange, so a report that arrives during this call is kept
// for the next one. A switch alone updates the page and stops; a switch together with a sync
// request does both; with neither pending, the full synchronisation still runs.
void CTessaronKeyboardDevice::OnDeviceSyncRequest() {
    const int switchCode = pendingSwitchCode_.exchange(0);
    const bool syncAsked = pendingSync_.exchange(false);
    if (switchCode != 0) {
        OnProfileSwitchReport(static_cast<uint16_t>(switchCode));
        if (!syncAsked) {
            return;
        }
    }
    // The profile is reset before it is loaded, so the load picks up the defaults. The keyboard's
    // settings are read afterwards and again go over the loaded ones.
    if (rememberedSyncCode_.exchange(0) == kCodeDefaultsRequest) {
        if (profileControl_) {
            profileControl_->ResetProfile();
        }
        LoadSelectedProfile();
        ResetKeyButtons();
    }
    int active = 0;
    ReadDeviceSettings(active);
    RefreshFromProfile();
}

// The low nibble is the profile; with high byte 0x11 the next nibble goes into byte 17 of the kept
// record. Code 0x1132 gives profile 2 and byte 17 = 3, while 0x1002 gives profile 2 and leaves
// byte 17 alone.
void CTessaronKeyboardDevice::OnProfileSwitchReport(uint16_t code) {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    const int high = code >> 8;
    const int low = code & 0xFF;
    if (high != 0x10 && high != 0x11) {
        return;
    }
    lightState_.activeProfile = static_cast<uint8_t>(low & 0x0F);
    if (high == 0x11) {
        records_.SettingsRecord()[17] = static_cast<uint8_t>(low >> 4);
    }
    RefreshFromProfile();
}

// Reads the keyboard's settings window into the kept record, lightState_, light_, systemStages_
// and the profile, which it also saves. Returns 1 after a read and 0 when nothing was read.
// Synchronised lighting is switched off first, even if the read then fails.
int CTessaronKeyboardDevice::ReadDeviceSettings(int& activeProfile) {
    commandChannel_.SetLightSync(0);
    int active = lightState_.activeProfile;
    CKeyboardDeviceRecords::SettingsWindow window{};
    if (!records_.ReadSettingsWindow(active, window)) {
        // Nothing read: the page, the kept record and the profile keep their values, and the
        // caller learns that nothing was read.
        activeProfile = lightState_.activeProfile;
        return 0;
    }
    lightState_.activeProfile = static_cast<uint8_t>(active);
    activeProfile = active;
    // Turns the keyboard's mode code into the page's mode number: if lightModeCodes[3] equals the
    // byte, it becomes 3. The break is needed because the loop compares against the byte it has
    // just changed, and a later code could match the new value. A code that is not in the table
    // stays as it is.
    for (size_t i = 0; i < lightModeCodes.size(); ++i) {
        if (lightModeCodes[i] == window[1]) {
            window[1] = static_cast<uint8_t>(i);
            break;
        }
    }
    window[16] = 0;
    // The record is kept with the page's mode number in byte 1, not the keyboard's code;
    // lightModeCodes goes along to BuildSettingsWindow when the settings are written back.
    records_.SettingsRecord() = window;

    lightState_.mode = window[1];
    lightState_.brightness = window[2];
    // The keyboard counts speed the other way round from the page: its 0 is the page's 4, its 3
    // the page's 1.
    lightState_.speed = static_cast<uint8_t>(4 - window[3]);
    lightState_.direction = window[4];
    lightState_.multiColor = window[5];
    lightState_.red = window[6];
    lightState_.green = window[7];
    lightState_.blue = window[8];
    lightState_.zzccMode = window[18];
    lightState_.customGroup = window[25];

    // Starts from the current settings, so whatever the window does not carry keeps its value. The
    // old mode is kept aside to tell below whether the mode changed.
    LightInfo info = light_.Settings();
    const uint8_t before = info.mode;
    if (lightState_.mode == CKeyboardDeviceRecords::kHostModeCode) {
        // The keyboard shows frames the page sends: the page's mode stays.
        lightState_.mode = info.mode;
    } else {
        info.mode = lightState_.mode;
    }
    info.brightness = lightState_.brightness;
    info.speed = lightState_.speed;
    info.direction = lightState_.direction;
    info.multiColor = lightState_.multiColor;
    info.red = lightState_.red;
    info.green = lightState_.green;
    info.blue = lightState_.blue;
    info.zzccMode = lightState_.zzccMode;
    info.customGroup = lightState_.customGroup;
    light_.SetSettings(info);
    // A mode is started when its number changed. The custom colour mode is started each time,
    // since its group can change while the number stays the same. SetSettings has to come first
    // because RunModeStart takes the mode from light_.
    if (info.mode != before || info.mode == kCustomColourMode) {
        RunModeStart(true);
    }
    // Only these three flags come from the keyboard. Repeat rate, repeat delay and polling rate
    // keep what the profile put into systemStages_, so the profile has to be loaded before this
    // runs.
    systemStages_.wFlag = window[19];
    systemStages_.key6Flag = window[20];
    systemStages_.winFlag = window[21];
    profile_.SetSystemStages(systemStages_);
    profile_.SetLightInfo(info);
    profile_.SaveProfile();
    return 1;
}

// Asks only while powerValue_ is 0, and checks the open channel before querying the link.
void CTessaronKeyboardDevice::QueryPowerState() {
    if (!commandChannel_.IsOpen() || powerValue_ != 0 || !commandChannel_.QueryLinkState()) {
        return;
    }
    std::array<uint8_t, 6> power{};
    if (commandChannel_.ReadPowerState(power, static_cast<uint32_t>(power.size()), 0) !=
        kVendorResultSuccess) {
        return;
    }
    // Byte 3 of the answer is replaced by the link kind, 1 in receiver mode and 0 otherwise,
    // before the power view sees it. Byte 4 goes to the main window as the message's first
    // parameter.
    power[3] = commandChannel_.IsReceiverMode() ? 1 : 0;
    if (powerView_) {
        powerView_->SetPowerStatus(power.data(), power.size());
    }
    if (mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_POWER_MSG, power[4], 0);
    }
}

// Answers for the receiver link only: with an open channel that is not in receiver mode the result
// is 0 as well.
int CTessaronKeyboardDevice::IsLinkAlive() {
    return commandChannel_.IsOpen() && commandChannel_.IsReceiverMode() &&
                   commandChannel_.QueryLinkState()
               ? 1
               : 0;
}

// Profile.

int CTessaronKeyboardDevice::LoadSelectedProfile() {
    UpdateProfilePaths();
    profile_.LoadDeviceSection(profile_.GetProfilePath());
    keyList_ = profile_.GetKeyList();
    ApplyLightSettings();
    systemStages_ = profile_.GetSystemStages();
    return 1;
}

void CTessaronKeyboardDevice::ResetToDefaults() {
    profile_.LoadDeviceSection(GetDefaultProfilePath());
    keyList_ = profile_.GetKeyList();
    ApplyLightSettings();
    systemStages_ = profile_.GetSystemStages();
    SaveProfile();
    RefreshFromProfile();
}

void CTessaronKeyboardDevice::RunModeStart(bool fromKeyboard) {
    effects_.StartMode(light_.Settings().mode, fromKeyboard ? KeyboardLightEffects::SettingsSource::Keyboard
                                                            : KeyboardLightEffects::SettingsSource::Profile);
}

// Copies the profile's lighting into light_, the effects and lightState_. The previous mode is
// read before lightState_ is overwritten, otherwise a change could not be noticed. The config is
// loaded before the custom effects are taken from it.
int CTessaronKeyboardDevice::ApplyLightSettings() {
    const uint8_t previous = lightState_.mode;
    const LightInfo info = profile_.GetLightInfo();
    light_.SetSettings(info);
    audioLightInfo_ = profile_.GetAudioLightInfo();
    effects_.SetAudioLightInfo(audioLightInfo_);
    lightState_.mode = info.mode;
    lightState_.brightness = info.brightness;
    lightState_.speed = info.speed;
    lightState_.multiColor = info.multiColor;
    lightState_.red = info.red;
    lightState_.green = info.green;
    lightState_.blue = info.blue;
    lightState_.customGroup = info.customGroup;
    if (info.mode != previous || info.mode == kCustomColourMode) {
        RunModeStart(false);
    }
    light_.SetLedEffects(profile_.GetLightList());
    effects_.AfterProfileLightSettings(info.mode);
    profile_.LoadConfig(profile_.GetConfigPath());
    light_.SetCustomEffects(profile_.GetCustomLightEffects());
    return 1;
}

void CTessaronKeyboardDevice::LoadMacroAndLightLists() { LoadPageLists(*this, L"macro.config"); }

// Fills the controls from light_, audioLightInfo_, systemStages_ and keyList_ and does not load
// the profile itself, so callers bring those up to date first. As it changes controls, it belongs
// on the UI thread.
void CTessaronKeyboardDevice::RefreshFromProfile() {
    LoadMacroAndLightLists();
    UpdateKeyTexts();
    if (lightControl_) {
        lightControl_->SetLightInfo(light_.Settings());
        lightControl_->SetAudioLightInfo(audioLightInfo_);
    }
    SetCustomGroup(light_.Settings().customGroup);
    SetWinLockOption(systemStages_.winFlag != 0);
    SetWFlagOption(systemStages_.wFlag != 0);
    SetKey6FlagOption(systemStages_.key6Flag != 0);
    SetRepeatRate(systemStages_.repeat);
    SetRepeatDelayOption(systemStages_.repeatDelay);
    ClearRepeatInput();
    ShowRepeatInputTip();
    SetPollingRateOption(systemStages_.pollingRate);
    RefreshKeyButtons();
}

// Puts keys back to their defaults when their macro index no longer exists. With three macros the
// indexes 0 to 2 stay and a key with value1 = 3 is reset; with none, every macro key is reset. The
// list is reloaded first so that the count is current.
void CTessaronKeyboardDevice::PruneMacroKeys() {
    LoadMacroAndLightLists();
    const size_t count = macroNames.size();
    bool changed = false;
    for (KeyListEntry& entry : keyList_) {
        if ((entry.current.type == kMacroRun || entry.current.type == kMacroRepeat) &&
            entry.current.value1 >= count) {
            entry.current = entry.defaults;
            changed = true;
        }
    }
    if (changed) {
        // SetKeyList takes its argument by value, so passing the member itself hands over a copy
        // and the move inside does not empty the list.
        SetKeyList(keyList_);
    }
    LoadMacroAndLightLists();
    if (changed) {
        UpdateKeyTexts();
    }
}

// The names are appended directly to the folder, which therefore has to end with a separator: the
// name "abc" gives the folder followed by "abc.Json".
void CTessaronKeyboardDevice::UpdateProfilePaths() {
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    profile_.SetProfilePath(GetUserDataDir() + profileName_ + L".Json");
    profile_.SetConfigPath(GetUserDataDir() + configName_ + L".config");
}

std::wstring CTessaronKeyboardDevice::GetProfilePath() { return profile_.GetProfilePath(); }

void CTessaronKeyboardDevice::SaveProfile() { profile_.SaveProfile(); }

void CTessaronKeyboardDevice::SetDeviceIndex(int index) {
    CTessaronUSBDevice::SetDeviceIndex(index);
    // The page keeps its real index, but the profile is given index 0 whatever that index is.
    profile_.SetDeviceIndex(0);
}

// The profile gets what light_ holds after the base class has applied the settings, not the
// argument itself.
void CTessaronKeyboardDevice::SetLightSettings(LightInfo info) {
    CTessaronUSBDevice::SetLightSettings(info);
    profile_.SetLightInfo(light_.Settings());
}

void CTessaronKeyboardDevice::SetAudioLightInfo(AudioLightInfo info) {
    CTessaronUSBDevice::SetAudioLightInfo(info);
    profile_.SetAudioLightInfo(audioLightInfo_);
    effects_.SetAudioLightInfo(audioLightInfo_);
}

// Switches the page and brings what depends on it into line. The Fn key's button is enabled on
// page 1 and disabled on page 2; pages 3 and 4 leave it as it was.
void CTessaronKeyboardDevice::SelectFunctionPage(int function) {
    CTessaronUSBDevice::SelectFunctionPage(function);
    if (static_cast<size_t>(kFnKeyButton) < keyButtons_.size() && keyButtons_[kFnKeyButton]) {
        if (function == 1) {
            keyButtons_[kFnKeyButton]->SetEnabled(true);
        } else if (function == 2) {
            keyButtons_[kFnKeyButton]->SetEnabled(false);
        }
    }
    // Under the drawing: the painting buttons on the lighting page, a hint on the keys page.
    if (CControlUI* lower = Find(L"kb_lower_switch")) {
        if (auto* tabs = static_cast<platform::ui::CTabLayoutUI*>(lower->GetInterface(L"TabLayout"))) {
            tabs->SelectItem(function == 1 ? 0 : 1);
        }
    }
    for (const PageTab& tab : kPageTabs) {
        if (tab.function == function) {
            // A tab that is already selected is left alone, so a call that came from Notify does
            // not select its own tab again.
            if (auto* option = Option(tab.name); option && !option->IsSelected()) {
                option->Selected(true, false);
            }
        }
    }
    // Changing the page clears an earlier write failure, except a macro failure, which
    // ShowWriteFailure keeps visible.
    ShowWriteFailure(false);
    // The drawing shows the lights on the lighting page only. The frame itself may not change
    // with the page (a custom colour group stands still), so the output timer would repaint
    // nothing: the buttons follow the page at once.
    if (IsLightOutputOn()) {
        ShowFrameOnLedButtons();
        RepaintChangedLights();
    }
}

// Keys.

void CTessaronKeyboardDevice::SetKeyList(std::vector<KeyListEntry> list) {
    keyList_ = std::move(list);
    profile_.SetKeyList(keyList_);
}

void CTessaronKeyboardDevice::SetOtherKeyList(std::vector<KeyListEntry> list) {
    otherKeyList_ = std::move(list);
    profile_.SetOtherKeyList(otherKeyList_);
}

// Without a valid selected key the assignment is dropped. Otherwise the page's list and the
// profile's change together; sending to the keyboard is a separate call.
void CTessaronKeyboardDevice::SetSelectedKeyAssignment(KeyListEntry entry) {
    if (selectedKey_ < 0 || selectedKey_ >= static_cast<int>(keyList_.size())) {
        return;
    }
    keyList_[static_cast<size_t>(selectedKey_)] = entry;
    profile_.SetKeyList(keyList_);
}

void CTessaronKeyboardDevice::ResetKeyButtons() {
    for (CDeviceKeyButtonUI* button : keyButtons_) {
        if (button) {
            button->SetKeySetFlag(1);
            button->SetKeyUnsetFlag(1);
            button->SetSelectFlag(0);
        }
    }
}

// Flag 1 means the key is at its default and 0 that it was reassigned. A button with no entry in
// the list gets 0 too. Any selection is cleared.
void CTessaronKeyboardDevice::RefreshKeyButtons() {
    for (size_t i = 0; i < keyButtons_.size(); ++i) {
        if (CDeviceKeyButtonUI* button = keyButtons_[i]) {
            const bool atDefault = i < keyList_.size() && keyList_[i].current == keyList_[i].defaults;
            button->SetKeySetFlag(atDefault ? 1 : 0);
            button->SetKeyUnsetFlag(1);
            button->SetSelectFlag(0);
        }
    }
}

// Moves the selection to one key while reassigned keys keep their mark. keySetFlag picks which of
// the button's two flags is used, so both key lists share the logic. Example: key 4 is selected,
// then key 7. Key 7 gets flag 0 and the selection; key 4 returns to flag 1 and unselected if it is
// at its default, but keeps its flag and selection if it was reassigned.
void CTessaronKeyboardDevice::SelectButtons(int index, const std::vector<KeyListEntry>& list,
                                            bool keySetFlag) {
    for (size_t i = 0; i < keyButtons_.size(); ++i) {
        CDeviceKeyButtonUI* button = keyButtons_[i];
        if (!button || i >= list.size()) {
            continue;
        }
        const KeyListEntry& entry = list[i];
        const bool atDefault = entry.current == entry.defaults;
        const bool isNew = static_cast<int>(i) == index;
        const int flag = keySetFlag ? button->GetKeySetFlag() : button->GetKeyUnsetFlag();
        const auto setFlag = [&](int value) {
            if (keySetFlag) {
                button->SetKeySetFlag(value);
            } else {
                button->SetKeyUnsetFlag(value);
            }
        };
        if (button->GetSelectFlag() == 0) {
            if (isNew) {
                setFlag(0);
                button->SetSelectFlag(1);
            } else if (flag != 0) {
                // Only a nonzero flag is rewritten; an unselected key whose flag is 0 stays
                // marked.
                setFlag(1);
                button->SetSelectFlag(0);
            }
        } else if (isNew) {
            // Selecting a selected key again releases it, but only if it is at its default. For
            // the first list the extra value has to match as well; for the other list it is not
            // looked at.
            const bool sameExtra = keySetFlag || entry.current.extra == entry.defaults.extra;
            if (atDefault && sameExtra) {
                setFlag(1);
                button->SetSelectFlag(0);
            } else {
                setFlag(0);
                button->SetSelectFlag(1);
            }
        } else if (atDefault) {
            setFlag(1);
            button->SetSelectFlag(0);
        }
    }
}

// The assignment panel is shown even for an index outside the list; the buttons and the shown
// function then stay as they were.
void CTessaronKeyboardDevice::SelectKey(int keyIndex) {
    CTessaronUSBDevice::SelectKey(keyIndex);
    if (keySetControl_) {
        keySetControl_->ShowKeySetLayout(true);
    }
    if (keyIndex < 0 || keyIndex >= static_cast<int>(keyList_.size())) {
        return;
    }
    SelectButtons(keyIndex, keyList_, false);
    if (keySetControl_) {
        keySetControl_->SetKeyFunction(keyList_[static_cast<size_t>(keyIndex)]);
    }
}

void CTessaronKeyboardDevice::SelectOtherKey(int index) {
    CTessaronUSBDevice::SelectOtherKey(index);
    if (keySetControl_) {
        keySetControl_->ShowKeySetLayout(true);
    }
    if (index < 0 || index >= static_cast<int>(otherKeyList_.size())) {
        return;
    }
    SelectButtons(index, otherKeyList_, true);
}

// Device writes.

void CTessaronKeyboardDevice::ShowWriteFailure(bool failed) {
    if (CControlUI* tip = Find(L"device_tishi_info")) {
        tip->SetVisible(failed || macroWriteFailed_);
    }
}

// Writes the settings window, built on the kept record with the profile's system and light
// settings laid over it. A closed channel returns 1, as a completed write does, whereas the key
// list methods return 0 in that case. The unnamed parameters are not used.
int CTessaronKeyboardDevice::SendDeviceSettings(int profileIndex, int byte0, int, int, int) {
    if (!commandChannel_.IsOpen()) {
        return 1;
    }
    const auto window = CKeyboardDeviceRecords::BuildSettingsWindow(
        records_.SettingsRecord(), profile_.GetSystemStages(), profile_.GetLightInfo(),
        lightModeCodes, static_cast<uint8_t>(byte0));
    const int written = records_.WriteSettingsWindow(profileIndex, window);
    ShowWriteFailure(written != kVendorResultSuccess);
    if (written == kVendorResultSuccess) {
        return 1;
    }
    // The profile keeps the user's settings; the caller learns that the keyboard has not.
    platform::DebugOutput("keyboard: the keyboard did not take the settings; the profile keeps them\n");
    // "Nothing done" is turned into a write failure, so the caller does not mistake settings that
    // never arrived for a harmless result.
    return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
}

std::vector<int> CTessaronKeyboardDevice::GetMacroList() {
    const int macroCount =
        static_cast<int>(CKeyboardDeviceRecords::ReadMacroInfo(GetUserDataDir()).size());
    return records_.MacroReferences(keyList_, macroCount);
}

// Returns 1 only when the table was written. The macro count is read afresh from the user data
// folder for building the table; the last argument of WriteKeyTable selects this table or, in
// SendOtherKeyList, the second one.
int CTessaronKeyboardDevice::SendKeyList(int profileIndex, std::vector<KeyListEntry> list) {
    if (!commandChannel_.IsOpen()) {
        return 0;
    }
    const int macroCount =
        static_cast<int>(CKeyboardDeviceRecords::ReadMacroInfo(GetUserDataDir()).size());
    const int written =
        records_.WriteKeyTable(profileIndex, records_.BuildKeyTable(list, macroCount), false);
    ShowWriteFailure(written != kVendorResultSuccess);
    return written == kVendorResultSuccess ? 1 : 0;
}

int CTessaronKeyboardDevice::SendCurrentKeyList(int profileIndex) {
    return SendKeyList(profileIndex, keyList_);
}

int CTessaronKeyboardDevice::SendOtherKeyList(int profileIndex, std::vector<KeyListEntry> list) {
    if (!commandChannel_.IsOpen()) {
        return 0;
    }
    const int written = records_.WriteKeyTable(profileIndex, records_.BuildSecondKeyTable(list), true);
    ShowWriteFailure(written != kVendorResultSuccess);
    return written == kVendorResultSuccess ? 1 : 0;
}

int CTessaronKeyboardDevice::SendCurrentOtherKeyList(int profileIndex) {
    return SendOtherKeyList(profileIndex, otherKeyList_);
}

int CTessaronKeyboardDevice::SendMacros(std::vector<int> macros) {
    // A block the keyboard did not take is shown on the page until a later block goes through;
    // the result stays 0, so the caller sends the key list and saves the profile.
    bool writeFailed = false;
    const int result = records_.SendMacros(macros, GetUserDataDir(), &writeFailed);
    // Stored before the tip is updated, because ShowWriteFailure reads it. Clearing it does not
    // hide the tip by itself; the next ShowWriteFailure(false), such as after a good key list
    // write, does.
    macroWriteFailed_ = writeFailed;
    if (writeFailed) {
        ShowWriteFailure(true);
    }
    return result;
}

// The live frame.

void CTessaronKeyboardDevice::ShowFrameOnLedButtons() {
    const bool shown = GetFunctionPage() == 1;
    for (size_t i = 0; i < ledButtons_.size(); ++i) {
        CDeviceKeyButtonUI* button = ledButtons_[i];
        if (!button) {
            continue;
        }
        if (shown && button->IsVisible()) {
            const uint32_t entry = light_.GetLedColor(static_cast<int>(i));
            button->SetLight(PackFrameEntryForButton(entry), static_cast<int>(entry >> 24), true);
        } else {
            button->SetLight(0, 0, true);
        }
    }
}

// Each frame goes to the drawing, but only the music and level modes are also written to the
// keyboard. After a failed write it pauses, so that a keyboard that does not answer is not flooded
// with frames.
void CTessaronKeyboardDevice::OutputLightFrame() {
    if (!IsLightOutputOn()) {
        return;
    }
    ShowFrameOnLedButtons();
    const uint8_t mode = light_.Settings().mode;
    if (mode == CKeyboardDeviceRecords::kMusicMode || mode == CKeyboardDeviceRecords::kLevelMode) {
        if (records_.WriteLightFrame(records_.BuildColourBlock(light_, true)) != kVendorResultSuccess) {
            PauseAfterFailedWrite();
        }
    }
}

// Has to name the same modes as OutputLightFrame. LightThreadTurn uses it to pick the pace, and a
// mode missing here would reach the keyboard only at the slower preview pace.
bool CTessaronKeyboardDevice::SendsLightFramesToDevice() const {
    const uint8_t mode = light_.Settings().mode;
    return IsLightOutputOn() &&
           (mode == CKeyboardDeviceRecords::kMusicMode || mode == CKeyboardDeviceRecords::kLevelMode);
}

void CTessaronKeyboardDevice::LightThreadTurn(platform::Event& stop) {
    // A pass every millisecond: nothing while the keyboard is away (resting) or while
    // synchronised lighting drives it; otherwise a frame of the light mode once its period of
    // ticks has passed (ticks follow the clock, not the passes), or the light sequence on every
    // pass for the modes without a frame of their own; the per-LED effects over every frame.
    //
    // Frames that only show on the preview are seen at most once per kPreviewRepaintMs, so
    // while the preview is seen the thread wakes at that pace and runs, one after the other,
    // the passes of the milliseconds that went by meanwhile: every effect keeps its pace (the
    // light sequence and the per-LED effects count passes), and only the last frame is drawn.
    // Frames the keyboard itself shows (music, companion colour) keep a pass a millisecond.
    if (!commandChannel_.IsOpen()) {
        (void)stop.Wait(kLightRestingMs);
        // Marks that the time since the last pass does not count: the next turn runs one pass
        // instead of catching up on the time spent resting.
        lightPassesResume_ = true;
        return;
    }
    if (commandChannel_.IsLightSync()) {
        lightPassesResume_ = true;
        return;
    }
    const auto now = static_cast<uint32_t>(platform::GetClock().NowMs());
    const bool batched = !SendsLightFramesToDevice() && !LightRests();
    uint32_t passes = 1;
    // The unsigned difference stays right when the 32-bit millisecond count wraps: now = 5 and
    // last = 0xFFFFFFFB give 10. A difference of 0 still runs one pass.
    if (batched && !lightPassesResume_) {
        // A thread held up for long runs one late batch, not every pass it missed.
        passes = std::clamp<uint32_t>(now - lastLightPassMs_, 1u, kMostPassesPerTurn);
    }
    // Each pass gets its own millisecond, oldest first: with now = 1000 and three passes they are
    // 998, 999 and 1000. If the count was capped, the most recent milliseconds are the ones run.
    for (uint32_t left = passes; left > 0; --left) {
        LightPass(now - (left - 1));
    }
    lastLightPassMs_ = now;
    // After an unbatched turn the first batched one starts with a single pass.
    lightPassesResume_ = !batched;
    if (batched) {
        SetLightWaitMs(kPreviewTurnMs);
    }
}

void CTessaronKeyboardDevice::LightPass(uint32_t passMs) {
    // A tick needs at least two milliseconds: after a tick at 100, the pass at 101 adds none and
    // the one at 102 adds one. A longer gap still adds a single tick.
    if (passMs - lastLightTick_ > 1) {
        lastLightTick_ = passMs;
        ++lightTicks_;
    }
    const LightInfo info = light_.Settings();
    const int period = KeyboardLightEffects::FramePeriodTicks(info.mode, info.speed);
    if (period < 0) {
        light_.RunCustomEffects();
    } else if (lightTicks_ >= static_cast<uint32_t>(period)) {
        effects_.RunFrame(info.mode);
        lightTicks_ = 0;
    }
    light_.ApplyCustomEffects();
}
