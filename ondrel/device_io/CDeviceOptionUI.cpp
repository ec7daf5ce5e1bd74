#include "ondrel/device_io/CDeviceOptionUI.h"

#include <algorithm>

#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using platform::ui::CControlUI;
using platform::ui::COptionUI;
using platform::ui::UINT;

namespace {

constexpr const wchar_t* kDeviceSelect = L"device_select";
constexpr const wchar_t* kSyncSelect = L"synchro_device_select";
constexpr const wchar_t* kNameLabel = L"device_select_name";

struct KindLook {
    const wchar_t* prefix;
    const wchar_t* tooltip;
};

// Icon prefix and tooltip text id by kind and subtype; null prefix: leave the look as it is.
KindLook LookOf(int kind, int subtype) {
    switch (kind) {
    case 1:
        return {L"kb", L"kb_device_name_text"};
    case 2:
        return {L"ms", L"ms_device_name_text"};
    case 3:
        if (subtype == 0) {
            return {L"hard_mp", L"hard_mp_device_name_text"};
        }
        if (subtype == 1) {
            return {L"soft_mp", L"soft_mp_device_name_text"};
        }
        return {nullptr, nullptr};
    case 4:
    case 7:
        return {L"hd", L"hd_device_name_text"};
    case 5:
        return {L"hub", L"hub_device_name_text"};
    default:
        return {L"unknow", L"unknow_device_name_text"};
    }
}

std::wstring IconPath(const wchar_t* prefix, const wchar_t* suffix) {
    return std::wstring(L"common/device_ico/") + prefix + suffix;
}

}  // namespace

const std::vector<std::wstring>& DeviceOptionChildNames() {
    static const std::vector<std::wstring> names{kDeviceSelect, kSyncSelect, kNameLabel};
    return names;
}

CDeviceOptionUI::CDeviceOptionUI()
    : synchroSelectedIcon_(IconPath(L"unknow", L"_device_synchro_selected.png")),
      synchroNormalIcon_(IconPath(L"unknow", L"_device_synchro_normal.png")),
      selectedIcon_(IconPath(L"unknow", L"_device_selected.png")),
      normalIcon_(IconPath(L"unknow", L"_device_normal.png")) {}

CDeviceOptionUI::~CDeviceOptionUI() {
    // The device's worker threads arm timers on their entry: take this entry back from the
    // device first (that waits for an arming in progress), then drop the timers already armed.
    if (device_ && device_->GetOptionControl() == this) {
        device_->SetOptionControl(nullptr);
    }
    if (m_pManager) {
        m_pManager->KillTimer(this);
        if (notifierAdded_) {
            m_pManager->RemoveNotifier(this);
        }
    }
}

void CDeviceOptionUI::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CDeviceOptionUI",
                                                                &CDeviceOptionUI::CreateControl);
}

CControlUI* CDeviceOptionUI::CreateControl() { return new CDeviceOptionUI(); }

void* CDeviceOptionUI::GetInterface(std::wstring_view name) {
    return CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceOptionUI::DoInit() {
    if (m_pManager && !notifierAdded_) {
        notifierAdded_ = m_pManager->AddNotifier(this);
    }
}

void CDeviceOptionUI::Notify(platform::ui::TNotifyUI& msg) {
    if (msg.sType == platform::ui::DUI_MSGTYPE_SELECTCHANGED && msg.pSender &&
        msg.pSender == SyncSelect()) {
        ApplyIcons();
    }
    if (msg.sType == platform::ui::DUI_MSGTYPE_SELECTCHANGED && msg.pSender && device_ &&
        msg.pSender == DeviceSelect()) {
        const bool selected = IsSelected();
        device_->SetPreviewSelected(selected);
        if (selected) {
            // Its page is shown now; its LED buttons took no frame while hidden.
            device_->OutputLightFrame();
            device_->RepaintChangedLights();
        }
    }
}

bool CDeviceOptionUI::Activate() {
    if (!CHorizontalLayoutUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, platform::ui::DUI_MSGTYPE_SELECTCHANGED);
    }
    return true;
}

void CDeviceOptionUI::SetVisible(bool visible) {
    shown_ = visible;
    CHorizontalLayoutUI::SetVisible(visible);
}

void CDeviceOptionUI::DoEvent(platform::ui::TEventUI& event) {
    switch (event.Type) {
    case platform::ui::UIEVENT_TIMER:
        OnTimer(static_cast<UINT>(event.wParam));
        break;
    // A press on the entry outside its two options (the name, the gaps) is a press on the
    // device: released inside the entry, it chooses the device as a click on the icon does.
    case platform::ui::UIEVENT_BUTTONDOWN:
    case platform::ui::UIEVENT_DBLCLICK:
        pressed_ = m_rcItem.Contains(event.ptMouse) && IsReachable();
        return;
    case platform::ui::UIEVENT_BUTTONUP:
        if (pressed_) {
            pressed_ = false;
            COptionUI* option = DeviceSelect();
            if (option && m_rcItem.Contains(event.ptMouse) && IsReachable()) {
                option->Activate();
            }
        }
        return;
    default:
        break;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

// Shown, as is every container it sits in, and enabled (which the toolkit answers for the
// containers too: the main window disables the device bar while a key edit waits).
bool CDeviceOptionUI::IsReachable() const {
    for (const CControlUI* control = this; control; control = control->GetParent()) {
        if (!control->IsVisible()) {
            return false;
        }
    }
    return IsEnabled();
}

CControlUI* CDeviceOptionUI::Child(std::wstring_view name, CControlUI*& cache) {
    if (!cache && m_pManager) {
        cache = m_pManager->FindSubControlByName(this, name);
    }
    return cache;
}

COptionUI* CDeviceOptionUI::DeviceSelect() {
    CControlUI* control = Child(kDeviceSelect, deviceSelect_);
    return control ? static_cast<COptionUI*>(control->GetInterface(platform::ui::DUI_CTR_OPTION))
                   : nullptr;
}

COptionUI* CDeviceOptionUI::SyncSelect() {
    CControlUI* control = Child(kSyncSelect, syncSelect_);
    return control ? static_cast<COptionUI*>(control->GetInterface(platform::ui::DUI_CTR_OPTION))
                   : nullptr;
}

platform::ui::CLabelUI* CDeviceOptionUI::NameLabel() {
    CControlUI* control = Child(kNameLabel, nameLabel_);
    return control ? static_cast<platform::ui::CLabelUI*>(
                         control->GetInterface(platform::ui::DUI_CTR_LABEL))
                   : nullptr;
}

void CDeviceOptionUI::SetDevice(CTessaronUSBDevice* device) {
    device_ = device;
    previewShown_ = false;
    if (device_) {
        device_->SetOptionControl(this);
    }
}

void CDeviceOptionUI::SetDeviceKind(int kind, int subtype) {
    kind_ = kind == 10 ? 2 : kind;
    subtype_ = subtype;
    const KindLook look = LookOf(kind_, subtype);
    if (!look.prefix) {
        return;
    }
    synchroSelectedIcon_ = IconPath(look.prefix, L"_device_synchro_selected.png");
    synchroNormalIcon_ = IconPath(look.prefix, L"_device_synchro_normal.png");
    selectedIcon_ = IconPath(look.prefix, L"_device_selected.png");
    normalIcon_ = IconPath(look.prefix, L"_device_normal.png");
    if (COptionUI* option = DeviceSelect()) {
        option->SetDisabledImage(normalIcon_);
        option->SetToolTip(look.tooltip);
    }
    ApplyIcons();
}

void CDeviceOptionUI::ApplyIcons() {
    COptionUI* option = DeviceSelect();
    if (!option) {
        return;
    }
    const bool synchro = IsSyncChecked();
    option->SetNormalImage(synchro ? synchroNormalIcon_ : normalIcon_);
    option->SetSelectedImage(synchro ? synchroSelectedIcon_ : selectedIcon_);
}

void CDeviceOptionUI::SetDeviceName(std::wstring_view name) {
    if (platform::ui::CLabelUI* label = NameLabel()) {
        label->SetText(name);
    }
}

void CDeviceOptionUI::SetGroup(std::wstring_view group) {
    if (COptionUI* option = DeviceSelect()) {
        option->SetGroup(group);
    }
}

void CDeviceOptionUI::BindDevicePage(std::wstring_view tabLayoutName, int index) {
    if (COptionUI* option = DeviceSelect()) {
        option->BindTabLayoutName(tabLayoutName);
        option->BindTabIndex(index);
    }
}

void CDeviceOptionUI::SetDevicePageIndexRaw(int index) {
    if (COptionUI* option = DeviceSelect()) {
        option->BindTabIndex(index);
    }
}

int CDeviceOptionUI::GetDevicePageIndex() {
    COptionUI* option = DeviceSelect();
    return option ? option->GetBindTabLayoutIndex() : -1;
}

std::wstring CDeviceOptionUI::GetDevicePageLayout() {
    COptionUI* option = DeviceSelect();
    return option ? option->GetBindTabLayoutName() : std::wstring();
}

void CDeviceOptionUI::SetPowerPage(std::wstring_view tabLayoutName, int index) {
    if (tabLayoutName.empty()) {
        return;
    }
    powerLayout_ = tabLayoutName;
    if (index >= 0) {
        powerIndex_ = index;
    }
}

void CDeviceOptionUI::Select(bool select) {
    if (COptionUI* option = DeviceSelect()) {
        option->Selected(select, true);
    }
}

bool CDeviceOptionUI::IsSelected() {
    COptionUI* option = DeviceSelect();
    return option && option->IsSelected();
}

void CDeviceOptionUI::ShowSyncOption(bool show) {
    if (COptionUI* option = SyncSelect()) {
        option->SetVisible(show);
    }
    ApplyIcons();
}

void CDeviceOptionUI::SetSyncChecked(bool checked) {
    if (COptionUI* option = SyncSelect()) {
        option->Selected(checked, true);
    }
    ApplyIcons();
}

bool CDeviceOptionUI::IsSyncChecked() {
    COptionUI* option = SyncSelect();
    return option && option->IsSelected();
}

bool CDeviceOptionUI::ArmTimer(UINT id, UINT elapseMs) {
    return m_pManager && m_pManager->SetTimer(this, id, elapseMs);
}

void CDeviceOptionUI::KillOwnTimer(UINT id) {
    if (m_pManager) {
        m_pManager->KillTimer(this, id);
    }
}

void CDeviceOptionUI::StartConnectTimer() { ArmTimer(kConnectTimerId, kConnectFirstMs); }

void CDeviceOptionUI::StartLinkPollTimer(UINT elapseMs) {
    if (device_ && device_->CommandChannel().IsOpen()) {
        ArmTimer(kLinkPollTimerId, elapseMs);
    }
}

void CDeviceOptionUI::StartLightFrameTimer() {
    if (!device_ || !device_->CommandChannel().IsOpen()) {
        return;
    }
    UINT periodMs =
        device_->CommandChannel().IsReceiverMode() ? kLightFrameReceiverMs : kLightFrameWiredMs;
    // While nobody sees the preview the timer rests, unless the frames go to the device too:
    // a device that shows every frame keeps its period.
    if ((!IsSelected() || !device_->GetPanelRepaint()) && !device_->SendsLightFramesToDevice()) {
        periodMs = std::max(periodMs, kLightFrameRestingMs);
    }
    ArmTimer(kLightFrameTimerId, periodMs);
}

void CDeviceOptionUI::SendLinkMessage(int linked) {
    platform::ui::SendMessage(device_->GetMainWindow(), WM_DEVICE_LINK_MSG,
                              static_cast<platform::ui::WPARAM>(device_->GetTableIndex()),
                              static_cast<platform::ui::LPARAM>(linked));
}

void CDeviceOptionUI::OnTimer(UINT id) {
    // Every timer works on the device's page: one built later than its device is built now.
    if (device_) {
        device_->EnsurePageBuilt();
    }
    switch (id) {
    case kLightFrameTimerId:
        KillOwnTimer(id);
        OnLightFrameTimer();
        break;
    case kConnectTimerId:
        KillOwnTimer(id);
        OnConnectTimer();
        break;
    case kSyncRequestTimerId:
        KillOwnTimer(id);
        if (device_) {
            device_->OnDeviceSyncRequest();
        }
        break;
    case kPowerPollTimerId:
        KillOwnTimer(id);
        OnPowerPollTimer();
        break;
    case kLinkPollTimerId:
        KillOwnTimer(id);
        OnLinkPollTimer();
        break;
    default:
        break;
    }
}

void CDeviceOptionUI::OnConnectTimer() {
    if (!device_) {
        return;
    }
    CHidCommandChannel& channel = device_->CommandChannel();
    if (channel.IsReceiverMode() && channel.IsOpen()) {
        if (!device_->IsLinkAlive()) {
            // The main window hides the entry and, when it was the chosen one, chooses a shown
            // entry instead. Hidden before the message, the entry would keep the choice while
            // hidden, and the controls would act on another device than the one on screen.
            // Retried until the device behind the receiver answers.
            if (IsShown()) {
                SendLinkMessage(0);
                if (IsShown()) {
                    SetVisible(false);
                }
            }
            ArmTimer(kConnectTimerId, kConnectRetryMs);
            return;
        }
        SendLinkMessage(1);
    }
    device_->OnDeviceConnected();
    if (device_->GetPowerViewType() != 0 && channel.IsOpen()) {
        ArmTimer(kPowerPollTimerId, kPowerFirstMs);
    }
    if (channel.IsReceiverMode()) {
        StartLinkPollTimer(kLinkPollFirstMs);
    }
    // Frames computed on the PC go out from here on, for as long as the channel stays open.
    StartLightFrameTimer();
}

void CDeviceOptionUI::OnLinkPollTimer() {
    if (!device_) {
        return;
    }
    CHidCommandChannel& channel = device_->CommandChannel();
    if (channel.IsReceiverMode()) {
        const bool alive = device_->IsLinkAlive() != 0;
        if (alive && !IsShown()) {
            SendLinkMessage(1);
            if (device_->GetPowerViewType() != 0) {
                device_->QueryPowerState();
            }
            platform::DebugOutput("2.4gcesvdfherhue  12312423 123342341\n");
        } else if (!alive && IsShown()) {
            SendLinkMessage(0);
            platform::DebugOutput("2.4gcesvdfherhue\n");
        }
    } else if (channel.IsOpen()) {
        platform::DebugOutput("2.4gcesvdfherhue  12312423\n");
    }
    if (channel.IsReceiverMode()) {
        StartLinkPollTimer(kLinkPollMs);
    }
}

void CDeviceOptionUI::OnPowerPollTimer() {
    if (!device_) {
        return;
    }
    device_->QueryPowerState();
    if (device_->GetPowerViewType() != 0) {
        ArmTimer(kPowerPollTimerId, kPowerPollMs);
    }
}

static_assert(CDeviceOptionUI::kPreviewRepaintMs == CTessaronUSBDevice::kPreviewRepaintMs);

void CDeviceOptionUI::OnLightFrameTimer() {
    if (!device_) {
        return;
    }
    device_->TakeLightFrameWake();
    preview_ = device_->GetSelectPanel();
    const bool selected = IsSelected();
    device_->SetPreviewSelected(selected);
    const uint64_t generation = device_->LightFrameGeneration();
    device_->OutputLightFrame();
    // Only the lights whose colour changed are repainted, and only when the frame changed.
    // A running effect changes at every frame, and a repaint per frame would cost far more
    // than the eye gains, so repaints are spaced at least kPreviewRepaintMs apart; a frame
    // held back by that is shown when the spacing allows, so the latest is always shown.
    // The page's LED buttons may sit on more than one of its tabs: the buttons say for
    // themselves whether they are shown.
    const bool seen = selected && device_->GetPanelRepaint() && preview_ && preview_->GetManager();
    UINT showInMs = 0;
    if (seen && (!previewShown_ || generation != shownGeneration_)) {
        const uint64_t now = platform::GetClock().NowMs();
        if (!previewShown_ || now - previewRepaintMs_ >= kPreviewRepaintMs) {
            device_->RepaintChangedLights();
            previewShown_ = true;
            shownGeneration_ = generation;
            previewRepaintMs_ = now;
        } else {
            showInMs = static_cast<UINT>(kPreviewRepaintMs - (now - previewRepaintMs_));
        }
    }
    if (device_->SendsLightFramesToDevice()) {
        StartLightFrameTimer();
        return;
    }
    // Frames that only show on the preview: the timer rests until the frame changes (the
    // device wakes it) or someone can see the preview again. A frame held back by the spacing
    // is shown by this timer, which then takes the latest: changes meanwhile ask nothing more.
    if (showInMs > 0) {
        device_->ArmLightFrameWake(showInMs);
    } else if (seen && device_->LightFrameGeneration() != shownGeneration_) {
        device_->WakeLightFrameOutput();  // changed while shown, and nobody asked yet
    }
}
