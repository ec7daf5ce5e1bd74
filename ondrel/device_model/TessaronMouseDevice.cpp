// The mouse page: construction, building the page, connection, profile load and refresh, the
// device side and the light frames. Settings controls and key texts are in
// TessaronMouseDeviceSettings.cpp.
#include "ondrel/device_model/TessaronMouseDevice.h"

#include <algorithm>
#include <array>
#include <span>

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
#include "ondrel/editors/CShootControlUI.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CContainerUI;
using platform::ui::CControlUI;

namespace {

// Runs a mouse's settings page: it finds the page's controls, loads the selected profile into
// them, and passes device reads and writes to records_. Page copies (keyList_, dpiStages_,
// systemSettings_, light_) sit between profile_ and the controls. Loading or reading fills the
// copies first, and RefreshFromProfile then shows them, so a change made only in profile_ stays
// unseen until both have run. BuildDevicePage has to run before the rest has controls to work on,
// and the optional ones are tested for null before use. The input thread reaches the page through
// two atomics and a timer.
constexpr uint16_t kReceiver2260 = 0x2260;
constexpr uint16_t kReceiver228A = 0x228A;
constexpr uint16_t kWired2289 = 0x2289;
constexpr uint16_t kSensor3950 = 0x3950;

}  // namespace

// kind_ is handed on to the profile, light and key-set controls when the page is built, so it has
// to be set before BuildDevicePage. The light buffers start cleared with ring entry 0 at 1, the
// same state ApplyLightSettings restores when the light mode changes.
CTessaronMouseDevice::CTessaronMouseDevice() {
    kind_ = 2;
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    ClearLightBuffers();
    light_.SetRingEntry(0, 1);
}

CTessaronMouseDevice::~CTessaronMouseDevice() {
    // The threads call this class's frames and read its members: they end before any goes.
    secondLedButtons_.clear();
    StopAllThreads();
}

CControlUI* CTessaronMouseDevice::CreateControl() { return new CTessaronMouseDevice(); }

// Building the page.

int CTessaronMouseDevice::InitDevicePage() {
    BuildDevicePage();
    return 0;
}

// Sorts the key buttons of one select panel into the lists by the prefix and number of their
// names: prefix "key_" with index 5 fills keyButtons_[5], and "light_" fills ledButtons_. Those
// two lists must already have their size, because an index past the end is skipped. It runs once
// per panel found, and slots filled from earlier panels stay unless a later panel has the same
// index.
void CTessaronMouseDevice::FileSelectPanel(CContainerUI* panel) {
    for (int i = 0; i < panel->GetCount(); ++i) {
        CControlUI* child = panel->GetItemAt(i);
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        if (SplitNameIndex(child->GetName(), prefix, index) && index >= 0) {
            if (platform::EqualsIgnoringCase(prefix, L"key_") &&
                index < static_cast<int>(keyButtons_.size())) {
                keyButtons_[static_cast<size_t>(index)] = button;
            } else if (prefix == L"light_" && index < static_cast<int>(ledButtons_.size())) {
                ledButtons_[static_cast<size_t>(index)] = button;
                button->SetLight(0xFFFFFF, 255, true);
            } else if (prefix == L"light_0_") {
                // Unlike the other two lists, this one grows as buttons are found. An index past
                // the end is appended rather than placed, so slot and index agree only when the
                // children come in ascending order from 0.
                if (index < static_cast<int>(secondLedButtons_.size())) {
                    secondLedButtons_[static_cast<size_t>(index)] = button;
                } else {
                    secondLedButtons_.push_back(button);
                }
                button->SetLight(0xFFFFFF, 255, true);
                // Only the first panel that holds a second-list light is kept; later panels do not
                // replace it.
                if (!firstLightPanel_) {
                    firstLightPanel_ = panel;
                }
            }
        }
        // The user data is split as well as the name, so one button can serve as a key and as a
        // light: named with "key_" and carrying "light_" user data, it lands in keyButtons_ and in
        // ledButtons_. prefix and index are reused here, so the name's values are gone after this
        // test.
        if (SplitNameIndex(child->GetUserData(), prefix, index) && prefix == L"light_" &&
            index >= 0 && index < static_cast<int>(ledButtons_.size())) {
            ledButtons_[static_cast<size_t>(index)] = button;
            button->SetLight(0xFFFFFF, 255, true);
        }
        if (platform::EqualsIgnoringCase(child->GetToolTip(), L"logo")) {
            logoControl_ = button;
        }
    }
    // The first panel filed becomes the page's select panel, whatever it holds. BuildDevicePage
    // takes a null here to mean that no panel was found.
    if (!selectPanel_) {
        selectPanel_ = panel;
    }
}

// Finds the page's controls and gives them their folders, lists and starting choices. Without a
// layout name the key and LED lists are emptied; without the setting layout or a select panel it
// stops early, and the control pointers further down stay as they were. Each control after that is
// optional, and a missing one skips only its own block.
void CTessaronMouseDevice::BuildDevicePage() {
    if (pageXmlName_.empty()) {
        keyCount_ = 0;
        light_.SetLedCount(0);
        keyButtons_.clear();
        ledButtons_.clear();
        return;
    }
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    auto* settingLayout = static_cast<CContainerUI*>(
        Find(L"mouse_device_seting_layout") ? Find(L"mouse_device_seting_layout")->GetInterface(L"Container")
                                            : nullptr);
    if (!settingLayout) {
        return;
    }
    // Every select panel of every page of the setting tabs: the key picture and the light
    // picture each live in one.
    for (int i = 0; i < settingLayout->GetCount(); ++i) {
        CControlUI* page = settingLayout->GetItemAt(i);
        // The page itself comes first, then its direct children; nothing deeper is searched. A
        // null page is still put in the list, and the loop below passes over it.
        std::vector<CControlUI*> candidates{page};
        // A page may hold its select panel one container down.
        if (auto* pageContainer = page ? static_cast<CContainerUI*>(page->GetInterface(L"Container")) : nullptr) {
            for (int j = 0; j < pageContainer->GetCount(); ++j) {
                candidates.push_back(pageContainer->GetItemAt(j));
            }
        }
        for (CControlUI* candidate : candidates) {
            if (candidate && candidate->GetClass() == L"SelectPanel") {
                FileSelectPanel(static_cast<CContainerUI*>(candidate->GetInterface(L"Container")));
            }
        }
    }
    if (!selectPanel_) {
        return;
    }
    if (auto* found = Find(L"DeviceProfileItem")) {
        profileControl_ = static_cast<CDeviceProfileUI*>(found);
        profileControl_->SetDeviceKind(kind_);
        profileControl_->SetFolders(GetUserDataDir(), GetDefaultProfilePath());
        profileControl_->InitProfileList();
        profileControl_->SelectOptionTab(2);
        SelectFunctionPage(2);
        // The profile name comes from the control's selection, so the list has to be initialised
        // before this. UpdateProfilePaths later builds the file path from the name.
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    if (auto* found = Find(L"LightControlItem")) {
        lightControl_ = static_cast<CLightControlUI*>(found);
        lightControl_->SetDeviceKind(kind_);
        LoadMacroAndLightLists();
        LightModeList modes;
        modes.names = defaultLightNames;
        modes.visibleFlags.assign(defaultLightVisible.begin(), defaultLightVisible.end());
        modes.brightnessMax = 4;
        modes.speedMax = 4;
        lightControl_->SetModeList(modes);
    }
    if (auto* found = Find(L"MacroControlItem")) {
        macroPanel_ = static_cast<CMacroControlUI*>(found);
        macroPanel_->SetMacroFolder(GetUserDataDir());
        macroPanel_->LoadMacroList();
    }
    if (auto* found = Find(L"KeySetControlItem")) {
        keySetPanel_ = static_cast<CKeySetControlUI*>(found);
        keySetPanel_->InitControls();
        keySetPanel_->SetFunctionFilter(kind_);
        keySetPanel_->ShowKeySetLayout(false);
        keySetPanel_->SetOwnerWindow(mainWindow_);
        // The macro names come from the macro panel, which is why that panel is looked up and
        // loaded before this block. Without it the key-set panel gets no macro list here.
        if (macroPanel_) {
            keySetPanel_->SetMacroList(macroPanel_->GetMacroNames());
        }
    }
    if (auto* found = Find(L"ShootControlItem")) {
        shootPanel_ = static_cast<CShootControlUI*>(found);
        shootPanel_->SetUserFolder(GetUserDataDir());
        shootPanel_->SetDefaultFolder(GetDefaultDataDir());
        shootPanel_->InitShootData();
        shootPanel_->SelectGun(0);
        shootPanel_->SelectBullet(0);
    }
    pollingOption4_ = Find(L"polling_rate_option_4");
    pollingOption5_ = Find(L"polling_rate_option_5");
    pollingOption6_ = Find(L"polling_rate_option_6");
    silentOption0_ = Find(L"Silent_Altitude_option_0");
    silentOption2_ = Find(L"Silent_Altitude_option_2");
    SelectOptionPage(0);
}

// Connection and the device's own reports.

void CTessaronMouseDevice::ApplyInfoResult(const CMouseDeviceRecords::InfoReadResult& result) {
    // An incomplete read changes nothing, so the page keeps what it showed before. In a complete
    // one, showRoot and logoImage are optional: when absent, the root's visibility and the logo
    // are left alone.
    if (!result.complete) {
        return;
    }
    if (result.showRoot) {
        ShowRoot(*result.showRoot);
        if (*result.showRoot) {
            SetVersionText(result.versionText);
        }
    }
    if (result.logoImage) {
        if (CControlUI* logo = Find(L"device_logo_label")) {
            logo->SetBkImage(*result.logoImage);
        }
        if (powerView_) {
            powerView_->ShowModelVariant(result.modelVariant);
        }
    }
    // All stages get the same range from the result. A stage whose slider is missing from the
    // layout is skipped.
    for (int i = 0; i < kDpiStageCount; ++i) {
        if (CControlUI* found = FindIndexed(L"DPI_slider_", i)) {
            auto* slider = static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider"));
            if (slider) {
                slider->SetMinValue(result.dpiSliderMin);
                slider->SetMaxValue(result.dpiSliderMax);
            }
        }
    }
}

void CTessaronMouseDevice::ReadDeviceInfo(int blockIndex) {
    if (profileControl_) {
        profileControl_->ReloadProfileList();
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    UpdateProfilePaths();
    // The index is raised to 0 before the cast; a -1 would otherwise turn into 4294967295.
    const auto result = records_.ReadDeviceInfo(static_cast<uint32_t>(std::max(blockIndex, 0)), mainWindow_);
    ApplyInfoResult(result);
}

// Reads the device's settings through records_, which gets the page's present light, settings,
// stages and active stage in values. On any result but 1 it returns 0 and leaves the page copies,
// both atomics and the caller's index untouched. On success the light comes from values, while the
// DPI stages and system settings are taken again from profile_.
int CTessaronMouseDevice::ReadDeviceSettings(int& activeProfileIndex, int) {
    MouseRecordSettings values;
    values.light = light_.Settings();
    values.settings = systemSettings_;
    // The copy stops at the shorter of the two lengths, so a profile with too few stages leaves
    // the remaining entries as constructed, and one with too many is cut off.
    std::copy_n(dpiStages_.begin(), std::min<size_t>(dpiStages_.size(), kMouseDpiStageCount),
                values.stages.begin());
    values.activeStage = profile_.GetActiveStage();
    int index = activeProfileIndex_.load();
    if (records_.ReadDeviceSettings(index, lightModeCodes, values) != 1) {
        return 0;
    }
    activeProfileIndex = index;
    activeProfileIndex_.store(index);
    // The active DPI stage is byte 12 of the record just read, so this has to follow the
    // successful read above.
    deviceDpiStage_.store(records_.GetLastRecord()[12]);
    // The light thread runs from the device's light state until the profile's is applied.
    light_.SetSettings(WithRecordLight(light_.Settings(), values.light));
    dpiStages_ = profile_.GetDPIStages();
    systemSettings_ = profile_.GetSystemStages();
    SetDeepSleepOption(systemSettings_.field[kFieldDeepSleepOff]);
    return 1;
}

// The order matters: the info read sets the slider ranges, the profile load fills the page copies,
// and the settings read starts from those copies. The refresh then shows the outcome, and the
// light thread starts last, once light_ has its settings. A failed settings read is not checked,
// so the page then shows the profile as loaded. The local index is only there to satisfy the call;
// activeProfileIndex_ keeps the value.
void CTessaronMouseDevice::OnDeviceConnected() {
    ReadDeviceInfo(0);
    LoadSelectedProfile();
    int index = 0;
    ReadDeviceSettings(index, 10);
    RefreshFromProfile();
    StartLightThread();
}

void CTessaronMouseDevice::OnDeviceSyncRequest() {
    // Taken before either branch runs, because the reads below can change the profile's active
    // stage. The window is told only when the stage differs: with 1 remembered and 3 reported, it
    // gets the slider value of stage 3.
    const int remembered = profile_.GetActiveStage();
    int deviceStage = deviceDpiStage_.load();
    // This receiver is asked for three bytes instead of a full settings record: the 2.4 GHz report
    // rate, the report stage and the active DPI stage, in that order. They go into the profile and
    // are saved at once. If the read fails, the function ends without refreshing the page.
    if (deviceSlot_.pid == kReceiver228A) {
        uint8_t bytes[3] = {};
        if (commandChannel_.ReadActiveStage(std::span<uint8_t, 3>(bytes), 0) != 1) {
            return;
        }
        systemSettings_.field[kFieldReportRate24G] = bytes[0];
        systemSettings_.field[kFieldReportStage] = bytes[1];
        deviceStage = bytes[2];
        deviceDpiStage_.store(deviceStage);
        profile_.SetSystemStages(systemSettings_);
        profile_.SetActiveStage(deviceStage);
        profile_.SaveProfile();
    } else {
        int index = 0;
        ReadDeviceSettings(index, 10);
        deviceStage = deviceDpiStage_.load();
    }
    if (deviceStage != remembered && mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_DPI_STAGE_MSG,
                                  static_cast<platform::ui::WPARAM>(GetDpiSliderValue(deviceStage)),
                                  static_cast<platform::ui::LPARAM>(deviceInfo_.SensorSubId()));
    }
    RefreshFromProfile();
}

void CTessaronMouseDevice::OnProfileSwitchReport(uint16_t code) {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    // The high byte is the kind of report. The low byte holds the profile in its lower four bits
    // and, for 0x11 only, the DPI stage in its upper four. Code 0x1123 gives profile 3 and stage
    // 2; 0x1005 gives profile 5 and leaves the stage as it was.
    const int high = code >> 8;
    const int low = code & 0xFF;
    if (high != 0x10 && high != 0x11) {
        return;
    }
    activeProfileIndex_.store(low & 0x0F);
    if (high == 0x11) {
        deviceDpiStage_.store(low >> 4);
    }
    // The page is shown again on the UI thread: the sync-request timer reads the device there
    // and refreshes the page.
    ArmOptionTimer(kSyncRequestTimerId, GetSyncPeriodMs());
}

// The sync codes are tested first, so they go to the base class however they compare with
// kCodeRandomFade. That code restarts the fade only when it comes as wired input; from another
// kind it reaches OnProfileSwitchReport, which drops codes whose high byte is neither 0x10 nor
// 0x11. Other codes below kCodeRandomFade are ignored.
void CTessaronMouseDevice::OnInputReportCode(int kind, uint16_t code) {
    if (code == kCodeSyncRequest || code == kCodeSyncRequest2) {
        CTessaronUSBDevice::OnInputReportCode(kind, code);
    } else if (code == kCodeRandomFade && kind == kInputWired) {
        RestartRandomFade();
    } else if (code >= kCodeRandomFade) {
        OnProfileSwitchReport(code);
    }
}

void CTessaronMouseDevice::QueryPowerState() { ReadPowerState(); }

void CTessaronMouseDevice::ReadPowerState() {
    std::array<uint8_t, 6> power{};
    if (records_.ReadPowerState(power, mainWindow_) == 1 && powerView_) {
        powerView_->SetPowerStatus(power.data(), power.size());
    }
}

// The tests run left to right, so the link is queried only on an open channel in receiver mode. On
// a cable the answer is therefore 0, which does not mean the mouse is gone.
int CTessaronMouseDevice::IsLinkAlive() {
    return commandChannel_.IsOpen() && commandChannel_.IsReceiverMode() &&
                   commandChannel_.QueryLinkState()
               ? 1
               : 0;
}

// Profile.

int CTessaronMouseDevice::LoadSelectedProfile() {
    if (profileControl_) {
        profileControl_->ReloadProfileList();
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    UpdateProfilePaths();
    profile_.LoadDeviceSection(profile_.GetProfilePath());
    // The flag works once: when set, the profile's own key list is used and the flag is cleared.
    // Otherwise the device key list is taken and put into the profile too, so that page and
    // profile hold the same assignments.
    if (keyListFromProfile_) {
        keyList_ = profile_.GetKeyList();
        keyListFromProfile_ = false;
    } else {
        keyList_ = profile_.GetDeviceKeyList();
        profile_.SetKeyList(keyList_);
    }
    MarkKeyButtons();
    ApplyLightSettings();
    dpiStages_ = profile_.GetDPIStages();
    systemSettings_ = profile_.GetSystemStages();
    return 1;
}

void CTessaronMouseDevice::MarkKeyButtons() {
    // The loop ends at the shorter list, and a null slot is a key without a button in the layout.
    // The flag is 1 for a key that still has its default assignment and 0 for a changed one.
    for (size_t i = 0; i < keyButtons_.size() && i < keyList_.size(); ++i) {
        if (CDeviceKeyButtonUI* button = keyButtons_[i]) {
            button->SetKeySetFlag(keyList_[i].current == keyList_[i].defaults ? 1 : 0);
            button->SetSelectFlag(0);
        }
    }
}

int CTessaronMouseDevice::ApplyLightSettings() {
    const LightInfo info = profile_.GetLightInfo();
    const LightInfo old = light_.Settings();
    // The buffers hold the state of the running effect, so they are reset only when the mode
    // changes; a new colour or speed in the same mode keeps the effect going. The old mode has to
    // be read before SetSettings replaces it.
    if (info.mode != old.mode) {
        ClearLightBuffers();
        light_.SetRingEntry(0, 1);
    }
    light_.SetSettings(info);
    light_.SetLedEffects(profile_.GetLightList());
    // The custom effects come from the config file, not the profile, so the file must be loaded
    // before they are fetched.
    profile_.LoadConfig(profile_.GetConfigPath());
    light_.SetCustomEffects(profile_.GetCustomLightEffects());
    return 1;
}

void CTessaronMouseDevice::LoadMacroAndLightLists() { LoadPageLists(*this, L"macro.config"); }

uint16_t CTessaronMouseDevice::ReceiverProductId() {
    return commandChannel_.ReceiverEndpoint().Attributes().productId;
}

uint16_t CTessaronMouseDevice::WiredProductId() {
    return commandChannel_.WiredEndpoint().Attributes().productId;
}

void CTessaronMouseDevice::RefreshFromProfile() {
    LoadMacroAndLightLists();
    RefreshKeyInfoTexts();
    if (macroPanel_) {
        macroPanel_->ReloadMacroList();
    }
    if (lightControl_) {
        lightControl_->SetLightInfo(light_.Settings());
    }
    for (int i = 0; i < kDpiStageCount && i < static_cast<int>(dpiStages_.size()); ++i) {
        const DpiStage& stage = dpiStages_[static_cast<size_t>(i)];
        SetDpiStageEnabled(i, stage.active != 0);
        // The DPI is stored low byte first: 0x20 and 0x03 give 0x0320, which is 800. The colour
        // below gets full alpha, so red 255, green 128, blue 0 becomes 0xFFFF8000.
        SetDpiSliderValue(i, stage.dpiX[0] | stage.dpiX[1] << 8);
        SetDpiColor(i, 0xFF000000u | uint32_t(stage.red) << 16 | uint32_t(stage.green) << 8 | stage.blue);
    }
    const bool receiverMode = commandChannel_.IsReceiverMode() != 0;
    const uint16_t receiver = ReceiverProductId();
    // Only these two receivers use the 2.4 GHz rate. A cable or another receiver shows the USB
    // rate, and there a value above 3 is marked as option 3 unless the page kind is 4. This
    // changes the mark only; the stored setting stays.
    if (receiverMode && (receiver == kReceiver2260 || receiver == kReceiver228A)) {
        SetPollingRateOption(systemSettings_.field[kFieldReportRate24G]);
    } else {
        SetPollingRateOption(systemSettings_.field[kFieldReportRateUsb]);
        if (GetPageKind() != 4 && systemSettings_.field[kFieldReportRateUsb] > 3) {
            SetPollingRateOption(3);
        }
    }
    if (receiverMode && receiver == kReceiver2260) {
        if (pollingOption4_) pollingOption4_->SetVisible(true);
        if (pollingOption5_) pollingOption5_->SetVisible(true);
        ShowReceiverPowerTips(true);
    } else if ((receiverMode && receiver == kReceiver228A) || WiredProductId() == kWired2289) {
        if (pollingOption4_) pollingOption4_->SetVisible(true);
        if (pollingOption5_) pollingOption5_->SetVisible(true);
        if (pollingOption6_) pollingOption6_->SetVisible(true);
        ShowReceiverPowerTips(false);
    } else {
        if (pollingOption4_) pollingOption4_->SetVisible(false);
        if (pollingOption5_) pollingOption5_->SetVisible(false);
        ShowReceiverPowerTips(false);
    }
    if (GetPageKind() == 4) {
        const bool sensor3950 = deviceInfo_.SensorSubId() == kSensor3950;
        if (silentOption2_) silentOption2_->SetVisible(sensor3950);
        if (silentOption0_) silentOption0_->SetPadding(sensor3950 ? platform::ui::RECT{21, 0, 0, 0}
                                                                 : platform::ui::RECT{0, 0, 0, 0});
    }
    const auto& f = systemSettings_.field;
    SetLinearCalibrationOption(f[12]);
    SetKeyDelayItem(f[13]);
    SetKeyDelayValue(f[13]);
    SetDormancyItem(f[6]);
    SetAntiShakeItem(f[8]);
    SetDeepSleepOption(f[14]);
    SetSilentAltitudeOption(f[9]);
    SetMotionSyncOption(f[11]);
    SetSensorLifOption(f[10]);
    SetReceiverPowerOption(f[19]);
}

// Puts keys that point at a macro no longer in the list back to their defaults. Valid indexes run
// from 0 to count - 1: with three macros an entry with value1 of 2 stays and one with 3 is reset,
// and with no macros all entries of these two types are. The lists are reloaded before counting,
// and the key list is set again only if something changed.
void CTessaronMouseDevice::PruneMacroKeys() {
    LoadMacroAndLightLists();
    const size_t count = macroNames.size();
    bool changed = false;
    for (KeyListEntry& entry : keyList_) {
        if ((entry.current.type == 0x70 || entry.current.type == 0x71) && entry.current.value1 >= count) {
            entry.current = entry.defaults;
            changed = true;
        }
    }
    if (changed) {
        SetKeyList(keyList_);
        RefreshKeyInfoTexts();
    }
}

// Reads the defaults by passing their path to the load alone; the profile path set by
// UpdateProfilePaths is not changed. The copies are filled from profile_ before the save and the
// refresh. No device write is made here, so the caller has to send the settings.
void CTessaronMouseDevice::ResetToDefaults() {
    profile_.LoadDeviceSection(GetDefaultProfilePath());
    keyList_ = profile_.GetKeyList();
    ApplyLightSettings();
    dpiStages_ = profile_.GetDPIStages();
    systemSettings_ = profile_.GetSystemStages();
    SaveProfile();
    RefreshFromProfile();
}

void CTessaronMouseDevice::UpdateProfilePaths() {
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    // The parts are joined without a separator, so the folder has to end with one. profileName_
    // must be current by now, which is why callers set the profile name first.
    profile_.SetProfilePath(GetUserDataDir() + profileName_ + L".Json");
    profile_.SetConfigPath(GetUserDataDir() + configName_ + L".config");
}

std::wstring CTessaronMouseDevice::GetProfilePath() { return profile_.GetProfilePath(); }

void CTessaronMouseDevice::SaveProfile() { profile_.SaveProfile(); }

void CTessaronMouseDevice::SetDeviceIndex(int index) {
    CTessaronUSBDevice::SetDeviceIndex(index);
    profile_.SetDeviceIndex(index);
}

void CTessaronMouseDevice::SetLightSettings(LightInfo info) {
    CTessaronUSBDevice::SetLightSettings(info);
    // The profile gets what light_ holds after the base class has taken the settings, not the
    // argument itself, so the two agree.
    profile_.SetLightInfo(light_.Settings());
}

void CTessaronMouseDevice::SelectFunctionPage(int function) {
    CTessaronUSBDevice::SelectFunctionPage(function);
    // Clears the notice that ShowWriteFailure put up; changing the function page is what takes it
    // away.
    if (CControlUI* tip = Find(L"device_tishi_info")) {
        tip->SetVisible(false);
    }
}

// Device writes. A write the mouse does not take (refused, or the receiver's link lost) is
// shown on the page; the page and the profile keep what the user chose. The profile on disk is
// the one the user has selected now, so nothing the mouse holds is ever written into it here:
// the next connection or sync request reads the mouse into the page and profile, as always.

void CTessaronMouseDevice::ShowWriteFailure() {
    platform::DebugOutput("mouse: the device did not take the write; the profile keeps the user's values\n");
    if (CControlUI* tip = Find(L"device_tishi_info")) {
        tip->SetText(L"mouse_write_failed");
        tip->SetVisible(true);
    }
}

int CTessaronMouseDevice::SendDeviceSettings(int slot, int byte0, int, int, int) {
    const std::optional<MouseProfileRecord> record =
        records_.BuildSettingsRecord(static_cast<uint8_t>(byte0), lightModeCodes);
    if (!record || !commandChannel_.IsOpen()) {
        return 0;
    }
    const int written = records_.WriteSettingsRecord(slot, *record);
    if (written == 1) {
        return 1;
    }
    ShowWriteFailure();
    // A failed write that reports 0 is turned into an error code, because 0 already tells the
    // caller that there was nothing to write.
    return written == 0 ? kVendorResultWriteFailed : written;
}

std::vector<int> CTessaronMouseDevice::GetMacroList() {
    return records_.GetMacroList(keyList_, GetUserDataDir());
}

int CTessaronMouseDevice::SendKeyList(int profileIndex, std::vector<KeyListEntry> list) {
    if (records_.SendKeyList(profileIndex, list, GetUserDataDir()) == 1) {
        return 1;
    }
    // With the channel closed nothing could be sent, so the failure is returned without a notice
    // on the page.
    if (commandChannel_.IsOpen()) {
        ShowWriteFailure();
    }
    return 0;
}

int CTessaronMouseDevice::SendCurrentKeyList(int profileIndex) { return SendKeyList(profileIndex, keyList_); }

int CTessaronMouseDevice::SendMacros(std::vector<int> macros) {
    // The refusal comes back in a flag of its own, so the notice depends on that and not on the
    // result, which is passed on unchanged.
    bool refused = false;
    const int result = records_.SendMacros(macros, GetUserDataDir(), &refused);
    if (refused) {
        ShowWriteFailure();
    }
    return result;
}

void CTessaronMouseDevice::SendShootData() { records_.SendShootData(GetUserDataDir()); }

// Light frames of the mouse.

int CTessaronMouseDevice::LightFrameSpecial1() { return light_.MouseWaveFrame(); }
int CTessaronMouseDevice::LightFrameSpecial2() { return light_.MouseRingFrame(); }
int CTessaronMouseDevice::LightFrameSpecial3() { return light_.MouseRandomFadeFrame(); }

void CTessaronMouseDevice::OutputLightFrame() {
    if (IsLightOutputOn()) {
        ShowFrameOnButtons(secondLedButtons_);
        // logoLedIndex_ starts at -1, so the logo stays unlit until SetLogoLedIndex gives it an
        // LED. The top byte of the entry is passed as the level: 0x80 there gives 128.
        if (logoControl_ && logoControl_->IsVisible() && logoLedIndex_ >= 0) {
            const uint32_t entry = light_.GetLedColor(logoLedIndex_);
            logoControl_->SetLight(CTessaronUSBDevice::PackFrameEntryForButton(entry), static_cast<int>(entry >> 24), true);
        }
    }
    CTessaronUSBDevice::OutputLightFrame();
}

bool CTessaronMouseDevice::RepaintChangedLights() {
    bool any = CTessaronUSBDevice::RepaintChangedLights();
    for (CDeviceKeyButtonUI* button : secondLedButtons_) {
        // The call stands in the condition itself, not behind a test of any, so each button is
        // asked even after a change was found. Stopping at the first change would leave the later
        // buttons unpainted.
        if (button && button->InvalidateIfLightChanged()) {
            any = true;
        }
    }
    if (logoControl_ && logoControl_->InvalidateIfLightChanged()) {
        any = true;
    }
    return any;
}
