/*
 * Drives a USB headset's page: it builds the layout, loads and saves the profile, and exchanges a
 * small settings record with the device over the command channel. Page initialisation builds the
 * controls first and starts the audio side second. On a connection, data flows from the profile
 * file into the page's settings, then from the audio library over those, then into the panels. The
 * settings record m_Settings is shared with the light thread, so the code here copies it in and
 * out under settingsLock_ and does its device traffic on local copies.
 */
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"

#include <algorithm>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/PageLists.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/HeadsetEqCurves.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CContainerUI;
using platform::ui::CControlUI;

CTessaronHS6533Device::CTessaronHS6533Device() {
    kind_ = kKind;
    m_ProfileData.SetDefaultProfilePath(GetDefaultProfilePath());
    SetSyncPeriodMs(500);
    SetInputStopBoundMs(1000);
    SetInputExitText("MS设备同步线程设定退出");
    // The list player's blink follows the page's own light speed.
    light_.SetCustomBlinkPacedBySettings(true);
    // The main window's light-control switch and its window-active push never reach the
    // headset: its frames are shown and sent, and its picture follows them, from the start, or
    // its LEDs and its picture would never change.
    lightOutput_.store(true);
    SetPanelRepaint(true);
}

// Leaving this to the base destructor would be too late: by then this class's members are gone and
// virtual calls no longer reach its overrides.
CTessaronHS6533Device::~CTessaronHS6533Device() {
    // Both threads use this class's members: they end before anything goes.
    StopAllThreads();
}

CControlUI* CTessaronHS6533Device::CreateControl() { return new CTessaronHS6533Device(); }

// The factory name carries the leading C, while GetClass gives the layout tag without it, so the
// two strings are not interchangeable.
void CTessaronHS6533Device::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CTessaronHS6533Device",
                                                                &CTessaronHS6533Device::CreateControl);
}

// StartAudio runs even if the build gave up. It tells a built page by m_PropertyBuffers, which
// BuildDevicePage allocates last, so the order of the two calls matters.
int CTessaronHS6533Device::InitDevicePage() {
    BuildDevicePage();
    StartAudio();
    return 0;
}

void CTessaronHS6533Device::BuildDevicePage() {
    m_ProfileData.SetDefaultProfilePath(GetDefaultProfilePath());
    // On a first build, giving up here leaves both panel pointers and the property buffers null,
    // and the code that uses them tests for that.
    if (!BuildLitDevicePage(L"hs6533_device_key_light")) {
        return;
    }
    CControlUI* magic = FindOnPage(L"MagicControlItem");
    m_MagicPanel = magic ? static_cast<CMagicControlUI*>(magic->GetInterface(L"MagicControl")) : nullptr;
    if (m_MagicPanel) {
        m_MagicPanel->SetDeviceKind(kKind);
    }
    CControlUI* voice = FindOnPage(L"Voice6533ControlItem");
    m_VoicePanel = voice ? static_cast<CVoice6533ControlUI*>(voice->GetInterface(L"Voice6533Control")) : nullptr;
    if (m_VoicePanel) {
        m_VoicePanel->SetDeviceKind(kKind);
    }
    // Five buffers of 1024 bytes, allocated once the panels have been looked up; the audio side
    // indexes them by its Buffer enumeration.
    m_PropertyBuffers = std::make_unique<std::array<std::array<uint8_t, kPropertyBufferBytes>, 5>>();
}

// Settings record.

PadSettingsRecord CTessaronHS6533Device::GetSettings() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return m_Settings;
}

// Reads in two steps: one byte at offset 0 names the active slot, then 34 bytes come from that
// slot. activeIndex is set on each return path, so a caller may use it even when the result is 0.
int CTessaronHS6533Device::ReadDeviceSettings(int& activeIndex) {
    PadSettingsRecord record = GetSettings();
    m_PreviousSettings = record;
    commandChannel_.SetLightSync(0);
    std::array<uint8_t, kReadBytes> buffer{};
    uint8_t index = record[0];
    const bool open = commandChannel_.IsOpen() != 0;
    if (open) {
        uint8_t read = 0;
        // The second read takes its offset from the byte the first one delivers, and the || keeps
        // it from running when the first fails. Slot 2, for example, is read at 2 x 33 = 66.
        if (commandChannel_.ReadProfile({&read, 1}, 1, 0) != kVendorResultSuccess ||
            commandChannel_.ReadProfile(buffer, kReadBytes, static_cast<uint32_t>(read) * kReadStride) !=
                kVendorResultSuccess) {
            // Nothing dependable arrived: the record stays as it was.
            platform::DebugOutput("headset: the settings record was not read\n");
            activeIndex = index;
            return 0;
        }
        index = read;
    }
    PadSettingsRecord device{};
    std::copy_n(buffer.begin(), device.size(), device.begin());
    // Byte 0 of the page's record holds the slot number, whatever the slot's own first byte was.
    device[0] = index;
    // The conversion is finished on a local copy before the lock is taken, so a reader that holds
    // the lock sees the old record or the new one, not a mixture.
    record = PadRecordFromDevice(device, lightModeCodes);
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        m_Settings = record;
    }
    activeIndex = index;
    return 1;
}

int CTessaronHS6533Device::SendDeviceSettings(int profileIndex, int, int, int, int) {
    const PadSettingsRecord record = PadRecordToDevice(GetSettings(), lightModeCodes);
    if (!commandChannel_.IsOpen()) {
        return 1;
    }
    // The bound keeps the write offset within 16 bits: 0xFFFF / 64 is 1023, and 1023 x 64 = 65472
    // still fits, while 1024 x 64 = 65536 would not.
    if (profileIndex < 0 || profileIndex > 0xFFFF / kWriteStride) {
        platform::DebugOutput("headset: settings for profile " + std::to_string(profileIndex) + " not written\n");
        return 1;
    }
    (void)commandChannel_.BeginSession();
    // The result is kept and tested only after EndSession, so the session is closed after a failed
    // write too.
    const int written = commandChannel_.WriteProfile(record, record.size(),
                                                     static_cast<uint32_t>(profileIndex) * kWriteStride);
    (void)commandChannel_.EndSession(1);
    if (written == kVendorResultSuccess) {
        return 1;
    }
    // The page and the profile keep the user's settings; the caller learns the headset has not.
    platform::DebugOutput("headset: the settings record was not written (" + std::to_string(written) + ")\n");
    // A write that did nothing is turned into the write-failed code, so the caller sees it as a
    // failure.
    return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
}

// Flows.

void CTessaronHS6533Device::OnDeviceConnected() {
    // The order matters: LoadSelectedProfile replaces m_AudioSettings as a whole, so reading the
    // live values earlier would lose them, and refreshing the panels before that read would show
    // the stored values.
    LoadSelectedProfile();
    ReadAudioProperties();
    RefreshFromProfile();
    StartLightThread();
}

void CTessaronHS6533Device::OnDeviceSyncRequest() {
    int index = 0;
    // The result can be ignored: after a failed read, index is the slot of the record the page
    // kept, and the main window is still told.
    ReadDeviceSettings(index);
    if (mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_PROFILE_MSG, static_cast<platform::ui::WPARAM>(index), 0);
    }
}

void CTessaronHS6533Device::QueryPowerState() { PollPowerRecord(); }

int CTessaronHS6533Device::LoadSelectedProfile() {
    UpdateProfilePaths();
    m_ProfileData.LoadDeviceSection(m_ProfileData.GetProfilePath());
    ApplyLightSettings();
    m_AudioSettings = m_ProfileData.GetSystemSetStages();
    // Custom curves and preset curves are stored separately in the profile; eqType decides which
    // store the sliders come from.
    m_BandValues = m_AudioSettings.eqType == headset_eq::kCustomPreset
                       ? m_ProfileData.GetCustomEQValues(m_AudioSettings.customEqSelectIndex)
                       : m_ProfileData.GetEQPresetValues(m_AudioSettings.eqType);
    // A short or missing list is padded with zeros, so there is one value for each band.
    m_BandValues.resize(headset_eq::kBandCount, 0);
    m_CustomEqNames = m_ProfileData.GetCustomEQNames();
    return 1;
}

void CTessaronHS6533Device::RefreshFromProfile() {
    LoadMacroAndLightLists();
    if (lightControl_) {
        lightControl_->SetLightInfo(light_.Settings());
    }
    if (m_MagicPanel) {
        m_MagicPanel->SetMagicEnabled(m_AudioSettings.magicEnable != 0);
        m_MagicPanel->SelectMagicOption(m_AudioSettings.magicType);
    }
    if (m_VoicePanel) {
        m_VoicePanel->SetMicInSelected(m_AudioSettings.micInSelect != 0);
        m_VoicePanel->SetMicInValue(m_AudioSettings.micInValue);
        m_VoicePanel->SetMicMonitorSelected(m_AudioSettings.micMonitorSelect != 0);
        m_VoicePanel->SetMicMonitorValue(m_AudioSettings.micMonitorValue);
        m_VoicePanel->SelectEqOption(m_AudioSettings.eqType);
        // The names are cleared first, or each refresh would append the same rows again. The
        // selection follows the loop because it is an index into those rows.
        m_VoicePanel->ClearCustomEqNames();
        for (const std::wstring& name : m_CustomEqNames) {
            m_VoicePanel->AddCustomEqName(name);
        }
        m_VoicePanel->SelectCustomEq(m_AudioSettings.customEqSelectIndex);
        m_VoicePanel->SetCustomEqEnabled(m_AudioSettings.eqType == headset_eq::kCustomPreset);
        ShowBandValues();
    }
}

void CTessaronHS6533Device::ResetToDefaults() {
    m_ProfileData.LoadDeviceSection(GetDefaultProfilePath());
    ApplyLightSettings();
    SaveProfile();
    RefreshFromProfile();
}

int CTessaronHS6533Device::ApplyLightSettings() {
    const LightInfo info = m_ProfileData.GetLightInfo();
    light_.SetSettings(info);
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        // Bytes 0 and 4 are left alone. Byte 0 is the active slot, so changing the light does not
        // change the slot.
        m_Settings[1] = info.mode;
        m_Settings[2] = info.brightness;
        m_Settings[3] = info.speed;
        m_Settings[5] = info.multiColor;
        m_Settings[6] = info.red;
        m_Settings[7] = info.green;
        m_Settings[8] = info.blue;
    }
    // Lock B, then lock A, one after the other: the engine takes each for its own list.
    light_.SetLedEffects(m_ProfileData.GetLightList());
    // The configuration is loaded before its custom effects are fetched; the other order would
    // hand the engine the effects of the earlier load.
    m_ProfileData.LoadConfig(m_ProfileData.GetConfigPath());
    light_.SetCustomEffects(m_ProfileData.GetCustomLightEffects());
    return 1;
}

void CTessaronHS6533Device::LoadMacroAndLightLists() { LoadPageLists(*this, L"ulmor_macro.config"); }

void CTessaronHS6533Device::ApplyRingLevels() { light_.ApplyRingLevelsToLeds(); }

void CTessaronHS6533Device::UpdateProfilePaths() { UpdateProfilePathsOf(m_ProfileData); }

std::wstring CTessaronHS6533Device::GetProfilePath() { return m_ProfileData.GetProfilePath(); }

void CTessaronHS6533Device::SaveProfile() { m_ProfileData.SaveProfile(); }

void CTessaronHS6533Device::SetDeviceIndex(int index) {
    CTessaronUSBDevice::SetDeviceIndex(index);
    // The headset's profile file holds one device section.
    m_ProfileData.SetDeviceIndex(0);
}

void CTessaronHS6533Device::SetLightSettings(LightInfo info) {
    CTessaronUSBDevice::SetLightSettings(info);
    // The profile gets the engine's settings as they stand after the base call, not the argument.
    // This changes the section in memory; the file is written by SaveProfile.
    m_ProfileData.SetLightInfo(light_.Settings());
}

// The input interface.

void CTessaronHS6533Device::OpenInputInterface(const std::wstring& path) {
    // An input channel that is already open is kept, so a repeated call does not open it twice.
    if (!inputChannel_.IsOpen()) {
        CTessaronUSBDevice::OpenInputInterface(path, kInputWired);
    }
}

void CTessaronHS6533Device::CloseInputInterface() { CTessaronUSBDevice::CloseInputInterface(kInputWired); }

// Runs on the input thread, so it touches no control and only arms the timer, with the period the
// constructor sets to 500 ms. Other codes are ignored.
void CTessaronHS6533Device::OnInputReportCode(int, uint16_t code) {
    if (code == kCodeSyncRequest) {
        platform::DebugOutput("接收到自动添加设备的同步信息要求");
        ArmOptionTimer(kSyncRequestTimerId, GetSyncPeriodMs());
    }
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A name looked up in BuildDevicePage has to be kept in step with it.
const std::vector<std::wstring>& CTessaronHS6533Device::ChildNames() {
    static const std::vector<std::wstring> names = {L"hs6533_device_key_light", L"DeviceProfileItem", L"LightControlItem",
                                                    L"MagicControlItem", L"Voice6533ControlItem"};
    return names;
}
