#pragma once
// CTessaronUSBDevice: the page of one connected device and the object that stands for it. As a
// horizontal layout it holds the device's page; as a device it owns its two command channels
// (commands; input reports), its information block and identity, its light engine and LED
// frame, the key and LED buttons of its page, its locks and its worker threads. The shell drives
// every device through the virtual operations below; the device classes fill them in.
//
// Threads: everything runs on the UI thread except the light engine's frames (the light
// thread), SetLedColor (synchronised lighting), the input channel (the input-report threads)
// and the two flags read by the light thread. Worker threads never touch a control: they hand
// work to the UI thread by arming a timer of the device-bar entry (ArmOptionTimer).
// The owner stops every thread before the channels go: the destructor does it last of all.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ondrel/device_io/DeviceSlot.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_model/DeviceInfo.h"
#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/LightEngine.h"
#include "ondrel/editors/KeyAssignment.h"
#include "platform/base/Event.h"
#include "platform/base/WorkerThread.h"
#include "platform/ui/CHorizontalLayoutUI.h"
#include "platform/ui/CNotifyPump.h"
#include "platform/ui/UiInterfaces.h"

class CDeviceKeyButtonUI;
class CLightControlUI;
class CMpDevicePowerUI;
class CDeviceProfileUI;
class CBasicProfiledata;

namespace platform::ui {
class CTabLayoutUI;
}

class CTessaronUSBDevice : public platform::ui::CHorizontalLayoutUI,
                           public platform::ui::CNotifyPump,
                           public platform::ui::INotifyUI {
public:
    // The device-bar entry's timers that the pages arm.
    static constexpr platform::ui::UINT kSyncRequestTimerId = 1002;
    static constexpr platform::ui::UINT kLightFrameTimerId = 1000;
    // How soon a changed frame is shown by a page whose frames go only to its preview; also
    // the least time between two repaints of the preview's lights (20 a second: a running
    // effect on the small lights of a device picture looks no smoother at more, and each
    // repaint costs two wakes, the light thread's and the UI thread's).
    static constexpr platform::ui::UINT kPreviewRepaintMs = 50;
    // The wait between the turns of a light thread whose frames only show on the preview,
    // while it is seen: a little over the repaint spacing, so that each frame it asks to be
    // shown at once finds the spacing over and costs the UI thread one wake.
    static constexpr uint32_t kPreviewTurnMs = kPreviewRepaintMs + 1;
    // Input-report codes of the consumer collection.
    static constexpr uint16_t kCodeSyncRequest = 0x401;
    static constexpr uint16_t kCodeSyncRequest2 = 0x402;
    static constexpr uint16_t kCodeRandomFade = 0x403;
    // Input sides: the wired interface and the receiver's.
    static constexpr int kInputWired = 2;
    static constexpr int kInputReceiver = 6;
    // Stop bounds in real milliseconds.
    static constexpr int kLightStopBoundMs = 1000;
    // The light thread's wait between turns while no preview shows its frames (of a page whose
    // frames only show there): the preview coming back wakes it at once.
    static constexpr uint32_t kLightRestingMs = 2000;
    // The light thread's wait once the frame of a mode that does not move (static, off) has
    // stopped changing: it is woken sooner by a change of what the frame is computed from.
    static constexpr uint32_t kLightSettledMs = 2000;
    // Turns in a row that change nothing before the pad's frame counts as settled: longer than
    // any step of its per-LED effects, which count turns.
    static constexpr int kPadSettledTurns = 64;

    CTessaronUSBDevice();
    ~CTessaronUSBDevice() override;
    CTessaronUSBDevice(const CTessaronUSBDevice&) = delete;
    CTessaronUSBDevice& operator=(const CTessaronUSBDevice&) = delete;

    // Registers "CTessaronUSBDevice" with the control factory.
    static void RegisterControl();
    static platform::ui::CControlUI* CreateControl();

    std::wstring GetClass() const override { return L"TessaronUSBDevice"; }
    void* GetInterface(std::wstring_view name) override;
    void Notify(platform::ui::TNotifyUI& msg) override;

    // Virtual operations of every device class (base behaviour in brackets in the source).
    virtual int InitDevicePage();
    virtual int ApplyLightSettings();
    virtual int LightFrameBreathing();
    virtual int LightFrameBreathingPresets();
    virtual int LightFrameStatic();
    virtual int LightFrameColorCycle();
    virtual int LightFrameBlink();
    virtual int LightFrameBlinkPresets();
    virtual int LightFrameOff();
    virtual void OutputLightFrame();
    virtual void SetLedColor(int index, uint32_t entry);
    virtual uint32_t GetLedColor(int index);
    virtual void OnDeviceConnected();
    virtual void OnDeviceSyncRequest();
    virtual void OnTimer1003();
    virtual void OnTimer1004();
    virtual void QueryPowerState();
    virtual int IsLinkAlive();
    virtual int LoadSelectedProfile();
    virtual void RefreshFromProfile();
    virtual void PruneMacroKeys();
    virtual void ResetToDefaults();
    virtual std::vector<int> GetMacroList();
    virtual int SendKeyList(int profileIndex, std::vector<KeyListEntry> list);
    virtual int SendCurrentKeyList(int profileIndex);
    virtual int SendCurrentOtherKeyList(int profileIndex);
    virtual int SendOtherKeyList(int profileIndex, std::vector<KeyListEntry> list);
    virtual int SendMacros(std::vector<int> macros);
    virtual int SendDeviceSettings(int a, int b, int c, int d, int e);
    virtual void LoadMacroAndLightLists();
    virtual void DecayLedLevel(int index, int mode);
    virtual void ApplyRingLevels();
    virtual void StepRing(bool right);
    virtual void ClearLightBuffers();
    virtual void SelectFunctionPage(int function);
    virtual int GetFunctionPage();
    virtual void UpdateProfilePaths();
    virtual std::wstring GetProfilePath();
    virtual void SaveProfile();
    virtual void SetDeviceIndex(int index);
    virtual int GetDeviceIndex();
    virtual void SetLightSettings(LightInfo info);
    virtual void SetAudioLightInfo(AudioLightInfo info);
    virtual AudioLightInfo GetAudioLightInfo(bool takeColour);
    virtual void SelectKey(int keyIndex);
    virtual void SelectOtherKey(int index);
    virtual void OnAudioSpectrum(const int32_t* values, int count);
    virtual void OnAudioLevels(const int32_t* values, int count);
    // Each device class builds its own page and has its own three patterns; the base has none
    // (its patterns leave the frame as it is and return 0).
    virtual void BuildDevicePage();
    virtual LightInfo GetLightSettings();
    virtual int LightFrameSpecial1();
    virtual int LightFrameSpecial2();
    virtual int LightFrameSpecial3();

    // Plain operations.
    void SetPageXmlName(std::wstring name) { pageXmlName_ = std::move(name); }
    const std::wstring& GetPageXmlName() const { return pageXmlName_; }
    void SetMainWindow(platform::ui::HWND window) { mainWindow_ = window; }
    platform::ui::HWND GetMainWindow() const { return mainWindow_; }
    void SetProfileName(std::wstring name) { profileName_ = std::move(name); }
    const std::wstring& GetProfileName() const { return profileName_; }
    void SetConfigName(std::wstring name) { configName_ = std::move(name); }
    const std::wstring& GetConfigName() const { return configName_; }
    void SetModelFolderName(std::wstring name) { modelFolderName_ = std::move(name); }
    const std::wstring& GetModelFolderName() const { return modelFolderName_; }
    void SetKeyCount(int count);
    int GetKeyCount() const { return keyCount_; }
    // At most LightEngine::kMaxLeds LEDs.
    void SetLedCount(int count);
    int GetLedCount() const { return light_.GetLedCount(); }
    void SetTableIndex(int index) { tableIndex_ = index; }
    int GetTableIndex() const { return tableIndex_; }
    void SetKind(int kind, int mode);
    int GetKind() const { return kind_; }
    void SetSlotMode(int mode);
    int GetSlotMode() const { return slotMode_; }
    void SetDeviceSlot(const DeviceSlot& slot);
    DeviceSlot GetDeviceSlot() const { return deviceSlot_; }
    platform::ui::CContainerUI* GetSelectPanel() const { return selectPanel_; }
    // A page whose content is built when it is first needed (the program builds the pages it
    // does not show at once after the window's first frame): how to build it, run by the
    // first EnsurePageBuilt and then dropped. Empty (the default): the page is complete.
    // UI thread only.
    void SetPendingPageBuild(std::function<void()> build) { pendingPageBuild_ = std::move(build); }
    void EnsurePageBuilt();
    bool IsPageBuilt() const { return !pendingPageBuild_; }
    // The device-bar entry: the target of the timers the device's threads arm. Set it to null
    // before the entry goes; a worker arming a timer at that moment waits for the change.
    void SetOptionControl(platform::ui::CControlUI* entry);
    platform::ui::CControlUI* GetOptionControl() const;
    void SetPowerControl(CMpDevicePowerUI* view);
    CMpDevicePowerUI* GetPowerControl() const { return powerView_; }
    void SetPowerViewType(int type);
    int GetPowerViewType() const { return powerViewType_; }
    void SetPowerValue(int value);
    int GetPowerValue() const { return powerValue_; }
    void SetLightOutput(bool on);
    bool IsLightOutputOn() const { return lightOutput_.load(); }
    // Whether the preview shows the frames (the main window active or under the pointer);
    // without it the mouse light thread rests (kLightRestingMs).
    void SetPanelRepaint(bool on);
    bool GetPanelRepaint() const { return panelRepaint_.load(); }
    // Whether the light thread rests: its frames only show on the preview, and nobody sees it.
    bool LightRests() const;

    // The light preview. A page whose frames go to its device (SendsLightFramesToDevice: the
    // headset, the keyboard in its music modes) has
    // them sent by the entry's timer 1000 at the link's pace; a page whose frames only show on
    // its preview (the mouse and the pad) has the timer armed only when the frame changed and
    // someone can see it: a frame that stays as it is costs nothing once shown.
    virtual bool SendsLightFramesToDevice() const { return false; }
    // Moves on with every change of the LED frame (LightEngine::FrameGeneration).
    uint64_t LightFrameGeneration() const { return light_.FrameGeneration(); }
    // Whether the device's entry is the chosen one (kept by the entry; true until it says).
    void SetPreviewSelected(bool selected);
    bool IsPreviewSelected() const { return previewSelected_.load(); }
    // Asks for the frame to be shown within `showInMs` (arms timer 1000 once until it runs);
    // nothing while nobody can see the preview or the page's frames go to its device. A light
    // thread that paces its own turns at the repaint spacing asks for its frames at once; other
    // changes (a frame written by synchronised lighting at its own pace) within the spacing.
    // Any thread.
    void WakeLightFrameOutput(platform::ui::UINT showInMs = kPreviewRepaintMs);
    // Called by timer 1000 as it runs: the next change asks again.
    void TakeLightFrameWake() { lightWakePending_.store(false); }
    // Timer 1000 arming itself to show the frame in `showInMs`: until it runs, changes of the
    // frame ask nothing more (it shows the latest). UI thread.
    void ArmLightFrameWake(platform::ui::UINT showInMs);
    // Repaints the LED buttons whose light differs from what they last drew; true when any
    // did. UI thread.
    virtual bool RepaintChangedLights();
    void SetLightControl(CLightControlUI* control) { lightControl_ = control; }
    CLightControlUI* GetLightControl() const { return lightControl_; }
    void SetProfileControl(CDeviceProfileUI* control) { profileControl_ = control; }
    CDeviceProfileUI* GetProfileControl() const { return profileControl_; }
    std::wstring GetDefaultDataDir() const;
    std::wstring GetDefaultProfilePath() const;
    std::wstring GetUserDataDir() const;

    CHidCommandChannel& CommandChannel() { return commandChannel_; }
    CHidCommandChannel& InputChannel() { return inputChannel_; }
    DeviceInfo& Info() { return deviceInfo_; }
    LightEngine& Light() { return light_; }
    const std::vector<CDeviceKeyButtonUI*>& KeyButtons() const { return keyButtons_; }
    const std::vector<CDeviceKeyButtonUI*>& LedButtons() const { return ledButtons_; }
    std::map<int, int>& KeyIndexMap() { return keyIndexMap_; }
    std::map<int, int>& SecondKeyIndexMap() { return secondKeyIndexMap_; }
    std::map<int, int>& ThirdKeyIndexMap() { return thirdKeyIndexMap_; }
    std::vector<int>& KeyTableList() { return keyTableList_; }
    int GetSelectedKey() const { return selectedKey_; }
    int GetSelectedOtherKey() const { return selectedOtherKey_; }

    // Lists of the light library and the macro list (filled by LoadMacroAndLightLists).
    std::vector<std::wstring> areaLightNames;
    std::vector<std::wstring> defaultLightNames;
    std::vector<int> defaultLightVisible;
    std::vector<std::wstring> userLightNames;
    std::vector<std::wstring> macroNames;
    std::vector<int> lightModeCodes;  // the device's code for each default light mode

    // Worker threads. The light thread runs LightThreadTurn until stopped, waiting between
    // turns as long as the turn asks (a millisecond, or until the mouse's next frame is due);
    // a start stops a running one first. Stops wait at most their bound for the thread to
    // end, say by a debug text whether it did, and then join it: no thread is ever abandoned
    // or terminated, and every wait of a thread wakes on its stop event.
    void StartLightThread();
    void StopLightThread();
    bool IsLightThreadRunning() const { return lightThread_.IsRunning(); }
    // Turns the light thread has taken since the page was made (any thread): what its waits
    // between turns cost is one wake a turn.
    uint64_t LightTurnsTaken() const { return lightTurnsTaken_.load(std::memory_order_relaxed); }
    // Input sides, named by their interface kind (kInputWired and kInputReceiver unless the
    // device class names its own with SetInputKinds): open the side's endpoint of the input
    // channel on the path and start its thread (also when the open failed: it waits for the
    // side). The side's running thread is stopped before its endpoint is closed or reopened.
    // Other kinds do nothing.
    void OpenInputInterface(const std::wstring& path, int kind);
    void ReopenInputInterface(const std::wstring& path, int kind);
    void CloseInputInterface(int kind);
    void StartInputThread(int kind);
    void StopInputThread(int kind);
    bool IsInputThreadRunning(int kind) const;

protected:
    // One turn of the light thread: the mouse's form by default (ticks of 2 ms or more, the
    // mouse step table, mode and speed from the light settings). The stop event ends any wait.
    virtual void LightThreadTurn(platform::Event& stop);
    // The wait after this turn, in milliseconds (a turn that says nothing waits 1 ms; a resting
    // thread waits at least kLightRestingMs whatever the turn says). Light thread only.
    void SetLightWaitMs(uint32_t ms) { lightWaitMs_ = ms; }
    void MouseLightTurn(platform::Event& stop);
    // The frame of a built-in mode on the mouse's mode numbers (nothing for other numbers).
    void RunMouseModeFrame(unsigned mode);
    // The pad's form: turns, the general step table, the given mode and speed; then the
    // per-LED effects.
    void PadLightTurn(platform::Event& stop, int mode, int speed);
    // An input report's code from side `kind` (on that side's input thread). Base: 0x401 and
    // 0x402 arm the sync-request timer with the sync period.
    virtual void OnInputReportCode(int kind, uint16_t code);
    // Arms a timer of the device-bar entry from any thread; false when there is no entry.
    bool ArmOptionTimer(platform::ui::UINT id, platform::ui::UINT elapseMs);
    // The interface kinds of the two input sides: the wired side reads the input channel's
    // first endpoint, the receiver side its second. Set in the constructor, before any thread.
    void SetInputKinds(int wiredKind, int receiverKind);
    int GetWiredInputKind() const { return wiredInputKind_; }
    int GetReceiverInputKind() const { return receiverInputKind_; }
    // The sync-request timer's period (50 ms; the pad uses 500) and the input stop bound.
    void SetSyncPeriodMs(platform::ui::UINT ms) { syncPeriodMs_ = ms; }
    platform::ui::UINT GetSyncPeriodMs() const { return syncPeriodMs_; }
    void SetInputStopBoundMs(int ms) { inputStopBoundMs_ = ms; }
    void SetInputExitText(std::string text) { inputExitText_ = std::move(text); }
    void SetLightExitText(std::string text) { lightExitText_ = std::move(text); }
    // Stops every worker thread (the destructors of the device classes may call it first).
    void StopAllThreads();
    // The power poll of the pad and the headset: while the command channel is open, the 6-byte
    // power record from offset 0; only when it was read, its byte 3 becomes the link (1 through
    // the receiver), the power view shows it and the main window gets WM_DEVICE_POWER_MSG with
    // byte 4.
    void PollPowerRecord();

    // The page build the pad and the headset share. With no layout name the page has no LEDs
    // and no keys (false). Else the LED panel `panelName` is found (false when it is missing);
    // its key buttons are filed by name ("key_" n, without case) and its LED buttons by name or
    // user data ("light_" n), each LED lit white; it becomes the select panel when the page has
    // none; then the profile list and the light panel are set up (true).
    bool BuildLitDevicePage(const std::wstring& panelName);
    // The profile, configuration and default profile paths of the page's profile data.
    void UpdateProfilePathsOf(CBasicProfiledata& profile);
    // A control of this page by name; null when missing or the page is not in a window.
    platform::ui::CControlUI* FindOnPage(const std::wstring& name);

    // Button filing and light output through the key-button class.
    void FileDeviceButtons();
    void ShowFrameOnButtons(const std::vector<CDeviceKeyButtonUI*>& buttons);
public:
    // The colour word CDeviceKeyButtonUI::SetLight takes for a frame entry (red | green << 8 |
    // blue << 16 | level << 24): byte 0 | byte 2 << 8 | byte 1 << 16.
    static uint32_t PackFrameEntryForButton(uint32_t entry) {
        return (entry & 0xFF) | ((entry >> 16) & 0xFF) << 8 | ((entry >> 8) & 0xFF) << 16;
    }
protected:

    CHidCommandChannel commandChannel_;
    CHidCommandChannel inputChannel_{CHidCommandChannel::Use::InputReports};
    DeviceInfo deviceInfo_{};
    LightEngine light_;

    CLightControlUI* lightControl_ = nullptr;
    CDeviceProfileUI* profileControl_ = nullptr;
    platform::ui::CContainerUI* selectPanel_ = nullptr;
    CMpDevicePowerUI* powerView_ = nullptr;
    platform::ui::CTabLayoutUI* functionSwitch_ = nullptr;
    platform::ui::CTabLayoutUI* keyFunctionSwitch_ = nullptr;

    std::wstring pageXmlName_;
    platform::ui::HWND mainWindow_ = nullptr;
    std::wstring profileName_;
    std::wstring configName_;
    std::wstring modelFolderName_;
    int kind_ = 0;
    int slotMode_ = 0;
    int keyCount_ = 0;
    int tableIndex_ = -1;
    int selectedKey_ = -1;
    int selectedOtherKey_ = -1;
    int functionPage_ = 1;
    std::vector<CDeviceKeyButtonUI*> keyButtons_;
    std::vector<CDeviceKeyButtonUI*> ledButtons_;
    std::map<int, int> keyIndexMap_;
    std::map<int, int> secondKeyIndexMap_;
    std::map<int, int> thirdKeyIndexMap_;
    std::vector<int> keyTableList_;
    std::atomic<bool> lightOutput_{false};
    std::atomic<bool> panelRepaint_{false};
    std::atomic<bool> previewSelected_{true};
    std::atomic<bool> lightWakePending_{false};
    uint64_t wokenGeneration_ = 0;  // the frame the light thread last asked to show
    int powerViewType_ = 0;
    int powerValue_ = 0;
    DeviceSlot deviceSlot_{};
    int deviceIndex_ = 0;
    AudioLightInfo audioLightInfo_{};

private:
    struct InputSide;
    InputSide& Side(int kind);
    const InputSide* FindSide(int kind) const;
    void RunInputThread(int kind, platform::Event& stop);
    void RunLightThread(platform::Event& stop);
    // The bounded wait with its debug text, then the join.
    static void StopWorker(platform::WorkerThread& thread, platform::Event& exited, int boundMs);

    std::function<void()> pendingPageBuild_;
    mutable std::mutex optionLock_;
    platform::ui::CControlUI* optionControl_ = nullptr;  // guarded by optionLock_
    platform::ui::UINT syncPeriodMs_ = 50;
    int inputStopBoundMs_ = 500;
    int wiredInputKind_ = kInputWired;
    int receiverInputKind_ = kInputReceiver;
    std::string inputExitText_ = "MS 设备同步线程设定退出";
    std::string lightExitText_ = "MS灯光线程设定退出";

    platform::WorkerThread lightThread_{"light"};
    platform::Event lightExited_{platform::Event::Reset::Manual};
    uint32_t lastCountedTick_ = 0;
    uint32_t tickCount_ = 0;
    uint32_t lightWaitMs_ = 1;  // the light thread's next wait between turns
    std::atomic<uint64_t> lightTurnsTaken_{0};
    // Set when what a frame is computed from changes (settings, LED count, effect lists): a
    // light thread whose frame had settled looks again at once.
    platform::Event lightInputsChanged_{platform::Event::Reset::Auto};
    int unchangedTurns_ = 0;  // turns in a row whose frame changed nothing (light thread only)
    bool countResumes_ = false;  // the last turn counted no ticks (light thread only)
    std::unique_ptr<InputSide> wiredSide_;
    std::unique_ptr<InputSide> receiverSide_;
};
