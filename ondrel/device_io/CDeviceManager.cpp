/*
 * Keeps device pages, power views and bar entries in step with the slots that come and go. Arrival
 * and removal messages enter through HandleMessage, create a page if there is none, open or close
 * the HID endpoints and then show or hide the entry. A receiver takes a longer way: a timer polls
 * it until its link is up, and only then is the mouse behind it attached. Page, power view and
 * entry are added together, and their indexes are renumbered together on removal. The device lists
 * change under listLock_, because other threads read copies of them.
 */
#include "ondrel/device_io/CDeviceManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_io/DevicePageTable.h"
#include "ondrel/device_io/DeviceTableExport.h"
#include "ondrel/device_io/DeviceTypeTable.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CContainerUI;
using platform::ui::CControlUI;
using platform::ui::CTabLayoutUI;
using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::UINT;
using platform::ui::WPARAM;

namespace {

// Every device page lives in the one main window, whose option groups go by name, and the pages
// of one kind share their layouts: each page's groups get a suffix of the page's own, so an
// option chosen on one mouse's page does not clear the same group on another mouse's page.
void MakeOptionGroupsOwn(CControlUI* control, const std::wstring& suffix, int depth = 0) {
    // Meant to run once for a built tree, because the suffix is appended to whatever name is
    // there: group g becomes g#page2, and a second pass would make it g#page2#page2. The root
    // counts as depth 0, and controls below depth 64 keep their names.
    if (!control || depth > 64) {
        return;
    }
    if (auto* option =
            static_cast<platform::ui::COptionUI*>(control->GetInterface(platform::ui::DUI_CTR_OPTION))) {
        const std::wstring group = option->GetGroup();
        // An option without a group must stay without one. With the bare suffix as its name, the
        // ungrouped options of a page would all fall into one group and clear each other.
        if (!group.empty()) {
            option->SetGroup(group + suffix);
        }
    }
    // Not an else branch: a control that answers to both interfaces is renamed and searched as
    // well.
    if (auto* container =
            static_cast<CContainerUI*>(control->GetInterface(platform::ui::DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            MakeOptionGroupsOwn(container->GetItemAt(i), suffix, depth + 1);
        }
    }
}

constexpr const wchar_t* kDeviceBar = L"device_select_layout";
constexpr const wchar_t* kDeviceSwitch = L"device_switch";
constexpr const wchar_t* kPowerSwitch = L"device_power_switch";
constexpr const wchar_t* kNoDeviceLink = L"No_device_Link";
constexpr const wchar_t* kSharedPowerLayout = L"XML\\CustomControlXML\\MpDevicePower.xml";

// Link-state queries after a mouse moved to its receiver, and the pause after each failure.
constexpr int kLinkQueryTries = 26;
// If every try fails, the pauses alone add up to 26 * 50 = 1300 ms, spent on the thread that makes
// the switch.
constexpr uint32_t kLinkQueryRetryMs = 50;

// Input interfaces match by vendor, product and kind only.
bool SameProduct(const DeviceSlot& a, const DeviceSlot& b) {
    return a.vid == b.vid && a.pid == b.pid && a.kind == b.kind;
}

// Takes null, so a FindControl result can be passed straight in. The caller then has a single null
// test for a control that is missing or of another type.
CContainerUI* AsContainer(CControlUI* control) {
    return control ? static_cast<CContainerUI*>(control->GetInterface(platform::ui::DUI_CTR_CONTAINER))
                   : nullptr;
}

CTabLayoutUI* AsTabLayout(CControlUI* control) {
    return control ? static_cast<CTabLayoutUI*>(control->GetInterface(platform::ui::DUI_CTR_TABLAYOUT))
                   : nullptr;
}

}  // namespace

// What the four public create methods hand to the shared code. supportedRow is used only by
// CreateDevice to find the slot; a caller that has a slot already passes -1 and goes to
// CreateDeviceFor directly.
struct CDeviceManager::CreateSpec {
    ListKind list;
    int supportedRow;
    int mode;
};

CDeviceManager::CDeviceManager(platform::ui::CPaintManagerUI& manager,
                               platform::ui::IDialogBuilderCallback* callback,
                               DeviceSlotVector& slots, Hooks hooks)
    : pm_(manager), callback_(callback), slots_(slots), hooks_(std::move(hooks)) {
    // The system gives the same message number to each program that registers this name, which
    // lets another process ask for the export. Zero means the registration failed, and
    // HandleMessage tests for that.
    exportMessage_ = platform::ui::RegisterWindowMessage(kExportDeviceTableMessageName);
}

// Closes the receiver poll's own channel only. Pages and their endpoints are taken down by
// DestroyAllDevices, which has to be called separately.
CDeviceManager::~CDeviceManager() { CloseReceiverProbe(); }

void CDeviceManager::RegisterControls() { CDeviceOptionUI::RegisterControl(); }

CControlUI* CDeviceManager::FindControl(const wchar_t* name) { return pm_.FindControl(name); }

bool CDeviceManager::IsSlotIndex(int slotIndex) const {
    return slotIndex >= 0 && static_cast<size_t>(slotIndex) < slots_.Size();
}

DeviceSlot CDeviceManager::SlotOrRow(int index) const {
    // A negative index becomes the position just past the last slot, so a cast does not turn it
    // into a huge number.
    return slots_.Get(static_cast<size_t>(index < 0 ? slots_.Size() : index));
}

// The partner rule: which wired partner a receiver slot stands for, by the pairing mode.
DeviceSlot CDeviceManager::PairedPartner(const DeviceSlot& slot) const {
    // Reads the mode from receiver_, not from a parameter. Callers that need the answer for
    // another mode set the member, call this and put the old value back. Modes 0 and 4 share
    // partner A, and a mode outside the list gives the slot itself.
    switch (receiver_.pairingMode) {
    case 0:
    case 4:
        return SlotOrRow(slot.pairSlotA);
    case 2:
        return SlotOrRow(slot.pairSlotB);
    case 3:
        return SlotOrRow(slot.pairSlotC);
    default:
        return slot;
    }
}

// Hands out the list itself and takes no lock. Whoever changes it has to hold listLock_ meanwhile.
std::vector<CTessaronUSBDevice*>& CDeviceManager::List(ListKind kind) {
    switch (kind) {
    case ListKind::Mice:
        return mice_;
    case ListKind::Keyboards:
        return keyboards_;
    case ListKind::Pads:
        return pads_;
    case ListKind::Headsets:
    default:
        return headsets_;
    }
}

// Returns a copy made under the lock, as do the three methods after it. The caller can then walk
// it while devices come and go, and even remove devices during the walk. The copy does not keep
// the devices alive, it only holds their pointers.
std::vector<CTessaronUSBDevice*> CDeviceManager::Mice() const {
    std::lock_guard<std::mutex> guard(listLock_);
    return mice_;
}
std::vector<CTessaronUSBDevice*> CDeviceManager::Keyboards() const {
    std::lock_guard<std::mutex> guard(listLock_);
    return keyboards_;
}
std::vector<CTessaronUSBDevice*> CDeviceManager::Pads() const {
    std::lock_guard<std::mutex> guard(listLock_);
    return pads_;
}
std::vector<CTessaronUSBDevice*> CDeviceManager::Headsets() const {
    std::lock_guard<std::mutex> guard(listLock_);
    return headsets_;
}

// Joins the four lists under a single lock, so the result is one consistent moment. Calling the
// four getters in turn could mix states from before and after a change.
std::vector<CTessaronUSBDevice*> CDeviceManager::SyncLightDevices() const {
    std::lock_guard<std::mutex> guard(listLock_);
    std::vector<CTessaronUSBDevice*> all;
    all.reserve(mice_.size() + pads_.size() + headsets_.size() + keyboards_.size());
    for (const auto* list : {&mice_, &pads_, &headsets_, &keyboards_}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    return all;
}

// Compares the whole slot, not only the ids, so the key must be the slot the page was given last
// by SetDeviceSlot. The list is read without the lock, which means this has to run on the thread
// that changes the lists.
CTessaronUSBDevice* CDeviceManager::FindListDevice(ListKind kind, const DeviceSlot& key) {
    for (CTessaronUSBDevice* device : List(kind)) {
        if (device->GetDeviceSlot() == key) {
            return device;
        }
    }
    return nullptr;
}

int CDeviceManager::FindSupportedRow(int vid, int pid, int kind, int mode) {
    return FindSupportedDeviceRow(vid, pid, kind, mode);
}

// All four values have to match. The result is used as an index by CreateDeviceFor, which gives up
// on -1.
int CDeviceManager::FindDeviceTypeRow(int vid, int pid, int kind, int mode) {
    const auto table = DeviceTypeTable();
    for (int row = 0; row < static_cast<int>(table.size()); ++row) {
        const DeviceTypeRow& type = table[static_cast<size_t>(row)];
        if (type.vid == vid && type.pid == pid && type.kind == kind && type.mode == mode) {
            return row;
        }
    }
    return -1;
}

// Messages.

bool CDeviceManager::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // A message that is not handled here returns false with result untouched, so the window can
    // pass it on. Slot index, entry index and link state travel in wParam and lParam.
    if (msg == WM_DEVICE_ARRIVED_MSG) {
        OnDeviceArrived(static_cast<int>(wParam));
    } else if (msg == WM_DEVICE_REMOVED_MSG) {
        OnDeviceRemoved(static_cast<int>(wParam));
    } else if (msg == WM_DEVICE_LINK_MSG) {
        OnDeviceLinkChanged(static_cast<int>(wParam), static_cast<int>(lParam));
    } else if (msg == platform::ui::WM_TIMER && wParam == kReceiverPollTimerId) {
        // The timer id is part of the test, so that other timers of the same window are left to
        // their owners.
        OnReceiverPollTimer();
    } else if (exportMessage_ != 0 && msg == exportMessage_) {
        // The test for zero above matters: without it, a failed registration would make each
        // message with number 0 start an export.
        ExportDeviceTable();
    } else {
        return false;
    }
    result = 0;
    return true;
}

void CDeviceManager::SendToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
    platform::ui::SendMessage(pm_.GetPaintWindow(), msg, wParam, lParam);
}

// Creation and destruction.

void CDeviceManager::CreateAllDevices() {
    // Makes a page for each type row up front, and the pages stay hidden until their device is
    // attached. A row whose supported row is out of range, or whose layout does not build, is
    // passed over and the loop goes on.
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        const int supported = FindSupportedRow(row.vid, row.pid, row.kind, row.mode);
        switch (row.kind) {
        case DEVICE_KIND_KEYBOARD:
        case DEVICE_KIND_KEYBOARD_ALT:
            CreateKeyboardDevice(supported, row.mode);
            break;
        case DEVICE_KIND_MOUSE:
        case DEVICE_KIND_MOUSE_ALT:
        case DEVICE_KIND_RECEIVER:
            CreateMouseDevice(supported, row.mode);
            break;
        case DEVICE_KIND_MOUSEPAD:
            CreatePadDevice(supported, row.mode);
            break;
        case DEVICE_KIND_HEADSET:
            CreateHeadsetDevice(supported, row.mode);
            break;
        default:
            break;
        }
    }
}

int CDeviceManager::CreateMouseDevice(int supportedRow, int mode) {
    return CreateDevice({ListKind::Mice, supportedRow, mode});
}
int CDeviceManager::CreateKeyboardDevice(int supportedRow, int mode) {
    return CreateDevice({ListKind::Keyboards, supportedRow, mode});
}
int CDeviceManager::CreatePadDevice(int supportedRow, int mode) {
    return CreateDevice({ListKind::Pads, supportedRow, mode});
}
int CDeviceManager::CreateHeadsetDevice(int supportedRow, int mode) {
    return CreateDevice({ListKind::Headsets, supportedRow, mode});
}

int CDeviceManager::CreateDevice(const CreateSpec& spec) {
    const auto supported = SupportedDeviceTable();
    // Guards the index into the table, so callers may pass the result of FindSupportedRow without
    // a test of their own. The return value 0 means that nothing was made.
    if (spec.supportedRow < 0 || spec.supportedRow >= static_cast<int>(supported.size())) {
        return 0;
    }
    return CreateDeviceFor(spec, supported[static_cast<size_t>(spec.supportedRow)]);
}

int CDeviceManager::CreateHeadsetPage(const DeviceSlot& slot) {
    if (slot.kind != DEVICE_KIND_HEADSET) {
        return 0;
    }
    // The slot comes from the caller, so no supported row is needed; -1 is never looked at on this
    // path. Such a page can also lack a table row, which is why DestroyAllDevices has an extra
    // loop for headsets.
    return CreateDeviceFor({ListKind::Headsets, -1, 0}, slot);
}

// Builds page, power view and bar entry for one slot and returns 1, or returns 0 with nothing
// added. It first settles the table row, then builds all layouts, and only after the last possible
// failure adds them to the main window.
int CDeviceManager::CreateDeviceFor(const CreateSpec& spec, const DeviceSlot& slot) {
    const auto supported = SupportedDeviceTable();
    int typeKind = slot.kind;
    DeviceSlot source = slot;
    const bool mouse = spec.list == ListKind::Mice;
    // The type tables are searched with the ids of the mouse's partner A when it has one, and as
    // an ordinary mouse. The page still gets the original slot further down, because that is the
    // key it is looked up by later.
    if (mouse && slot.kind == DEVICE_KIND_MOUSE_ALT) {
        typeKind = DEVICE_KIND_MOUSE;
        if (slot.pairFlagA && slot.pairSlotA < supported.size()) {
            source = supported[slot.pairSlotA];
        }
    }
    int row = FindDeviceTypeRow(source.vid, source.pid, typeKind, spec.mode);
    if (row < 0) {
        return 0;
    }
    if (mouse) {
        // A receiver reports which model is behind it; the page is that model's.
        switch (receiver_.pairingMode) {
        // Mode 0 leads to row 1, while 2, 3 and 4 lead to the row with the same number; another
        // value keeps the row found above. The tables have to keep these models in rows 1 to 4.
        case 0:
            row = 1;
            break;
        case 2:
            row = 2;
            break;
        case 3:
            row = 3;
            break;
        case 4:
            row = 4;
            break;
        default:
            break;
        }
    }
    const DeviceTypeRow& type = DeviceTypeTable()[static_cast<size_t>(row)];
    // One row number serves both tables, so a type and its page must stand at the same position in
    // each.
    const DevicePageRow& page = DevicePageTable()[static_cast<size_t>(row)];

    CTabLayoutUI* powerSwitch = AsTabLayout(FindControl(kPowerSwitch));
    CTabLayoutUI* deviceSwitch = AsTabLayout(FindControl(kDeviceSwitch));
    CContainerUI* bar = AsContainer(FindControl(kDeviceBar));
    // Tested before anything is built, so there is nothing to clean up on this return.
    if (!powerSwitch || !deviceSwitch || !bar) {
        platform::DebugOutput("device manager: the main layout has no device bar or tab layouts\n");
        return 0;
    }

    platform::ui::CDialogBuilder powerBuilder;
    platform::ui::CDialogBuilder entryBuilder;
    auto pageBuilder = std::make_unique<platform::ui::CDialogBuilder>();
    CControlUI* powerView = powerBuilder.Create(mouse ? type.powerPageLayout : kSharedPowerLayout,
                                                {}, callback_, &pm_);
    CControlUI* entryControl = entryBuilder.Create(type.deviceOptionLayout, {}, callback_, &pm_);
    // A deferred page is only its root for now: the rest of its tree is built when the page is
    // first needed (BuildPage).
    CControlUI* pageControl = deferPageBuilds_
                                  ? pageBuilder->CreateRoot(page.pageLayout, callback_, &pm_)
                                  : pageBuilder->Create(page.pageLayout, {}, callback_, &pm_);
    auto* entry = dynamic_cast<CDeviceOptionUI*>(entryControl);
    // No container holds the new controls yet, so all three are deleted by hand, and deleting a
    // null one does nothing. entryControl is deleted rather than entry, because entry is null when
    // the layout built some other control.
    if (!powerView || !entry || !pageControl) {
        platform::DebugOutput("device manager: a layout of device row " + std::to_string(row) +
                              " does not build\n");
        delete powerView;
        delete entryControl;
        delete pageControl;
        return 0;
    }
    // A layout can have the device object itself as its root, or be plain content that needs a
    // device object around it. contentIsChild records which, since BuildPage finishes the two in
    // different ways.
    auto* device = dynamic_cast<CTessaronUSBDevice*>(pageControl);
    const bool contentIsChild = !device;
    if (!device) {
        // The layout is the page's content; the device object of the kind holds it.
        device = hooks_.createDevice ? hooks_.createDevice(typeKind) : nullptr;
        if (!device) {
            device = new CTessaronUSBDevice();
        }
        if (deferPageBuilds_) {
            delete pageControl;  // only its root was made: the whole tree comes with the page
        } else {
            device->Add(pageControl);
        }
    }

    // No step from here on returns early. Power view, page and entry are therefore added together
    // or not at all, and the index arithmetic in RemoveDeviceEntry counts on that.
    powerSwitch->Add(powerView);
    auto* powerUi = dynamic_cast<CMpDevicePowerUI*>(powerView);
    if (powerUi) {
        powerUi->SetDeviceClass(typeKind, spec.mode);
    }
    // This list has to run parallel to the power tabs: the entry's power index below is its size
    // less one, and that number is later used to select a tab. The third view gets index 2.
    powerViews_.push_back(powerView);

    device->SetManager(&pm_, nullptr, false);
    device->SetPageXmlName(page.pageLayout);
    device->SetMainWindow(pm_.GetPaintWindow());
    device->SetKeyCount(page.keyCount);
    device->SetLedCount(page.ledCount);
    if (spec.list != ListKind::Headsets) {
        // The index the entry's link messages name it by: its place in the bar, where it is
        // added below. The table row is not that place once a row before it made no object
        // (a page layout the skin lacks), and a message with the row would show or hide
        // another device's entry.
        device->SetTableIndex(bar->GetCount());
    }
    device->SetPowerViewType(page.powerViewType);
    if (mouse && hooks_.setLogoLedIndex) {
        hooks_.setLogoLedIndex(device, page.logoLedIndex);
    }
    device->SetProfileName(L"");
    device->SetModelFolderName(type.modelFolder);
    device->SetPowerControl(powerUi);
    device->SetDeviceSlot(slot);
    device->SetDeviceIndex(type.deviceIndex);
    device->SetConfigName(page.lightConfig);
    const std::wstring groupSuffix = L"#page" + std::to_wstring(deviceSwitch->GetCount());
    if (deferPageBuilds_) {
        // The builder moves into the record because BuildPage must go on with it. Setting up the
        // page and renaming its groups wait as well, since both need the finished tree. The
        // callback is what lets EnsurePageBuilt reach BuildPage.
        pendingPages_.push_back({device, std::move(pageBuilder), contentIsChild, groupSuffix});
        device->SetPendingPageBuild([this, device] { BuildPage(device); });
    } else {
        device->InitDevicePage();
        MakeOptionGroupsOwn(device, groupSuffix);
    }

    deviceSwitch->Add(device);
    {
        // The device joins its list only after its fields are set, so a thread that copies the
        // list does not get a half-prepared one.
        std::lock_guard<std::mutex> guard(listLock_);
        List(spec.list).push_back(device);
    }

    bar->Add(entry);
    entry->ShowSyncOption(false);
    entry->SetGroup(type.optionGroup);
    // The page was added just above, so the count less one is its own tab.
    entry->BindDevicePage(kDeviceSwitch, deviceSwitch->GetCount() - 1);
    entry->SetPowerPage(type.powerTabLayout, static_cast<int>(powerViews_.size()) - 1);
    entry->SetDeviceKind(type.kind, type.mode);
    // Hidden until there is a connection: attaching by cable shows it, and for a device on the
    // radio a link message does.
    entry->SetVisible(false);
    entry->SetDeviceName(type.modelFolder);
    entry->SetDevice(device);
    // A deferred page may have no panel to show yet, so BuildPage sets this again.
    entry->SetPreviewControl(device->GetSelectPanel());
    return 1;
}

void CDeviceManager::SetPageBuildsDeferred(bool deferred) { deferPageBuilds_ = deferred; }

// Finishes a page whose build was put off. A device without a pending record is left alone, so
// calling it twice does no harm.
void CDeviceManager::BuildPage(CTessaronUSBDevice* device) {
    auto it = std::find_if(pendingPages_.begin(), pendingPages_.end(),
                           [device](const PendingPage& pending) { return pending.device == device; });
    if (it == pendingPages_.end()) {
        return;
    }
    PendingPage pending = std::move(*it);
    // The record and the callback both go before the build starts. If building asks for the page
    // again, the search above finds nothing and returns, where it would otherwise build the tree a
    // second time.
    pendingPages_.erase(it);
    device->SetPendingPageBuild(nullptr);
    // For plain content the root made earlier was deleted, so the whole tree is created and added
    // now. Otherwise the device is the root and only its children are missing.
    if (pending.contentIsChild) {
        if (CControlUI* content = pending.builder->Create(callback_, &pm_, nullptr)) {
            device->Add(content);
        }
    } else {
        pending.builder->BuildChildren(device, callback_, &pm_);
    }
    device->InitDevicePage();
    MakeOptionGroupsOwn(device, pending.groupSuffix);
    // The entry was bound before this panel existed, so it gets the panel now.
    if (CDeviceOptionUI* entry = EntryOf(device)) {
        entry->SetPreviewControl(device->GetSelectPanel());
    }
    // What the bar decided while the page had no light control yet.
    if (CLightControlUI* light = device->GetLightControl()) {
        light->SetSyncState(syncAvailable_ ? 1 : 0);
    }
    device->NeedUpdate();
}

// Builds at most one page per call, the one waiting longest, so the work can be spread out. True
// means a page was taken off the list, and false that none was waiting; a caller can repeat it
// until it gets false.
bool CDeviceManager::BuildNextPendingPage() {
    if (pendingPages_.empty()) {
        return false;
    }
    BuildPage(pendingPages_.front().device);
    return true;
}

void CDeviceManager::BuildPendingPages(const std::vector<CTessaronUSBDevice*>& devices) {
    for (CTessaronUSBDevice* device : devices) {
        // Goes through the device, not through BuildPage, so a page that is already complete costs
        // next to nothing.
        device->EnsurePageBuilt();
    }
}

// Walks the same table as CreateAllDevices and removes what it finds. A row that never got a page
// is skipped in DestroyDevice, because no listed device has its slot.
void CDeviceManager::DestroyAllDevices() {
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        const int supported = FindSupportedRow(row.vid, row.pid, row.kind, row.mode);
        switch (row.kind) {
        case DEVICE_KIND_KEYBOARD:
        case DEVICE_KIND_KEYBOARD_ALT:
            DestroyKeyboardDevice(supported, row.mode);
            break;
        case DEVICE_KIND_MOUSE:
        case DEVICE_KIND_MOUSE_ALT:
        case DEVICE_KIND_RECEIVER:
            DestroyMouseDevice(supported, row.mode);
            break;
        case DEVICE_KIND_MOUSEPAD:
            DestroyPadDevice(supported, row.mode);
            break;
        case DEVICE_KIND_HEADSET:
            DestroyHeadsetDevice(supported, row.mode);
            break;
        default:
            break;
        }
    }
    // Headset pages made for a headset slot have no table row to find them by.
    for (CTessaronUSBDevice* headset : Headsets()) {
        // Headsets() returned a copy, so removing the device from headsets_ here does not disturb
        // the loop.
        DestroyListDevice(ListKind::Headsets, headset);
    }
    CloseReceiverProbe();
}

// The mode is accepted but not needed: the supported row alone gives the slot by which the device
// is found.
void CDeviceManager::DestroyMouseDevice(int supportedRow, int) { DestroyDevice(ListKind::Mice, supportedRow); }
void CDeviceManager::DestroyKeyboardDevice(int supportedRow, int) {
    DestroyDevice(ListKind::Keyboards, supportedRow);
}
void CDeviceManager::DestroyPadDevice(int supportedRow, int) { DestroyDevice(ListKind::Pads, supportedRow); }
void CDeviceManager::DestroyHeadsetDevice(int supportedRow, int) {
    DestroyDevice(ListKind::Headsets, supportedRow);
}

void CDeviceManager::DestroyDevice(ListKind kind, int supportedRow) {
    const auto supported = SupportedDeviceTable();
    if (supportedRow < 0 || supportedRow >= static_cast<int>(supported.size())) {
        return;
    }
    CTessaronUSBDevice* device = FindListDevice(kind, supported[static_cast<size_t>(supportedRow)]);
    if (device) {
        DestroyListDevice(kind, device);
    }
}

// Takes one device down in a fixed order: stop its traffic, note its indexes while the entry still
// points to it, drop a pending build, leave the list, cut the ties between entry and page, and
// remove the controls last.
void CDeviceManager::DestroyListDevice(ListKind kind, CTessaronUSBDevice* device) {
    device->CommandChannel().SetOpen(0);
    device->CommandChannel().WiredEndpoint().Close();
    int entryIndex = -1;
    CDeviceOptionUI* entry = EntryOf(device, &entryIndex);
    const int powerIndex = entry ? entry->GetPowerPageIndex() : -1;
    const int pageIndex = entry ? entry->GetDevicePageIndex() : -1;
    // A record left behind would make BuildNextPendingPage work on a device that is gone.
    pendingPages_.erase(std::remove_if(pendingPages_.begin(), pendingPages_.end(),
                                       [device](const PendingPage& pending) {
                                           return pending.device == device;
                                       }),
                        pendingPages_.end());
    device->SetPendingPageBuild(nullptr);
    {
        // Out of the lists before the page goes, so the lighting thread never meets it freed.
        std::lock_guard<std::mutex> guard(listLock_);
        auto& list = List(kind);
        list.erase(std::remove(list.begin(), list.end(), device), list.end());
    }
    if (entry) {
        // The entry outlives the page by a moment: it must not reach back into it.
        device->SetOptionControl(nullptr);
        entry->SetDevice(nullptr);
        entry->SetPreviewControl(nullptr);
    }
    // Without an entry both indexes are -1, and then nothing is removed from the window.
    RemoveDeviceEntry(powerIndex, pageIndex);
}

// Arrival and removal.

void CDeviceManager::OnDeviceArrived(int slotIndex) {
    // Messages carry a bare number, so it is checked before use. For each kind except the receiver
    // the way is the same: make the page if no entry holds this device yet, then attach, which
    // opens the endpoint and shows the entry.
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    // Looked up before the kind is known. For kinds whose page exists already the row is simply
    // not used.
    const int supported = FindSupportedRow(slot.vid, slot.pid, slot.kind, 0);
    const bool shown = IsSlotDeviceShown(slotIndex);
    switch (slot.kind) {
    case DEVICE_KIND_KEYBOARD:
    case DEVICE_KIND_KEYBOARD_ALT:
        platform::DebugOutput("添加一个键盘设备\n");
        if (!shown) {
            CreateKeyboardDevice(supported, 0);
        }
        AttachKeyboard(slotIndex);
        break;
    case DEVICE_KIND_MOUSE:
    case DEVICE_KIND_MOUSE_ALT:
        platform::DebugOutput("添加一个鼠标设备\n");
        if (!shown) {
            CreateMouseDevice(supported, 0);
        }
        AttachMouse(slotIndex);
        break;
    case DEVICE_KIND_MOUSEPAD:
        platform::DebugOutput("添加一个鼠标垫设备\n");
        if (!shown) {
            CreatePadDevice(supported, 0);
        }
        AttachPad(slotIndex);
        break;
    case DEVICE_KIND_HEADSET:
        if (!shown) {
            CreateHeadsetDevice(supported, 0);
        }
        AttachHeadset(slotIndex);
        break;
    case DEVICE_KIND_RECEIVER:
        platform::DebugOutput("添加一个DONGLE设备\n");
        // Nothing is attached yet, because the device behind the receiver may be off or out of
        // range. The slot and row are noted, and the poll does the rest once the link is up. An
        // input slot must not replace the command slot noted here.
        if (slot.mode != kSlotModeInput) {
            receiver_.slot = slotIndex;
            receiver_.row = supported;
            platform::ui::SetTimer(pm_.GetPaintWindow(), kReceiverPollTimerId,
                                   kReceiverPollFirstMs);
        }
        break;
    default:
        break;
    }
    // Runs for every valid slot, including a kind that none of the cases handles.
    if (hooks_.restoreAndRaise) {
        hooks_.restoreAndRaise();
    }
}

void CDeviceManager::OnDeviceRemoved(int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    switch (slot.kind) {
    case DEVICE_KIND_KEYBOARD:
    case DEVICE_KIND_KEYBOARD_ALT:
        platform::DebugOutput("删除一个键盘设备\n");
        DetachKeyboard(slotIndex);
        break;
    case DEVICE_KIND_MOUSE:
    case DEVICE_KIND_MOUSE_ALT:
    case DEVICE_KIND_RECEIVER:
        // Cleared for a mouse on the cable as well, so the next successful poll reads the device
        // info again and attaches the mouse anew.
        receiver_.linked = 0;
        platform::DebugOutput("删除一个鼠标设备\n");
        if (slotIndex == receiver_.slot) {
            // The poll must not speak to a connection that is gone, nor claim its path later.
            CloseReceiverProbe();
            // With -1 the timer goes on, but each poll skips its work and only sets the next one,
            // until another receiver arrives.
            receiver_.slot = -1;
        }
        DetachMouse(slotIndex);
        break;
    case DEVICE_KIND_MOUSEPAD:
        platform::DebugOutput("删除一个鼠标垫设备\n");
        DetachPad(slotIndex);
        break;
    case DEVICE_KIND_HEADSET:
        DetachHeadset(slotIndex);
        break;
    default:
        break;
    }
}

// Asks whether some entry holds the slot's device, not whether that entry is visible. A hidden
// entry counts too, which is what stops an arrival from making a second page for the same device.
bool CDeviceManager::IsEntryDeviceSlot(const DeviceSlot& key) {
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (entry && entry->GetDevice() && entry->GetDevice()->GetDeviceSlot() == key) {
            return true;
        }
    }
    return false;
}

// Finds the slot a page would have been made for, then searches the entries for it. An input slot
// is first traced to the command slot with the same ids and kind, since pages are matched by
// command slots.
bool CDeviceManager::IsSlotDeviceShown(int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return false;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    DeviceSlot key = slot;
    if (slot.mode == kSlotModeInput) {
        for (size_t i = 0; i < slots_.Size(); ++i) {
            const DeviceSlot other = slots_.Get(i);
            if (other.pid == slot.pid && other.vid == slot.vid && other.kind == slot.kind &&
                other.mode == kSlotModeCommand) {
                key = other;
                break;
            }
        }
        if ((key.kind == DEVICE_KIND_MOUSE_ALT || key.kind == DEVICE_KIND_KEYBOARD_ALT) &&
            key.pairFlagA) {
            key = SlotOrRow(key.pairSlotA);
        }
    } else if ((slot.kind == DEVICE_KIND_MOUSE_ALT || slot.kind == DEVICE_KIND_KEYBOARD_ALT) &&
               slot.pairFlagA) {
        const DeviceSlot partner = SlotOrRow(slot.pairSlotA);
        // The partner is used only if it points back. With slot 5 naming slot 2 and slot 2 naming
        // slot 5, the key is slot 2; if slot 2 names slot 7 instead, slot 5 stays its own key.
        if (partner.pairSlotA == slotIndex) {
            key = partner;
        }
    }
    return IsEntryDeviceSlot(key);
}

// Like IsSlotDeviceShown, but follows the partner that belongs to the given mode, and does so
// without asking the partner to point back.
bool CDeviceManager::IsPairedDeviceShown(int supportedRow, int pairingMode) {
    if (!IsSlotIndex(supportedRow)) {
        return false;
    }
    const int saved = receiver_.pairingMode;
    // Set for a moment because PairedPartner reads the member. There must be no return between
    // here and the line that restores it.
    receiver_.pairingMode = pairingMode;
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(supportedRow));
    DeviceSlot key = slot;
    auto isPairedKind = [](const DeviceSlot& s) {
        return s.kind == DEVICE_KIND_MOUSE_ALT || s.kind == DEVICE_KIND_RECEIVER;
    };
    if (slot.mode == kSlotModeInput) {
        for (size_t i = 0; i < slots_.Size(); ++i) {
            const DeviceSlot other = slots_.Get(i);
            if (other.pid == slot.pid && other.vid == slot.vid && other.kind == slot.kind &&
                other.mode == kSlotModeCommand) {
                key = other;
                break;
            }
        }
    }
    if (isPairedKind(key) && key.pairFlagA) {
        key = PairedPartner(key);
    }
    receiver_.pairingMode = saved;
    return IsEntryDeviceSlot(key);
}

// True when at least one of the three partners is plugged in and has a path. A slot that lacks one
// of the three pair flags gives false at once, even if the partner it does have is present.
bool CDeviceManager::IsPartnerPresent(int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return false;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (!slot.pairFlagA || !slot.pairFlagB || !slot.pairFlagC) {
        return false;
    }
    for (uint16_t partner : {slot.pairSlotA, slot.pairSlotB, slot.pairSlotC}) {
        const DeviceSlot other = SlotOrRow(partner);
        if (other.present && !other.devicePath.empty()) {
            return true;
        }
    }
    return false;
}

// Opens the endpoint in use under the transport lock, so a transaction of another thread ends
// before the endpoint is swapped; the open flag is set only once the endpoint is usable.
bool CDeviceManager::OpenCommandEndpoint(CTessaronUSBDevice& device, bool receiver,
                                         const std::wstring& path) {
    CHidCommandChannel& channel = device.CommandChannel();
    platform::ScopedLock guard(channel.TransportLock());
    CHidEndpoint& endpoint = receiver ? channel.ReceiverEndpoint() : channel.WiredEndpoint();
    // Closed first in any case, so a failed open leaves no old connection behind. The open flag is
    // not cleared on failure; both callers arrive here with it at 0.
    endpoint.Close();
    if (path.empty() || endpoint.Open(path.c_str(), 1, 1, 1, 0) != 1) {
        return false;
    }
    channel.SetOpen(1);
    return true;
}

void CDeviceManager::AttachMouse(int slotIndex) { AttachPaired(ListKind::Mice, slotIndex, 0); }
void CDeviceManager::AttachMouseAs(int slotIndex, int pairingMode) {
    AttachPaired(ListKind::Mice, slotIndex, pairingMode);
}
void CDeviceManager::AttachKeyboard(int slotIndex) {
    AttachPaired(ListKind::Keyboards, slotIndex, 0);
}
void CDeviceManager::AttachPad(int slotIndex) { AttachWiredOnly(ListKind::Pads, slotIndex); }
void CDeviceManager::AttachHeadset(int slotIndex) { AttachWiredOnly(ListKind::Headsets, slotIndex); }

// Connects a mouse or keyboard slot. Input slots go to the input code. With a partner present, the
// cable wins: a slot of another kind is ignored, and a cable slot may take over a running receiver
// link. Otherwise the slot is resolved to its device, and the matching endpoint is opened.
void CDeviceManager::AttachPaired(ListKind kind, int slotIndex, int pairingMode) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (slot.mode == kSlotModeInput) {
        AttachInputInterfaces(slotIndex, slot.kind);
        return;
    }
    const bool mice = kind == ListKind::Mice;
    const int wiredKind = mice ? DEVICE_KIND_MOUSE : DEVICE_KIND_KEYBOARD;
    const int radioKind = mice ? DEVICE_KIND_RECEIVER : DEVICE_KIND_KEYBOARD_ALT;
    if (IsPartnerPresent(slotIndex)) {
        if (slot.kind != wiredKind) {
            return;
        }
        // The cable takes the device over from its receiver. A device the receiver does not
        // carry yet (the receiver was listed first, or its link never came up) is attached on
        // the cable as if no receiver were there: switching it would send it to the receiver.
        CTessaronUSBDevice* wired = FindListDevice(kind, slot);
        if (!wired || (wired->CommandChannel().IsOpen() &&
                       wired->CommandChannel().IsReceiverMode())) {
            ToggleMouseLink(slotIndex);
            return;
        }
    }
    DeviceSlot key = slot;
    // The page is listed under the partner's slot, so the key has to change before the search. A
    // mouse uses the mode passed in, set in receiver_ only for the call; a keyboard uses partner
    // A.
    if (slot.kind == radioKind && slot.pairFlagA) {
        if (mice) {
            const int saved = receiver_.pairingMode;
            receiver_.pairingMode = pairingMode;
            key = PairedPartner(slot);
            receiver_.pairingMode = saved;
        } else {
            key = SlotOrRow(slot.pairSlotA);
        }
    }
    CTessaronUSBDevice* device = FindListDevice(kind, key);
    if (!device) {
        return;
    }
    const bool throughReceiver = slot.kind == DEVICE_KIND_MOUSE_ALT || slot.kind == radioKind;
    CHidCommandChannel& channel = device->CommandChannel();
    // Cleared before the swap and set again only by a successful open. After a failure the channel
    // stays closed, and its link mode and slot keep their old values.
    channel.SetOpen(0);
    if (OpenCommandEndpoint(*device, throughReceiver, slot.devicePath)) {
        channel.SetLinkMode(throughReceiver ? 2 : 1);
        device->SetDeviceSlot(key);
    }
    // On the cable the entry appears at once. Through a receiver it waits for a link message, and
    // only the connection check is started here.
    ShowEntryOfDevice(*device, !throughReceiver);
}

void CDeviceManager::AttachWiredOnly(ListKind kind, int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (slot.mode == kSlotModeInput) {
        AttachInputInterfaces(slotIndex, slot.kind);
        return;
    }
    CTessaronUSBDevice* device = FindListDevice(kind, slot);
    if (!device) {
        return;
    }
    // A channel that is open already is left as it is, so a repeated arrival does not interrupt a
    // running exchange. The entry is shown either way.
    if (!device->CommandChannel().IsOpen() &&
        OpenCommandEndpoint(*device, false, slot.devicePath)) {
        device->SetDeviceSlot(slot);
    }
    ShowEntryOfDevice(*device, true);
}

// Shows the device's entry (selected when no entry was shown yet) and starts its connection
// check, whether or not the endpoint opened.
void CDeviceManager::ShowEntryOfDevice(CTessaronUSBDevice& device, bool showEntry) {
    bool anyShown = false;
    int entryIndex = -1;
    CDeviceOptionUI* found = nullptr;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (!entry) {
            continue;
        }
        // The loop runs to the end even after the device is found, because it must also learn
        // whether some other entry is visible. That decides whether this one is selected or merely
        // shown.
        anyShown = anyShown || entry->IsShown();
        if (!found && entry->GetDevice() == &device) {
            found = entry;
            entryIndex = i;
        }
    }
    if (!found) {
        return;
    }
    if (showEntry) {
        ShowDeviceEntry(entryIndex, true, !anyShown);
    }
    found->StartConnectTimer();
}

void CDeviceManager::DetachMouse(int slotIndex) { DetachPaired(ListKind::Mice, slotIndex); }
void CDeviceManager::DetachKeyboard(int slotIndex) { DetachPaired(ListKind::Keyboards, slotIndex); }
void CDeviceManager::DetachPad(int slotIndex) { DetachWiredOnly(ListKind::Pads, slotIndex); }
void CDeviceManager::DetachHeadset(int slotIndex) { DetachWiredOnly(ListKind::Headsets, slotIndex); }

// Reverse of AttachPaired. When a partner is still present the device may live on over the
// receiver, so the page stays; otherwise both endpoints are closed and the entry is hidden.
void CDeviceManager::DetachPaired(ListKind kind, int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (slot.mode == kSlotModeInput) {
        DetachInputInterfaces(slotIndex, slot.kind);
        return;
    }
    const bool mice = kind == ListKind::Mice;
    platform::DebugOutput(mice ? "鼠标设备丢失\n" : "键盘设备丢失\n");
    if (IsPartnerPresent(slotIndex)) {
        // The device goes back to its receiver, unless the receiver carries it already (the
        // cable was never its path): switching would then open the cable that is gone.
        CTessaronUSBDevice* wired = FindListDevice(kind, slot);
        if (slot.kind == (mice ? DEVICE_KIND_MOUSE : DEVICE_KIND_KEYBOARD) &&
            !(wired && wired->CommandChannel().IsReceiverMode())) {
            ToggleMouseLink(slotIndex);
        }
        // Also reached when a receiver or an alternative slot goes while a partner is present;
        // nothing is changed then.
        return;
    }
    DeviceSlot key = slot;
    const int altKind = mice ? DEVICE_KIND_MOUSE_ALT : DEVICE_KIND_KEYBOARD_ALT;
    // The same change from slot to page key as on arrival, but for a receiver the mode is the one
    // in receiver_ at this moment.
    if (slot.kind == altKind && slot.pairFlagA) {
        key = SlotOrRow(slot.pairSlotA);
    } else if (mice && slot.kind == DEVICE_KIND_RECEIVER && slot.pairFlagA) {
        key = PairedPartner(slot);
    }
    CTessaronUSBDevice* device = FindListDevice(kind, key);
    if (!device) {
        return;
    }
    CHidCommandChannel& channel = device->CommandChannel();
    channel.SetOpen(0);
    // Without the transport lock: closing wakes a transfer that waits on the endpoint, which
    // then ends with a failure and lets the lock go.
    channel.WiredEndpoint().Close();
    channel.ReceiverEndpoint().Close();
    CDeviceOptionUI* entry = EntryOf(device);
    // The page index serves as the entry's place in the bar, which works as long as pages and
    // entries are added and removed in pairs. Without an entry, -1 makes the call do nothing.
    HideDeviceEntry(entry ? entry->GetDevicePageIndex() : -1);
}

// Hides the entry and closes the cable endpoint but keeps the page, so plugging the device in
// again needs no new one.
void CDeviceManager::DetachWiredOnly(ListKind kind, int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (slot.mode == kSlotModeInput) {
        DetachInputInterfaces(slotIndex, slot.kind);
        return;
    }
    CTessaronUSBDevice* device = FindListDevice(kind, slot);
    if (!device) {
        return;
    }
    device->CommandChannel().SetOpen(0);
    device->CommandChannel().WiredEndpoint().Close();
    CDeviceOptionUI* entry = EntryOf(device);
    HideDeviceEntry(entry ? entry->GetDevicePageIndex() : -1);
}

// Moves a device between cable and receiver. The slot passed in has to be the cable's, and the
// direction follows from the channel's present mode: from the receiver it goes to this slot's
// path, from the cable to the path of partner A. Keyboards come through here too.
void CDeviceManager::ToggleMouseLink(int slotIndex) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (!slot.pairFlagA) {
        return;
    }
    const DeviceSlot partnerA = SlotOrRow(slot.pairSlotA);
    const DeviceSlot partnerB = SlotOrRow(slot.pairSlotB);
    CTessaronUSBDevice* device = nullptr;
    CDeviceOptionUI* entry = nullptr;
    const int count = EntryCount();
    for (int i = 0; i < count && !device; ++i) {
        CDeviceOptionUI* candidate = EntryAt(i);
        CTessaronUSBDevice* held = candidate ? candidate->GetDevice() : nullptr;
        // The page may be listed under the cable slot or under either partner, depending on how it
        // was made, so all three are accepted.
        if (held && (held->GetDeviceSlot() == slot || held->GetDeviceSlot() == partnerA ||
                     held->GetDeviceSlot() == partnerB)) {
            device = held;
            entry = candidate;
        }
    }
    if (!device) {
        return;
    }
    device->EnsurePageBuilt();
    CHidCommandChannel& channel = device->CommandChannel();
    const bool goingWired = channel.IsReceiverMode() != 0;
    const DeviceSlot target = goingWired ? slot : partnerA;
    bool opened = false;
    {
        // Held over closing and opening, so an exchange of another thread finishes first and no
        // new one meets a half-changed endpoint. The lock ends before the queries below.
        platform::ScopedLock guard(channel.TransportLock());
        channel.SetOpen(0);
        CHidEndpoint& endpoint = goingWired ? channel.WiredEndpoint() : channel.ReceiverEndpoint();
        endpoint.Close();
        opened = !target.devicePath.empty() &&
                 endpoint.Open(target.devicePath.c_str(), 1, 1, 1, 0) == 1;
    }
    // The flag was cleared above, so after a failed open the channel stays closed and the mode
    // still names the old side.
    if (!opened) {
        return;
    }
    channel.SetOpen(1);
    if (!goingWired) {
        // The mode is set before the first query, since the query is to go out on the receiver
        // endpoint.
        channel.SetLinkMode(2);
        if (device->GetPowerViewType() != 0) {
            for (int attempt = 0; attempt < kLinkQueryTries; ++attempt) {
                if (channel.QueryLinkState()) {
                    break;
                }
                platform::SleepMs(kLinkQueryRetryMs);
                platform::DebugOutput("获取2.4G模式失败\n");
            }
            platform::DebugOutput("获取2\n");
            // Asked even if all link tries failed, so the power view is refreshed either way.
            device->QueryPowerState();
        }
        if (entry) {
            entry->StartLinkPollTimer(CDeviceOptionUI::kLinkPollFirstMs);
            device->OnDeviceConnected();
            if (hooks_.closeSettingsWindow) {
                hooks_.closeSettingsWindow();
            }
        }
    } else {
        channel.SetLinkMode(1);
        if (entry) {
            entry->StartConnectTimer();
            // State 1 makes OnDeviceLinkChanged show the entry if it was hidden, as it may have
            // been while the receiver reported no link.
            SendToMainWindow(WM_DEVICE_LINK_MSG, static_cast<WPARAM>(device->GetTableIndex()), 1);
            if (hooks_.closeSettingsWindow) {
                hooks_.closeSettingsWindow();
            }
        }
        if (device->GetPowerViewType() != 0) {
            device->QueryPowerState();
        }
    }
}

// Opens the arrived input path on the devices it belongs to. Ids and kind decide, not the whole
// slot, so several devices of one product can match. A receiver's input counts as that of a mouse
// on the radio.
void CDeviceManager::AttachInputInterfaces(int slotIndex, int kind) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot arrived = slots_.Get(static_cast<size_t>(slotIndex));
    const std::wstring& path = arrived.devicePath;
    if (kind == DEVICE_KIND_RECEIVER) {
        kind = DEVICE_KIND_MOUSE_ALT;
    }
    const int wired = CTessaronUSBDevice::kInputWired;
    const int radio = CTessaronUSBDevice::kInputReceiver;
    switch (kind) {
    case DEVICE_KIND_MOUSE:
    case DEVICE_KIND_KEYBOARD: {
        const bool mice = kind == DEVICE_KIND_MOUSE;
        // A mouse's cable side is its input side 2, a keyboard's its interface kind 1.
        const int side = mice ? wired : DEVICE_KIND_KEYBOARD;
        for (CTessaronUSBDevice* device : mice ? Mice() : Keyboards()) {
            const DeviceSlot own = device->GetDeviceSlot();
            // A closed channel takes the path only if the product is its own. An open one may be
            // running over the radio and is handled below.
            if (!device->InputChannel().IsOpen()) {
                if (SameProduct(own, arrived)) {
                    device->OpenInputInterface(path, side);
                }
                continue;
            }
            if (!own.pairFlagA) {
                continue;
            }
            // Here the page is listed under another slot, and the arrived product is its partner.
            // The input moves from the open interface to the new path.
            if (SameProduct(arrived, SlotOrRow(own.pairSlotA))) {
                device->ReopenInputInterface(path, side);
                // For a mouse the first match ends the search, while the loop over keyboards goes
                // on to the remaining ones.
                if (mice) {
                    break;
                }
            } else if (mice && SameProduct(arrived, SlotOrRow(own.pairSlotB))) {
                device->ReopenInputInterface(path, side);
            }
        }
        break;
    }
    case DEVICE_KIND_MOUSE_ALT: {
        // PairedPartner depends on the mode in receiver_, so the poll has to store a new mode
        // before it attaches the input slot.
        const DeviceSlot key = arrived.pairFlagA ? PairedPartner(arrived) : arrived;
        for (CTessaronUSBDevice* device : Mice()) {
            if (SameProduct(key, device->GetDeviceSlot())) {
                device->OpenInputInterface(path, radio);
            }
        }
        break;
    }
    case DEVICE_KIND_KEYBOARD_ALT: {
        const DeviceSlot key = arrived.pairFlagA ? SlotOrRow(arrived.pairSlotA) : arrived;
        for (CTessaronUSBDevice* device : Keyboards()) {
            // A keyboard that already reads its input through the receiver is skipped, so it is
            // not opened twice.
            if (!device->InputChannel().IsReceiverMode() &&
                SameProduct(key, device->GetDeviceSlot())) {
                device->OpenInputInterface(path, DEVICE_KIND_KEYBOARD_ALT);
            }
        }
        break;
    }
    case DEVICE_KIND_MOUSEPAD:
    case DEVICE_KIND_HEADSET:
        // The first closed device of this product takes the path and the loop stops, so with two
        // equal devices the second arrival goes to the second one.
        for (CTessaronUSBDevice* device : kind == DEVICE_KIND_MOUSEPAD ? Pads() : Headsets()) {
            if (!device->InputChannel().IsOpen() && SameProduct(device->GetDeviceSlot(), arrived)) {
                device->OpenInputInterface(path, wired);
                break;
            }
        }
        break;
    default:
        break;
    }
}

// Closes the input that AttachInputInterfaces opened, with the same translation from receiver to
// mouse. The sides passed to the close calls have to agree with those used for opening.
void CDeviceManager::DetachInputInterfaces(int slotIndex, int kind) {
    if (!IsSlotIndex(slotIndex)) {
        return;
    }
    const DeviceSlot gone = slots_.Get(static_cast<size_t>(slotIndex));
    if (kind == DEVICE_KIND_RECEIVER) {
        kind = DEVICE_KIND_MOUSE_ALT;
    }
    const int wired = CTessaronUSBDevice::kInputWired;
    switch (kind) {
    case DEVICE_KIND_MOUSE:
        for (CTessaronUSBDevice* device : Mice()) {
            if (device->InputChannel().IsOpen() && SameProduct(device->GetDeviceSlot(), gone)) {
                device->CloseInputInterface(wired);
            }
        }
        break;
    case DEVICE_KIND_MOUSE_ALT: {
        const DeviceSlot key = gone.pairFlagA ? PairedPartner(gone) : gone;
        for (CTessaronUSBDevice* device : Mice()) {
            // Only inputs that run through the receiver are closed. A mouse whose input has moved
            // to the cable keeps it when the receiver goes.
            if (device->InputChannel().IsReceiverMode() &&
                SameProduct(device->GetDeviceSlot(), key)) {
                device->CloseInputInterface(CTessaronUSBDevice::kInputReceiver);
            }
        }
        break;
    }
    case DEVICE_KIND_KEYBOARD:
    case DEVICE_KIND_MOUSEPAD:
    case DEVICE_KIND_HEADSET: {
        const auto list = kind == DEVICE_KIND_KEYBOARD ? Keyboards()
                          : kind == DEVICE_KIND_MOUSEPAD ? Pads()
                                                         : Headsets();
        // A keyboard's cable side is its interface kind 1; the pad's and the headset's is 2.
        const int side = kind == DEVICE_KIND_KEYBOARD ? DEVICE_KIND_KEYBOARD : wired;
        for (CTessaronUSBDevice* device : list) {
            if (device->InputChannel().IsOpen() && SameProduct(device->GetDeviceSlot(), gone)) {
                device->CloseInputInterface(side);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    // The focus moves for any valid slot, whether or not a device was matched above.
    if (CControlUI* focus = FindControl(kFocusAfterInputClose)) {
        focus->SetFocus();
    }
}

// The receiver poll.

void CDeviceManager::CloseReceiverProbe() {
    // The channel object is kept for the next receiver, only its endpoint is closed. Clearing the
    // path makes the next poll open it afresh. Safe to call before the first poll, when there is
    // no channel yet.
    if (receiverProbe_) {
        receiverProbe_->SetOpen(0);
        receiverProbe_->ReceiverEndpoint().Close();
    }
    receiverProbePath_.clear();
}

void CDeviceManager::OnReceiverPollTimer() {
    const platform::ui::HWND window = pm_.GetPaintWindow();
    // Stopped first and set again at the end, so the timer works as a single shot. However long
    // the exchanges below take, the pause is counted from their end, and polls cannot pile up.
    platform::ui::KillTimer(window, kReceiverPollTimerId);
    const DeviceSlot slot = receiver_.slot >= 0 ? SlotOrRow(receiver_.slot) : DeviceSlot{};
    if (receiver_.slot >= 0 && slot.mode == kSlotModeCommand && slot.present &&
        !slot.devicePath.empty()) {
        if (!receiverProbe_) {
            receiverProbe_ = std::make_unique<CHidCommandChannel>();
        }
        CHidCommandChannel& probe = *receiverProbe_;
        // An open connection is reused from poll to poll. It is opened again when the receiver has
        // another path or when the last attempt failed, since the path is stored only after
        // success.
        if (receiverProbePath_ != slot.devicePath || !probe.IsOpen()) {
            CloseReceiverProbe();
            platform::ScopedLock guard(probe.TransportLock());
            if (probe.ReceiverEndpoint().Open(slot.devicePath.c_str(), 1, 1, 1, 0) == 1) {
                probe.SetOpen(1);
                probe.SetLinkMode(2);
                receiverProbePath_ = slot.devicePath;
            }
        }
        // The open test comes first, so no query is sent on an endpoint that failed to open.
        const bool linked = probe.IsOpen() && probe.QueryLinkState();
        // Acts only on the change from no link to link. If the device info cannot be read, linked
        // stays 0 and the next poll tries again.
        if (linked && !receiver_.linked) {
            std::array<uint8_t, 36> info{};
            if (probe.ReadDeviceInfo(info) == 1) {
                receiver_.linked = 1;
                const int wireless = info[7];
                // Other values leave the previous mode in place. A 3, for instance, makes
                // PairedPartner follow partner C and CreateDeviceFor use row 3.
                if (wireless == 0 || wireless == 2 || wireless == 3 || wireless == 4) {
                    receiver_.pairingMode = wireless;
                }
                // The mode has to be stored before this, since a page made here is chosen by it.
                if (!IsPairedDeviceShown(receiver_.row, receiver_.pairingMode)) {
                    CreateMouseDevice(receiver_.row, 0);
                }
                const int receiverSlot = receiver_.slot;
                // The slot after the receiver's is tried first, then the receiver's own. An index
                // past the end is dropped in AttachPaired, and an input slot is sent on to
                // AttachInputInterfaces.
                AttachMouseAs(receiverSlot + 1, receiver_.pairingMode);
                AttachMouseAs(receiverSlot, receiver_.pairingMode);
            }
        } else if (!linked) {
            // Makes the next successful query count as a new link. The entry is not hidden here;
            // that is left to link messages.
            receiver_.linked = 0;
        }
    }
    platform::ui::SetTimer(window, kReceiverPollTimerId, kReceiverPollMs);
}

// The device bar.

int CDeviceManager::EntryCount() {
    // Looked up by name on each call, so a window without the bar simply has 0 entries and the
    // loops over them do nothing.
    CContainerUI* bar = AsContainer(FindControl(kDeviceBar));
    return bar ? bar->GetCount() : 0;
}

CDeviceOptionUI* CDeviceManager::EntryAt(int entryIndex) {
    CContainerUI* bar = AsContainer(FindControl(kDeviceBar));
    if (!bar || entryIndex < 0 || entryIndex >= bar->GetCount()) {
        return nullptr;
    }
    CControlUI* child = bar->GetItemAt(entryIndex);
    // The cast below is only valid for this class. Other children still take up an index, so the
    // loops in this class must expect null for some positions and go on.
    if (!child || child->GetClass() != L"DeviceOption") {
        return nullptr;
    }
    return static_cast<CDeviceOptionUI*>(child);
}

CDeviceOptionUI* CDeviceManager::EntryOf(const CTessaronUSBDevice* device, int* entryIndex) {
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        // entryIndex is written only on a match, so callers preset it. A null device would match
        // the first entry that holds none.
        if (entry && entry->GetDevice() == device) {
            if (entryIndex) {
                *entryIndex = i;
            }
            return entry;
        }
    }
    return nullptr;
}

// Shows or hides one entry and, with select, brings its page and power view to the front. After
// that it counts the visible entries again and updates all that depends on the number: the notice
// for no device, the tabs and light sync.
void CDeviceManager::ShowDeviceEntry(int entryIndex, bool shown, bool select) {
    CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (!entry) {
        return;
    }
    entry->SetVisible(shown);
    if (select) {
        // The page must be complete before its tab is opened, as it may still be only a root.
        if (CTessaronUSBDevice* device = entry->GetDevice()) {
            device->EnsurePageBuilt();
        }
        const int pageIndex = entry->GetDevicePageIndex();
        CTabLayoutUI* pages = AsTabLayout(FindControl(entry->GetDevicePageLayout().c_str()));
        if (pageIndex < 0 || !pages) {
            return;
        }
        pages->SelectItem(pageIndex);
        CTabLayoutUI* powers = AsTabLayout(FindControl(entry->GetPowerPageLayout().c_str()));
        if (!powers) {
            return;
        }
        // A negative index stands for a device without a power view, so the area is hidden and
        // does not show another device's.
        if (entry->GetPowerPageIndex() < 0) {
            powers->SetVisible(false);
        } else {
            powers->SetVisible(true);
            powers->SelectItem(entry->GetPowerPageIndex());
        }
    }
    entry->Select(select);

    int shownCount = 0;
    // Ticks on hidden entries are not counted, so hiding a device can end a sync group.
    int syncCount = 0;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* other = EntryAt(i);
        if (other && other->IsShown()) {
            ++shownCount;
            if (other->IsSyncChecked()) {
                ++syncCount;
            }
        }
    }
    if (CControlUI* noDevice = FindControl(kNoDeviceLink)) {
        noDevice->SetVisible(shownCount == 0);
    }
    if (shownCount == 0) {
        if (CTabLayoutUI* powers = AsTabLayout(FindControl(kPowerSwitch))) {
            powers->SelectItem(0);
            // Tab 0 is some device's link and battery view: with no device to speak of, it
            // would show a link and a charge that are not there. Choosing an entry shows the
            // views again.
            powers->SetVisible(false);
        }
        if (CTabLayoutUI* pages = AsTabLayout(FindControl(kDeviceSwitch))) {
            pages->SelectItem(0);
        }
    }
    // Sync needs two visible devices. Suppose three are shown and two ticked, and a ticked one
    // goes: two remain, so sync stays available, but with one tick left all ticks are cleared
    // below, hidden entries included.
    SetSyncAvailable(shownCount >= 2);
    if (syncCount < 2) {
        for (int i = 0; i < count; ++i) {
            if (CDeviceOptionUI* other = EntryAt(i)) {
                other->SetSyncChecked(false);
            }
        }
    }
}

// Hides an entry and, if it was the one in use, moves the choice to the first other visible entry.
// An index that names no entry, such as -1, does nothing.
void CDeviceManager::HideDeviceEntry(int entryIndex) {
    CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (!entry) {
        return;
    }
    int picked = -1;
    // Tested before the hiding, which clears both states. If another device is selected, the
    // user's choice stays where it is.
    if (entry->IsShown() && entry->IsSelected()) {
        CloseSubWindows();
        // A key capture or macro recording that runs for the device going away has nothing
        // left to capture for: end it, and let the user select devices again.
        if (hooks_.isDeviceSelectEnabled && !hooks_.isDeviceSelectEnabled()) {
            SendToMainWindow(kKeyHookMessage, 0, 0);
            if (hooks_.endKeyCapture) {
                hooks_.endKeyCapture();
            }
        }
        const int count = EntryCount();
        for (int i = 0; i < count; ++i) {
            CDeviceOptionUI* other = EntryAt(i);
            if (i != entryIndex && other && other->IsShown()) {
                picked = i;
                break;
            }
        }
    }
    // Hidden first, then the replacement is shown. When nothing was picked, this call alone leaves
    // the window in its state without devices or with the old choice.
    ShowDeviceEntry(entryIndex, false, false);
    if (picked >= 0) {
        ShowDeviceEntry(picked, true, true);
    }
}

// Removes a device's power view, page and entry. The entry is hidden first while the page still
// exists, then all higher indexes are lowered, and the controls go last. Entry and page share one
// index, while the power view has its own.
void CDeviceManager::RemoveDeviceEntry(int powerIndex, int entryIndex) {
    const int count = EntryCount();
    const bool entryValid = entryIndex >= 0 && entryIndex < count;
    if (entryValid) {
        HideDeviceEntry(entryIndex);
        for (int i = 0; i < count; ++i) {
            CDeviceOptionUI* entry = EntryAt(i);
            if (!entry) {
                continue;
            }
            // With power index 2 removed, an entry at 3 moves to 2 and one at 1 stays. Indexes
            // below zero mean no power view and are never above powerIndex here.
            if (powerIndex >= 0 && entry->GetPowerPageIndex() > powerIndex) {
                entry->SetPowerPageIndexRaw(entry->GetPowerPageIndex() - 1);
            }
            if (entry->GetDevicePageIndex() > entryIndex) {
                entry->SetDevicePageIndexRaw(entry->GetDevicePageIndex() - 1);
            }
            // Link messages name the entry by its place, which moves up with the page.
            CTessaronUSBDevice* device = entry->GetDevice();
            if (device && device->GetTableIndex() > entryIndex) {
                device->SetTableIndex(device->GetTableIndex() - 1);
            }
        }
    }
    CTabLayoutUI* powers = AsTabLayout(FindControl(kPowerSwitch));
    if (powers && powerIndex >= 0 && powerIndex < powers->GetCount()) {
        CControlUI* view = powers->GetItemAt(powerIndex);
        // Taken out together with its tab, because the next new entry gets its power index from
        // the size of this list.
        powerViews_.erase(std::remove(powerViews_.begin(), powerViews_.end(), view),
                          powerViews_.end());
        powers->RemoveAt(powerIndex);
    }
    if (!entryValid) {
        return;
    }
    CTabLayoutUI* pages = AsTabLayout(FindControl(kDeviceSwitch));
    if (pages && entryIndex < pages->GetCount()) {
        pages->RemoveAt(entryIndex);
    }
    if (CContainerUI* bar = AsContainer(FindControl(kDeviceBar))) {
        bar->RemoveAt(entryIndex);
    }
}

// The main window disables the bar while a key edit waits for its device; the arrows beside
// the bar must not move the choice then either.
bool CDeviceManager::IsDeviceBarHeld() {
    CControlUI* bar = FindControl(kDeviceBar);
    return bar && !bar->IsEnabled();
}

void CDeviceManager::SelectPreviousDevice() {
    if (IsDeviceBarHeld()) {
        return;
    }
    CDeviceOptionUI* previous = nullptr;
    int previousIndex = -1;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (!entry) {
            continue;
        }
        if (entry->IsSelected()) {
            // Holds the nearest visible entry before the selected one. With entries 0 and 2
            // visible and 4 selected, 2 is chosen. At the first visible entry nothing happens; the
            // choice does not wrap around.
            if (previous) {
                ShowDeviceEntry(previousIndex, true, true);
            }
            return;
        }
        if (entry->IsShown()) {
            previous = entry;
            previousIndex = i;
        }
    }
}

void CDeviceManager::SelectNextDevice() {
    if (IsDeviceBarHeld()) {
        return;
    }
    bool afterSelected = false;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (!entry) {
            continue;
        }
        // Tested before the selected entry is recognised below, so an entry cannot be its own
        // successor. After the last visible entry the loop just ends, without wrapping around.
        if (afterSelected && entry->IsShown()) {
            ShowDeviceEntry(i, true, true);
            return;
        }
        if (entry->IsSelected()) {
            afterSelected = true;
        }
    }
}

// Records the selected entry in selected_ and brings up its power view. It finishes the page's
// tree if needed but does not change the page tab. Only the first selected entry is used, and
// without one selected_ keeps its old value.
void CDeviceManager::ApplySelectedEntry() {
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (!entry || !entry->IsSelected()) {
            continue;
        }
        selected_ = {i, entry->GetDeviceKind(), entry->GetDeviceSubtype()};
        if (CTessaronUSBDevice* device = entry->GetDevice()) {
            device->EnsurePageBuilt();
        }
        if (CTabLayoutUI* powers = AsTabLayout(FindControl(entry->GetPowerPageLayout().c_str()))) {
            if (entry->GetPowerPageIndex() < 0) {
                powers->SetVisible(false);
            } else {
                powers->SetVisible(true);
                powers->SelectItem(entry->GetPowerPageIndex());
            }
        }
        return;
    }
}

// Both results are reset first, so with nothing visible the caller gets index -1 and count 0 along
// with false.
bool CDeviceManager::FindFirstShownDevice(int& index, int& count) {
    index = -1;
    count = 0;
    const int entries = EntryCount();
    for (int i = 0; i < entries; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (entry && entry->IsShown()) {
            if (index < 0) {
                index = i;
            }
            ++count;
        }
    }
    return index >= 0;
}

// Returns the device of the entry that is visible and selected. Failing that, it falls back to the
// last entry in the bar, even a hidden one, so a result does not prove that a device is connected.
// An empty bar gives null.
CTessaronUSBDevice* CDeviceManager::GetCurrentDevice() {
    const int count = EntryCount();
    CDeviceOptionUI* last = nullptr;
    for (int i = 0; i < count; ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (!entry) {
            continue;
        }
        if (entry->IsShown() && entry->IsSelected()) {
            last = entry;
            break;
        }
        last = entry;
    }
    CTessaronUSBDevice* device = last ? last->GetDevice() : nullptr;
    // The caller may work on the page's controls at once, so its tree is completed here.
    if (device) {
        device->EnsurePageBuilt();
    }
    return device;
}

// Uses the place in the bar that the device carries as its table index. Link state 0 hides the
// entry and 1 shows it; other values change nothing. For an entry already visible, a repeated 1 is
// ignored and does not disturb the selection.
void CDeviceManager::OnDeviceLinkChanged(int entryIndex, int linked) {
    CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (!entry) {
        return;
    }
    if (linked == 0) {
        HideDeviceEntry(entryIndex);
        platform::DebugOutput("2.4gcesvdfherhue 1\n");
    } else if (linked == 1 && !entry->IsShown()) {
        int first = -1;
        int shown = 0;
        // Counted before the entry is shown, so it is selected only when it is the first visible
        // one and does not take the choice from a device in use.
        FindFirstShownDevice(first, shown);
        ShowDeviceEntry(entryIndex, true, shown == 0);
    }
}

// The value is also kept in syncAvailable_, because a page that is not built yet has no light
// control to tell; BuildPage passes it on later. The getters return copies, so listLock_ is free
// during the calls.
void CDeviceManager::SetSyncAvailable(bool available) {
    syncAvailable_ = available;
    for (const auto& list : {Keyboards(), Mice(), Pads(), Headsets()}) {
        for (CTessaronUSBDevice* device : list) {
            if (CLightControlUI* light = device->GetLightControl()) {
                light->SetSyncState(available ? 1 : 0);
            }
            // Switched off in the channel as well, even for a device without a light control.
            // Becoming available again does not turn it back on.
            if (!available) {
                device->CommandChannel().SetLightSync(0);
            }
        }
    }
}

void CDeviceManager::CloseSubWindows() {
    if (hooks_.closeSubWindows) {
        hooks_.closeSubWindows();
    }
}

// The leading colons in the call are needed: inside the class the plain name finds this method,
// which takes no window.
void CDeviceManager::ExportDeviceTable() {
    ::ExportDeviceTable(pm_.GetPaintWindow());
}
