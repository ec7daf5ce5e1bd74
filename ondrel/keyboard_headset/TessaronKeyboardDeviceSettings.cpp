// The keyboard page's settings: the system values and their option controls, the custom colour
// groups of light mode 20, the music input and the texts relabelled with the language.
#include <algorithm>
#include <cwchar>

#include "ondrel/device_io/VendorResult.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CSliderUI.h"

using platform::ui::CControlUI;
using platform::ui::COptionUI;

std::atomic<int32_t> CTessaronKeyboardDevice::musicBeatAccumulator_{0};

namespace {

constexpr const wchar_t* kPollingRatePrefix = L"polling_rate_option_";
constexpr const wchar_t* kRepeatDelayPrefix = L"repeat_delay_check_";
constexpr int kMusicMode = 29;
constexpr int kRippleAudioMode = 2;
constexpr int kBeatThreshold = 70;
constexpr int kBeatLed = 51;

std::wstring Indexed(const wchar_t* prefix, int index) {
    wchar_t name[64];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"%ls%d", prefix, index);
    return name;
}

int InRange(int n, int count) { return n >= 0 && n < count ? n : 0; }

}  // namespace

const std::vector<std::wstring>& CTessaronKeyboardDevice::ChildNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> list = {L"keyboard_device_key_light", L"DeviceProfileItem",
                                          L"LightControlItem", L"MacroControlItem",
                                          L"KeySetControlItem", L"winlockflag_option",
                                          L"wflag_option", L"6flag_option", L"repeat_rate_slider",
                                          L"repeat_delay_time_label1", L"repeat_input_richedit",
                                          L"text_test", L"device_tishi_info",
                                          L"device_function_switch",
                                          L"device_key_function_switch", L"kb_lower_switch", L"kb_tab_light",
                                          L"kb_tab_keys", L"kb_tab_macros", L"kb_tab_system"};
        for (int i = 0; i < kPollingRateOptions; ++i) list.push_back(Indexed(kPollingRatePrefix, i));
        for (int i = 0; i < kRepeatDelayOptions; ++i) list.push_back(Indexed(kRepeatDelayPrefix, i));
        return list;
    }();
    return names;
}

COptionUI* CTessaronKeyboardDevice::Option(const std::wstring& name) {
    CControlUI* control = Find(name);
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

COptionUI* CTessaronKeyboardDevice::CachedOption(COptionUI*& cache, const std::wstring& name) {
    if (!cache) {
        cache = Option(name);
    }
    return cache;
}

std::wstring CTessaronKeyboardDevice::Translate(const std::wstring& id) {
    CControlUI* label = Find(L"text_test");
    if (!label) {
        return id;
    }
    label->SetText(id);
    return label->GetText();
}

// System values.

void CTessaronKeyboardDevice::SetSystemStages(KeyboardSystemSettings stages) {
    systemStages_ = stages;
    profile_.SetSystemStages(stages);
}

void CTessaronKeyboardDevice::SetPollingRateOption(int n) {
    n = InRange(n, kPollingRateOptions);
    for (int i = 0; i < kPollingRateOptions; ++i) {
        if (COptionUI* option = CachedOption(pollingRateOptions_[static_cast<size_t>(i)],
                                             Indexed(kPollingRatePrefix, i))) {
            option->Selected(i == n, false);
        }
    }
}

int CTessaronKeyboardDevice::GetPollingRateOption() {
    for (int i = 0; i < kPollingRateOptions; ++i) {
        COptionUI* option = CachedOption(pollingRateOptions_[static_cast<size_t>(i)],
                                         Indexed(kPollingRatePrefix, i));
        if (option && option->IsSelected()) {
            return i;
        }
    }
    return 0;
}

void CTessaronKeyboardDevice::SetWinLockOption(bool on) {
    if (COptionUI* option = CachedOption(winLockOption_, L"winlockflag_option")) {
        option->Selected(on, false);
    }
}

bool CTessaronKeyboardDevice::GetWinLockOption() {
    COptionUI* option = CachedOption(winLockOption_, L"winlockflag_option");
    return option && option->IsSelected();
}

void CTessaronKeyboardDevice::SetWFlagOption(bool on) {
    if (COptionUI* option = CachedOption(wFlagOption_, L"wflag_option")) {
        option->Selected(on, false);
    }
}

bool CTessaronKeyboardDevice::GetWFlagOption() {
    COptionUI* option = CachedOption(wFlagOption_, L"wflag_option");
    return option && option->IsSelected();
}

void CTessaronKeyboardDevice::SetKey6FlagOption(bool on) {
    if (COptionUI* option = CachedOption(key6FlagOption_, L"6flag_option")) {
        option->Selected(on, false);
    }
}

bool CTessaronKeyboardDevice::GetKey6FlagOption() {
    COptionUI* option = CachedOption(key6FlagOption_, L"6flag_option");
    return option && option->IsSelected();
}

void CTessaronKeyboardDevice::SetRepeatRate(int value) {
    if (!repeatRateSlider_) {
        CControlUI* found = Find(L"repeat_rate_slider");
        repeatRateSlider_ = found ? static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider")) : nullptr;
    }
    if (repeatRateSlider_) {
        repeatRateSlider_->SetValue(value);
    }
}

int CTessaronKeyboardDevice::GetRepeatRate() {
    if (!repeatRateSlider_) {
        CControlUI* found = Find(L"repeat_rate_slider");
        repeatRateSlider_ = found ? static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider")) : nullptr;
    }
    return repeatRateSlider_ ? repeatRateSlider_->GetValue() : 0;
}

void CTessaronKeyboardDevice::SetRepeatDelayOption(int n) {
    n = InRange(n, kRepeatDelayOptions);
    for (int i = 0; i < kRepeatDelayOptions; ++i) {
        if (COptionUI* option = CachedOption(repeatDelayOptions_[static_cast<size_t>(i)],
                                             Indexed(kRepeatDelayPrefix, i))) {
            option->Selected(i == n, false);
        }
    }
    ShowRepeatDelay(n);
}

int CTessaronKeyboardDevice::GetRepeatDelayOption() {
    for (int i = 0; i < kRepeatDelayOptions; ++i) {
        COptionUI* option = CachedOption(repeatDelayOptions_[static_cast<size_t>(i)],
                                         Indexed(kRepeatDelayPrefix, i));
        if (option && option->IsSelected()) {
            return i;
        }
    }
    return 0;
}

void CTessaronKeyboardDevice::ShowRepeatDelay(int n) {
    n = InRange(n, kRepeatDelayOptions);
    if (!repeatDelayLabel_) {
        repeatDelayLabel_ = Find(L"repeat_delay_time_label1");
    }
    if (repeatDelayLabel_) {
        repeatDelayLabel_->SetText(Translate(L"Repeat_Delay_Time") + std::to_wstring(250 * n + 250) +
                                   L"ms");
    }
}

void CTessaronKeyboardDevice::ClearRepeatInput() {
    if (!repeatInputEdit_) {
        repeatInputEdit_ = Find(L"repeat_input_richedit");
    }
    if (repeatInputEdit_) {
        repeatInputEdit_->SetText(L"");
    }
}

void CTessaronKeyboardDevice::ShowRepeatInputTip() {
    if (!repeatInputEdit_) {
        repeatInputEdit_ = Find(L"repeat_input_richedit");
    }
    if (repeatInputEdit_) {
        repeatInputEdit_->SetToolTip(Translate(L"Repeat_input_text"));
    }
}

void CTessaronKeyboardDevice::UpdateKeyTexts() {
    ShowRepeatDelay(systemStages_.repeatDelay);
    ShowRepeatInputTip();
}

// Custom colour groups.

void CTessaronKeyboardDevice::PauseAfterFailedWrite() { platform::SleepMs(kWriteRetryPauseMs); }

void CTessaronKeyboardDevice::SetCustomKeyColour(int led) {
    const LightInfo info = light_.Settings();
    if (info.mode != kCustomColourMode || led < 0 || led >= light_.GetLedCount()) {
        return;
    }
    const uint32_t entry = light_.GetLedColor(led);
    light_.SetLedColor(led, LightEngine::PackEntry(info.red, info.green, info.blue,
                                                   static_cast<uint8_t>(entry >> 24)));
    const int group = lightControl_ ? lightControl_->GetCustomModeSel() : -1;
    if (group < 0) {
        return;
    }
    std::vector<CustomLightColor> colours;
    for (int i = 0; i < light_.GetLedCount(); ++i) {
        const uint32_t word = light_.GetLedColor(i);
        colours.push_back({static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)});
    }
    profile_.SetCustomLightColors(colours, group);
    SaveProfile();
    const int written = records_.WriteKeyColours(info.customGroup, records_.BuildColourBlock(light_, false));
    ShowWriteFailure(commandChannel_.IsOpen() && written != kVendorResultSuccess);
}

int CTessaronKeyboardDevice::WriteCustomKeyColours() {
    const LightInfo info = light_.Settings();
    if (info.mode != kCustomColourMode) {
        return 0;
    }
    const int written = records_.WriteKeyColours(info.customGroup, records_.BuildColourBlock(light_, false));
    if (written != kVendorResultSuccess) {
        ShowWriteFailure(commandChannel_.IsOpen());
        PauseAfterFailedWrite();
    }
    return 0;
}

int CTessaronKeyboardDevice::SendCustomKeyColours() {
    const int group = light_.Settings().customGroup;
    const std::vector<CustomLightColor> colours = profile_.GetCustomLightColors(group, light_.GetLedCount());
    for (size_t i = 0; i < colours.size(); ++i) {
        const CustomLightColor& c = colours[i];
        light_.SetLedColor(static_cast<int>(i), LightEngine::PackEntry(c.red, c.green, c.blue, c.alpha));
    }
    const int written = records_.WriteKeyColours(group, records_.BuildColourBlock(light_, true));
    if (written != kVendorResultSuccess) {
        ShowWriteFailure(commandChannel_.IsOpen());
        PauseAfterFailedWrite();
    }
    return 0;
}

void CTessaronKeyboardDevice::SetCustomGroup(int group) {
    // The light control offers the groups; a number outside them (or outside a light-settings
    // byte without a control) names no group.
    CControlUI* found = lightControl_ ? Find(L"light_combo_custommodeSelect") : nullptr;
    auto* combo = found ? static_cast<platform::ui::CComboUI*>(found->GetInterface(L"Combo")) : nullptr;
    const bool inRange = group >= 0 && group <= CKeyboardProfiledata::kMaxCustomLightGroup &&
                         (!combo || group < combo->GetCount());
    if (!inRange) {
        platform::DebugOutput("keyboard: custom colour group " + std::to_string(group) + " not offered\n");
        return;
    }
    if (lightControl_) {
        lightControl_->SetCustomModeSel(group);
    }
    profile_.SetCustomLightGroup(group);
    lightState_.customGroup = static_cast<uint8_t>(group);
    SaveProfile();
}

namespace {

void FrameFromColours(LightEngine& light, const std::vector<CustomLightColor>& colours) {
    for (size_t i = 0; i < colours.size(); ++i) {
        const CustomLightColor& c = colours[i];
        light.SetLedColor(static_cast<int>(i), LightEngine::PackEntry(c.red, c.green, c.blue, c.alpha));
    }
}

}  // namespace

void CTessaronKeyboardDevice::ReloadCustomGroupColours() {
    const int group = profile_.GetCustomLightGroup();
    FrameFromColours(light_, profile_.GetCustomLightColors(group, light_.GetLedCount()));
    WriteCustomKeyColours();
}

void CTessaronKeyboardDevice::LoadCustomGroupColours() {
    const int group = profile_.GetCustomLightGroup();
    FrameFromColours(light_, profile_.GetCustomLightColors(group, light_.GetLedCount()));
    if (lightControl_) {
        lightControl_->SetCustomModeSel(group);
    }
    WriteCustomKeyColours();
}

void CTessaronKeyboardDevice::ReadCustomKeyColours() {
    const int group = light_.Settings().customGroup;
    CKeyboardDeviceRecords::Block block{};
    if (!records_.ReadKeyColours(group, block)) {
        // Nothing read: the stored colours stay and are shown and sent as they are.
        LoadCustomGroupColours();
        return;
    }
    for (int led = 0; led < light_.GetLedCount(); ++led) {
        const int q = records_.LightPosition(led);
        if (q == CKeyboardDeviceRecords::kNoEntry || 3 * q + 2 >= CKeyboardDeviceRecords::kBlockBytes) {
            continue;
        }
        const uint32_t entry = light_.GetLedColor(led);
        const uint8_t* at = &block[static_cast<size_t>(3 * q)];
        light_.SetLedColor(led, LightEngine::PackEntry(at[0], at[1], at[2], static_cast<uint8_t>(entry >> 24)));
    }
    std::vector<CustomLightColor> colours;
    for (int i = 0; i < light_.GetLedCount(); ++i) {
        const uint32_t word = light_.GetLedColor(i);
        colours.push_back({static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)});
    }
    profile_.SetCustomLightColors(colours, group);
    FrameFromColours(light_, profile_.GetCustomLightColors(group, light_.GetLedCount()));
    WriteCustomKeyColours();
}

void CTessaronKeyboardDevice::FillCustomGroupColours(bool on) {
    const LightInfo info = light_.Settings();
    for (int led = 0; led < light_.GetLedCount(); ++led) {
        const uint8_t level = static_cast<uint8_t>(light_.GetLedColor(led) >> 24);
        light_.SetLedColor(led, on ? LightEngine::PackEntry(info.red, info.green, info.blue, level)
                                   : LightEngine::PackEntry(0, 0, 0, level));
    }
    WriteCustomKeyColours();
    const int group = lightControl_ ? lightControl_->GetCustomModeSel() : -1;
    if (group < 0) {
        return;
    }
    std::vector<CustomLightColor> colours;
    for (int i = 0; i < light_.GetLedCount(); ++i) {
        const uint32_t word = light_.GetLedColor(i);
        colours.push_back({static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)});
    }
    profile_.SetCustomLightColors(colours, group);
    SaveProfile();
}

// Music input.

void CTessaronKeyboardDevice::OnAudioSpectrum(const int32_t* values, int count) {
    if (!values || count < kMusicBandCount) {
        return;
    }
    std::copy_n(values, kMusicBandCount, musicBands_.begin());
    if (lightState_.mode != kMusicMode || audioLightInfo_.audioMode != kRippleAudioMode) {
        return;
    }
    const std::array<int32_t, kMusicBandCount> bands = musicBands_;
    musicBands_.fill(0);
    int64_t sum = 0;
    for (int32_t v : bands) {
        int64_t t = 600 - (static_cast<int64_t>(v) * 600) / 2000;
        if (t < 0) {
            t = 500;
        }
        sum += t;
    }
    const int level = static_cast<int>(25 - ((sum / 25) * 25) / 600);
    const int32_t total = musicBeatAccumulator_.fetch_add(level) + level;
    if (total > kBeatThreshold) {
        musicBeatAccumulator_.store(0);
        // A beat starts a ripple from one key once the key-reactive effects are in place.
        platform::DebugOutput("keyboard: music beat at LED " + std::to_string(kBeatLed) + "\n");
    }
}

void CTessaronKeyboardDevice::OnAudioLevels(const int32_t* values, int count) {
    if (!values || count <= 0) {
        return;
    }
    std::copy_n(values, std::min(count, kAudioLevelCount), audioLevels_.begin());
}
