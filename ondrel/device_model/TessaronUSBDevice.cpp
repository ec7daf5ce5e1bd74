#include "ondrel/device_model/TessaronUSBDevice.h"

#include <algorithm>
#include <array>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CControlUI;
using platform::ui::UINT;

namespace {

constexpr wchar_t kApplicationName[] = L"BRENVO Gaming Mouse Driver";

}  // namespace

// One input side's thread with the event its body sets when it leaves.
struct CTessaronUSBDevice::InputSide {
    explicit InputSide(const char* name) : thread(name) {}
    platform::WorkerThread thread;
    platform::Event exited{platform::Event::Reset::Manual};
};

CTessaronUSBDevice::CTessaronUSBDevice()
    : wiredSide_(std::make_unique<InputSide>("input wired")),
      receiverSide_(std::make_unique<InputSide>("input receiver")) {
    light_.SetInputsChangedListener([this] { lightInputsChanged_.Set(); });
}

CTessaronUSBDevice::~CTessaronUSBDevice() {
    // The threads use the channels, the engine and this object: they end before anything goes.
    StopAllThreads();
    SetOptionControl(nullptr);
    lightControl_ = nullptr;
    profileControl_ = nullptr;
    selectPanel_ = nullptr;
    powerView_ = nullptr;
    functionSwitch_ = nullptr;
    keyFunctionSwitch_ = nullptr;
    keyButtons_.clear();
    ledButtons_.clear();
}

void CTessaronUSBDevice::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CTessaronUSBDevice",
                                                                &CTessaronUSBDevice::CreateControl);
}

CControlUI* CTessaronUSBDevice::CreateControl() { return new CTessaronUSBDevice(); }

void* CTessaronUSBDevice::GetInterface(std::wstring_view name) {
    return CHorizontalLayoutUI::GetInterface(name);
}

void CTessaronUSBDevice::Notify(platform::ui::TNotifyUI& msg) {
    // Only notifications of this page's own controls are handled here.
    if (!msg.pSender || !GetManager()) {
        return;
    }
    CControlUI* own = GetManager()->FindSubControlByName(this, msg.pSender->GetName());
    if (own != msg.pSender) {
        return;
    }
    platform::DebugOutput("测试成功   、n");
    NotifyPump(msg);
}

// Base behaviour of the virtual operations.

int CTessaronUSBDevice::InitDevicePage() {
    if (pageXmlName_.empty()) {
        keyCount_ = 0;
        light_.SetLedCount(0);
        keyButtons_.clear();
        ledButtons_.clear();
        return 0;
    }
    selectPanel_ = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child && child->GetClass() == L"SelectPanel") {
            selectPanel_ = static_cast<platform::ui::CContainerUI*>(child->GetInterface(L"Container"));
            break;
        }
    }
    if (!selectPanel_) {
        return 0;
    }
    FileDeviceButtons();
    return 0;
}

int CTessaronUSBDevice::ApplyLightSettings() { return 0; }
int CTessaronUSBDevice::LightFrameBreathing() { return light_.LightFrameBreathing(); }
int CTessaronUSBDevice::LightFrameBreathingPresets() { return light_.LightFrameBreathingPresets(); }
int CTessaronUSBDevice::LightFrameStatic() { return light_.LightFrameStatic(); }
int CTessaronUSBDevice::LightFrameColorCycle() { return light_.LightFrameColorCycle(); }
int CTessaronUSBDevice::LightFrameBlink() { return light_.LightFrameBlink(); }
int CTessaronUSBDevice::LightFrameBlinkPresets() { return light_.LightFrameBlinkPresets(); }
int CTessaronUSBDevice::LightFrameOff() { return light_.LightFrameOff(); }

void CTessaronUSBDevice::OutputLightFrame() {
    if (!IsLightOutputOn()) {
        return;
    }
    ShowFrameOnButtons(ledButtons_);
}

void CTessaronUSBDevice::SetLedColor(int index, uint32_t entry) {
    const uint64_t before = light_.FrameGeneration();
    light_.SetLedColor(index, entry);
    if (light_.FrameGeneration() != before) {
        WakeLightFrameOutput();
    }
}
uint32_t CTessaronUSBDevice::GetLedColor(int index) { return light_.GetLedColor(index); }
void CTessaronUSBDevice::OnDeviceConnected() {}
void CTessaronUSBDevice::OnDeviceSyncRequest() {}
void CTessaronUSBDevice::OnTimer1003() {}
void CTessaronUSBDevice::OnTimer1004() {}
void CTessaronUSBDevice::QueryPowerState() {}
int CTessaronUSBDevice::IsLinkAlive() { return 1; }
int CTessaronUSBDevice::LoadSelectedProfile() { return 0; }
void CTessaronUSBDevice::RefreshFromProfile() {}
void CTessaronUSBDevice::PruneMacroKeys() {}
void CTessaronUSBDevice::ResetToDefaults() {}
std::vector<int> CTessaronUSBDevice::GetMacroList() { return {}; }
int CTessaronUSBDevice::SendKeyList(int, std::vector<KeyListEntry>) { return 0; }
int CTessaronUSBDevice::SendCurrentKeyList(int) { return 0; }
int CTessaronUSBDevice::SendCurrentOtherKeyList(int) { return 0; }
int CTessaronUSBDevice::SendOtherKeyList(int, std::vector<KeyListEntry>) { return 0; }
int CTessaronUSBDevice::SendMacros(std::vector<int>) { return 0; }
int CTessaronUSBDevice::SendDeviceSettings(int, int, int, int, int) { return 0; }
void CTessaronUSBDevice::LoadMacroAndLightLists() {}
void CTessaronUSBDevice::DecayLedLevel(int index, int mode) { light_.DecayLedLevel(index, mode); }
void CTessaronUSBDevice::ApplyRingLevels() { light_.ApplyRingLevels(); }
void CTessaronUSBDevice::StepRing(bool right) { light_.StepRing(right); }
void CTessaronUSBDevice::ClearLightBuffers() { light_.ClearLightBuffers(); }

void CTessaronUSBDevice::SelectFunctionPage(int function) {
    functionPage_ = function;
    if (!functionSwitch_ || !keyFunctionSwitch_) {
        if (!GetManager()) {
            return;
        }
        auto* functions = GetManager()->FindSubControlByName(this, L"device_function_switch");
        auto* keyFunctions = GetManager()->FindSubControlByName(this, L"device_key_function_switch");
        functionSwitch_ = functions ? static_cast<platform::ui::CTabLayoutUI*>(
                                          functions->GetInterface(L"TabLayout"))
                                    : nullptr;
        keyFunctionSwitch_ = keyFunctions ? static_cast<platform::ui::CTabLayoutUI*>(
                                                keyFunctions->GetInterface(L"TabLayout"))
                                          : nullptr;
        if (!functionSwitch_ || !keyFunctionSwitch_) {
            return;
        }
    }
    int page = 0;
    int keyPage = -1;  // -1: unchanged
    switch (function) {
        case 2:
        case 6:
            page = 0;
            keyPage = 1;
            break;
        case 3:
        case 10:
            page = 1;
            break;
        case 4:
            if (kind_ == 1 || kind_ == 2) {
                page = 4;
            } else {
                page = 0;
                keyPage = 2;
            }
            break;
        case 7:
            page = 0;
            keyPage = 2;
            break;
        case 5:
            page = 2;
            break;
        case 8:
            page = 3;
            break;
        case 9:
            page = 5;
            break;
        default:
            page = 0;
            keyPage = 0;
            break;
    }
    functionSwitch_->SelectItem(page);
    if (keyPage >= 0) {
        keyFunctionSwitch_->SelectItem(keyPage);
    }
}

int CTessaronUSBDevice::GetFunctionPage() { return functionPage_; }
void CTessaronUSBDevice::UpdateProfilePaths() {}
std::wstring CTessaronUSBDevice::GetProfilePath() { return {}; }
void CTessaronUSBDevice::SaveProfile() {}
void CTessaronUSBDevice::SetDeviceIndex(int index) { deviceIndex_ = index; }
int CTessaronUSBDevice::GetDeviceIndex() { return deviceIndex_; }
void CTessaronUSBDevice::SetLightSettings(LightInfo info) { light_.SetSettings(info); }
LightInfo CTessaronUSBDevice::GetLightSettings() { return light_.Settings(); }
void CTessaronUSBDevice::SelectKey(int keyIndex) { selectedKey_ = keyIndex; }
void CTessaronUSBDevice::SelectOtherKey(int index) { selectedOtherKey_ = index; }
void CTessaronUSBDevice::OnAudioSpectrum(const int32_t*, int) {}
void CTessaronUSBDevice::OnAudioLevels(const int32_t*, int) {}
void CTessaronUSBDevice::BuildDevicePage() {}
int CTessaronUSBDevice::LightFrameSpecial1() { return 0; }
int CTessaronUSBDevice::LightFrameSpecial2() { return 0; }
int CTessaronUSBDevice::LightFrameSpecial3() { return 0; }

// Plain operations.

void CTessaronUSBDevice::SetKeyCount(int count) {
    count = std::max(count, 0);
    if (count != keyCount_) {
        keyCount_ = count;
        keyButtons_.resize(static_cast<size_t>(count), nullptr);
    }
}

void CTessaronUSBDevice::SetLedCount(int count) {
    count = std::clamp(count, 0, LightEngine::kMaxLeds);
    if (count != static_cast<int>(ledButtons_.size())) {
        ledButtons_.resize(static_cast<size_t>(count), nullptr);
    }
    // Always: every frame entry and every per-LED record starts from zero.
    light_.SetLedCount(count);
}

void CTessaronUSBDevice::SetKind(int kind, int mode) {
    kind_ = kind == 10 ? 2 : kind;
    SetSlotMode(mode);
}

void CTessaronUSBDevice::SetSlotMode(int mode) {
    if (slotMode_ != mode) {
        slotMode_ = mode;
    }
}

void CTessaronUSBDevice::SetDeviceSlot(const DeviceSlot& slot) {
    deviceSlot_ = slot;
    SetKind(slot.kind, 0);
    SetSlotMode(slot.mode);
}

void CTessaronUSBDevice::EnsurePageBuilt() {
    if (!pendingPageBuild_) {
        return;
    }
    // Taken out first: what the build runs may ask for the page again.
    std::function<void()> build = std::move(pendingPageBuild_);
    pendingPageBuild_ = nullptr;
    build();
}

void CTessaronUSBDevice::SetOptionControl(CControlUI* entry) {
    std::lock_guard<std::mutex> guard(optionLock_);
    optionControl_ = entry;
}

CControlUI* CTessaronUSBDevice::GetOptionControl() const {
    std::lock_guard<std::mutex> guard(optionLock_);
    return optionControl_;
}

void CTessaronUSBDevice::SetPowerValue(int value) {
    if (powerViewType_ != 0) {
        powerValue_ = value;
    }
}

void CTessaronUSBDevice::SetPanelRepaint(bool on) {
    if (!panelRepaint_.exchange(on) && on) {
        lightInputsChanged_.Set();  // a resting light thread takes up the effect at once
        WakeLightFrameOutput();
    }
}

void CTessaronUSBDevice::SetPreviewSelected(bool selected) {
    if (!previewSelected_.exchange(selected) && selected) {
        lightInputsChanged_.Set();
        WakeLightFrameOutput();
    }
}

bool CTessaronUSBDevice::LightRests() const {
    return !SendsLightFramesToDevice() && (!panelRepaint_.load() || !previewSelected_.load());
}

void CTessaronUSBDevice::WakeLightFrameOutput(platform::ui::UINT showInMs) {
    if (SendsLightFramesToDevice() || !lightOutput_.load() || !panelRepaint_.load() ||
        !previewSelected_.load()) {
        return;
    }
    if (!lightWakePending_.exchange(true) && !ArmOptionTimer(kLightFrameTimerId, showInMs)) {
        lightWakePending_.store(false);
    }
}

void CTessaronUSBDevice::ArmLightFrameWake(platform::ui::UINT showInMs) {
    lightWakePending_.store(true);
    if (!ArmOptionTimer(kLightFrameTimerId, showInMs)) {
        lightWakePending_.store(false);
    }
}

void CTessaronUSBDevice::SetLightOutput(bool on) {
    const bool was = lightOutput_.exchange(on);
    if (on && kind_ == 1) {
        if (commandChannel_.EnableHostLighting() != 1) {
            platform::DebugOutput("host lighting: the device did not take the switch\n");
        }
    }
    if (on && !was) {
        WakeLightFrameOutput();
    }
}

std::wstring CTessaronUSBDevice::GetDefaultDataDir() const {
    return platform::ui::CPaintManagerUI::GetInstancePath() + L"DefaultData" + L"\\";
}

std::wstring CTessaronUSBDevice::GetDefaultProfilePath() const {
    return GetDefaultDataDir() + modelFolderName_ + L".Json";
}

std::wstring CTessaronUSBDevice::GetUserDataDir() const {
    std::wstring path = platform::WideFromPath(platform::LocalAppDataFolder());
    platform::EnsureFolder(platform::PathFromWide(path));
    path += L"\\";
    path += kApplicationName;
    platform::EnsureFolder(platform::PathFromWide(path));
    path += L"\\";
    path += modelFolderName_;
    platform::EnsureFolder(platform::PathFromWide(path));
    return path + L"\\";
}

bool CTessaronUSBDevice::ArmOptionTimer(UINT id, UINT elapseMs) {
    // Held while arming, so the entry cannot be cleared (and then freed) under the call.
    std::lock_guard<std::mutex> guard(optionLock_);
    if (!optionControl_ || !optionControl_->GetManager()) {
        return false;
    }
    return optionControl_->GetManager()->SetTimer(optionControl_, id, elapseMs);
}

// Worker threads.

void CTessaronUSBDevice::StopWorker(platform::WorkerThread& thread, platform::Event& exited,
                                    int boundMs) {
    if (!thread.IsRunning()) {
        thread.Stop(0);  // joins a thread that has already left
        return;
    }
    thread.RequestStop();
    if (platform::WaitForAnyEvent({&exited}, boundMs, &platform::GetRealClock()) == 0) {
        platform::DebugOutput("线程退出：：对象处于激发状态\n");
    } else {
        // Every wait of our threads wakes on the stop event, so the thread is on its way out;
        // it is joined, never terminated or left running against a freed device.
        platform::DebugOutput("线程退出：：对象处于非激发状态，超时\n");
    }
    thread.Stop(platform::kInfinite);
}

void CTessaronUSBDevice::StartLightThread() {
    StopLightThread();
    lightExited_.ResetEvent();
    lastCountedTick_ = platform::GetClock().GetTickCount();
    tickCount_ = 0;
    countResumes_ = false;
    lightWaitMs_ = 1;
    // The stop event is made fresh by Start before the thread runs, so a stop asked at any
    // moment after this call is seen by the thread's first wait.
    lightThread_.Start([this](platform::Event& stop) { RunLightThread(stop); });
}

void CTessaronUSBDevice::StopLightThread() { StopWorker(lightThread_, lightExited_, kLightStopBoundMs); }

void CTessaronUSBDevice::RunLightThread(platform::Event& stop) {
    for (;;) {
        const int woken = platform::WaitForAnyEvent({&stop, &lightInputsChanged_},
                                                    static_cast<int>(lightWaitMs_));
        if (woken == 0) {
            break;
        }
        lightWaitMs_ = 1;
        const uint64_t before = light_.FrameGeneration();
        lightTurnsTaken_.fetch_add(1, std::memory_order_relaxed);
        LightThreadTurn(stop);
        // Whatever the page's turn, frames that only its preview shows are not computed while
        // nobody sees them; the preview coming back wakes the thread (lightInputsChanged_).
        if (LightRests()) {
            lightWaitMs_ = std::max(lightWaitMs_, kLightRestingMs);
        }
        unchangedTurns_ = light_.FrameGeneration() == before ? unchangedTurns_ + 1 : 0;
        // A frame that changed is shown; one that stayed as it was asks nothing of the UI. A
        // thread whose turns are spaced at least as the repaints asks for it at once: the UI
        // thread then wakes once for the frame, not once for the request and again to show it.
        if (const uint64_t generation = light_.FrameGeneration(); generation != wokenGeneration_) {
            wokenGeneration_ = generation;
            WakeLightFrameOutput(lightWaitMs_ >= kPreviewRepaintMs ? 0 : kPreviewRepaintMs);
        }
    }
    platform::DebugOutput(lightExitText_);
    lightExited_.Set();
}

void CTessaronUSBDevice::LightThreadTurn(platform::Event& stop) { MouseLightTurn(stop); }

namespace {

// The mouse step table's row of a built-in light mode, or -1 for the custom effects.
int MouseStepRow(unsigned mode) {
    switch (mode) {
        case 7: return 2;   // breathing through the presets steps as breathing
        case 8: return 4;   // blinking through the presets steps as blinking
        case 9: return -1;
        default: return mode <= 10 ? static_cast<int>(mode) : -1;
    }
}

}  // namespace

void CTessaronUSBDevice::RunMouseModeFrame(unsigned mode) {
    switch (mode) {
        case 0: LightFrameSpecial1(); break;
        case 1: LightFrameColorCycle(); break;
        case 2: LightFrameBreathing(); break;
        case 3: LightFrameStatic(); break;
        case 4: LightFrameBlink(); break;
        case 5: LightFrameSpecial2(); break;
        case 6: LightFrameSpecial3(); break;
        case 7: LightFrameBreathingPresets(); break;
        case 8: LightFrameBlinkPresets(); break;
        case 10: LightFrameOff(); break;
        default: break;
    }
}

void CTessaronUSBDevice::MouseLightTurn(platform::Event& stop) {
    if (!commandChannel_.IsOpen()) {
        platform::SleepMs(100, &stop);
        countResumes_ = true;
        return;
    }
    // While no preview shows the frames (the window neither active nor under the pointer),
    // the thread rests between turns: the frame it then computes is shown to nobody, and the
    // preview coming back wakes it.
    const bool resting = LightRests();
    if (commandChannel_.IsLightSync()) {
        countResumes_ = true;
        lightWaitMs_ = resting ? kLightRestingMs : 1;
        return;
    }
    const LightInfo info = light_.Settings();
    const int row = MouseStepRow(info.mode);
    if (row < 0) {
        // The custom effects count turns, not ticks: their turns keep the loop's pace.
        light_.RunCustomEffects();
        countResumes_ = true;
        lightWaitMs_ = resting ? kLightRestingMs : 1;
        return;
    }
    // The built-in modes step on ticks of 2 ms or more. Rather than waking every tick to count
    // it, the thread sleeps until the tick that makes the next frame due and counts the whole
    // ticks that passed, but never more than the frame still needs, so a thread held up for
    // long runs one late frame, not a burst. After a pause in counting (synchronised lighting,
    // a closed channel, a custom effect) the first tick counts at once, as it always has.
    //
    // Frames that only show on the preview are seen at most once per kPreviewRepaintMs: once
    // an effect runs, the thread wakes at that pace and runs the frames due meanwhile one after
    // the other (the effect keeps its speed; only the last frame is drawn).
    const uint32_t need = light_tables::StepTicks(light_tables::StepTable::Mouse,
                                                  static_cast<unsigned>(row), info.speed);
    const bool previewOnly = !SendsLightFramesToDevice() && !resting;
    const uint32_t burst =
        previewOnly && need > 0 ? std::max(1u, kPreviewRepaintMs / (2 * need) + 1) : 1u;
    const uint32_t now = platform::GetClock().GetTickCount();
    const uint32_t passed = (now - lastCountedTick_) / 2;
    if (countResumes_) {
        countResumes_ = false;
        if (passed > 0) {
            ++tickCount_;
            lastCountedTick_ = now;
        }
    } else if (passed > 0) {
        const uint32_t room = need * burst;
        const uint32_t counted = std::min(passed, room > tickCount_ ? room - tickCount_ : 1u);
        tickCount_ += counted;
        lastCountedTick_ = counted < passed ? now : lastCountedTick_ + 2 * counted;
    }
    bool settled = false;
    uint32_t frames = 0;
    const uint64_t before = light_.FrameGeneration();
    while (tickCount_ >= need && frames < burst) {
        tickCount_ = need > 0 ? tickCount_ - need : 0;
        RunMouseModeFrame(info.mode);
        ++frames;
    }
    if (frames > 0) {
        // Static and off frames follow from the settings alone: once one changes nothing, the
        // next ones would not either, until the settings change (which wakes the thread).
        settled = (info.mode == 3 || info.mode == 10) && light_.FrameGeneration() == before;
    }
    // A change of mode or speed meanwhile is seen at the latest one frame's wait later.
    const uint32_t missing = need > tickCount_ ? need - tickCount_ : 1u;
    const uint32_t sinceCount = now - lastCountedTick_;
    lightWaitMs_ = 2 * missing > sinceCount ? 2 * missing - sinceCount : 1u;
    if (previewOnly && frames > 0 && light_.FrameGeneration() != before) {
        lightWaitMs_ = std::max<uint32_t>(lightWaitMs_, kPreviewTurnMs);
    }
    if (resting) {
        lightWaitMs_ = std::max(lightWaitMs_, kLightRestingMs);
    }
    if (settled) {
        lightWaitMs_ = kLightSettledMs;
    }
}

void CTessaronUSBDevice::PadLightTurn(platform::Event& stop, int mode, int speed) {
    if (!commandChannel_.IsOpen()) {
        platform::SleepMs(100, &stop);
        return;
    }
    if (commandChannel_.IsLightSync()) {
        return;
    }
    if (platform::SleepMs(1, &stop)) {
        return;
    }
    ++tickCount_;
    const unsigned ticks = light_tables::StepTicks(light_tables::StepTable::General,
                                                   static_cast<unsigned>(mode),
                                                   static_cast<unsigned>(speed));
    auto due = [&]() {
        if (tickCount_ >= ticks) {
            tickCount_ = 0;
            return true;
        }
        return false;
    };
    switch (mode) {
        case 0: if (due()) LightFrameSpecial1(); break;
        case 1: if (due()) LightFrameColorCycle(); break;
        case 2: if (due()) LightFrameBreathing(); break;
        case 3: if (due()) LightFrameStatic(); break;
        case 4: if (due()) LightFrameBlink(); break;
        case 6: if (due()) LightFrameSpecial3(); break;
        case 7: if (due()) LightFrameSpecial2(); break;
        case 8: if (due()) LightFrameOff(); break;
        default: light_.RunCustomEffects(); break;
    }
    light_.ApplyCustomEffects();
    // The pad's frames only show on its preview: while nobody can see it, the thread rests
    // between turns (its effects, which count turns, wait meanwhile).
    if (LightRests()) {
        lightWaitMs_ = kLightRestingMs;
    }
    // A static or dark pad whose frame has stopped changing waits for a change of settings.
    if ((mode == 3 || mode == 8) && unchangedTurns_ + 1 >= kPadSettledTurns) {
        lightWaitMs_ = kLightSettledMs;
    }
}

void CTessaronUSBDevice::SetInputKinds(int wiredKind, int receiverKind) {
    wiredInputKind_ = wiredKind;
    receiverInputKind_ = receiverKind;
}

CTessaronUSBDevice::InputSide& CTessaronUSBDevice::Side(int kind) {
    return kind == receiverInputKind_ ? *receiverSide_ : *wiredSide_;
}

const CTessaronUSBDevice::InputSide* CTessaronUSBDevice::FindSide(int kind) const {
    if (kind == wiredInputKind_) {
        return wiredSide_.get();
    }
    if (kind == receiverInputKind_) {
        return receiverSide_.get();
    }
    return nullptr;
}

bool CTessaronUSBDevice::IsInputThreadRunning(int kind) const {
    const InputSide* side = FindSide(kind);
    return side && side->thread.IsRunning();
}

void CTessaronUSBDevice::StartInputThread(int kind) {
    if (!FindSide(kind)) {
        return;
    }
    StopInputThread(kind);
    InputSide& side = Side(kind);
    side.exited.ResetEvent();
    side.thread.Start([this, kind](platform::Event& stop) { RunInputThread(kind, stop); });
}

void CTessaronUSBDevice::StopInputThread(int kind) {
    if (!FindSide(kind)) {
        return;
    }
    InputSide& side = Side(kind);
    StopWorker(side.thread, side.exited, inputStopBoundMs_);
}

void CTessaronUSBDevice::OpenInputInterface(const std::wstring& path, int kind) {
    if (!FindSide(kind)) {
        return;
    }
    // The side's thread reads the endpoint: it goes before the endpoint is closed and reopened.
    StopInputThread(kind);
    if (kind == wiredInputKind_) {
        platform::ScopedLock guard(inputChannel_.TransportLock());
        inputChannel_.SetOpen(0);
        inputChannel_.WiredEndpoint().Close();
        if (inputChannel_.WiredEndpoint().Open(path.c_str(), 1, 1, 1, 0) == 1) {
            inputChannel_.SetOpen(1);
        }
    } else {
        platform::ScopedLock guard(inputChannel_.SecondEndpointLock());
        inputChannel_.SetLinkMode(0);
        inputChannel_.ReceiverEndpoint().Close();
        if (inputChannel_.ReceiverEndpoint().Open(path.c_str(), 1, 1, 1, 0) == 1) {
            inputChannel_.SetLinkMode(10);
        }
    }
    StartInputThread(kind);
}

void CTessaronUSBDevice::ReopenInputInterface(const std::wstring& path, int kind) {
    CloseInputInterface(kind);
    OpenInputInterface(path, kind);
}

void CTessaronUSBDevice::CloseInputInterface(int kind) {
    if (kind == wiredInputKind_ && inputChannel_.IsOpen()) {
        StopInputThread(kind);
        platform::ScopedLock guard(inputChannel_.TransportLock());
        inputChannel_.SetOpen(0);
        inputChannel_.WiredEndpoint().Close();
    } else if (kind == receiverInputKind_ && inputChannel_.IsReceiverMode()) {
        StopInputThread(kind);
        platform::ScopedLock guard(inputChannel_.SecondEndpointLock());
        inputChannel_.SetLinkMode(0);
        inputChannel_.ReceiverEndpoint().Close();
    }
}

void CTessaronUSBDevice::PollPowerRecord() {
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

void CTessaronUSBDevice::StopAllThreads() {
    StopInputThread(wiredInputKind_);
    StopInputThread(receiverInputKind_);
    StopLightThread();
}

void CTessaronUSBDevice::RunInputThread(int kind, platform::Event& stop) {
    const bool wired = kind == wiredInputKind_;
    CHidEndpoint& endpoint = wired ? inputChannel_.WiredEndpoint() : inputChannel_.ReceiverEndpoint();
    platform::RecursiveLock& sideLock =
        wired ? inputChannel_.TransportLock() : inputChannel_.SecondEndpointLock();
    // What one read needs, taken once per opening of the side: the handle (kept alive by this
    // thread), its report layout and our own copy of the usage records and buffer, so the
    // endpoint's buffers are never touched from here.
    std::shared_ptr<platform::hid::HidDevice> device;
    std::shared_ptr<const platform::hid::HidPreparsedData> preparsed;
    std::vector<HidUsageRecord> records;
    std::vector<uint8_t> buffer;
    while (stop.Wait(1) == platform::WaitResult::TimedOut) {
        const bool open = wired ? inputChannel_.IsOpen() != 0 : inputChannel_.IsReceiverMode() != 0;
        if (!open) {
            device.reset();
            continue;
        }
        if (!device) {
            platform::ScopedLock guard(sideLock);
            device = endpoint.Handle();
            if (!device) {
                continue;
            }
            preparsed = device->PreparsedData();
            records.assign(endpoint.InputRecords(), endpoint.InputRecords() + endpoint.InputRecordCount());
            buffer.assign(std::max<size_t>(1, device->Caps().inputReportByteLength), 0);
        }
        size_t bytesRead = 0;
        const auto status = device->Read(buffer, bytesRead, platform::kInfinite, &stop);
        if (status != platform::hid::HidTransferStatus::Success || bytesRead == 0) {
            if (status != platform::hid::HidTransferStatus::Stopped) {
                device.reset();  // closed or gone: take the side afresh next turn
            }
            continue;
        }
        const auto length = static_cast<uint16_t>(std::min<size_t>(bytesRead, 0xFFFF));
        if (records.empty() ||
            !CHidEndpoint::DecodeInputUsages(buffer.data(), length, platform::hid::HidReportType::Input,
                                             records.data(), static_cast<uint32_t>(records.size()),
                                             preparsed.get())) {
            continue;
        }
        const HidUsageRecord& first = records.front();
        uint16_t code = 0;
        if (first.isButton) {
            code = first.usageList.empty() ? 0 : first.usageList.front();
        } else {
            code = static_cast<uint16_t>(first.usageMax);
        }
        platform::DebugOutput("接收到自动添加设备的同步信息要求  TEST");
        OnInputReportCode(kind, code);
    }
    platform::DebugOutput(inputExitText_);
    Side(kind).exited.Set();
}

void CTessaronUSBDevice::OnInputReportCode(int, uint16_t code) {
    if (code == kCodeSyncRequest || code == kCodeSyncRequest2) {
        platform::DebugOutput("接收到自动添加设备的同步信息要求");
        ArmOptionTimer(kSyncRequestTimerId, syncPeriodMs_);
    }
}
