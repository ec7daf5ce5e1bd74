// The parts of the device page that talk to the editor controls: key and LED buttons, power
// view, light panel.
#include "ondrel/device_model/TessaronUSBDevice.h"

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CPaintManagerUI.h"

using platform::ui::CControlUI;

// Links the device object to the controls on its page. Buttons are sorted into key and LED tables
// by the number at the end of their name or user data, and the light code then uses the table
// position as LED number. FileDeviceButtons expects selectPanel_ to be set and both tables to have
// their final size, because a number beyond a table is skipped. The power and audio settings are
// kept here as well, so they survive while no control is attached. BuildLitDevicePage does the
// filing for a named panel and then sets up the profile and light controls.
void CTessaronUSBDevice::FileDeviceButtons() {
    for (int i = 0; i < selectPanel_->GetCount(); ++i) {
        CControlUI* child = selectPanel_->GetItemAt(i);
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        // The key prefix matches in any letter case, the light prefix below exactly. "KEY_12"
        // files the button at position 12, provided the table has at least 13 entries.
        if (SplitNameIndex(child->GetName(), prefix, index) &&
            platform::EqualsIgnoringCase(prefix, L"key_") && index >= 0 &&
            index < static_cast<int>(keyButtons_.size())) {
            keyButtons_[static_cast<size_t>(index)] = button;
        }
        // User data is tested independently of the name, so one button can stand in both tables.
        if (SplitNameIndex(child->GetUserData(), prefix, index) && prefix == L"light_" &&
            index >= 0 && index < static_cast<int>(ledButtons_.size())) {
            ledButtons_[static_cast<size_t>(index)] = button;
            button->SetLight(0xFFFFFF, 255, true);
        }
    }
}

void CTessaronUSBDevice::ShowFrameOnButtons(const std::vector<CDeviceKeyButtonUI*>& buttons) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        CDeviceKeyButtonUI* button = buttons[i];
        // A skipped button still uses up its position, so the buttons after it keep their own LED
        // numbers.
        if (!button || !button->IsVisible()) {
            continue;
        }
        // The top byte of the entry is passed separately from the colour: 0x80FF0000 gives 128.
        const uint32_t entry = light_.GetLedColor(static_cast<int>(i));
        button->SetLight(PackFrameEntryForButton(entry), static_cast<int>(entry >> 24), true);
    }
}

bool CTessaronUSBDevice::RepaintChangedLights() {
    bool any = false;
    for (CDeviceKeyButtonUI* button : ledButtons_) {
        // The loop goes on after the first change, because the call itself does the invalidating
        // and every button needs its turn.
        if (button && button->InvalidateIfLightChanged()) {
            any = true;
        }
    }
    return any;
}

void CTessaronUSBDevice::SetPowerControl(CMpDevicePowerUI* view) {
    powerView_ = view;
    // A null view detaches the control. A new one at once gets the layout chosen earlier through
    // SetPowerViewType.
    if (powerView_) {
        powerView_->ShowPowerLayout(powerViewType_ != 0);
    }
}

void CTessaronUSBDevice::SetPowerViewType(int type) {
    powerViewType_ = type;
    if (powerView_) {
        powerView_->ShowPowerLayout(type != 0);
    }
}

void CTessaronUSBDevice::SetAudioLightInfo(AudioLightInfo info) {
    audioLightInfo_ = info;
    if (lightControl_) {
        lightControl_->SetAudioLightInfo(info);
    }
}

AudioLightInfo CTessaronUSBDevice::GetAudioLightInfo(bool takeColour) {
    if (lightControl_) {
        // The control's current value replaces the stored copy. Without a control the last stored
        // value is returned and takeColour has no effect.
        audioLightInfo_ = lightControl_->GetAudioLightInfo(takeColour);
    }
    return audioLightInfo_;
}

platform::ui::CControlUI* CTessaronUSBDevice::FindOnPage(const std::wstring& name) {
    return GetManager() ? GetManager()->FindSubControlByName(this, name) : nullptr;
}

void CTessaronUSBDevice::UpdateProfilePathsOf(CBasicProfiledata& profile) {
    profile.SetDefaultProfilePath(GetDefaultProfilePath());
    // The parts are joined without a separator, so the folder text has to end with one.
    profile.SetProfilePath(GetUserDataDir() + profileName_ + L".Json");
    profile.SetConfigPath(GetUserDataDir() + configName_ + L".config");
}

bool CTessaronUSBDevice::BuildLitDevicePage(const std::wstring& panelName) {
    // Without a page description the device counts as having no keys or LEDs, and old button
    // pointers are dropped.
    if (pageXmlName_.empty()) {
        keyCount_ = 0;
        light_.SetLedCount(0);
        keyButtons_.clear();
        ledButtons_.clear();
        return false;
    }
    platform::ui::CControlUI* found = FindOnPage(panelName);
    auto* panel = found ? static_cast<platform::ui::CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
    if (!panel) {
        return false;
    }
    // Does no range check of its own; both callers test the index against ledButtons_ first.
    auto fileLed = [this](CDeviceKeyButtonUI* button, int index) {
        ledButtons_[static_cast<size_t>(index)] = button;
        button->SetLight(0xFFFFFF, 255, true);
    };
    for (int i = 0; i < panel->GetCount(); ++i) {
        platform::ui::CControlUI* child = panel->GetItemAt(i);
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        if (SplitNameIndex(child->GetName(), prefix, index) && index >= 0) {
            if (platform::EqualsIgnoringCase(prefix, L"key_") && index < static_cast<int>(keyButtons_.size())) {
                // Unlike in FileDeviceButtons, a "light_" name also files an LED here, not just
                // the user data.
                keyButtons_[static_cast<size_t>(index)] = button;
            } else if (prefix == L"light_" && index < static_cast<int>(ledButtons_.size())) {
                fileLed(button, index);
            }
        }
        if (SplitNameIndex(child->GetUserData(), prefix, index) && prefix == L"light_" && index >= 0 &&
            index < static_cast<int>(ledButtons_.size())) {
            fileLed(button, index);
        }
    }
    // A panel chosen earlier is kept.
    if (!selectPanel_) {
        selectPanel_ = panel;
    }
    if (platform::ui::CControlUI* profiles = FindOnPage(L"DeviceProfileItem")) {
        profileControl_ = static_cast<CDeviceProfileUI*>(profiles);
        profileControl_->SetDeviceKind(kind_);
        profileControl_->SetFolders(GetUserDataDir(), GetDefaultProfilePath());
        profileControl_->InitProfileList();
        profileControl_->SelectOptionTab(1);
        // Read last, after the list is initialised and the tab selected, so the profile name
        // follows the control's selection.
        SetProfileName(profileControl_->GetSelectedUUID());
    }
    if (platform::ui::CControlUI* light = FindOnPage(L"LightControlItem")) {
        lightControl_ = static_cast<CLightControlUI*>(light);
        lightControl_->SetDeviceKind(kind_);
        LoadMacroAndLightLists();
        LightModeList modes;
        modes.names = defaultLightNames;
        modes.visibleFlags.assign(defaultLightVisible.begin(), defaultLightVisible.end());
        lightControl_->SetModeList(modes);
    }
    // The profile and light controls are optional; their absence does not make the build fail.
    return true;
}
