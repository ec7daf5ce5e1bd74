#include "ondrel/device_model/TessaronMousePadDevice.h"

#include <algorithm>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/PageLists.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CContainerUI;
using platform::ui::CControlUI;

namespace {

constexpr int kPadPairs = 7;

LedColour ColourOf(const LightInfo& info) { return {info.red, info.green, info.blue}; }

LedColour ColourOfEntry(uint32_t entry) {
    return {static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>((entry >> 8) & 0xFF),
            static_cast<uint8_t>((entry >> 16) & 0xFF)};
}

uint32_t Entry(LedColour colour, unsigned level) {
    return LightEngine::PackEntry(colour.red, colour.green, colour.blue, static_cast<uint8_t>(level));
}

}  // namespace

CTessaronMousePadDevice::CTessaronMousePadDevice() {
    kind_ = 3;
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    SetSyncPeriodMs(500);
    SetInputStopBoundMs(1000);
    SetInputExitText("MS设备同步线程设定退出");
}

CTessaronMousePadDevice::~CTessaronMousePadDevice() {
    // The light thread runs this class's frames: it ends before the members go.
    StopAllThreads();
}

CControlUI* CTessaronMousePadDevice::CreateControl() { return new CTessaronMousePadDevice(); }

void CTessaronMousePadDevice::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CTessaronMousePadDevice",
                                                                &CTessaronMousePadDevice::CreateControl);
}

CControlUI* CTessaronMousePadDevice::Find(const std::wstring& name) {
    return GetManager() ? GetManager()->FindSubControlByName(this, name) : nullptr;
}

int CTessaronMousePadDevice::InitDevicePage() {
    BuildDevicePage();
    return 0;
}

void CTessaronMousePadDevice::BuildDevicePage() {
    if (pageXmlName_.empty()) {
        keyCount_ = 0;
        light_.SetLedCount(0);
        keyButtons_.clear();
        ledButtons_.clear();
        return;
    }
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    CControlUI* found = Find(L"mousepad_device_key_light");
    auto* panel = found ? static_cast<CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
    if (!panel) {
        return;
    }
    for (int i = 0; i < panel->GetCount(); ++i) {
        CControlUI* child = panel->GetItemAt(i);
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        if (SplitNameIndex(child->GetName(), prefix, index) && index >= 0) {
            if (platform::EqualsIgnoringCase(prefix, L"key_") && index < static_cast<int>(keyButtons_.size())) {
                keyButtons_[static_cast<size_t>(index)] = button;
            } else if (prefix == L"light_" && index < static_cast<int>(ledButtons_.size())) {
                ledButtons_[static_cast<size_t>(index)] = button;
                button->SetLight(0xFFFFFF, 255, true);
            }
        }
        if (SplitNameIndex(child->GetUserData(), prefix, index) && prefix == L"light_" && index >= 0 &&
            index < static_cast<int>(ledButtons_.size())) {
            ledButtons_[static_cast<size_t>(index)] = button;
            button->SetLight(0xFFFFFF, 255, true);
        }
    }
    if (!selectPanel_) {
        selectPanel_ = panel;
    }
    if (CControlUI* profiles = Find(L"DeviceProfileItem")) {
        profileControl_ = static_cast<CDeviceProfileUI*>(profiles);
        profileControl_->SetDeviceKind(kind_);
        profileControl_->SetFolders(GetUserDataDir(), GetDefaultProfilePath());
        profileControl_->InitProfileList();
        profileControl_->SelectOptionTab(1);
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    if (CControlUI* light = Find(L"LightControlItem")) {
        lightControl_ = static_cast<CLightControlUI*>(light);
        lightControl_->SetDeviceKind(kind_);
        LoadMacroAndLightLists();
        LightModeList modes;
        modes.names = defaultLightNames;
        modes.visibleFlags.assign(defaultLightVisible.begin(), defaultLightVisible.end());
        lightControl_->SetModeList(modes);
    }
}

void CTessaronMousePadDevice::ReadDeviceInfo(int) {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    const int begun = commandChannel_.BeginSession();
    const int read = commandChannel_.ReadDeviceInfo(deviceInfo_.Bytes());
    const int ended = commandChannel_.EndSession(1);
    if (begun != kVendorResultSuccess || read != kVendorResultSuccess || ended != kVendorResultSuccess) {
        platform::DebugOutput("mouse pad: the information block was not read\n");
    }
}

int CTessaronMousePadDevice::ReadDeviceSettings(int& activeProfileIndex, int) {
    commandChannel_.SetLightSync(0);
    std::array<uint8_t, kReadBytes> buffer{};
    uint8_t index = GetSettingsBlock()[0];
    const bool open = commandChannel_.IsOpen() != 0;
    if (open) {
        uint8_t read = 0;
        if (commandChannel_.ReadProfile({&read, 1}, 1, 0) != kVendorResultSuccess ||
            commandChannel_.ReadProfile(buffer, kReadBytes, static_cast<uint32_t>(read) * kReadStride) !=
                kVendorResultSuccess) {
            // Nothing dependable arrived: the block stays as it was.
            activeProfileIndex = index;
            return 1;
        }
        index = read;
    }
    SettingsBlock block{};
    std::copy_n(buffer.begin(), kBlockBytes, block.begin());
    block[0] = index;
    const auto code = std::find(lightModeCodes.begin(), lightModeCodes.end(), block[1]);
    if (code != lightModeCodes.end()) {
        block[1] = static_cast<uint8_t>(code - lightModeCodes.begin());
    }
    block[3] = static_cast<uint8_t>(4 - block[3]);
    {
        std::lock_guard<std::mutex> guard(blockLock_);
        block_ = block;
    }
    activeProfileIndex = index;
    return 1;
}

CTessaronMousePadDevice::SettingsBlock CTessaronMousePadDevice::GetSettingsBlock() const {
    std::lock_guard<std::mutex> guard(blockLock_);
    return block_;
}

CTessaronMousePadDevice::SettingsBlock CTessaronMousePadDevice::DeviceForm(const SettingsBlock& page) const {
    SettingsBlock device = page;
    // A position without a code goes as it is, as the mouse's record does.
    if (page[1] < lightModeCodes.size()) {
        device[1] = static_cast<uint8_t>(lightModeCodes[page[1]]);
    }
    device[3] = static_cast<uint8_t>(4 - page[3]);
    return device;
}

void CTessaronMousePadDevice::ShowWriteFailure() {
    platform::DebugOutput("mouse pad: the pad did not take the settings; the profile keeps the user's\n");
    if (CControlUI* tip = Find(L"device_tishi_info")) {
        tip->SetText(L"mouse_write_failed");
        tip->SetVisible(true);
    }
}

int CTessaronMousePadDevice::SendDeviceSettings(int profileIndex, int, int, int, int) {
    const SettingsBlock send = DeviceForm(GetSettingsBlock());
    if (!commandChannel_.IsOpen()) {
        return 1;
    }
    if (profileIndex < 0 || profileIndex > 0xFFFF / kWriteStride) {
        return 0;
    }
    const int begun = commandChannel_.BeginSession();
    const int written = commandChannel_.WriteProfile(send, kBlockBytes, static_cast<uint32_t>(profileIndex) * kWriteStride);
    // The session is closed whatever the write gave, so the pad is never left in one.
    const int ended = commandChannel_.EndSession(1);
    if (begun != kVendorResultSuccess || ended != kVendorResultSuccess) {
        platform::DebugOutput("mouse pad: the write session did not open or close cleanly\n");
    }
    if (written == kVendorResultSuccess) {
        return 1;
    }
    // The page and the profile keep what the user chose: the profile on disk is the one
    // selected now, and the pad's next sync request shows what the pad holds.
    ShowWriteFailure();
    return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
}

void CTessaronMousePadDevice::OnDeviceConnected() {
    ReadDeviceInfo(0);
    LoadSelectedProfile();
    RefreshFromProfile();
    StartLightThread();
}

void CTessaronMousePadDevice::OnDeviceSyncRequest() {
    int index = 0;
    ReadDeviceSettings(index);
    if (mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_PROFILE_MSG, static_cast<platform::ui::WPARAM>(index), 0);
    }
}

void CTessaronMousePadDevice::QueryPowerState() {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    std::array<uint8_t, 6> power{};
    if (commandChannel_.ReadPowerState(power, 6, 0) != kVendorResultSuccess) {
        return;
    }
    power[3] = commandChannel_.IsReceiverMode() ? 1 : 0;
    if (powerView_) {
        powerView_->SetPowerStatus(power.data(), power.size());
    }
    if (mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_POWER_MSG, power[4], 0);
    }
}

int CTessaronMousePadDevice::LoadSelectedProfile() {
    UpdateProfilePaths();
    profile_.LoadDeviceSection(profile_.GetProfilePath());
    ApplyLightSettings();
    return 1;
}

void CTessaronMousePadDevice::RefreshFromProfile() {
    LoadMacroAndLightLists();
    if (lightControl_) {
        lightControl_->SetLightInfo(light_.Settings());
    }
}

void CTessaronMousePadDevice::ResetToDefaults() {
    profile_.LoadDeviceSection(GetDefaultProfilePath());
    ApplyLightSettings();
    SaveProfile();
    RefreshFromProfile();
}

int CTessaronMousePadDevice::ApplyLightSettings() {
    const LightInfo info = profile_.GetLightInfo();
    light_.SetSettings(info);
    {
        std::lock_guard<std::mutex> guard(blockLock_);
        block_[1] = info.mode;
        block_[2] = info.brightness;
        block_[3] = info.speed;
        block_[5] = info.multiColor;
        block_[6] = info.red;
        block_[7] = info.green;
        block_[8] = info.blue;
    }
    light_.SetLedEffects(profile_.GetLightList());
    profile_.LoadConfig(profile_.GetConfigPath());
    light_.SetCustomEffects(profile_.GetCustomLightEffects());
    return 1;
}

void CTessaronMousePadDevice::LoadMacroAndLightLists() { LoadPageLists(*this, L"ulmor_macro.config"); }

void CTessaronMousePadDevice::ApplyRingLevels() { light_.ApplyRingLevelsToLeds(); }

void CTessaronMousePadDevice::UpdateProfilePaths() {
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    profile_.SetProfilePath(GetUserDataDir() + profileName_ + L".Json");
    profile_.SetConfigPath(GetUserDataDir() + configName_ + L".config");
}

std::wstring CTessaronMousePadDevice::GetProfilePath() { return profile_.GetProfilePath(); }
void CTessaronMousePadDevice::SaveProfile() { profile_.SaveProfile(); }

void CTessaronMousePadDevice::SetDeviceIndex(int index) {
    CTessaronUSBDevice::SetDeviceIndex(index);
    // The pad's profile file holds one device section.
    profile_.SetDeviceIndex(0);
}

void CTessaronMousePadDevice::SetLightSettings(LightInfo info) {
    CTessaronUSBDevice::SetLightSettings(info);
    profile_.SetLightInfo(light_.Settings());
}

// Threads.

void CTessaronMousePadDevice::OpenInputInterface(const std::wstring& path) {
    if (!inputChannel_.IsOpen()) {
        CTessaronUSBDevice::OpenInputInterface(path, kInputWired);
    }
}

void CTessaronMousePadDevice::CloseInputInterface() { CTessaronUSBDevice::CloseInputInterface(kInputWired); }
void CTessaronMousePadDevice::StartInputThread() { CTessaronUSBDevice::StartInputThread(kInputWired); }
void CTessaronMousePadDevice::StopInputThread() { CTessaronUSBDevice::StopInputThread(kInputWired); }

void CTessaronMousePadDevice::OnInputReportCode(int, uint16_t code) {
    if (code == kCodeSyncRequest) {
        ArmOptionTimer(kSyncRequestTimerId, GetSyncPeriodMs());
    }
}

void CTessaronMousePadDevice::LightThreadTurn(platform::Event& stop) {
    const SettingsBlock block = GetSettingsBlock();
    PadLightTurn(stop, block[1], block[3]);
}

// The pad's own light frames.

int CTessaronMousePadDevice::LightFrameSpecial1() {
    const LightInfo info = light_.Settings();
    const bool direction = info.direction != 0;
    const uint8_t level = light_tables::BrightnessLevel(info.brightness);
    const int count = light_.GetLedCount();
    if (info.multiColor) {
        light_.SetPosition(LightEngine::StepWrap(direction, 192, light_.Position(), 1));
        unsigned e = light_.Position() + 1u;
        if (e >= 192) e -= 192;
        for (int i = 0; i < count; ++i) {
            light_.SetLedColor(i, Entry(light_tables::Wheel(e), level));
            e += 7;
            if (e >= 192) e -= 192;
        }
    } else {
        light_.SetPosition(LightEngine::StepWrap(direction, 96, light_.Position(), 1));
        unsigned e = light_.Position() + 1u;
        if (e >= 96) e -= 96;
        for (int i = 0; i < count; ++i) {
            light_.SetLedColor(i, Entry(ColourOf(info), (level * light_tables::ShortBreathCurve(e)) >> 8));
            e += 7;
            if (e >= 96) e -= 96;
        }
    }
    return count;
}

int CTessaronMousePadDevice::LightFrameSpecial2() {
    const LightInfo info = light_.Settings();
    const bool direction = info.direction != 0;
    const uint8_t level = light_tables::BrightnessLevel(info.brightness);
    const int count = light_.GetLedCount();
    light_.SetPosition(LightEngine::StepWrap(direction, 192, light_.Position(), 1));
    if (frameCounter_ >= 2) {
        frameCounter_ = 0;
        ApplyRingLevels();
        light_.RotateLedRing(8, !direction);
    }
    ++frameCounter_;
    for (int g = 0; g < kPadPairs; ++g) {
        DecayLedLevel(g, info.mode);
        const int first = g + 1;
        const int second = 14 - g;
        LedColour colour = ColourOf(info);
        if (info.multiColor) {
            light_.SetPosition(static_cast<uint8_t>(light_.Position() + 12));
            unsigned e = light_.Position();
            if (e >= 192) e -= 192;
            const int testEntry = direction ? 0 : count - 1;
            if (testEntry >= 0 && light_.LevelEntry(testEntry) != 0) {
                colour = ColourOfEntry(light_.GetLedColor(first));
            } else {
                colour = light_tables::Wheel(e);
            }
        }
        const unsigned shown = (level * light_.LevelEntry(g)) >> 8;
        for (int led : {first, second}) {
            if (led < count) {
                light_.SetLedColor(led, Entry(colour, shown));
            }
        }
    }
    return count;
}

int CTessaronMousePadDevice::LightFrameSpecial3() {
    const LightInfo info = light_.Settings();
    const bool direction = info.direction != 0;
    const uint8_t level = light_tables::BrightnessLevel(info.brightness);
    const int count = light_.GetLedCount();
    light_.SetPosition(LightEngine::StepWrap(direction, 192, light_.Position(), 1));
    if (frameCounter_ >= 2) {
        frameCounter_ = 0;
        ApplyRingLevels();
        light_.RotateLedRing(LightEngine::kRingSize, direction);
    }
    ++frameCounter_;
    for (int i = 0; i < count; ++i) {
        DecayLedLevel(i, info.mode);
        LedColour colour = ColourOf(info);
        if (info.multiColor) {
            light_.SetPosition(static_cast<uint8_t>(light_.Position() + 12));
            unsigned e = light_.Position();
            if (e >= 192) e -= 192;
            const int testEntry = direction ? 0 : count - 1;
            if (testEntry >= 0 && light_.LevelEntry(testEntry) != 0) {
                colour = ColourOfEntry(light_.GetLedColor(i));
            } else {
                colour = light_tables::Wheel(e);
            }
        }
        light_.SetLedColor(i, Entry(colour, (level * light_.LevelEntry(i)) >> 8));
    }
    return count;
}

const std::vector<std::wstring>& CTessaronMousePadDevice::ChildNames() {
    static const std::vector<std::wstring> names = {L"mousepad_device_key_light", L"DeviceProfileItem",
                                                    L"LightControlItem", L"device_tishi_info"};
    return names;
}
