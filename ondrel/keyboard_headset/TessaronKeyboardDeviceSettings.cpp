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

// Running sum of beat levels, added to by OnAudioSpectrum and zeroed when a beat fires. It is
// static, so all instances of the page share one sum, and atomic, so MusicBeatAccumulator can read
// it without a lock.
std::atomic<int32_t> CTessaronKeyboardDevice::musicBeatAccumulator_{0};

namespace {

constexpr const wchar_t* kPollingRatePrefix = L"polling_rate_option_";
constexpr const wchar_t* kRepeatDelayPrefix = L"repeat_delay_check_";
// The beat path tests for this mode alone, so music mode 30 gets its bands stored but starts no
// ripples from here.
constexpr int kMusicMode = 29;
constexpr int kRippleAudioMode = 2;
constexpr int kBeatThreshold = 70;
constexpr int kBeatLed = 51;

// Builds a numbered control name, so prefix "polling_rate_option_" with index 3 gives
// "polling_rate_option_3". The buffer size goes to swprintf in characters rather than bytes, and a
// longer prefix must still fit the 64 with its digits and terminator.
std::wstring Indexed(const wchar_t* prefix, int index) {
    wchar_t name[64];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"%ls%d", prefix, index);
    return name;
}

// Falls back to 0 instead of clamping to the nearest end: with a count of 5, both 5 and -1 become
// 0, not 4.
int InRange(int n, int count) { return n >= 0 && n < count ? n : 0; }

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A control that the page starts looking up by name has to be added here too.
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
        // These loops use the same prefixes and counts as the option setters, so raising a count
        // extends the list along with the lookups.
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

// The cache is a reference to one of the page's own pointer members, so a hit is kept for later
// calls. A miss leaves it null and the lookup is repeated next time, which lets a control created
// later still be found. A cached pointer is good only as long as its control exists.
COptionUI* CTessaronKeyboardDevice::CachedOption(COptionUI*& cache, const std::wstring& name) {
    if (!cache) {
        cache = Option(name);
    }
    return cache;
}

// Uses the "text_test" label as the translator: the id goes in through SetText and the result is
// read back with GetText, so each call overwrites that label's text. Without the label the id
// itself is returned.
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
    // The page's copy and the profile's are set together because UpdateKeyTexts and
    // GetSystemStages read the page's copy. The option controls are not touched here; they have
    // their own setters.
    systemStages_ = stages;
    profile_.SetSystemStages(stages);
}

void CTessaronKeyboardDevice::SetPollingRateOption(int n) {
    n = InRange(n, kPollingRateOptions);
    // Every option is set explicitly, not just the chosen one, so the previous choice is cleared.
    // An out-of-range number has already become 0 and selects the first option.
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
    // 0 stands both for the first option and for no option found or selected, so a caller cannot
    // tell these apart.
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
    // Without the slider the rate reads as 0, the same as a slider standing at 0.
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
    // The label follows the number after the range check, so it agrees with the option just
    // selected.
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
    // Checked again because UpdateKeyTexts passes the stored stage directly, without going through
    // SetRepeatDelayOption.
    n = InRange(n, kRepeatDelayOptions);
    if (!repeatDelayLabel_) {
        repeatDelayLabel_ = Find(L"repeat_delay_time_label1");
    }
    if (repeatDelayLabel_) {
        // Options step by 250 ms starting at 250: option 0 shows 250ms and option 3 shows 1000ms.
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

// Both texts are stored in their controls as finished strings, so they have to be composed again
// after a language change. The delay comes from the stored system values, not from the selected
// option.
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
    // The entry's top byte is not part of the colour, so it is read first and packed back
    // unchanged with the new red, green and blue.
    const uint32_t entry = light_.GetLedColor(led);
    light_.SetLedColor(led, LightEngine::PackEntry(info.red, info.green, info.blue,
                                                   static_cast<uint8_t>(entry >> 24)));
    const int group = lightControl_ ? lightControl_->GetCustomModeSel() : -1;
    // Without a selected group the new colour stays in the light engine only: it is neither saved
    // nor sent.
    if (group < 0) {
        return;
    }
    // The profile takes a group's colours as a whole, so every LED is collected even though one
    // changed. Words are split from the low byte up: 0x04030201 gives 1, 2, 3 and 4.
    std::vector<CustomLightColor> colours;
    for (int i = 0; i < light_.GetLedCount(); ++i) {
        const uint32_t word = light_.GetLedColor(i);
        colours.push_back({static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)});
    }
    profile_.SetCustomLightColors(colours, group);
    SaveProfile();
    const int written = records_.WriteKeyColours(info.customGroup, records_.BuildColourBlock(light_, false));
    // A closed channel counts as no failure, so changing colours with no keyboard connected raises
    // no notice.
    ShowWriteFailure(commandChannel_.IsOpen() && written != kVendorResultSuccess);
}

// Returns 0 in every case, also after a refused write, so the result says nothing about success. A
// failed write blocks the calling thread for kWriteRetryPauseMs, which keeps repeated calls from
// hammering the keyboard.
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
    // The profile's colours replace those in the light engine before the block is built from it,
    // so this order matters. If the profile returns fewer colours than there are LEDs, the
    // remaining LEDs keep what they had.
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
    // The light control offers the groups; a number outside its rows names no group.
    CControlUI* found = lightControl_ ? Find(L"light_combo_custommodeSelect") : nullptr;
    auto* combo = found ? static_cast<platform::ui::CComboUI*>(found->GetInterface(L"Combo")) : nullptr;
    // With a combo of three rows, groups 0 to 2 pass. Without a combo only negative numbers are
    // stopped here.
    if (group < 0 || (combo && group >= combo->GetCount())) {
        platform::DebugOutput("keyboard: custom colour group " + std::to_string(group) + " not offered\n");
        return;
    }
    effects_.SetCustomGroup(group);
}

void CTessaronKeyboardDevice::LoadCustomGroupColours() { effects_.LoadCustomGroupColours(); }
void CTessaronKeyboardDevice::ReloadCustomGroupColours() { effects_.ReloadCustomGroupColours(); }
void CTessaronKeyboardDevice::ReadCustomKeyColours() { effects_.ReadCustomKeyColours(); }
void CTessaronKeyboardDevice::FillCustomGroupColours(bool on) { effects_.FillCustomGroupColours(on); }

// The light effects' host.

std::vector<CustomLightColor> CTessaronKeyboardDevice::GetCustomLightColors(int group, int count) {
    return profile_.GetCustomLightColors(group, count);
}

void CTessaronKeyboardDevice::SetCustomLightColors(std::vector<CustomLightColor> colours, int group) {
    profile_.SetCustomLightColors(std::move(colours), group);
}

int CTessaronKeyboardDevice::GetCustomLightGroup() { return profile_.GetCustomLightGroup(); }

// Keeps the profile and the page's light state on the same group. The light state holds it in one
// byte, so the group must be between 0 and 255.
void CTessaronKeyboardDevice::StoreCustomLightGroup(int group) {
    profile_.SetCustomLightGroup(group);
    lightState_.customGroup = static_cast<uint8_t>(group);
}

void CTessaronKeyboardDevice::SetCustomModeSel(int group) {
    if (lightControl_) {
        lightControl_->SetCustomModeSel(group);
    }
}

int CTessaronKeyboardDevice::GetCustomModeSel() {
    // -1 means no group can be named; SetCustomKeyColour relies on a negative value to skip saving
    // and sending.
    return lightControl_ ? lightControl_->GetCustomModeSel() : -1;
}

bool CTessaronKeyboardDevice::ReadKeyColors(int group, std::array<uint8_t, kColourBlockBytes>& block) {
    return records_.ReadKeyColours(group, block);
}

// Music input.

void CTessaronKeyboardDevice::OnAudioSpectrum(const int32_t* values, int count) {
    if (!values || count < kMusicBandCount) {
        return;
    }
    // The bands are stored before the mode check, so the effects receive them in every mode. Extra
    // values beyond kMusicBandCount are ignored, and a shorter array is rejected whole.
    effects_.SetMusicBands(values, kMusicBandCount);
    if (lightState_.mode != kMusicMode || audioLightInfo_.audioMode != kRippleAudioMode) {
        return;
    }
    // The ripple style turns the bands into beats: each beat starts a ripple from one key.
    int64_t sum = 0;
    for (int32_t v : effects_.TakeMusicBands()) {
        // Inverts and scales a band so that louder means smaller: 0 gives 600, 1000 gives 300 and
        // 2000 gives 0.
        int64_t t = 600 - (static_cast<int64_t>(v) * 600) / 2000;
        if (t < 0) {
            t = 500;
        }
        sum += t;
    }
    // Turns the average back into a level that grows with loudness. All bands at 0 give 0, all at
    // 1000 give 25 - 12 = 13, and all at 2000 give 25. The fixed 25 used as divisor must match
    // kMusicBandCount.
    const int level = static_cast<int>(25 - ((sum / 25) * 25) / 600);
    // fetch_add returns the sum before the addition, so the level is added once more to get the
    // new total.
    const int32_t total = musicBeatAccumulator_.fetch_add(level) + level;
    // The total must exceed 70. A steady level of 25 fires on the third call, at 75, and a steady
    // 13 on the sixth, at 78. The surplus is dropped, so counting restarts from 0.
    if (total > kBeatThreshold) {
        musicBeatAccumulator_.store(0);
        effects_.OnKeyEventRipple(kBeatLed, KeyboardLightEffects::kPress);
    }
}

void CTessaronKeyboardDevice::OnAudioLevels(const int32_t* values, int count) {
    if (!values || count <= 0) {
        return;
    }
    // At most kAudioLevelCount values are passed on: ten become six, while four stay four. Shorter
    // input is accepted here, unlike the spectrum.
    effects_.SetAudioLevels(values, std::min(count, kAudioLevelCount));
}
