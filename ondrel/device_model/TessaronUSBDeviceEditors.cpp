// The parts of the device page that talk to the editor controls (key and LED buttons, power
// view, light panel). They build once those controls are part of the tree.
#include "ondrel/device_model/TessaronUSBDevice.h"

#include "ondrel/device_model/TextConversions.h"
#include "platform/base/TextCase.h"

#if __has_include("ondrel/editors/CDeviceKeyButtonUI.h")
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#define ONDREL_HAS_KEY_BUTTONS 1
#endif
#if __has_include("ondrel/editors/CMpDevicePowerUI.h")
#include "ondrel/editors/CMpDevicePowerUI.h"
#define ONDREL_HAS_POWER_VIEW 1
#endif
#if __has_include("ondrel/editors/CLightControlUI.h")
#include "ondrel/editors/CLightControlUI.h"
#define ONDREL_HAS_LIGHT_CONTROL 1
#endif

using platform::ui::CControlUI;

void CTessaronUSBDevice::FileDeviceButtons() {
#ifdef ONDREL_HAS_KEY_BUTTONS
    for (int i = 0; i < selectPanel_->GetCount(); ++i) {
        CControlUI* child = selectPanel_->GetItemAt(i);
        if (!child || child->GetClass() != L"DeviceKeyButton") {
            continue;
        }
        auto* button = static_cast<CDeviceKeyButtonUI*>(child);
        std::wstring prefix;
        int index = -1;
        if (SplitNameIndex(child->GetName(), prefix, index) &&
            platform::EqualsIgnoringCase(prefix, L"key_") && index >= 0 &&
            index < static_cast<int>(keyButtons_.size())) {
            keyButtons_[static_cast<size_t>(index)] = button;
        }
        if (SplitNameIndex(child->GetUserData(), prefix, index) && prefix == L"light_" &&
            index >= 0 && index < static_cast<int>(ledButtons_.size())) {
            ledButtons_[static_cast<size_t>(index)] = button;
            button->SetLight(0xFFFFFF, 255, true);
        }
    }
#endif
}

void CTessaronUSBDevice::ShowFrameOnButtons(const std::vector<CDeviceKeyButtonUI*>& buttons) {
#ifdef ONDREL_HAS_KEY_BUTTONS
    for (size_t i = 0; i < buttons.size(); ++i) {
        CDeviceKeyButtonUI* button = buttons[i];
        if (!button || !button->IsVisible()) {
            continue;
        }
        const uint32_t entry = light_.GetLedColor(static_cast<int>(i));
        // The button takes red in its low byte, then blue, then green.
        const uint32_t colour = (entry & 0xFF) | ((entry >> 16) & 0xFF) << 8 | ((entry >> 8) & 0xFF) << 16;
        button->SetLight(colour, static_cast<int>(entry >> 24), true);
    }
#else
    (void)buttons;
#endif
}

void CTessaronUSBDevice::SetPowerControl(CMpDevicePowerUI* view) {
    powerView_ = view;
#ifdef ONDREL_HAS_POWER_VIEW
    if (powerView_) {
        powerView_->ShowPowerLayout(powerViewType_);
    }
#endif
}

void CTessaronUSBDevice::SetPowerViewType(int type) {
    powerViewType_ = type;
#ifdef ONDREL_HAS_POWER_VIEW
    if (powerView_) {
        powerView_->ShowPowerLayout(type);
    }
#endif
}

void CTessaronUSBDevice::SetAudioLightInfo(AudioLightInfo info) {
    audioLightInfo_ = info;
#ifdef ONDREL_HAS_LIGHT_CONTROL
    if (lightControl_) {
        lightControl_->SetAudioLightInfo(info);
    }
#endif
}

AudioLightInfo CTessaronUSBDevice::GetAudioLightInfo(bool takeColour) {
#ifdef ONDREL_HAS_LIGHT_CONTROL
    if (lightControl_) {
        audioLightInfo_ = lightControl_->GetAudioLightInfo(takeColour);
    }
#else
    (void)takeColour;
#endif
    return audioLightInfo_;
}
