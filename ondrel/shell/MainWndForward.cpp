// Forwarders: one user action on a page control applied to the current device. A forwarder
// reads the value from the panel, hands it to the page, and then saves the profile, applies the
// lights and sends the settings, in that order; results are the pages' concern.
#include <algorithm>
#include <cstdio>

#include <json/json.h>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/ui/CContainerUI.h"
#include "platform/base/TextCase.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/CPaintManagerUI.h"

using namespace platform::ui;

namespace {

constexpr int kKindKeyboard = 1;
constexpr int kKindMouse = 2;
constexpr int kKindPad = 3;
constexpr int kKindHeadset = 7;

// A colour edit's text as a component: empty counts as 0, above 255 is 255 (the edit then
// shows the value taken).
int ComponentFromText(const std::wstring& text, bool& rewrite) {
    rewrite = false;
    // An empty edit is reported for rewriting, so the 0 that is stored also appears in it.
    if (text.empty()) {
        rewrite = true;
        return 0;
    }
    long long value = 0;
    size_t at = 0;
    bool negative = false;
    if (text[0] == L'-' || text[0] == L'+') {
        negative = text[0] == L'-';
        at = 1;
    }
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        // Reading stops at the first character that is not a digit, so "12a" gives 12. The cap of
        // 1048576 keeps a long run of digits from overflowing and still lies far above 255: "300"
        // goes 3, 30, 300 and ends as 255.
        value = std::min<long long>(value * 10 + (text[at] - L'0'), 1 << 20);
    }
    if (negative) {
        value = -value;
    }
    if (value > 255) {
        rewrite = true;
        return 255;
    }
    // A negative entry cannot be a colour component; it is taken as 0.
    return static_cast<int>(std::max<long long>(value, 0));
}

// The first control of type T in the tree under root (root included), depth first.
template <typename T>
T* FindPanel(CControlUI* root) {
    if (!root) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    // A control that is no container answers with null and ends its branch. The cast relies on
    // GetInterface returning the address of the CContainerUI part itself. Null children need no
    // test in the loop, because the recursive call returns null for them.
    if (auto* container = static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (T* found = FindPanel<T>(container->GetItemAt(i))) {
                return found;
            }
        }
    }
    return nullptr;
}

// The mouse page's recoil panel.
CShootControlUI* ShootPanelOf(CTessaronUSBDevice* device) {
    // The kind is tested first, so the recoil forwarders do nothing while another kind of device
    // is current. The device is itself the root control of its page, which is why it can be
    // searched directly.
    if (!device || device->GetKind() != kKindMouse) {
        return nullptr;
    }
    return FindPanel<CShootControlUI>(device);
}

}  // namespace

CShootControlUI* CMainWnd::ShootPanel() {
    return ShootPanelOf(GetCurrentDevice());
}

// Only stores. Saving, applying and sending remain with the caller, in that order. With pause set,
// synchronised lighting is switched off first, so the single setting made here is not competing
// with the shared one.
void CMainWnd::StoreLight(CTessaronUSBDevice* device, LightInfo info, bool pause) {
    if (pause) {
        device->CommandChannel().SetLightSync(0);
    }
    device->SetLightSettings(info);
}

void CMainWnd::SetLightMode() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    // A null light covers both a missing device and a device without a light panel, so the single
    // test below is enough before either pointer is used. The other light forwarders follow the
    // same pattern.
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const int row = light->GetModeSel();
    light->SetModeSel(row);
    // The whole record is read, one field changed and the record stored again, so colour, speed
    // and the other settings survive a change of mode.
    LightInfo info = device->GetLightSettings();
    info.mode = static_cast<uint8_t>(row);
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SetLightBrightness() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const int value = light->GetBrightness();
    light->SetBrightness(value);
    LightInfo info = device->GetLightSettings();
    info.brightness = static_cast<uint8_t>(value);
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SetLightSpeed() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const int value = light->GetSpeed();
    light->SetSpeed(value);
    LightInfo info = device->GetLightSettings();
    info.speed = static_cast<uint8_t>(value);
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SetLightDirection(int direction) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    light->SetDirection(direction != 0);
    LightInfo info = device->GetLightSettings();
    // The panel knows only two directions and gets any non-zero number as true, while the number
    // itself is stored, cut to one byte.
    info.direction = static_cast<uint8_t>(direction);
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SetLightMultiColor() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const bool multi = light->GetMultiColor();
    light->SetMultiColor(multi);
    LightInfo info = device->GetLightSettings();
    info.multiColor = multi ? 1 : 0;
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SetZZCCLightMode() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    // The light test comes first: if it passes, device cannot be null, so asking for its kind is
    // valid.
    if (!light || device->GetKind() != kKindKeyboard) {
        return;
    }
    const int row = light->GetZZCCModeSel();
    light->SetZZCCModeSel(row);
    LightInfo info = device->GetLightSettings();
    info.zzccMode = static_cast<uint8_t>(row);
    // No pause here: unlike the main mode, this second mode leaves the synchronised lighting state
    // as it is.
    StoreLight(device, info, false);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

namespace {

void ShowComponents(CLightControlUI* light, const LightInfo& info) {
    light->SetRedText(std::to_wstring(info.red));
    light->SetGreenText(std::to_wstring(info.green));
    light->SetBlueText(std::to_wstring(info.blue));
}

}  // namespace

void CMainWnd::SetLightColorFromPalette() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const DWORD argb = light->GetPaletteColor();
    LightInfo info = device->GetLightSettings();
    // The colour is packed as alpha, red, green, blue from the top byte down. 0xFF336699 gives red
    // 51, green 102 and blue 153; the alpha byte is not stored.
    info.red = static_cast<uint8_t>((argb >> 16) & 0xFF);
    info.green = static_cast<uint8_t>((argb >> 8) & 0xFF);
    info.blue = static_cast<uint8_t>(argb & 0xFF);
    // Choosing one colour ends multicolour, in the record here and on the panel further down.
    // Changing only one of the two would leave them disagreeing.
    info.multiColor = 0;
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    ShowComponents(light, info);
    light->SetMultiColor(false);
    light->SetColorButton(argb);
    SendSettingsNow();
}

void CMainWnd::SetLightColorPreset(int n) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    const DWORD argb = light->GetColorOption(n);
    LightInfo info = device->GetLightSettings();
    info.red = static_cast<uint8_t>((argb >> 16) & 0xFF);
    info.green = static_cast<uint8_t>((argb >> 8) & 0xFF);
    info.blue = static_cast<uint8_t>(argb & 0xFF);
    info.multiColor = 0;
    StoreLight(device, info, false);  // a preset swatch leaves synchronised lighting on
    device->SaveProfile();
    device->ApplyLightSettings();
    ShowComponents(light, info);
    light->SetMultiColor(false);
    // The palette follows the swatch, just as the colour button follows the palette in
    // SetLightColorFromPalette.
    light->SetPaletteColor(argb);
    SendSettingsNow();
}

void CMainWnd::SetLightColorFromEdit(int component) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!light) {
        return;
    }
    // 0 is red, 1 is green and anything else reads as blue; the three callers below pass 0, 1 and
    // 2.
    const std::wstring text = component == 0   ? light->GetRedText()
                              : component == 1 ? light->GetGreenText()
                                               : light->GetBlueText();
    bool rewrite = false;
    const int value = ComponentFromText(text, rewrite);
    if (rewrite) {
        // The edit is written only when the value taken differs from what was typed, so an
        // ordinary entry is left untouched under the user's cursor.
        const std::wstring shown = std::to_wstring(value);
        if (component == 0) light->SetRedText(shown);
        if (component == 1) light->SetGreenText(shown);
        if (component == 2) light->SetBlueText(shown);
    }
    LightInfo info = device->GetLightSettings();
    (component == 0 ? info.red : component == 1 ? info.green : info.blue) = static_cast<uint8_t>(value);
    info.multiColor = 0;
    StoreLight(device, info, true);
    device->SaveProfile();
    device->ApplyLightSettings();
    light->SetMultiColor(false);
    // The palette is set from the record read back from the device, so it combines the edited
    // component with the two that were not edited. The top byte makes it opaque: red 255, green 0
    // and blue 16 give 0xFFFF0010.
    const LightInfo stored = device->GetLightSettings();
    light->SetPaletteColor(0xFF000000u | (static_cast<DWORD>(stored.red) << 16) |
                           (static_cast<DWORD>(stored.green) << 8) | stored.blue);
    SendSettingsNow();
}

void CMainWnd::SetLightRedFromEdit() {
    SetLightColorFromEdit(0);
}

void CMainWnd::SetLightGreenFromEdit() {
    SetLightColorFromEdit(1);
}

void CMainWnd::SetLightBlueFromEdit() {
    SetLightColorFromEdit(2);
}

namespace {

// Per kind, the device mode of each effect type (breathing, static, blink, colour cycle, off).
struct SyncModes {
    int kind;
    // The position in the array is the effect type sent to the sync thread, so all rows must keep
    // the same order.
    int modes[5];
};
constexpr SyncModes kSyncModes[] = {
    {kKindKeyboard, {5, 6, 23, 4, 28}},
    {kKindMouse, {2, 3, 4, 1, 10}},
    {kKindPad, {2, 3, 4, 1, 8}},
    {kKindHeadset, {2, 3, 4, 1, 8}},
};

// The result points into the constant table and stays valid; an unknown kind gives null.
const SyncModes* SyncModesOf(int kind) {
    for (const SyncModes& row : kSyncModes) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Translates the current device's mode into an effect type and then into the matching mode of each
// other kind. In a mode without a counterpart in the table, or on a kind without a row, it returns
// before anything has been changed.
void CMainWnd::SyncLightToAllDevices() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device) {
        return;
    }
    const SyncModes* own = SyncModesOf(device->GetKind());
    LightInfo info = device->GetLightSettings();
    int effect = -1;
    for (int type = 0; own && type < 5; ++type) {
        if (info.mode == own->modes[type]) {
            effect = type;
            break;
        }
    }
    if (!own || effect < 0) {
        return;
    }
    SyncLightSettings settings;
    settings.effectType = static_cast<uint8_t>(effect);
    settings.brightness = info.brightness;
    settings.speed = info.speed;
    settings.direction = info.direction;
    settings.multicolour = info.multiColor;
    settings.red = info.red;
    settings.green = info.green;
    settings.blue = info.blue;
    // The thread takes the eight bytes as one copy, never half old and half new.
    if (m_syncLight) {
        // The thread has the new settings before the first device is switched to synchronised
        // lighting below.
        m_syncLight->SetSettings(settings);
    }

    // These getters build pages that are still pending, so the panels can be updated in the loop.
    // The current device gets no special treatment; it is updated as a member of its list.
    const std::vector<CTessaronUSBDevice*> lists[] = {KeyboardDevices(), MouseDevices(),
                                                      MousePadDevices(), HeadsetDevices()};
    const int listKinds[] = {kKindKeyboard, kKindMouse, kKindPad, kKindHeadset};
    for (int list = 0; list < 4; ++list) {
        // Only the mode differs between the lists. A mouse in mode 3 matches effect 1, so
        // keyboards get 6 while mice, pads and headsets get 3. The row needs no null test because
        // each kind in listKinds has one; listKinds must keep the order of lists.
        info.mode = static_cast<uint8_t>(SyncModesOf(listKinds[list])->modes[effect]);
        for (CTessaronUSBDevice* target : lists[list]) {
            // A device whose channel is closed is skipped entirely, so its stored profile keeps
            // the old light as well.
            if (!target->CommandChannel().IsOpen()) {
                continue;
            }
            target->CommandChannel().SetLightSync(1);
            if (CLightControlUI* light = target->GetLightControl()) {
                light->SetLightInfo(info);
            }
            target->SetLightSettings(info);
            target->SaveProfile();
            target->ApplyLightSettings();
            target->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
        }
    }
}

void CMainWnd::SelectGun(int n) {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        shoot->SelectGun(n);
        // Called after the selection, so the bullet shown belongs to the gun just chosen.
        shoot->ShowBullet();
    }
}

void CMainWnd::SelectBullet(int n) {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        shoot->SelectBullet(n);
    }
}

void CMainWnd::StepBullet(int next) {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        // Only 1 steps forward; every other value steps back.
        if (next == 1) {
            shoot->SelectNextBullet();
        } else {
            shoot->SelectPrevBullet();
        }
    }
}

void CMainWnd::SaveBullet() {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        shoot->SaveBullet();
    }
}

void CMainWnd::UpdateBulletXText() {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        shoot->UpdateXDirectionText();
    }
}

void CMainWnd::UpdateBulletYText() {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        shoot->UpdateYDirectionText();
    }
}

void CMainWnd::ResetGunData() {
    if (CShootControlUI* shoot = ShootPanelOf(GetCurrentDevice())) {
        (void)shoot->ResetGunData();
    }
}

void CMainWnd::SelectFunctionPageOnMice(int function) {
    for (CTessaronUSBDevice* device : MouseDevices()) {
        device->SelectFunctionPage(function);
    }
}

// Each existing tab is set, not just the chosen one, so the previous mark goes away. A number
// outside the list, such as 5, clears them all; a tab that was not found is skipped.
void CMainWnd::SelectFunctionTabOption(int function) {
    struct Mark {
        int function;
        COptionUI* tab;
    };
    const Mark marks[] = {{2, m_pKeyTab}, {3, m_pMacroTab}, {4, m_pSystemTab},
                          {8, m_pPerformanceTab}, {9, m_pAboutTab}};
    for (const Mark& mark : marks) {
        if (mark.tab) {
            mark.tab->Selected(mark.function == function, false);
        }
    }
}

// Does not record the state: m_nLightControl remains the user's choice, which lets suspend switch
// the output off for a while without forgetting it.
void CMainWnd::SetLightControl(int on) {
    for (const auto& list : LightOutputDevices()) {
        for (CTessaronUSBDevice* device : list) {
            device->SetLightOutput(on != 0);
        }
    }
}

// Runs over all listed devices after an arrival or a receiver poll, not just the new ones, so it
// must be harmless to repeat for those already in the right state.
void CMainWnd::ApplyLightStateToNewDevices() {
    for (const auto& list : LightOutputDevices()) {
        for (CTessaronUSBDevice* device : list) {
            // Only a change is made: switching the output on is also a command to a keyboard.
            if (device->IsLightOutputOn() != (m_nLightControl != 0)) {
                device->SetLightOutput(m_nLightControl != 0);
            }
            device->SetPanelRepaint(m_nActiveOrHovered != 0);
        }
    }
}

void CMainWnd::SetWindowActive(int state) {
    for (const auto& list : LightOutputDevices()) {
        for (CTessaronUSBDevice* device : list) {
            device->SetPanelRepaint(state != 0);
        }
    }
}

namespace {

// Per LED, whether the rubber band took it (or it is hidden); false when nothing was selected.
bool CollectLightSelection(CControlUI* area, int ledCount, std::vector<int>& flags) {
    // A negative count is treated as 0, because converted to an unsigned size it would ask for an
    // enormous list. An LED for which no button is found keeps its 0, and the selection then does
    // not count as full.
    flags.assign(static_cast<size_t>(std::max(0, ledCount)), 0);
    auto* container = area ? static_cast<CContainerUI*>(area->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
    if (!container) {
        return false;
    }
    bool any = false;
    // Walks the tree with its own stack instead of recursion. Every child that is not a key button
    // is pushed, container or not; a plain control yields a null parent when popped and its loop
    // does not run.
    std::vector<CControlUI*> pending{container};
    while (!pending.empty()) {
        auto* parent = static_cast<CContainerUI*>(pending.back()->GetInterface(DUI_CTR_CONTAINER));
        pending.pop_back();
        for (int i = 0; parent && i < parent->GetCount(); ++i) {
            CControlUI* child = parent->GetItemAt(i);
            if (!child) {
                continue;
            }
            if (child->GetClass() != L"DeviceKeyButton") {
                pending.push_back(child);
                continue;
            }
            const auto* button = static_cast<CDeviceKeyButtonUI*>(child);
            // The LED number may stand in the name or in the user data, so both are tried.
            // "light_12" splits into the prefix and 12 and sets flags[12], provided there are more
            // than 12 LEDs.
            for (const std::wstring& text : {child->GetName(), child->GetUserData()}) {
                std::wstring prefix;
                int index = 0;
                if (!SplitNameIndex(text, prefix, index) || !platform::EqualsIgnoringCase(prefix, L"light_")) {
                    continue;
                }
                const bool selected = button->IsRangeSelected() != 0;
                any = any || selected;
                if (index >= 0 && index < ledCount) {
                    // A hidden button counts as taken, since the user cannot reach it and it would
                    // otherwise prevent a full selection. It does not set any, so hidden buttons
                    // alone are no selection.
                    flags[index] = selected || !child->IsVisible() ? 1 : 0;
                }
            }
        }
    }
    return any;
}

}  // namespace

void CMainWnd::OnMouseLightSelectionEnd(TNotifyUI& msg) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device) {
        return;
    }
    std::vector<int> flags;
    const bool any = CollectLightSelection(msg.pSender, device->GetLedCount(), flags);
    // all_of is also true for an empty list, so it says nothing about whether a button was taken;
    // any is tested beside it for that.
    const bool all = std::all_of(flags.begin(), flags.end(), [](int flag) { return flag == 1; });
    // A full selection reloads the profile named by the window's profile name. No name is ever
    // set, and a file called only ".json" is no profile of ours, so nothing is read without one.
    if (!any || !all || m_sProfileName.empty()) {
        return;
    }
    const Json::Value document = CJsonFile().ReadJsonFile(GetUserDataFolder() + m_sProfileName + L".json");
    // The document serves only as a test that the file could be read; its content is not passed
    // on. The device loads its selected profile itself, and that must come before the page is
    // refreshed and the settings are sent.
    if (!document.isNull()) {
        device->LoadSelectedProfile();
        device->RefreshFromProfile();
        device->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
        device->ApplyLightSettings();
    }
}

void CMainWnd::OnKeyboardLightSelectionEnd(TNotifyUI&) {
    // The end of a rubber band over the keyboard's key-light area has no effect of its own.
}
