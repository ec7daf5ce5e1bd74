#pragma once
// The device manager of the main window: turns the capture thread's claimed and lost slots into
// device objects, device-bar entries and open command channels. One device object per
// DeviceTypeTable row that has a supported-interface row is made at window initialisation
// (more on an arrival or a receiver pairing that finds none) and kept until the window goes;
// plugging a device in opens its command channel and shows its entry, plugging it out closes
// the channel and hides the entry. A mouse reached through a 2.4 GHz receiver uses the same
// object as the wired mouse: its command channel moves between the two endpoints.
//
// The main window owns the manager and hands it its messages (HandleMessage): the capture
// thread's WM_DEVICE_ARRIVED_MSG and WM_DEVICE_REMOVED_MSG, the entries' WM_DEVICE_LINK_MSG,
// the receiver poll's window timer 1068 and the factory tool's device-table request.
//
// Controls of the main layout, found by name: "device_select_layout" (the device bar, whose
// children are CDeviceOptionUI entries), "device_switch" (one page tab per device object),
// "device_power_switch" (one power view tab per device object), "No_device_Link" (shown while no
// entry is). An entry's position in the bar equals its page index.
//
// Threads: every operation runs on the UI thread. The synchronised-lighting thread reads the
// device lists only through SyncLightDevices, which copies them under the manager's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ondrel/device_io/DeviceSlotVector.h"
#include "platform/ui/UiTypes.h"

class CDeviceOptionUI;
class CHidCommandChannel;
class CMpDevicePowerUI;
class CTessaronUSBDevice;

namespace platform::ui {
class CControlUI;
class CDialogBuilder;
class CPaintManagerUI;
class IDialogBuilderCallback;
}  // namespace platform::ui

// The registered name of the factory tool's request for the device table.
inline constexpr const wchar_t* kExportDeviceTableMessageName =
    L"{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
// The title of the factory tool's window.
inline constexpr const wchar_t* kFactoryToolWindowTitle = L"Merrowin";

class CDeviceManager {
public:
    static constexpr platform::ui::UINT kReceiverPollTimerId = 1068;
    static constexpr platform::ui::UINT kReceiverPollFirstMs = 500;
    static constexpr platform::ui::UINT kReceiverPollMs = 300;
    // WM_KEYHOOK_MSG with wParam 0 removes the key-capture hook (ends a capture).
    static constexpr platform::ui::UINT kKeyHookMessage = 1054;
    // Focus target after an input interface was closed.
    static constexpr const wchar_t* kFocusAfterInputClose = L"Main_setfocus_test_btn";

    // What the main window lends the manager. Every hook may be left empty.
    struct Hooks {
        // Makes the device object for a page layout whose root is not itself a device object,
        // by the row's type kind (1 keyboard, 2 mouse, 3 pad, 7 headset). Empty, or a null
        // result: the base class CTessaronUSBDevice. The layout's tree becomes its child.
        std::function<CTessaronUSBDevice*(int typeKind)> createDevice;
        // Gives a new mouse page its logo LED index (-1: none), which only the mouse page
        // class keeps.
        std::function<void(CTessaronUSBDevice* mouse, int logoLedIndex)> setLogoLedIndex;
        // Restores and raises the main window (after every arrival).
        std::function<void()> restoreAndRaise;
        // Sends WM_CLOSE to the open settings, about, colour and music windows.
        std::function<void()> closeSubWindows;
        // Sends WM_CLOSE to the settings window when it is open (a mouse changed its link).
        std::function<void()> closeSettingsWindow;
        // True while no key edit is pending and no capture hook is installed.
        std::function<bool()> isDeviceSelectEnabled;
        // Stops a macro recording and enables device selection again (run, after the
        // WM_KEYHOOK_MSG (0) the manager sends itself, when the selected entry is hidden and
        // isDeviceSelectEnabled holds).
        std::function<void()> endKeyCapture;
    };

    // The receiver state the poll keeps.
    struct ReceiverState {
        int pairingMode = -1;  // 0, 2, 3 or 4 once a receiver reported its mouse
        int slot = -1;         // the command slot of the receiver that arrived last
        int row = -1;          // its SupportedDeviceTable row
        int linked = 0;        // the receiver's device answered and was attached
    };

    // The entry last applied by ApplySelectedEntry.
    struct SelectedEntry {
        int index = -1;
        int kind = 0;
        int subtype = 0;
    };

    // manager: the main window's paint manager (its window receives the manager's messages);
    // callback: the main window's control-creation callback for the layouts (may be null);
    // slots: the slot vector the capture thread fills. All must outlive the manager.
    CDeviceManager(platform::ui::CPaintManagerUI& manager,
                   platform::ui::IDialogBuilderCallback* callback, DeviceSlotVector& slots,
                   Hooks hooks = {});
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // Registers the entry class (CDeviceOptionUI) with the control factory.
    static void RegisterControls();

    // Window initialisation: one device object per DeviceTypeTable row with a supported row.
    void CreateAllDevices();
    // From now on a new device's page is only its root control and its device object; the
    // rest of the page (its layout's tree and InitDevicePage) is built when the page is first
    // needed: shown or selected in the bar, made the current device, asked for by its entry's
    // timers (CTessaronUSBDevice::EnsurePageBuilt), or by BuildNextPendingPage. Off by
    // default: every page is built when it is made.
    void SetPageBuildsDeferred(bool deferred);
    // Builds the oldest page still waiting; false when none waits.
    bool BuildNextPendingPage();
    bool HasPendingPages() const { return !pendingPages_.empty(); }
    // Builds the pages of these devices that still wait.
    static void BuildPendingPages(const std::vector<CTessaronUSBDevice*>& devices);
    // Window destruction: the destroy operation of every row, entries and views removed.
    void DestroyAllDevices();

    // Handles the manager's messages; false (result untouched) for any other message.
    bool HandleMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                       platform::ui::LPARAM lParam, platform::ui::LRESULT& result);

    void OnDeviceArrived(int slotIndex);
    void OnDeviceRemoved(int slotIndex);
    void OnDeviceLinkChanged(int entryIndex, int linked);
    // The main window's timer 1068.
    void OnReceiverPollTimer();

    // The device of the first entry both shown and selected; else the last entry's device;
    // null with an empty bar.
    CTessaronUSBDevice* GetCurrentDevice();

    // Creators: 1 created, 0 not (a supported row of -1, no DeviceTypeTable row, or a layout
    // that does not build).
    int CreateMouseDevice(int supportedRow, int mode);
    int CreateKeyboardDevice(int supportedRow, int mode);
    int CreatePadDevice(int supportedRow, int mode);
    int CreateHeadsetDevice(int supportedRow, int mode);
    // The headset's page for a headset's command slot. The product tables give the headset no
    // supported-device row, so neither window initialisation nor an arrival makes its page;
    // made here, it is then attached by the arrival of the headset's slots as any page is.
    // 1 created, 0 not (not a headset slot, or a layout that does not build).
    int CreateHeadsetPage(const DeviceSlot& slot);
    void AttachMouse(int slotIndex);
    void AttachMouseAs(int slotIndex, int pairingMode);
    void AttachKeyboard(int slotIndex);
    void AttachPad(int slotIndex);
    void AttachHeadset(int slotIndex);
    void DetachMouse(int slotIndex);
    void DetachKeyboard(int slotIndex);
    void DetachPad(int slotIndex);
    void DetachHeadset(int slotIndex);
    void DestroyMouseDevice(int supportedRow, int mode);
    void DestroyKeyboardDevice(int supportedRow, int mode);
    void DestroyPadDevice(int supportedRow, int mode);
    void DestroyHeadsetDevice(int supportedRow, int mode);
    void AttachInputInterfaces(int slotIndex, int kind);
    void DetachInputInterfaces(int slotIndex, int kind);
    void ToggleMouseLink(int slotIndex);

    bool IsSlotDeviceShown(int slotIndex);
    bool IsPairedDeviceShown(int supportedRow, int pairingMode);
    bool IsPartnerPresent(int slotIndex);
    static int FindSupportedRow(int vid, int pid, int kind, int mode);
    static int FindDeviceTypeRow(int vid, int pid, int kind, int mode);

    // Device bar.
    void ShowDeviceEntry(int entryIndex, bool shown, bool select);
    void HideDeviceEntry(int entryIndex);
    void RemoveDeviceEntry(int powerIndex, int entryIndex);
    // Both do nothing while the device bar is disabled.
    void SelectPreviousDevice();
    void SelectNextDevice();
    void ApplySelectedEntry();
    bool FindFirstShownDevice(int& index, int& count);
    void SetSyncAvailable(bool available);
    void CloseSubWindows();
    int EntryCount();
    // Null for an index past the bar or a child that is not an entry.
    CDeviceOptionUI* EntryAt(int entryIndex);
    // The entry bound to the device, with its index; null when none.
    CDeviceOptionUI* EntryOf(const CTessaronUSBDevice* device, int* entryIndex = nullptr);

    // Sends the device table to the factory tool's window, when there is one.
    void ExportDeviceTable();

    // The device lists, in creation order (not owned: each page belongs to "device_switch").
    std::vector<CTessaronUSBDevice*> Mice() const;
    std::vector<CTessaronUSBDevice*> Keyboards() const;
    std::vector<CTessaronUSBDevice*> Pads() const;
    std::vector<CTessaronUSBDevice*> Headsets() const;
    // The devices in the order synchronised lighting walks them: mice, pads, headsets,
    // keyboards. Any thread.
    std::vector<CTessaronUSBDevice*> SyncLightDevices() const;
    const std::vector<platform::ui::CControlUI*>& PowerViews() const { return powerViews_; }

    const ReceiverState& Receiver() const { return receiver_; }
    const SelectedEntry& Selected() const { return selected_; }
    DeviceSlotVector& Slots() { return slots_; }

private:
    enum class ListKind { Mice, Keyboards, Pads, Headsets };
    struct CreateSpec;
    // A page made while builds are deferred: its layout, read and kept until it is built.
    struct PendingPage {
        CTessaronUSBDevice* device = nullptr;
        std::unique_ptr<platform::ui::CDialogBuilder> builder;
        bool contentIsChild = false;  // the layout's root is not the device: the tree goes in it
        std::wstring groupSuffix;     // the page's own option groups (see CreateDeviceFor)
    };
    void BuildPage(CTessaronUSBDevice* device);
    int CreateDevice(const CreateSpec& spec);
    int CreateDeviceFor(const CreateSpec& spec, const DeviceSlot& slot);
    std::vector<CTessaronUSBDevice*>& List(ListKind kind);
    CTessaronUSBDevice* FindListDevice(ListKind kind, const DeviceSlot& key);
    DeviceSlot PairedPartner(const DeviceSlot& slot) const;
    DeviceSlot SlotOrRow(int index) const;
    bool IsSlotIndex(int slotIndex) const;
    bool IsEntryDeviceSlot(const DeviceSlot& key);
    bool IsDeviceBarHeld();
    bool OpenCommandEndpoint(CTessaronUSBDevice& device, bool receiver, const std::wstring& path);
    void AttachWiredOnly(ListKind kind, int slotIndex);
    void DetachWiredOnly(ListKind kind, int slotIndex);
    void AttachPaired(ListKind kind, int slotIndex, int pairingMode);
    void DetachPaired(ListKind kind, int slotIndex);
    void DestroyDevice(ListKind kind, int supportedRow);
    void DestroyListDevice(ListKind kind, CTessaronUSBDevice* device);
    void ShowEntryOfDevice(CTessaronUSBDevice& device, bool showEntry);
    void SendToMainWindow(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                          platform::ui::LPARAM lParam);
    void CloseReceiverProbe();
    platform::ui::CControlUI* FindControl(const wchar_t* name);

    platform::ui::CPaintManagerUI& pm_;
    platform::ui::IDialogBuilderCallback* callback_;
    DeviceSlotVector& slots_;
    Hooks hooks_;
    platform::ui::UINT exportMessage_ = 0;

    mutable std::mutex listLock_;  // the four lists, for SyncLightDevices
    std::vector<CTessaronUSBDevice*> mice_;
    std::vector<CTessaronUSBDevice*> keyboards_;
    std::vector<CTessaronUSBDevice*> pads_;
    std::vector<CTessaronUSBDevice*> headsets_;
    std::vector<platform::ui::CControlUI*> powerViews_;
    ReceiverState receiver_;
    SelectedEntry selected_;
    bool deferPageBuilds_ = false;
    std::vector<PendingPage> pendingPages_;  // in the order the pages were made
    bool syncAvailable_ = false;             // the last SetSyncAvailable
    // The receiver poll's own channel: it asks the receiver for its link and its device's
    // information without borrowing the command channel of a device page.
    std::unique_ptr<CHidCommandChannel> receiverProbe_;
    std::wstring receiverProbePath_;
};
