/*
 * Keeps the lit mouse pad's settings in step between three holders: the profile, the light engine
 * with its preview, and the pad itself. A loaded profile is applied to light_ and block_, and
 * sending converts a copy of block_ to device form and writes it in a session. Reading goes the
 * other way and hands the active profile index to the main window. The light thread copies block_
 * at each turn to pick the frame and its pace, so blockLock_ guards that block. On connection the
 * profile is applied before the light thread starts.
 */
#include "ondrel/device_model/TessaronMousePadDevice.h"

#include <algorithm>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/PadSettingsRecord.h"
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

LedColour ColourOf(const LightInfo& info) { return {info.red, info.green, info.blue}; }

// The level is narrowed to 8 bits, so callers must keep it at 255 or below: 256 would wrap to 0
// and darken the LED.
uint32_t Entry(LedColour colour, unsigned level) {
    return LightEngine::PackEntry(colour.red, colour.green, colour.blue, static_cast<uint8_t>(level));
}

}  // namespace

CTessaronMousePadDevice::CTessaronMousePadDevice() {
    // With kind 3, function 4 selects key page 2 rather than page 4, and SetLightOutput does not
    // ask the device for host lighting; the base class keeps both for other kinds.
    kind_ = 3;
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    SetSyncPeriodMs(500);
    SetInputStopBoundMs(1000);
    SetInputExitText("MS设备同步线程设定退出");
}

// The base destructor stops the threads too, but by then profile_ and block_ are gone and virtual
// calls from the light thread would reach the base versions.
CTessaronMousePadDevice::~CTessaronMousePadDevice() {
    // The light thread runs this class's frames: it ends before the members go.
    StopAllThreads();
}

CControlUI* CTessaronMousePadDevice::CreateControl() { return new CTessaronMousePadDevice(); }

void CTessaronMousePadDevice::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CTessaronMousePadDevice",
                                                                &CTessaronMousePadDevice::CreateControl);
}

int CTessaronMousePadDevice::InitDevicePage() {
    BuildDevicePage();
    return 0;
}

void CTessaronMousePadDevice::BuildDevicePage() {
    // The path is built from modelFolderName_, so it is taken again here to pick up a name set
    // since construction.
    profile_.SetDefaultProfilePath(GetDefaultProfilePath());
    BuildLitDevicePage(L"mousepad_device_key_light");
}

void CTessaronMousePadDevice::ReadDeviceInfo(int) {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    const int begun = commandChannel_.BeginSession();
    const int read = commandChannel_.ReadDeviceInfo(deviceInfo_.Bytes());
    const int ended = commandChannel_.EndSession(1);
    // All three results are checked only after EndSession, so a failed read still closes the
    // session. A failure is logged and not passed on to the caller.
    if (begun != kVendorResultSuccess || read != kVendorResultSuccess || ended != kVendorResultSuccess) {
        platform::DebugOutput("mouse pad: the information block was not read\n");
    }
}

int CTessaronMousePadDevice::ReadDeviceSettings(int& activeProfileIndex, int) {
    commandChannel_.SetLightSync(0);
    std::array<uint8_t, kReadBytes> buffer{};
    // The index already held is the fallback, reported when the channel is closed or a read fails.
    uint8_t index = GetSettingsBlock()[0];
    const bool open = commandChannel_.IsOpen() != 0;
    if (open) {
        uint8_t read = 0;
        // The first read fetches one byte, the active profile, which then locates the second:
        // profile 2 is read at 2 * 33 = 66. If the first read fails, the second is not attempted.
        if (commandChannel_.ReadProfile({&read, 1}, 1, 0) != kVendorResultSuccess ||
            commandChannel_.ReadProfile(buffer, kReadBytes, static_cast<uint32_t>(read) * kReadStride) !=
                kVendorResultSuccess) {
            // Nothing dependable arrived: the block stays as it was, and the caller learns it.
            activeProfileIndex = index;
            return 0;
        }
        index = read;
    }
    SettingsBlock block{};
    std::copy_n(buffer.begin(), kBlockBytes, block.begin());
    // The active index replaces the first byte of the data read, so byte 0 of the block always
    // names the profile.
    block[0] = index;
    block = PadRecordFromDevice(block, lightModeCodes);
    {
        // The lock covers only the copy, not the device reads above, so the light thread is not
        // held up by slow transfers.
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
    return PadRecordToDevice(page, lightModeCodes);
}

void CTessaronMousePadDevice::ShowWriteFailure() {
    platform::DebugOutput("mouse pad: the pad did not take the settings; the profile keeps the user's\n");
    if (CControlUI* tip = FindOnPage(L"device_tishi_info")) {
        tip->SetText(L"mouse_write_failed");
        tip->SetVisible(true);
    }
}

int CTessaronMousePadDevice::SendDeviceSettings(int profileIndex, int, int, int, int) {
    const SettingsBlock send = DeviceForm(GetSettingsBlock());
    if (!commandChannel_.IsOpen()) {
        return 1;
    }
    // The limit keeps the write position within 16 bits: 65535 / 64 gives 1023, and 1023 * 64 =
    // 65472 fits, while 1024 * 64 = 65536 would not.
    if (profileIndex < 0 || profileIndex > 0xFFFF / kWriteStride) {
        return 0;
    }
    const int begun = commandChannel_.BeginSession();
    const int written = commandChannel_.WriteProfile(send, kBlockBytes, static_cast<uint32_t>(profileIndex) * kWriteStride);
    // The session is closed whatever the write gave, so the pad is never left in one.
    const int ended = commandChannel_.EndSession(1);
    // Session trouble is only logged; the write's own result decides what is returned.
    if (begun != kVendorResultSuccess || ended != kVendorResultSuccess) {
        platform::DebugOutput("mouse pad: the write session did not open or close cleanly\n");
    }
    if (written == kVendorResultSuccess) {
        return 1;
    }
    // The page and the profile keep what the user chose: the profile on disk is the one
    // selected now, and the pad's next sync request shows what the pad holds.
    ShowWriteFailure();
    // A write that did nothing is reported as a failed write, so the caller gets a failure code
    // for it too.
    return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
}

void CTessaronMousePadDevice::OnDeviceConnected() {
    ReadDeviceInfo(0);
    LoadSelectedProfile();
    RefreshFromProfile();
    // Started last, because its first turn already reads the mode and speed that
    // LoadSelectedProfile puts into the block.
    StartLightThread();
}

void CTessaronMousePadDevice::OnDeviceSyncRequest() {
    int index = 0;
    // The result is not needed here: after a failed read, index holds the profile the block
    // already had, and that is what the window receives.
    ReadDeviceSettings(index);
    if (mainWindow_) {
        platform::ui::SendMessage(mainWindow_, WM_DEVICE_PROFILE_MSG, static_cast<platform::ui::WPARAM>(index), 0);
    }
}

void CTessaronMousePadDevice::QueryPowerState() { PollPowerRecord(); }

int CTessaronMousePadDevice::LoadSelectedProfile() {
    // Comes first, since the load below uses the path that this call refreshes.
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
    // RefreshFromProfile shows the engine's settings, so the defaults must reach the engine before
    // the light panel is refreshed.
    ApplyLightSettings();
    SaveProfile();
    RefreshFromProfile();
}

int CTessaronMousePadDevice::ApplyLightSettings() {
    const LightInfo info = profile_.GetLightInfo();
    light_.SetSettings(info);
    {
        // One lock spans all the fields, so the light thread cannot pair a new mode with an old
        // speed. Bytes 0 (active profile) and 4 are left as they were.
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
    // The custom effects are taken from profile_ after this load, so the two lines must keep their
    // order.
    profile_.LoadConfig(profile_.GetConfigPath());
    light_.SetCustomEffects(profile_.GetCustomLightEffects());
    return 1;
}

void CTessaronMousePadDevice::LoadMacroAndLightLists() { LoadPageLists(*this, L"ulmor_macro.config"); }

void CTessaronMousePadDevice::ApplyRingLevels() { light_.ApplyRingLevelsToLeds(); }

void CTessaronMousePadDevice::UpdateProfilePaths() { UpdateProfilePathsOf(profile_); }

std::wstring CTessaronMousePadDevice::GetProfilePath() { return profile_.GetProfilePath(); }
void CTessaronMousePadDevice::SaveProfile() { profile_.SaveProfile(); }

void CTessaronMousePadDevice::SetDeviceIndex(int index) {
    CTessaronUSBDevice::SetDeviceIndex(index);
    // The pad's profile file holds one device section.
    profile_.SetDeviceIndex(0);
}

void CTessaronMousePadDevice::SetLightSettings(LightInfo info) {
    CTessaronUSBDevice::SetLightSettings(info);
    // The profile takes the settings back from the engine, so both hold the same values.
    profile_.SetLightInfo(light_.Settings());
}

// Threads.

void CTessaronMousePadDevice::OpenInputInterface(const std::wstring& path) {
    // An open side is left alone, because the base version would stop its thread, then close and
    // reopen the endpoint.
    if (!inputChannel_.IsOpen()) {
        CTessaronUSBDevice::OpenInputInterface(path, kInputWired);
    }
}

void CTessaronMousePadDevice::CloseInputInterface() { CTessaronUSBDevice::CloseInputInterface(kInputWired); }
void CTessaronMousePadDevice::StartInputThread() { CTessaronUSBDevice::StartInputThread(kInputWired); }
void CTessaronMousePadDevice::StopInputThread() { CTessaronUSBDevice::StopInputThread(kInputWired); }

void CTessaronMousePadDevice::OnInputReportCode(int, uint16_t code) {
    // Runs on the input thread, so it only arms a timer, with the 500 ms period set in the
    // constructor, and does no device reading here.
    if (code == kCodeSyncRequest) {
        ArmOptionTimer(kSyncRequestTimerId, GetSyncPeriodMs());
    }
}

void CTessaronMousePadDevice::LightThreadTurn(platform::Event& stop) {
    // A single copy gives the turn a mode and speed that belong together, without holding the lock
    // while a frame is computed.
    const SettingsBlock block = GetSettingsBlock();
    PadLightTurn(stop, block[1], block[3]);
}

// The pad's own light frames.

int CTessaronMousePadDevice::LightFrameSpecial1() {
    // One copy of the settings serves the whole frame, so a change made meanwhile shows from the
    // next frame on.
    const LightInfo info = light_.Settings();
    const bool direction = info.direction != 0;
    const uint8_t level = light_tables::BrightnessLevel(info.brightness);
    const int count = light_.GetLedCount();
    if (info.multiColor) {
        light_.SetPosition(LightEngine::StepWrap(direction, 192, light_.Position(), 1));
        // Each LED sits 7 steps further round the 192-step wheel than the one before, and the
        // position moves one step per frame, which makes the colours travel. With the position at
        // 190, the first three LEDs use 191, 6 (198 - 192) and 13. One subtraction is enough, as a
        // step of 7 can pass the end only once.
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
            // The colour stays fixed and the curve scales its level in 256ths: a level of 200 at a
            // curve value of 128 gives 25600 >> 8 = 100. The 7-step spacing turns the breathing
            // into a wave along the LEDs.
            light_.SetLedColor(i, Entry(ColourOf(info), (level * light_tables::ShortBreathCurve(e)) >> 8));
            e += 7;
            if (e >= 96) e -= 96;
        }
    }
    return count;
}

// Both chase effects use the same frameCounter_, so they have no separate progress of their own.
int CTessaronMousePadDevice::LightFrameSpecial2() { return light_.ChasePairsFrame(frameCounter_); }

int CTessaronMousePadDevice::LightFrameSpecial3() { return light_.ChaseEveryLedFrame(frameCounter_); }

const std::vector<std::wstring>& CTessaronMousePadDevice::ChildNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<std::wstring> names = {L"mousepad_device_key_light", L"DeviceProfileItem",
                                                    L"LightControlItem", L"device_tishi_info"};
    return names;
}
