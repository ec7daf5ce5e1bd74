#pragma once
// CTessaronMouseDevice: the page of every mouse model, on its cable or behind its 2.4 GHz
// receiver. It fills in the page base's virtual operations, shows the profile in its controls
// (DPI stages, polling rate, lift-off distance, key delay, sleep, motion sync and the other
// sensor options, light, keys, macros, recoil) and hands the device-side reads and writes to
// its CMouseDeviceRecords.
//
// The main window makes it with the default constructor for the layout tag
// "TessaronMouseDevice"; the class is not registered with the control factory and keeps the
// base's class name. Every user change goes through the main window: a setter below, then
// SaveProfile and SendDeviceSettings (or the key, macro and recoil writes).
//
// A write the device does not take (refused, or the receiver's link lost) is shown on the page
// ("device_tishi_info"); the page and the profile keep what the user chose, and the next
// connection or sync request reads what the mouse holds into both.
//
// Threads: UI thread, except OnProfileSwitchReport and the light frames (the page's input and
// light threads). The destructor stops every thread before any member goes.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/device_model/MouseDeviceRecords.h"
#include "ondrel/device_model/MouseProfiledata.h"
#include "ondrel/device_model/ProfileRecords.h"
#include "ondrel/device_model/TessaronUSBDevice.h"

class CKeySetControlUI;
class CMacroControlUI;
class CShootControlUI;

namespace platform::ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
}  // namespace platform::ui

class CTessaronMouseDevice : public CTessaronUSBDevice {
public:
    static constexpr int kDpiStageCount = 6;
    static constexpr int kDpiMin = 50;
    static constexpr int kDpiStep = 50;
    static constexpr int kKeyDelayMin = 2;
    static constexpr int kKeyDelayMax = 50;
    static constexpr uint32_t kActiveEditBorder = 0xFF06FF00;
    static constexpr uint32_t kEditBorder = 0xFFFFFFFF;

    CTessaronMouseDevice();
    ~CTessaronMouseDevice() override;

    static platform::ui::CControlUI* CreateControl();

    // Virtual operations of the page base.
    int InitDevicePage() override;
    int ApplyLightSettings() override;
    void OutputLightFrame() override;
    // Also the lights of the second LED list and the logo.
    bool RepaintChangedLights() override;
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
    int SendMacros(std::vector<int> macros) override;
    // (slot, byte 0, three unused): 1 written; 0 when there was nothing to write (the record
    // built carries a sleep delay of 0, or no channel is open); a negative vendor result when
    // the write was refused or the receiver's link lost, which the page shows.
    int SendDeviceSettings(int slot, int byte0, int c, int d, int e) override;
    void LoadMacroAndLightLists() override;
    void SelectFunctionPage(int function) override;
    void UpdateProfilePaths() override;
    std::wstring GetProfilePath() override;
    void SaveProfile() override;
    void SetDeviceIndex(int index) override;
    void SetLightSettings(LightInfo info) override;
    void SelectKey(int keyIndex) override;
    void BuildDevicePage() override;
    int LightFrameSpecial1() override;
    int LightFrameSpecial2() override;
    int LightFrameSpecial3() override;

    // Device side.
    void ReadDeviceInfo(int blockIndex);
    int ReadDeviceSettings(int& activeProfileIndex, int unused);
    void ReadPowerState();
    void SendShootData();
    // A profile-switch report (input thread): codes 0x10nn and 0x11nn while the channel is open.
    void OnProfileSwitchReport(uint16_t code);
    // The random fade (light mode 6): every LED restarts at full level with a fresh colour. Any
    // thread may ask; the light thread restarts the fade with its next frame.
    void RestartRandomFade() { light_.RequestRandomFadeRestart(); }
    // Light thread (the fade state belongs to it).
    void StartLedFadeIfRandom(int index, uint8_t state) { light_.StartLedFadeIfRandom(index, state); }
    void StartLedFade(int index, uint8_t state) { light_.StartLedFade(index, state); }
    int GetActiveProfileIndex() const { return activeProfileIndex_.load(); }
    // The DPI stage the device reported it is on.
    int GetDeviceDpiStage() const { return deviceDpiStage_.load(); }
    int GetPageKind() const { return records_.GetPageKind(); }
    void SetPageKind(int kind) { records_.SetPageKind(kind); }
    // When set, the next LoadSelectedProfile takes the key list from the profile (the main
    // window sets it when the user picks another profile).
    void SetKeyListFromProfile(bool on) { keyListFromProfile_ = on; }
    CMouseProfiledata& ProfileData() { return profile_; }
    CMouseDeviceRecords& Records() { return records_; }

    // DPI stages.
    std::vector<DpiStage> GetDPIStages() const { return dpiStages_; }
    // Kept and sent byte for byte; only a typed value is held to a range (GetDpiEditValue).
    void SetDPIStages(std::vector<DpiStage> stages);
    void SelectDpiStage(int stage);
    void HighlightDpiEdit(int stage);
    void SetDpiSliderValue(int stage, int dpi);
    int GetDpiSliderValue(int stage);
    // The typed DPI of a stage, held to 50 to the maximum of the stage's slider (without a
    // slider, the page kind's bound: 30000 for kind 4, else 26000); 0 without an edit.
    int GetDpiEditValue(int stage);
    int GetDpiUpperBound() const { return GetPageKind() == 4 ? 30000 : 26000; }
    void SetDpiStageEnabled(int stage, bool enabled);
    bool IsDpiStageEnabled(int stage);
    void SetDpiColor(int stage, uint32_t colour);
    uint32_t GetDpiColor(int stage);

    // System settings and their controls.
    MouseSystemSettings GetSystemStages() const { return systemSettings_; }
    void SetSystemStages(MouseSystemSettings settings);
    void SetPollingRateOption(int n);
    void SetLinearCalibrationOption(int n);
    void SetSilentAltitudeOption(int n);
    void SetDeepSleepOption(int n);
    void SetMotionSyncOption(int n);
    void SetSensorLifOption(int n);
    void SetReceiverPowerOption(int n);
    void SetDormancyItem(int item);
    int GetDormancyItem();
    void SetAntiShakeItem(int item);
    int GetAntiShakeItem();
    void SetKeyDelayItem(int item);
    int GetKeyDelayItem();
    void SetKeyDelayValue(int value);
    int GetKeyDelayValue();
    int GetPointerSpeed();
    bool GetPointerPrecision();
    void SetScrollSettings(bool page, int speed);
    bool GetScrollsPage();
    int GetScrollSpeed();
    int GetDoubleClickValue();
    int GetDoubleClickMax();
    void SelectOptionPage(int page);
    void ShowReceiverPowerTips(bool show);
    void SetVersionText(const std::wstring& text);
    void SetReceiverVersionText(const std::wstring& text);
    void ShowRoot(bool show);
    // The option marked in a group, -1 when none (or the group is missing).
    int GetMarkedOption(const std::wstring& prefix, int count);

    // Keys.
    std::vector<KeyListEntry> GetKeyList() const { return keyList_; }
    void SetKeyList(std::vector<KeyListEntry> list);
    void SetOtherKeyList(std::vector<KeyListEntry> list);
    void SetSelectedKeyAssignment(KeyListEntry entry);
    void RefreshKeyButtons();
    void ResetKeyButtons();
    void RefreshKeyInfoTexts();
    void SetKeyInfoText(int keyIndex, const std::wstring& text);
    void UpdateLogoTooltip();
    // The text the info list shows for an assignment (empty: no text).
    std::wstring KeyAssignmentText(const KeyAssignment& assignment);

    CDeviceKeyButtonUI* GetLogoControl() const { return logoControl_; }
    const std::vector<CDeviceKeyButtonUI*>& SecondLedButtons() const { return secondLedButtons_; }
    platform::ui::CContainerUI* GetFirstLightPanel() const { return firstLightPanel_; }
    void SetLogoLedIndex(int index) { logoLedIndex_ = index; }

    // Every control name the page looks up, for the layout checks.
    static const std::vector<std::wstring>& ChildNames();

protected:
    void OnInputReportCode(int kind, uint16_t code) override;

private:
    using CControlUI = platform::ui::CControlUI;

    CControlUI* Find(const std::wstring& name);
    CControlUI* FindIndexed(const wchar_t* prefix, int index);
    platform::ui::COptionUI* Option(const std::wstring& name);
    void MarkOption(const wchar_t* prefix, int count, int n);
    void SetComboItem(const wchar_t* name, int item);
    int GetComboItem(const wchar_t* name);
    std::wstring Translate(const std::wstring& id);
    void FileSelectPanel(platform::ui::CContainerUI* panel);
    // Marks each key button set or unset from the key list.
    void MarkKeyButtons();
    void ShowWriteFailure();
    void ApplyInfoResult(const CMouseDeviceRecords::InfoReadResult& result);
    uint16_t ReceiverProductId();
    uint16_t WiredProductId();

    std::vector<KeyListEntry> keyList_;
    std::vector<DpiStage> dpiStages_;
    MouseSystemSettings systemSettings_{};
    bool keyListFromProfile_ = false;
    std::vector<KeyListEntry> otherKeyList_;
    CMouseProfiledata profile_;
    CMouseDeviceRecords records_{commandChannel_, deviceInfo_, profile_};
    CKeySetControlUI* keySetPanel_ = nullptr;
    CMacroControlUI* macroPanel_ = nullptr;
    CShootControlUI* shootPanel_ = nullptr;
    int logoLedIndex_ = -1;
    std::vector<CDeviceKeyButtonUI*> secondLedButtons_;
    CDeviceKeyButtonUI* logoControl_ = nullptr;
    platform::ui::CContainerUI* firstLightPanel_ = nullptr;
    std::atomic<int> activeProfileIndex_{0};
    std::atomic<int> deviceDpiStage_{0};
    CControlUI* pollingOption4_ = nullptr;
    CControlUI* pollingOption5_ = nullptr;
    CControlUI* pollingOption6_ = nullptr;
    CControlUI* silentOption0_ = nullptr;
    CControlUI* silentOption2_ = nullptr;
};
