/*
 * Fills the lighting widgets of one panel from records and reads them back, and turns groups of
 * those widgets on or off to suit the selected mode. Widgets are reached by name through one
 * cached lookup, and a missing one is mostly skipped quietly. Setting a mode or a sync flag leads
 * to UpdateLayout, which picks a routine by device kind; that routine usually restores a base
 * state, applies a row of group states and then makes the mode's own exceptions. The device kind
 * has to be set before records are shown, because the initial kind 0 switches nothing. Ordinary
 * light values live only in the widgets, while the music light record is also kept as a member.
 */
#include "ondrel/editors/CLightControlUI.h"

#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/ui/CButtonUI.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"

using namespace platform::ui;

namespace {

constexpr const wchar_t* kModeCombo = L"light_combo_modeSelect";
constexpr const wchar_t* kCustomModeCombo = L"light_combo_custommodeSelect";
constexpr const wchar_t* kZZCCModeCombo = L"light_combo_ZZCCmodeSelect";
constexpr const wchar_t* kAudioModeCombo = L"light_combo_audiomodeSelect";
constexpr const wchar_t* kBrightnessSlider = L"deng_light_slider";
constexpr const wchar_t* kSpeedSlider = L"deng_speed_slider";
constexpr const wchar_t* kRedEdit = L"deng_edit_R";
constexpr const wchar_t* kGreenEdit = L"deng_edit_G";
constexpr const wchar_t* kBlueEdit = L"deng_edit_B";
constexpr const wchar_t* kPalette = L"deng_Color_Pallet";
constexpr const wchar_t* kColorButton = L"deng_colordp_btn";
constexpr const wchar_t* kSevenColorCheck = L"deng_7color_check";
// This option is the selected one when the direction flag is true. What it means to the user
// depends on the mode, since SetDirectionTexts relabels the pair.
constexpr const wchar_t* kDirectionFirst = L"deng_FXL_check";
constexpr const wchar_t* kDirectionSecond = L"deng_FXR_check";
constexpr const wchar_t* kSameMode = L"deng_same_mode";
// A swatch number is appended to form the control name, so swatch 3 is "color_option_3".
constexpr const wchar_t* kColorOptionPrefix = L"color_option_";
constexpr const wchar_t* kAudioRedEdit = L"deng_audioedit_R";
constexpr const wchar_t* kAudioGreenEdit = L"deng_audioedit_G";
constexpr const wchar_t* kAudioBlueEdit = L"deng_audioedit_B";
constexpr const wchar_t* kAudioPalette = L"deng_audioColor_Pallet";
constexpr const wchar_t* kAudioColorButton = L"deng_audiocolordp_btn";
constexpr const wchar_t* kAudioSevenColorCheck = L"deng_7audiocolor_check";
constexpr const wchar_t* kAudioBkCheck = L"audio_BkColor_check";
constexpr const wchar_t* kAudioFgCheck = L"audio_FgColor_check";
constexpr const wchar_t* kAudioColorOptionPrefix = L"audiocolor_option_";

constexpr const wchar_t* kLightEffectLayout = L"lighteffect_layout";
constexpr const wchar_t* kColorLayout = L"deng_color_layout";
constexpr const wchar_t* kPalletLayout = L"colorpallet_layout";
constexpr const wchar_t* kLightLayout = L"deng_light_layout";
constexpr const wchar_t* kSpeedLayout = L"deng_speed_layout";
constexpr const wchar_t* kFxLayout = L"deng_fx_layout";
constexpr const wchar_t* kCustomLayout = L"lightcustom_layout";
constexpr const wchar_t* kZZCCLayout = L"light_combo_ZZCCmodeSelectLayout";
constexpr const wchar_t* kLightColorLayout = L"light_color_layout";
constexpr const wchar_t* kAudioModeLayout = L"light_combo_AudiomodeSelectLayout";
constexpr const wchar_t* kColorTabs = L"light_color_tablayout";
constexpr const wchar_t* kAudioColorLayout = L"light_audiocolor_layout";
constexpr const wchar_t* kAudioPalletLayout = L"audiocolorpallet_layout";

constexpr int kModeRowHeight = 30;
// Page indexes in the colour tab control; the order of the pages in the layout has to match them.
constexpr int kColorTabPlain = 0;
constexpr int kColorTabAudio = 1;
// Row of the music mode combo for which SetAudioLightInfo disables the colour and palette groups.
constexpr int kAudioModeWithoutColor = 3;

// Packs three components as 0xAARRGGBB with full alpha. Each is cut to its low 8 bits so it cannot
// spill into its neighbour: 255, 128, 0 gives 0xFFFF8000, and 300 would become 44.
DWORD OpaqueRgb(int red, int green, int blue) {
    return 0xFF000000u | (static_cast<DWORD>(red & 0xFF) << 16) |
           (static_cast<DWORD>(green & 0xFF) << 8) | static_cast<DWORD>(blue & 0xFF);
}

}  // namespace

// One mode's switching: each group +1 enabled, -1 disabled, 0 left as it was; `same` marks
// the modes that offer the synchronised-lighting option.
struct LightGroupRow {
    // The rows below are filled by position, so the order of these fields must stay in step with
    // the arguments of Row and with the two constants.
    int sevenColor = 0;
    int color = 0;
    int pallet = 0;
    int light = 0;
    int speed = 0;
    int fx = 0;
    bool same = false;
};

namespace {

// The direction group is 0 here, not 1: it keeps the state set before the row is applied. The
// keyboard, mouse and pad routines enable it first, so there it ends up enabled.
constexpr LightGroupRow kAllOn{1, 1, 1, 1, 1, 0, false};
constexpr LightGroupRow kAllOff{-1, -1, -1, -1, -1, -1, false};

// Makes a table row readable as one line per mode; leaving out the last argument means the mode
// does not offer the synchronised option.
LightGroupRow Row(int sevenColor, int color, int pallet, int light, int speed, int fx,
                  bool same = false) {
    return LightGroupRow{sevenColor, color, pallet, light, speed, fx, same};
}

}  // namespace

// Built once on first use and returned by reference. The list is maintained by hand, so a name
// newly looked up in this panel has to be added here for a layout check to see it.
const std::vector<std::wstring>& LightControlChildNames() {
    static const std::vector<std::wstring> names = {
        kModeCombo,        kCustomModeCombo,   kZZCCModeCombo,     kAudioModeCombo,
        kBrightnessSlider, kSpeedSlider,       kRedEdit,           kGreenEdit,
        kBlueEdit,         kPalette,           kColorButton,       kSevenColorCheck,
        kDirectionFirst,   kDirectionSecond,   kSameMode,          L"color_option_0",
        kAudioRedEdit,     kAudioGreenEdit,    kAudioBlueEdit,     kAudioPalette,
        kAudioColorButton, kAudioSevenColorCheck, kAudioBkCheck,   kAudioFgCheck,
        L"audiocolor_option_0", kLightEffectLayout, kColorLayout,  kPalletLayout,
        kLightLayout,      kSpeedLayout,       kFxLayout,          kCustomLayout,
        kZZCCLayout,       kLightColorLayout,  kAudioModeLayout,   kColorTabs,
        kAudioColorLayout, kAudioPalletLayout,
    };
    return names;
}

CControlUI* CLightControlUI::CreateInstance() {
    return new CLightControlUI();
}

// Returns the named control or null, searching the panel only on a miss. The map holds plain
// pointers it does not own, and a found entry is never looked up again, so a control must stay in
// the panel once it has been used.
CControlUI* CLightControlUI::Child(std::wstring_view name) {
    // The map compares transparently, so searching by view builds no temporary string.
    auto it = m_children.find(name);
    if (it != m_children.end() && it->second) {
        return it->second;
    }
    // A name not found is asked again next time: the layout may gain the control later.
    CControlUI* control = FindSubControl(name);
    // Overwrites rather than inserts, because an earlier failed search may have left a null entry
    // under this name.
    m_children.insert_or_assign(std::wstring(name), control);
    return control;
}

// The cast is unchecked, so the interface name passed in must be the one that belongs to T.
// Callers test the result for null before using it.
template <typename T>
T* CLightControlUI::ChildAs(std::wstring_view name, const wchar_t* interfaceName) {
    CControlUI* control = Child(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

// Rebuilds the mode rows and sets the upper limits of both sliders. Nothing is selected here, so
// the caller has to choose a mode afterwards. Without the combo the slider limits are left alone
// too.
void CLightControlUI::SetModeList(const LightModeList& list) {
    auto* combo = ChildAs<CComboUI>(kModeCombo, DUI_CTR_COMBO);
    if (!combo) {
        return;
    }
    combo->RemoveAll();
    for (size_t i = 0; i < list.names.size(); ++i) {
        auto* row = new CListLabelElementUI();
        // The names are text ids, so the row is switched to resource text before it receives one.
        row->SetResourceText(true);
        row->SetText(list.names[i]);
        // The id is also stored as user data, which keeps it available apart from the displayed
        // text.
        row->SetUserData(list.names[i]);
        row->SetFixedHeight(kModeRowHeight);
        // A name without a matching flag counts as not offered: with 5 names and 3 flags, rows 3
        // and 4 are hidden whatever the flags say.
        const bool offered = i < list.visibleFlags.size() && list.visibleFlags[i] != 0;
        row->SetVisible(offered);
        // Hidden rows are added as well. With flags 1, 0, 1 the third name still sits at row 2,
        // which is the number the layout switching expects.
        combo->Add(row);
    }
    auto* brightness = ChildAs<CSliderUI>(kBrightnessSlider, DUI_CTR_SLIDER);
    // The speed limit is set only when the brightness slider exists.
    if (!brightness) {
        return;
    }
    brightness->SetMaxValue(list.brightnessMax);
    if (auto* speed = ChildAs<CSliderUI>(kSpeedSlider, DUI_CTR_SLIDER)) {
        speed->SetMaxValue(list.speedMax);
    }
}

// Spreads the record over the widgets without keeping a copy, so later reads come from the
// widgets. The colour goes to the three edits, the palette and the colour button, which keeps them
// in agreement.
void CLightControlUI::SetLightInfo(const LightInfo& info) {
    SetModeSel(info.mode);
    SetBrightness(info.brightness);
    SetSpeed(info.speed);
    SetRedText(std::to_wstring(info.red));
    SetGreenText(std::to_wstring(info.green));
    SetBlueText(std::to_wstring(info.blue));
    SetPaletteColor(OpaqueRgb(info.red, info.green, info.blue));
    SetMultiColor(info.multiColor != 0);
    SetZZCCModeSel(info.zzccMode);
    SetDirection(info.direction != 0);
    UpdateLayout(m_nDeviceKind, info.mode);
}

// The row number is passed on as the mode number, which relies on SetModeList giving hidden modes
// a row too.
void CLightControlUI::SetModeSel(int row) {
    SelectComboRow(kModeCombo, row);
    UpdateLayout(m_nDeviceKind, row);
}

int CLightControlUI::GetModeSel() {
    return ComboSel(kModeCombo);
}

void CLightControlUI::SetCustomModeSel(int row) {
    SelectComboRow(kCustomModeCombo, row);
}

int CLightControlUI::GetCustomModeSel() {
    return ComboSel(kCustomModeCombo);
}

void CLightControlUI::SetZZCCModeSel(int row) {
    SelectComboRow(kZZCCModeCombo, row);
}

int CLightControlUI::GetZZCCModeSel() {
    return ComboSel(kZZCCModeCombo);
}

// A combo missing from the layout selects nothing and reads as no row.
void CLightControlUI::SelectComboRow(std::wstring_view name, int row) {
    if (auto* combo = ChildAs<CComboUI>(name, DUI_CTR_COMBO)) {
        combo->SelectItem(row, false, false);
    }
}

int CLightControlUI::ComboSel(std::wstring_view name) {
    auto* combo = ChildAs<CComboUI>(name, DUI_CTR_COMBO);
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetBrightness(int value) {
    if (auto* slider = ChildAs<CSliderUI>(kBrightnessSlider, DUI_CTR_SLIDER)) {
        slider->SetValue(value);
    }
}

int CLightControlUI::GetBrightness() {
    auto* slider = ChildAs<CSliderUI>(kBrightnessSlider, DUI_CTR_SLIDER);
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value) {
    if (auto* slider = ChildAs<CSliderUI>(kSpeedSlider, DUI_CTR_SLIDER)) {
        slider->SetValue(value);
    }
}

int CLightControlUI::GetSpeed() {
    auto* slider = ChildAs<CSliderUI>(kSpeedSlider, DUI_CTR_SLIDER);
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetRedText(std::wstring_view text) {
    if (CControlUI* edit = Child(kRedEdit)) {
        edit->SetText(text);
    }
}

void CLightControlUI::SetGreenText(std::wstring_view text) {
    if (CControlUI* edit = Child(kGreenEdit)) {
        edit->SetText(text);
    }
}

void CLightControlUI::SetBlueText(std::wstring_view text) {
    if (CControlUI* edit = Child(kBlueEdit)) {
        edit->SetText(text);
    }
}

std::wstring CLightControlUI::GetRedText() {
    CControlUI* edit = Child(kRedEdit);
    return edit ? edit->GetText() : std::wstring();
}

std::wstring CLightControlUI::GetGreenText() {
    CControlUI* edit = Child(kGreenEdit);
    return edit ? edit->GetText() : std::wstring();
}

std::wstring CLightControlUI::GetBlueText() {
    CControlUI* edit = Child(kBlueEdit);
    return edit ? edit->GetText() : std::wstring();
}

// The button is painted even when the palette is missing, since the two are looked up separately.
void CLightControlUI::SetPaletteColor(DWORD argb) {
    if (auto* palette = ChildAs<CColorPaletteUI>(kPalette, DUI_CTR_COLORPALETTE)) {
        palette->SetSelectColor(argb);
    }
    SetColorButton(argb);
}

// The fallback is opaque black, the same value OpaqueRgb gives for 0, 0, 0, so a missing palette
// cannot be told from a black selection.
DWORD CLightControlUI::GetPaletteColor() {
    auto* palette = ChildAs<CColorPaletteUI>(kPalette, DUI_CTR_COLORPALETTE);
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetColorButton(DWORD argb) {
    if (CControlUI* button = Child(kColorButton)) {
        button->SetBkColor(argb);
    }
}

// Searches the panel on each call instead of using the cache, as the name is put together from the
// number. The fallback 0 has zero alpha, so it differs from an opaque black swatch.
DWORD CLightControlUI::GetColorOption(int n) {
    CControlUI* swatch = FindSubControl(kColorOptionPrefix + std::to_wstring(n));
    return swatch ? swatch->GetBkColor() : 0;
}

void CLightControlUI::SetMultiColor(bool multiColor) {
    if (auto* option = ChildAs<COptionUI>(kSevenColorCheck, DUI_CTR_OPTION)) {
        option->Selected(multiColor, false);
    }
}

bool CLightControlUI::GetMultiColor() {
    auto* option = ChildAs<COptionUI>(kSevenColorCheck, DUI_CTR_OPTION);
    return option && option->IsSelected();
}

// Needs both options: if one is missing neither is touched, so the pair is never left half
// updated.
void CLightControlUI::SetDirection(bool first) {
    auto* firstOption = ChildAs<COptionUI>(kDirectionFirst, DUI_CTR_OPTION);
    auto* secondOption = ChildAs<COptionUI>(kDirectionSecond, DUI_CTR_OPTION);
    if (!firstOption || !secondOption) {
        return;
    }
    firstOption->Selected(first, false);
    secondOption->Selected(!first, false);
}

// The flag is stored first because the layout switching reads it through ShowSameMode. Without a
// selected row the mode is -1, which falls to the default case of the device's routine.
void CLightControlUI::SetSyncState(std::uint8_t flag) {
    m_nSyncFlag = flag;
    UpdateLayout(m_nDeviceKind, GetModeSel());
}

// State 0 returns before the lookup, which is how a row leaves a group as an earlier step set it.
void CLightControlUI::EnableGroup(std::wstring_view name, int state) {
    if (state == 0) {
        return;
    }
    if (CControlUI* control = Child(name)) {
        control->SetEnabled(state > 0);
    }
}

void CLightControlUI::ShowGroup(std::wstring_view name, bool show) {
    if (CControlUI* control = Child(name)) {
        control->SetVisible(show);
    }
}

// Both texts are language ids, so each option is switched to resource text before its text is set.
void CLightControlUI::SetDirectionTexts(const wchar_t* first, const wchar_t* second) {
    for (auto [name, text] : {std::pair{kDirectionFirst, first}, std::pair{kDirectionSecond, second}}) {
        if (CControlUI* option = Child(name)) {
            option->SetResourceText(true);
            option->SetText(text);
        }
    }
}

void CLightControlUI::SelectColorTab(int page) {
    if (auto* tabs = ChildAs<CTabLayoutUI>(kColorTabs, DUI_CTR_TABLAYOUT)) {
        tabs->SelectItem(page, false);
    }
}

// Turns one row into enabled states. The outer effect group is enabled for each mode, even one
// whose row disables everything else.
void CLightControlUI::ApplyGroups(const LightGroupRow& row) {
    EnableGroup(kLightEffectLayout, 1);
    EnableGroup(kSevenColorCheck, row.sevenColor);
    EnableGroup(kColorLayout, row.color);
    EnableGroup(kPalletLayout, row.pallet);
    EnableGroup(kLightLayout, row.light);
    EnableGroup(kSpeedLayout, row.speed);
    EnableGroup(kFxLayout, row.fx);
    // A row can only bring the synchronised option up, never take it away. The keyboard, mouse and
    // pad routines therefore hide it before applying a row; otherwise it would linger from the
    // previous mode.
    if (row.same) {
        ShowSameMode(true);
    }
}

// The mode must offer the option and the sync flag must be nonzero; either one failing hides it.
void CLightControlUI::ShowSameMode(bool offered) {
    ShowGroup(kSameMode, offered && m_nSyncFlag != 0);
}

// Works purely from its arguments: it neither stores the kind nor selects the mode row, so a later
// SetModeSel goes back to the kind set on the panel.
void CLightControlUI::UpdateLayout(int kind, int mode) {
    switch (kind) {
        case 1:
            UpdateKeyboardLayout(mode);
            break;
        case 2:
            UpdateMouseLayout(mode);
            break;
        case 3:
        case 4:
        case 7:
            UpdatePadAndHeadsetLayout(mode);
            break;
        case 5:
            UpdateHubLayout(mode);
            break;
        default:
            break;
    }
}

// First undoes whatever an earlier mode may have changed, then applies the new mode's row, then
// its exceptions. The order matters: the row may rely on the reset through its 0 entries, and the
// exceptions override both. Any group a case hides, shows or relabels needs its counterpart in
// this reset.
void CLightControlUI::UpdateKeyboardLayout(int mode) {
    ShowGroup(kCustomLayout, false);
    EnableGroup(kFxLayout, 1);
    ShowGroup(kSpeedLayout, true);
    ShowGroup(kZZCCLayout, false);
    EnableGroup(kLightColorLayout, 1);
    SetDirectionTexts(L"light_set_right_to_left_text", L"light_set_left_to_right_text");
    ShowGroup(kAudioModeLayout, false);
    SelectColorTab(kColorTabPlain);
    ShowSameMode(false);

    switch (mode) {
        case 0:
        case 1:
            ApplyGroups(kAllOn);
            break;
        case 2:
        case 23:
            ApplyGroups(kAllOn);
            // Replaces the left and right labels from the reset; the next mode change puts them
            // back.
            SetDirectionTexts(L"light_set_clockwise_text", L"light_set_anticlockwise_text");
            break;
        case 3:
            // Only brightness and speed stay adjustable. The synchronised option is offered, and
            // the whole colour area is disabled on top of its separate groups.
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1, true));
            EnableGroup(kLightColorLayout, -1);
            break;
        case 4:
        case 22:
            ApplyGroups(Row(1, 1, 1, 1, 1, -1, true));
            break;
        case 5:
            ApplyGroups(Row(1, 1, 1, 1, -1, -1, true));
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 12:
        case 13:
        case 14:
        case 21:
        case 24:
            ApplyGroups(Row(1, 1, 1, 1, 1, -1));
            break;
        case 10:
        case 25:
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1));
            EnableGroup(kLightColorLayout, -1);
            break;
        case 11:
            ApplyGroups(Row(-1, -1, -1, 1, 1, 0));
            SetDirectionTexts(L"light_set_down_to_up_text", L"light_set_up_to_down_text");
            break;
        case 15:
            ApplyGroups(Row(1, 1, 1, 1, -1, -1));
            break;
        case 16:
            // The speed group gives up its place to the ZZCC mode combo in this mode.
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1));
            ShowGroup(kSpeedLayout, false);
            ShowGroup(kZZCCLayout, true);
            EnableGroup(kLightColorLayout, -1);
            break;
        case 17:
            // Direction is enabled explicitly while speed is disabled, leaving brightness and
            // direction as the usable groups.
            ApplyGroups(Row(-1, -1, -1, 1, -1, 1));
            EnableGroup(kLightColorLayout, -1);
            SetDirectionTexts(L"light_set_outside_to_inside_text",
                              L"light_set_inside_to_outside_text");
            break;
        case 19:
            // Shows the custom mode group and hides speed, while the colour groups stay enabled
            // but without the seven-colour check.
            ApplyGroups(Row(-1, 1, 1, 1, -1, -1));
            ShowGroup(kCustomLayout, true);
            ShowGroup(kSpeedLayout, false);
            break;
        case 20:
            ApplyGroups(kAllOn);
            // The labels are swapped compared with mode 11, so the same direction flag stands for
            // up to down here and down to up there.
            SetDirectionTexts(L"light_set_up_to_down_text", L"light_set_down_to_up_text");
            break;
        case 26:
            // Same row as modes 10 and 25, but the surrounding colour area stays enabled.
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1));
            break;
        case 27:
            // Everything in the row is disabled and only the synchronised option can appear,
            // subject to the sync flag.
            ApplyGroups(Row(-1, -1, -1, -1, -1, -1, true));
            break;
        case 28:
            // Music mode: the speed group is hidden, the music mode combo is shown and the colour
            // tabs turn to the music page. The 0 leaves direction enabled from the reset.
            ApplyGroups(Row(1, 1, 1, 1, -1, 0));
            ShowGroup(kSpeedLayout, false);
            ShowGroup(kAudioModeLayout, true);
            SelectColorTab(kColorTabAudio);
            break;
        case 29:
            ApplyGroups(Row(-1, -1, -1, 1, -1, -1));
            EnableGroup(kLightColorLayout, -1);
            break;
        default:  // 18, 30 and above, no selection
            ApplyGroups(kAllOff);
            break;
    }
}

// Follows the keyboard's pattern of reset, row and exceptions, but with its own mode numbers and
// with vertical direction labels for all modes. The custom, ZZCC and colour area groups are not
// touched.
void CLightControlUI::UpdateMouseLayout(int mode) {
    ShowGroup(kAudioModeLayout, false);
    SelectColorTab(kColorTabPlain);
    ShowGroup(kSpeedLayout, true);
    EnableGroup(kFxLayout, 1);
    SetDirectionTexts(L"light_set_down_to_up_text", L"light_set_up_to_down_text");
    // A mouse never offers the synchronised-lighting option.
    ShowSameMode(false);

    switch (mode) {
        case 0:
        case 5:
            ApplyGroups(kAllOn);
            break;
        case 1:
        case 7:
        case 8:
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1));
            break;
        case 2:
        case 4:
        case 6:
            ApplyGroups(Row(1, 1, 1, 1, 1, -1));
            break;
        case 3:
            ApplyGroups(Row(-1, 1, 1, 1, -1, -1));
            break;
        case 11:
            // The mouse's music mode, switched like mode 28 of the keyboard.
            ApplyGroups(Row(1, 1, 1, 1, -1, 0));
            ShowGroup(kSpeedLayout, false);
            ShowGroup(kAudioModeLayout, true);
            SelectColorTab(kColorTabAudio);
            break;
        default:  // 9, 10, 12 and above
            ApplyGroups(kAllOff);
            break;
    }
}

// Resets only the direction group and the synchronised option. No case here hides the speed group,
// changes a label or turns the colour tab, so there is nothing else to undo.
void CLightControlUI::UpdatePadAndHeadsetLayout(int mode) {
    EnableGroup(kFxLayout, 1);
    ShowSameMode(false);

    switch (mode) {
        case 0:
            ApplyGroups(kAllOn);
            break;
        case 1:
            ApplyGroups(Row(-1, -1, -1, 1, 1, -1, true));
            break;
        case 2:
        case 4:
            ApplyGroups(Row(1, 1, 1, 1, 1, -1, true));
            break;
        case 3:
            ApplyGroups(Row(-1, 1, 1, 1, -1, -1, true));
            break;
        case 8:
            // All groups of the row are off, yet the synchronised option may still be shown, which
            // is the one difference from the default case.
            ApplyGroups(Row(-1, -1, -1, -1, -1, -1, true));
            break;
        default:  // 5 to 7, 9 and above
            ApplyGroups(kAllOff);
            break;
    }
}

void CLightControlUI::UpdateHubLayout(int mode) {
    // The hub leaves the direction group and the synchronised-lighting option alone.
    switch (mode) {
        case 0:
        case 2:
        case 3:
            // Every hub row ends in 0, so with no reset before it the direction group simply keeps
            // its present state.
            ApplyGroups(Row(1, 1, 1, 1, 1, 0));
            break;
        case 1:
            ApplyGroups(Row(-1, 1, 1, 1, -1, 0));
            break;
        case 4:
            ApplyGroups(Row(-1, -1, -1, 1, 1, 0));
            break;
        default:
            ApplyGroups(Row(-1, -1, -1, -1, -1, 0));
            break;
    }
}

// Shows one of the record's two colours, chosen by its colour type, in the edits, the palette and
// the button. The seven-colour check can be used only with the foreground colour.
void CLightControlUI::SetAudioLightInfo(const AudioLightInfo& info) {
    // Stored before the controls are checked, so the kept record is the new one even when nothing
    // can be shown.
    m_audioInfo = info;
    auto* modeCombo = ChildAs<CComboUI>(kAudioModeCombo, DUI_CTR_COMBO);
    CControlUI* colorButton = Child(kAudioColorButton);
    auto* sevenColor = ChildAs<COptionUI>(kAudioSevenColorCheck, DUI_CTR_OPTION);
    auto* bkCheck = ChildAs<COptionUI>(kAudioBkCheck, DUI_CTR_OPTION);
    auto* fgCheck = ChildAs<COptionUI>(kAudioFgCheck, DUI_CTR_OPTION);
    // These five controls are required together and are checked before any is changed. The edits,
    // palette and groups used further down are optional and skipped one by one.
    if (!modeCombo || !colorButton || !sevenColor || !bkCheck || !fgCheck) {
        platform::DebugOutput("SetAudioLightInfo: a music light control is missing");
        return;
    }
    modeCombo->SelectItem(info.audioMode, false, false);
    // Starts from the background colour; the foreground branch replaces all three components.
    int red = info.bkRed;
    int green = info.bkGreen;
    int blue = info.bkBlue;
    if (info.colorType != 0) {
        bkCheck->Selected(false, false);
        fgCheck->Selected(true, false);
        sevenColor->SetEnabled(true);
        sevenColor->Selected(info.multiColor != 0, false);
        red = info.fgRed;
        green = info.fgGreen;
        blue = info.fgBlue;
    } else {
        bkCheck->Selected(true, false);
        fgCheck->Selected(false, false);
        sevenColor->SetEnabled(false);
    }
    for (auto [name, value] : {std::pair{kAudioRedEdit, red}, std::pair{kAudioGreenEdit, green},
                               std::pair{kAudioBlueEdit, blue}}) {
        if (CControlUI* edit = Child(name)) {
            edit->SetText(std::to_wstring(value));
        }
    }
    const DWORD color = OpaqueRgb(red, green, blue);
    if (auto* palette = ChildAs<CColorPaletteUI>(kAudioPalette, DUI_CTR_COLORPALETTE)) {
        palette->SetSelectColor(color);
    }
    colorButton->SetBkColor(color);
    // Music mode 3 disables both colour groups, though the colour itself has still been filled in
    // above.
    const bool colorEditable = info.audioMode != kAudioModeWithoutColor;
    EnableGroup(kAudioColorLayout, colorEditable ? 1 : -1);
    EnableGroup(kAudioPalletLayout, colorEditable ? 1 : -1);
}

// Updates the kept record from the widgets and returns a copy. Only the colour that matches the
// resulting colour type can change; the other one keeps its kept value.
AudioLightInfo CLightControlUI::GetAudioLightInfo(bool takeColor) {
    auto* modeCombo = ChildAs<CComboUI>(kAudioModeCombo, DUI_CTR_COMBO);
    CControlUI* colorButton = Child(kAudioColorButton);
    auto* sevenColor = ChildAs<COptionUI>(kAudioSevenColorCheck, DUI_CTR_OPTION);
    auto* bkCheck = ChildAs<COptionUI>(kAudioBkCheck, DUI_CTR_OPTION);
    auto* fgCheck = ChildAs<COptionUI>(kAudioFgCheck, DUI_CTR_OPTION);
    if (!modeCombo || !colorButton || !sevenColor || !bkCheck || !fgCheck) {
        platform::DebugOutput("GetAudioLightInfo: a music light control is missing");
        return m_audioInfo;
    }
    m_audioInfo.audioMode = static_cast<std::uint8_t>(modeCombo->GetCurSel());
    m_audioInfo.multiColor = sevenColor->IsSelected() ? 1 : 0;
    // Foreground is the result unless the background option is selected, so it also applies when
    // neither is.
    std::uint8_t colorType = 1;
    if (bkCheck->IsSelected()) {
        // Both options selected (a transition the user caused): the colour type flips away
        // from the kept one.
        colorType = (m_audioInfo.colorType == 0 && fgCheck->IsSelected()) ? 1 : 0;
    }
    // Must follow the choice above, which compares against the previous type.
    m_audioInfo.colorType = colorType;
    if (takeColor) {
        // The colour comes from the button, not from the edits or the palette, so a newly picked
        // colour has to be painted there first. A value of 0xFFFF8000 splits into 255, 128 and 0,
        // and alpha is dropped.
        const DWORD color = colorButton->GetBkColor();
        const auto red = static_cast<std::uint8_t>((color >> 16) & 0xFF);
        const auto green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
        const auto blue = static_cast<std::uint8_t>(color & 0xFF);
        // Tests the type just worked out, so after a switch to the foreground option the button's
        // colour lands in the foreground fields.
        if (colorType == 1) {
            m_audioInfo.fgRed = red;
            m_audioInfo.fgGreen = green;
            m_audioInfo.fgBlue = blue;
        } else {
            m_audioInfo.bkRed = red;
            m_audioInfo.bkGreen = green;
            m_audioInfo.bkBlue = blue;
        }
    }
    m_audioInfo.audioMode = static_cast<std::uint8_t>(modeCombo->GetCurSel());
    return m_audioInfo;
}

// Searches afresh on each call and writes the composed name to the debug output. A missing swatch
// gives 0.
DWORD CLightControlUI::GetAudioColorOption(int n) {
    const std::wstring name = kAudioColorOptionPrefix + std::to_wstring(n);
    platform::DebugOutputW(name);
    platform::DebugOutput("GetLightAudioColor");
    CControlUI* swatch = FindSubControl(name);
    return swatch ? swatch->GetBkColor() : 0;
}

DWORD CLightControlUI::GetAudioPaletteColor() {
    auto* palette = ChildAs<CColorPaletteUI>(kAudioPalette, DUI_CTR_COLORPALETTE);
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

std::wstring CLightControlUI::GetAudioRgbText(int component) {
    static constexpr const wchar_t* kEdits[] = {kAudioRedEdit, kAudioGreenEdit, kAudioBlueEdit};
    // The range check comes first because the component is used directly as an index into the
    // three names.
    if (component < 0 || component > 2) {
        return {};
    }
    CControlUI* edit = Child(kEdits[component]);
    return edit ? edit->GetText() : std::wstring();
}
