#pragma once
// CTessaronKeyboardDevice: the keyboard's page. It fills in the page base's virtual operations,
// shows the keyboard's profile section (lighting with per-key colours, keys, macros, system
// options) in its controls and hands the device bytes to its CKeyboardDeviceRecords.
//
// The main window makes it with the default constructor for the layout tag
// "TessaronKeyboardDevice". Every user change goes through the main window: a setter below,
// then SaveProfile and the sends. The profile keeps device section 0 whatever device index the
// page has.
//
// A write the keyboard does not take is shown on the page ("device_tishi_info"); the profile
// keeps what the user chose. A macro block it does not take is shown until one goes through.
//
// Threads: UI thread, except the input-report codes (the input threads of interface kinds 1
// and 9; key events go to the light effects, profile switches are handed to the UI thread
// through the device-bar entry's sync timer) and the light thread.
// The destructor stops every thread before any member goes.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_model/KeyboardProfiledata.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/keyboard_headset/KeyboardDeviceRecords.h"
#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

class CKeySetControlUI;
class CMacroControlUI;

namespace platform::ui {
class COptionUI;
class CPaintManagerUI;
class CSliderUI;
}  // namespace platform::ui

// The page's light settings in the form the keyboard and the light thread use.
struct KeyboardLightState {
    uint8_t activeProfile = 0;
    uint8_t mode = 0;
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t direction = 0;
    uint8_t multiColor = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t zzccMode = 0;
    uint8_t customGroup = 0;
};

class CTessaronKeyboardDevice : public CTessaronUSBDevice, private IKeyboardLightHost {
public:
    static constexpr int kKind = 1;
    static constexpr int kCustomColourMode = 20;
    static constexpr int kPollingRateOptions = 5;
    static constexpr int kRepeatDelayOptions = 4;
    static constexpr int kMusicBandCount = 25;
    static constexpr int kAudioLevelCount = 6;
    // The code the keyboard sends when it asks for its factory settings.
    static constexpr uint16_t kCodeDefaultsRequest = 0x402;
    // Key events: the code's low byte is the device key position.
    static constexpr uint16_t kCodeKeyPress = 0x500;
    static constexpr uint16_t kCodeKeyRelease = 0x600;
    // The keyboard's two input interfaces: kind 1 on its cable (key events, sync requests,
    // profile switches) and kind 9 through its receiver (sync requests, profile switches).
    static constexpr int kInputCable = DEVICE_KIND_KEYBOARD;
    static constexpr int kInputReceiverLink = DEVICE_KIND_KEYBOARD_ALT;
    // Key button 110 is the Fn key: it can be reassigned only on the lighting page.
    static constexpr int kFnKeyButton = 110;
    // The pause after a colour or frame write the keyboard did not take.
    static constexpr uint32_t kWriteRetryPauseMs = 200;

    CTessaronKeyboardDevice();
    ~CTessaronKeyboardDevice() override;

    std::wstring GetClass() const override { return L"TessaronKeyboardDevice"; }
    void Notify(platform::ui::TNotifyUI& msg) override;

    // Virtual operations of the page base.
    int InitDevicePage() override;
    int ApplyLightSettings() override;
    void OutputLightFrame() override;
    void OnDeviceConnected() override;
    void OnDeviceSyncRequest() override;
    void QueryPowerState() override;
    int IsLinkAlive() override;
    int LoadSelectedProfile() override;
    void RefreshFromProfile() override;
    void PruneMacroKeys() override;
    void ResetToDefaults() override;
    std::vector<int> GetMacroList() override;
    int SendKeyList(int profileIndex, std::vector<KeyListEntry> list) override;
    int SendCurrentKeyList(int profileIndex) override;
    int SendCurrentOtherKeyList(int profileIndex) override;
    int SendOtherKeyList(int profileIndex, std::vector<KeyListEntry> list) override;
    int SendMacros(std::vector<int> macros) override;
    // (profile, byte 0, three the keyboard ignores): always 1; a write the keyboard refused is
    // shown on the page and the profile keeps the user's values.
    // 1 when written (or the channel is closed); a negative vendor result when the keyboard did
    // not take the window, shown on the page's tip. The key-list writes give 1 or 0 likewise.
    int SendDeviceSettings(int profileIndex, int byte0, int c, int d, int e) override;
    void LoadMacroAndLightLists() override;
    void SelectFunctionPage(int function) override;
    void UpdateProfilePaths() override;
    std::wstring GetProfilePath() override;
    // Also the light effects' save of the custom colour groups.
    void SaveProfile() override;
    void SetDeviceIndex(int index) override;
    void SetLightSettings(LightInfo info) override;
    void SetAudioLightInfo(AudioLightInfo info) override;
    void SelectKey(int keyIndex) override;
    void SelectOtherKey(int index) override;
    void OnAudioSpectrum(const int32_t* values, int count) override;
    void OnAudioLevels(const int32_t* values, int count) override;
    // In the music modes (29 and 30) with light output on, every frame goes to the keyboard.
    bool SendsLightFramesToDevice() const override;
    void BuildDevicePage() override;

    // Device side.
    void ReadDeviceInfo();
    // Always 1; `activeProfile` is the keyboard's active profile, or the last one known when
    // nothing could be read (then nothing else changes).
    // 1 when the window was read and applied; 0 when nothing could be read, and nothing changed.
    int ReadDeviceSettings(int& activeProfile);
    // A profile-switch report (codes 0x10nn and 0x11nn), on the UI thread.
    void OnProfileSwitchReport(uint16_t code);
    CKeyboardDeviceRecords& Records() { return records_; }
    CKeyboardProfiledata& ProfileData() { return profile_; }
    KeyboardLightState GetLightState() const { return lightState_; }
    // The last sync code the input threads remembered (0 or kCodeDefaultsRequest).
    static uint16_t RememberedSyncCode() { return rememberedSyncCode_.load(); }

    // Per-key colours of light mode 20 (the custom colour groups).
    void SetCustomKeyColour(int led);
    int WriteCustomKeyColours() override;
    int SendCustomKeyColours();
    // Groups outside the light control's rows (or outside 0 to 255 without one) select nothing.
    void SetCustomGroup(int group);
    void LoadCustomGroupColours();
    void ReloadCustomGroupColours();
    void FillCustomGroupColours(bool on);
    void ReadCustomKeyColours();

    // The light effects: the frames of every mode, the key-reactive and music state.
    KeyboardLightEffects& Effects() { return effects_; }
    static int32_t MusicBeatAccumulator() { return musicBeatAccumulator_.load(); }

    // System values and their controls.
    KeyboardSystemSettings GetSystemStages() const { return systemStages_; }
    void SetSystemStages(KeyboardSystemSettings stages);
    void SetPollingRateOption(int n);
    int GetPollingRateOption();
    void SetWinLockOption(bool on);
    bool GetWinLockOption();
    void SetWFlagOption(bool on);
    bool GetWFlagOption();
    void SetKey6FlagOption(bool on);
    bool GetKey6FlagOption();
    void SetRepeatRate(int value);
    int GetRepeatRate();
    void SetRepeatDelayOption(int n);
    int GetRepeatDelayOption();
    void ShowRepeatDelay(int n);
    void ClearRepeatInput();
    void ShowRepeatInputTip();

    // Keys.
    std::vector<KeyListEntry> GetKeyList() const { return keyList_; }
    void SetKeyList(std::vector<KeyListEntry> list);
    void SetOtherKeyList(std::vector<KeyListEntry> list);
    void SetSelectedKeyAssignment(KeyListEntry entry);
    void ResetKeyButtons();
    void RefreshKeyButtons();
    // Relabels the page's texts in the current language: each key button's tooltip names its key
    // and the function the key list gives it, then the repeat-delay label and the repeat tip.
    void UpdateKeyTexts();
    // Key button `keyIndex`'s tooltip: the key's own name as title, then "own name, the key-set
    // text, `text`" as text; the assigned overlay shows unless `text` is the own name (case
    // ignored). Nothing for an index without a button.
    void SetKeyButtonText(uint32_t keyIndex, std::wstring text);

    // Every control name the page looks up, for the layout checks.
    static const std::vector<std::wstring>& ChildNames();

protected:
    void OnInputReportCode(int kind, uint16_t code) override;
    void LightThreadTurn(platform::Event& stop) override;

private:
    using CControlUI = platform::ui::CControlUI;

    CControlUI* Find(const std::wstring& name);
    platform::ui::COptionUI* Option(const std::wstring& name);
    platform::ui::COptionUI* CachedOption(platform::ui::COptionUI*& cache, const std::wstring& name);
    std::wstring Translate(const std::wstring& id);
    void FileKeyLightArea(platform::ui::CContainerUI* area);
    void RunModeStart(bool fromKeyboard);
    void ShowWriteFailure(bool failed);
    void SelectButtons(int index, const std::vector<KeyListEntry>& list, bool keySetFlag);
    // The light-output timer's pause after a write the keyboard did not take.
    void PauseAfterFailedWrite();
    void PassLedMapsToEffects();
    // The LED buttons take the frame on the lighting page and show no light on the others.
    void ShowFrameOnLedButtons();

    // What the light effects' custom-group operations take from the page.
    std::vector<CustomLightColor> GetCustomLightColors(int group, int count) override;
    void SetCustomLightColors(std::vector<CustomLightColor> colours, int group) override;
    int GetCustomLightGroup() override;
    void StoreCustomLightGroup(int group) override;
    void SetCustomModeSel(int group) override;
    int GetCustomModeSel() override;
    bool ReadKeyColors(int group, std::array<uint8_t, kColourBlockBytes>& block) override;

    std::vector<KeyListEntry> keyList_;
    std::vector<KeyListEntry> otherKeyList_;
    KeyboardLightState lightState_{};
    KeyboardSystemSettings systemStages_{};
    CKeyboardProfiledata profile_;
    CKeyboardDeviceRecords records_{commandChannel_, deviceInfo_};
    // The paint manager the page listens to (InitDevicePage), left again when the page goes.
    platform::ui::CPaintManagerUI* notifierManager_ = nullptr;
    CKeySetControlUI* keySetControl_ = nullptr;
    CMacroControlUI* macroControl_ = nullptr;
    std::array<platform::ui::COptionUI*, kPollingRateOptions> pollingRateOptions_{};
    std::array<platform::ui::COptionUI*, kRepeatDelayOptions> repeatDelayOptions_{};
    platform::ui::COptionUI* winLockOption_ = nullptr;
    platform::ui::COptionUI* wFlagOption_ = nullptr;
    platform::ui::COptionUI* key6FlagOption_ = nullptr;
    platform::ui::CSliderUI* repeatRateSlider_ = nullptr;
    CControlUI* repeatDelayLabel_ = nullptr;
    CControlUI* repeatInputEdit_ = nullptr;
    KeyboardLightEffects effects_{light_, *this};
    // One pass of the light thread as of the clock's millisecond `passMs` (light thread only).
    void LightPass(uint32_t passMs);

    // The most passes one turn runs for the milliseconds since the last (two repaints' worth).
    static constexpr uint32_t kMostPassesPerTurn = 2 * kPreviewRepaintMs;
    // The light thread's tick counter, the clock tick it last counted, the millisecond of its
    // last pass, and whether the next turn runs a single pass (after a pause, or a turn that
    // was not batched). Light thread only.
    uint32_t lightTicks_ = 0;
    uint32_t lastLightTick_ = 0;
    uint32_t lastLightPassMs_ = 0;
    bool lightPassesResume_ = true;
    // A profile switch reported by an input thread, shown by the next sync-timer tick.
    std::atomic<int> pendingSwitchCode_{0};
    // A sync request reported by an input thread.
    std::atomic<bool> pendingSync_{false};
    // The last macro block was not taken by the keyboard: the write notice stays shown.
    bool macroWriteFailed_ = false;

    static std::atomic<uint16_t> rememberedSyncCode_;
    static std::atomic<int32_t> musicBeatAccumulator_;
};
