// The light panel's music section: the audio mode, the seven-colour check, whether a picked
// colour is the foreground or the background, the palette, the swatches, the three number edits
// and the button that clears the background. Each handler builds the current device's music
// light record from the panel, stores it on the page, saves the profile and applies the lights.
#include <algorithm>
#include <cwchar>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/shell/MainWnd.h"

using namespace platform::ui;

namespace {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

Rgb FromArgb(DWORD argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
            static_cast<uint8_t>(argb)};
}

void SetForeground(AudioLightInfo& info, Rgb colour) {
    info.fgRed = colour.red;
    info.fgGreen = colour.green;
    info.fgBlue = colour.blue;
}

void SetBackground(AudioLightInfo& info, Rgb colour) {
    info.bkRed = colour.red;
    info.bkGreen = colour.green;
    info.bkBlue = colour.blue;
}

// A number edit's text as a colour component: leading blanks and a sign accepted, reading stops
// at the first non-digit, an empty text is 0, above 255 is 255. A negative number cannot be a
// component and is taken as 0.
uint8_t ComponentOf(const std::wstring& text) {
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    return static_cast<uint8_t>(std::clamp<long long>(value, 0, 255));
}

}  // namespace

void CMainWnd::StoreAudioLight(CTessaronUSBDevice* device, const AudioLightInfo& info) {
    device->SetAudioLightInfo(info);
    device->SaveProfile();
    device->ApplyLightSettings();
}

void CMainWnd::ApplyAudioLightFromPanel() {
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        StoreAudioLight(device, device->GetAudioLightInfo(true));
    }
}

void CMainWnd::OnAudioColorTarget() {
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        StoreAudioLight(device, device->GetAudioLightInfo(false));
    }
}

void CMainWnd::OnAudioPaletteColor() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CLightControlUI* light = device ? device->GetLightControl() : nullptr;
    if (!device) {
        return;
    }
    // Without a panel the palette reads as black, as a missing palette does.
    const Rgb colour = FromArgb(light ? light->GetAudioPaletteColor() : 0xFF000000);
    AudioLightInfo info = device->GetAudioLightInfo(true);
    const AudioLightInfo before = info;
    if (info.colorType != 0) {
        SetForeground(info, colour);
    } else {
        SetBackground(info, colour);
    }
    if (info.fgRed != before.fgRed || info.fgGreen != before.fgGreen || info.fgBlue != before.fgBlue) {
        info.multiColor = 0;
    }
    StoreAudioLight(device, info);
}

void CMainWnd::OnAudioColorOption(int index) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device) {
        return;
    }
    CLightControlUI* light = device->GetLightControl();
    const Rgb colour = FromArgb(light ? light->GetAudioColorOption(index) : 0);
    AudioLightInfo info = device->GetAudioLightInfo(true);
    if (info.colorType != 0) {
        SetForeground(info, colour);
        info.multiColor = 0;
    } else {
        SetBackground(info, colour);
    }
    StoreAudioLight(device, info);
}

void CMainWnd::OnAudioRgbEdit(int component) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device || component < 0 || component > 2) {
        return;
    }
    CLightControlUI* light = device->GetLightControl();
    const uint8_t value = ComponentOf(light ? light->GetAudioRgbText(component) : std::wstring());
    AudioLightInfo info = device->GetAudioLightInfo(false);
    if (info.colorType != 0) {
        uint8_t* foreground[] = {&info.fgRed, &info.fgGreen, &info.fgBlue};
        *foreground[component] = value;
        info.multiColor = 0;
    } else {
        uint8_t* background[] = {&info.bkRed, &info.bkGreen, &info.bkBlue};
        *background[component] = value;
    }
    StoreAudioLight(device, info);
}

void CMainWnd::ClearAudioBackground() {
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        AudioLightInfo info = device->GetAudioLightInfo(true);
        SetBackground(info, Rgb{0, 0, 0});
        StoreAudioLight(device, info);
    }
}
