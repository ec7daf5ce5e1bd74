#pragma once
// CTessaronMousePadDevice: the page of the lit mouse pad. The pad has lighting only: its page
// holds the LED buttons of the pad picture, the profile list and the light panel, and its
// device-side settings are one 21-byte block (active profile, light mode, brightness, speed,
// colourful flag, colour). The page keeps the block in page form (mode as a position in the
// light-mode list, speed as the light panel shows it); the device form has the mode's code and
// 4 - speed.
//
// Registered with the control factory as "CTessaronMousePadDevice"; the main window also makes
// it for the layout tag "TessaronMousePadDevice". Threads: UI thread, except the light frames
// (the pad's light thread). The destructor stops every thread before any member goes.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/TessaronUSBDevice.h"

class CTessaronMousePadDevice : public CTessaronUSBDevice {
public:
    static constexpr int kBlockBytes = 21;
    static constexpr int kReadBytes = 34;
    static constexpr int kReadStride = 33;
    static constexpr int kWriteStride = 64;
    using SettingsBlock = std::array<uint8_t, kBlockBytes>;  // a PadSettingsRecord

    CTessaronMousePadDevice();
    ~CTessaronMousePadDevice() override;

    static platform::ui::CControlUI* CreateControl();
    static void RegisterControl();
    std::wstring GetClass() const override { return L"TessaronMousePadDevice"; }

    int InitDevicePage() override;
    int ApplyLightSettings() override;
    void OnDeviceConnected() override;
    void OnDeviceSyncRequest() override;
    void QueryPowerState() override;
    int LoadSelectedProfile() override;
    void RefreshFromProfile() override;
    void ResetToDefaults() override;
    // (profile index, four unused): 1 written or nothing to write; a negative vendor result
    // when the pad refused the write: the page then shows the failure, and the page and the
    // profile keep the user's light.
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

    void ReadDeviceInfo(int unused);
    // 1 when the block was read (or the channel is closed: the block is rebuilt from zeros);
    // 0 when a read failed, and the page's block is kept.
    int ReadDeviceSettings(int& activeProfileIndex, int unused = 0);
    void OpenInputInterface(const std::wstring& path);
    void CloseInputInterface();
    void StartInputThread();
    void StopInputThread();

    SettingsBlock GetSettingsBlock() const;
    CBasicProfiledata& ProfileData() { return profile_; }
    int GetFrameCounter() const { return frameCounter_; }

    static const std::vector<std::wstring>& ChildNames();

protected:
    void LightThreadTurn(platform::Event& stop) override;
    void OnInputReportCode(int kind, uint16_t code) override;

private:
    // The block's device form.
    SettingsBlock DeviceForm(const SettingsBlock& page) const;
    void ShowWriteFailure();

    CBasicProfiledata profile_;
    mutable std::mutex blockLock_;
    SettingsBlock block_{};  // guarded by blockLock_ (the light thread reads mode and speed)
    uint8_t frameCounter_ = 0;
};
