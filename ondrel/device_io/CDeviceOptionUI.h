#pragma once
// One entry of the device bar: the option that selects a device's page (and carries the
// device's icons and tooltip), the option that makes the device take part in synchronised
// lighting, and the device's name. Built from "XML\CustomControlXML\DeviceOption.xml", whose
// root element is this control; the sub-controls are looked up by name on first use and kept,
// and an operation whose sub-control is missing does nothing (getters give -1, empty or false).
// The whole entry is the device's hit area: a click on the name or between the controls
// chooses the device as a click on its icon does (the name label passes its mouse events on
// to the entry); the sync option keeps its own clicks. While the device bar (or the entry) is
// disabled, no part of the entry takes a click.
//
// The entry also carries the device's periodic work on the UI thread as its control timers:
// 1000 light-frame output, 1001 connection check, 1002 a sync request armed by an input-report
// thread, 1005 power poll, 1007 receiver link poll. Each timer is killed when it fires, so it
// runs once per arming. UI thread only, except that a device's worker threads arm 1002 through
// the device (CTessaronUSBDevice::ArmOptionTimer).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CHorizontalLayoutUI.h"
#include "platform/ui/UiInterfaces.h"

class CTessaronUSBDevice;

namespace platform::ui {
class COptionUI;
class CLabelUI;
}  // namespace platform::ui

class CDeviceOptionUI : public platform::ui::CHorizontalLayoutUI, public platform::ui::INotifyUI {
public:
    static constexpr platform::ui::UINT kLightFrameTimerId = 1000;
    static constexpr platform::ui::UINT kConnectTimerId = 1001;
    static constexpr platform::ui::UINT kSyncRequestTimerId = 1002;
    static constexpr platform::ui::UINT kPowerPollTimerId = 1005;
    static constexpr platform::ui::UINT kLinkPollTimerId = 1007;
    // Periods in milliseconds.
    static constexpr platform::ui::UINT kConnectFirstMs = 50;
    static constexpr platform::ui::UINT kConnectRetryMs = 2000;
    static constexpr platform::ui::UINT kPowerFirstMs = 1000;
    static constexpr platform::ui::UINT kPowerPollMs = 10000;
    static constexpr platform::ui::UINT kLinkPollFirstMs = 2000;
    static constexpr platform::ui::UINT kLinkPollMs = 3000;
    static constexpr platform::ui::UINT kLightFrameWiredMs = 10;
    static constexpr platform::ui::UINT kLightFrameReceiverMs = 50;
    // While the entry's preview cannot be seen (another entry chosen, or the window neither
    // active nor under the pointer) its frames are shown to nobody: the timer rests, unless
    // the device itself shows every frame (SendsLightFramesToDevice).
    static constexpr platform::ui::UINT kLightFrameRestingMs = 100;
    // Least time between two repaints of the preview's lights (20 a second).
    static constexpr platform::ui::UINT kPreviewRepaintMs = 50;

    CDeviceOptionUI();
    ~CDeviceOptionUI() override;
    CDeviceOptionUI(const CDeviceOptionUI&) = delete;
    CDeviceOptionUI& operator=(const CDeviceOptionUI&) = delete;

    // Registers "CDeviceOptionUI" with the control factory (the layout's root tag).
    static void RegisterControl();
    static platform::ui::CControlUI* CreateControl();

    std::wstring GetClass() const override { return L"DeviceOption"; }
    void* GetInterface(std::wstring_view name) override;
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void DoEvent(platform::ui::TEventUI& event) override;
    void DoInit() override;
    // Keeps the device-select icons in step with a tick of the sync option by the user, and
    // tells the device whether its preview is the chosen one.
    void Notify(platform::ui::TNotifyUI& msg) override;

    // The bound device (not owned). A non-null device is given this entry as the target of
    // its timers; the entry takes itself back from the device when it goes.
    void SetDevice(CTessaronUSBDevice* device);
    CTessaronUSBDevice* GetDevice() const { return device_; }
    // Icons and tooltip by kind (10 is kept as 2) and subtype.
    void SetDeviceKind(int kind, int subtype);
    int GetDeviceKind() const { return kind_; }
    int GetDeviceSubtype() const { return subtype_; }
    void SetDeviceName(std::wstring_view name);
    void SetGroup(std::wstring_view group);
    void BindDevicePage(std::wstring_view tabLayoutName, int index);
    int GetDevicePageIndex();
    // Empty when there is no "device_select".
    std::wstring GetDevicePageLayout();
    // An empty name changes nothing; a negative index keeps the previous one.
    void SetPowerPage(std::wstring_view tabLayoutName, int index);
    int GetPowerPageIndex() const { return powerIndex_; }
    const std::wstring& GetPowerPageLayout() const { return powerLayout_; }
    // Stored by the device manager from its own bookkeeping when entries before it go.
    void SetDevicePageIndexRaw(int index);
    void SetPowerPageIndexRaw(int index) { powerIndex_ = index; }
    void Select(bool select);
    bool IsSelected();
    void ShowSyncOption(bool show);
    void SetSyncChecked(bool checked);
    bool IsSyncChecked();
    bool IsShown() const { return shown_; }
    void StartConnectTimer();
    // Only while the device's command channel is open.
    void StartLinkPollTimer(platform::ui::UINT elapseMs);
    // Starts light-frame output (timer 1000) at the period of the device's link; the timer
    // re-arms itself while the device's command channel stays open.
    void StartLightFrameTimer();
    void SetPreviewControl(platform::ui::CControlUI* control) { preview_ = control; }
    platform::ui::CControlUI* GetPreviewControl() const { return preview_; }

    // The four icon files: synchro selected, synchro normal, selected, normal.
    const std::wstring& SynchroSelectedIcon() const { return synchroSelectedIcon_; }
    const std::wstring& SynchroNormalIcon() const { return synchroNormalIcon_; }
    const std::wstring& SelectedIcon() const { return selectedIcon_; }
    const std::wstring& NormalIcon() const { return normalIcon_; }

    // What each timer does when it fires; public so the manager's tests can read the rules.
    void OnTimer(platform::ui::UINT id);

private:
    platform::ui::COptionUI* DeviceSelect();
    platform::ui::COptionUI* SyncSelect();
    platform::ui::CLabelUI* NameLabel();
    platform::ui::CControlUI* Child(std::wstring_view name, platform::ui::CControlUI*& cache);
    void ApplyIcons();
    bool IsReachable() const;
    bool ArmTimer(platform::ui::UINT id, platform::ui::UINT elapseMs);
    void KillOwnTimer(platform::ui::UINT id);
    void SendLinkMessage(int linked);
    void OnConnectTimer();
    void OnLinkPollTimer();
    void OnPowerPollTimer();
    void OnLightFrameTimer();

    CTessaronUSBDevice* device_ = nullptr;
    platform::ui::CControlUI* preview_ = nullptr;
    // The frame the preview last showed, and when (once it showed any).
    bool previewShown_ = false;
    uint64_t shownGeneration_ = 0;
    uint64_t previewRepaintMs_ = 0;
    platform::ui::CControlUI* deviceSelect_ = nullptr;
    platform::ui::CControlUI* syncSelect_ = nullptr;
    platform::ui::CControlUI* nameLabel_ = nullptr;
    bool notifierAdded_ = false;
    int kind_ = 0;
    int subtype_ = 0;
    std::wstring synchroSelectedIcon_;
    std::wstring synchroNormalIcon_;
    std::wstring selectedIcon_;
    std::wstring normalIcon_;
    std::wstring powerLayout_;
    int powerIndex_ = -1;
    bool shown_ = true;
    bool pressed_ = false;  // a left press on the entry itself, waiting for its release
};

// The sub-control names the entry looks up in its layout, for the layout checks.
const std::vector<std::wstring>& DeviceOptionChildNames();
