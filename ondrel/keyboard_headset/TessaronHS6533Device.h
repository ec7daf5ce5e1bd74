#pragma once
// CTessaronHS6533Device: the page of the USB headset (0C76:1630). Two sides:
//   - lighting and a small settings record over the vendor command channel, the LED frames
//     computed here and sent as HID output reports (TessaronHS6533DeviceLight.cpp);
//   - audio settings (equaliser, microphone and monitoring, voice changer) through the headset
//     chip's audio library (ConfLibBinding, TessaronHS6533DeviceAudio.cpp), kept in the profile
//     under "SystemSetStages" and the equaliser keys.
// The page's own flows (build, connection, synchronisation, profile, settings record, power
// poll, input thread) are in TessaronHS6533Device.cpp.
//
// Made by the main window for the layout tag "TessaronHS6533Device" and registered with the
// control factory as "CTessaronHS6533Device". Threads: UI thread, except the light frames (the
// light thread) and the input-report thread, which only arms the sync timer. The destructor
// stops both threads before any member goes.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/device_model/Hs6533Profiledata.h"
#include "ondrel/device_model/PadSettingsRecord.h"
#include "ondrel/device_model/ProfileRecords.h"
#include "ondrel/device_model/TessaronUSBDevice.h"

class CVoice6533ControlUI;
class CMagicControlUI;
struct ConfLibEndpoint;

class CTessaronHS6533Device : public CTessaronUSBDevice {
public:
    static constexpr int kKind = 7;
    static constexpr int kLedCount = 13;
    static constexpr int kReadBytes = 34;
    static constexpr int kReadStride = 33;
    static constexpr int kWriteStride = 64;
    static constexpr size_t kPropertyBufferBytes = 1024;
    static constexpr int kMaxCustomEqs = CHs6533Profiledata::kMaxCustomEqs;
    // A preset name longer than this is refused: it is a combo row and a profile text only.
    static constexpr size_t kMaxCustomEqNameChars = 32;

    CTessaronHS6533Device();
    ~CTessaronHS6533Device() override;

    static platform::ui::CControlUI* CreateControl();
    static void RegisterControl();
    std::wstring GetClass() const override { return L"TessaronHS6533Device"; }
    // The names the page looks up in its layout.
    static const std::vector<std::wstring>& ChildNames();

    // Overrides of the base's operations.
    int InitDevicePage() override;
    int ApplyLightSettings() override;
    void OutputLightFrame() override;
    // Each frame also goes to the headset, at the link's pace.
    bool SendsLightFramesToDevice() const override { return true; }
    void OnDeviceConnected() override;
    void OnDeviceSyncRequest() override;
    void QueryPowerState() override;
    int LoadSelectedProfile() override;
    void RefreshFromProfile() override;
    void ResetToDefaults() override;
    // (profile index, four unused); always 1.
    // 1 when written (or the channel is closed); a negative vendor result when the headset did
    // not take the record: the page and the profile keep the user's settings.
    int SendDeviceSettings(int profileIndex, int b, int c, int d, int e) override;
    void LoadMacroAndLightLists() override;
    void ApplyRingLevels() override;
    void UpdateProfilePaths() override;
    std::wstring GetProfilePath() override;
    void SaveProfile() override;
    void SetDeviceIndex(int index) override;
    void SetLightSettings(LightInfo info) override;
    void BuildDevicePage() override;
    int LightFrameSpecial1() override;
    int LightFrameSpecial2() override;
    int LightFrameSpecial3() override;

    // The settings record: read from the device's active slot (1), written at offset
    // profileIndex x 64.
    // 1 when the record was read (or the channel is closed); 0 when a read failed, and the
    // page's record is kept.
    int ReadDeviceSettings(int& activeIndex);
    PadSettingsRecord GetSettings() const;

    // The input interface and its thread.
    void OpenInputInterface(const std::wstring& path);
    void CloseInputInterface();

    // Audio start-up and reads (the library binding's flows).
    void StartAudio();
    void ReadAudioProperties();
    void SetAudioDefaults();
    bool IsAudioAvailable() const { return audioAvailable_; }

    // Audio operations of the panels' controls (the main window calls them for kind 7).
    void SelectEqPreset(int n);
    void SetEqBand(int band);
    void ApplyCustomEq();
    // 1 saved, 0 the name is taken (ignoring case), -1 nothing to save (no name and no preset
    // chosen, 20 presets already, or a name longer than kMaxCustomEqNameChars).
    int SaveCustomEq();
    void DeleteCustomEq();
    void SetMicVolume();
    void ToggleMicMute();
    void SetMicMonitorVolume();
    void ToggleMicMonitorMute();
    void SetMagicVoiceEnabled();
    void SetMagicVoiceType(int n);

    // What the page holds (tests and the panels' refresh read it).
    HeadsetSystemSettings GetAudioSettings() const { return m_AudioSettings; }
    const std::vector<int>& GetBandValues() const { return m_BandValues; }
    const std::vector<std::wstring>& GetCustomEqNames() const { return m_CustomEqNames; }
    int GetMicMuted() const { return m_MicMuted; }
    int GetMonitorMuted() const { return m_MonitorMuted; }
    CHs6533Profiledata& ProfileData() { return m_ProfileData; }
    CVoice6533ControlUI* VoicePanel() const { return m_VoicePanel; }
    CMagicControlUI* MagicPanel() const { return m_MagicPanel; }
    uint8_t GetRingStep() const { return m_RingStep; }

protected:
    void LightThreadTurn(platform::Event& stop) override;
    void OnInputReportCode(int kind, uint16_t code) override;

private:
    void SetPanelsEnabled(bool enabled);
    // SystemSetStages into the profile section; the stored settings: that, then the file.
    void PutAudioSettings();
    void StoreAudioSettings();
    void ShowBandValues();
    void WriteCurveToHeadset(const std::vector<int>& bands);

    // Property calls through the page's buffers; failures when the buffers or the library are
    // not there. A read gives the value text.
    std::optional<std::u16string> ReadProperty(const ConfLibEndpoint& endpoint, std::u16string_view name,
                                               const void* param = nullptr, size_t paramBytes = 0);
    bool WriteIntProperty(const ConfLibEndpoint& endpoint, std::u16string_view name, int32_t value,
                          const void* param = nullptr, size_t paramBytes = 0);
    bool WriteFloatProperty(const ConfLibEndpoint& endpoint, std::u16string_view name, float value,
                            const void* param = nullptr, size_t paramBytes = 0);
    void FindAudioEndpoints();
    void QuerySupportFeature(ConfLibEndpoint& endpoint);
    // Reads the property; only when that fails writes its default (an integer, or a float for
    // the levels).
    void EnsureDefault(const ConfLibEndpoint& endpoint, std::u16string_view name, const void* param = nullptr,
                       size_t paramBytes = 0);

    PadSettingsRecord m_PreviousSettings{};
    CHs6533Profiledata m_ProfileData;
    CVoice6533ControlUI* m_VoicePanel = nullptr;
    CMagicControlUI* m_MagicPanel = nullptr;
    HeadsetSystemSettings m_AudioSettings{};
    mutable std::mutex settingsLock_;  // m_Settings: the light thread reads mode and speed
    PadSettingsRecord m_Settings{};
    uint8_t m_RingStep = 0;
    int32_t m_MonitorMuted = 0;
    int32_t m_MicMuted = 0;
    // Value and parameter buffers of the library's calls: write value, write parameter, read
    // value, read parameter, defaults value. Allocated at the end of the page build.
    std::unique_ptr<std::array<std::array<uint8_t, kPropertyBufferBytes>, 5>> m_PropertyBuffers;
    std::vector<int> m_BandValues = std::vector<int>(10, 0);
    std::vector<std::wstring> m_CustomEqNames;
    bool audioAvailable_ = false;
};
