// The mouse page's settings controls: DPI stages, option groups, timing combos, pointer and
// scroll controls, option pages, and the key side (key list, key marks, key info list). None of
// these talks to the device.
#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/SystemKeyTable.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CListContainerElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/IPainter.h"

using platform::ui::CControlUI;
using platform::ui::COptionUI;

namespace {

// The control's own visible flag, whatever its containers show.
struct OwnVisibleFlag : CControlUI {
    // The member pointer is named through the derived struct, which is what C++ demands for
    // reaching a protected base member. Its type still belongs to the base, so it can be applied
    // to a control that is not an OwnVisibleFlag, and no object of this struct is ever needed.
    static bool Of(const CControlUI& control) { return control.*(&OwnVisibleFlag::m_bVisible); }
};

// Tooltip titles by key index, so the order must follow the key buttons. SetKeyInfoText gives an
// empty title to an index past the end.
constexpr const wchar_t* kKeyNames[] = {
    L"mouse_key_forward", L"mouse_key_left",     L"mouse_key_middle",      L"mouse_key_right",
    L"mouse_key_back",    L"mouse_key_DPI_add",  L"mouse_key_DPI_sub",     L"mouse_key_DPI_loop",
    L"mouse_key_report_loop", L"mouse_key_M8_key", L"mouse_key_fire_key"};

// Shortcut keys: type 0x22, value 1 = 0, value 2 = row.
constexpr const wchar_t* kShortcutNames[] = {
    L"custem_open", L"custem_new",   L"custem_undo",  L"custem_save",      L"custem_copy",
    L"custem_cut",  L"custem_paste", L"custem_find",  L"custem_select_all"};

struct FunctionRow {
    uint8_t type, value1, value2;
    const wchar_t* name;
};
// KeyAssignmentText searches this table by type and values and translates the name of the first
// row that fits, so row order matters if two rows could match.
constexpr FunctionRow kMouseFunctions[] = {
    {0x10, 1, 0, L"mouse_key_left"},          {0x10, 2, 0, L"mouse_key_middle"},
    {0x10, 4, 0, L"mouse_key_right"},         {0x10, 0x10, 0, L"mouse_key_forward"},
    {0x10, 8, 0, L"mouse_key_back"},          {0x14, 0x50, 2, L"mouse_key_fire_key"},
    {0x20, 0, 0, L"mouse_key_shortcut_key"},  {0x20, 0x80, 0, L"win_key_text"},
    {0xA0, 2, 0, L"mouse_key_smart_key"},     {0xA0, 0, 0, L"close_text"},
    {0x13, 3, 0, L"mouse_key_DPI_loop"},      {0x13, 1, 0, L"mouse_key_DPI_add"},
    {0x13, 2, 0, L"mouse_key_DPI_sub"},       {0x16, 0, 0, L"mouse_key_DPI_shift"},
    {0x23, 0, 0, L"show_window"}};

constexpr const wchar_t* kGunNames[] = {L"gun_1_txt", L"gun_2_txt", L"gun_3_txt", L"gun_4_txt"};

// Appends the decimal index to the prefix: "DPI_edit_" and 3 give "DPI_edit_3". The buffer has
// room for 63 characters and the terminator, so a prefix must leave space for the digits.
std::wstring Indexed(const wchar_t* prefix, int index) {
    wchar_t name[64];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"%ls%d", prefix, index);
    return name;
}

}  // namespace

// Look-ups.

CControlUI* CTessaronMouseDevice::Find(const std::wstring& name) {
    // Searches only below this control. Without a manager the answer is null, so callers treat an
    // unattached page like one that lacks the control.
    return GetManager() ? GetManager()->FindSubControlByName(this, name) : nullptr;
}

CControlUI* CTessaronMouseDevice::FindIndexed(const wchar_t* prefix, int index) {
    return Find(Indexed(prefix, index));
}

COptionUI* CTessaronMouseDevice::Option(const std::wstring& name) {
    CControlUI* control = Find(name);
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

// Writes every option of the group, so marking one clears the others. An n outside 0 to count - 1
// clears the whole group, and options that are not found are skipped.
void CTessaronMouseDevice::MarkOption(const wchar_t* prefix, int count, int n) {
    for (int i = 0; i < count; ++i) {
        if (COptionUI* option = Option(Indexed(prefix, i))) {
            option->Selected(i == n, false);
        }
    }
}

// Returns the lowest selected index. Missing options count as not selected, so -1 can mean either
// an unmarked group or one that is not in the layout.
int CTessaronMouseDevice::GetMarkedOption(const std::wstring& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        if (COptionUI* option = Option(Indexed(prefix.c_str(), i)); option && option->IsSelected()) {
            return i;
        }
    }
    return -1;
}

void CTessaronMouseDevice::SetComboItem(const wchar_t* name, int item) {
    if (CControlUI* control = Find(name)) {
        if (auto* combo = static_cast<platform::ui::CComboUI*>(control->GetInterface(L"Combo"))) {
            combo->SelectItem(item, false, false);
        }
    }
}

// A missing combo gives -1, so callers must be ready for a negative item.
int CTessaronMouseDevice::GetComboItem(const wchar_t* name) {
    CControlUI* control = Find(name);
    auto* combo = control ? static_cast<platform::ui::CComboUI*>(control->GetInterface(L"Combo")) : nullptr;
    return combo ? combo->GetCurSel() : -1;
}

// Text ids are resolved by writing them into the "text_test" label and reading its text back. The
// label keeps the last id written, so it cannot serve as a display of its own. If it is missing,
// the id itself is returned and shows up as the text.
std::wstring CTessaronMouseDevice::Translate(const std::wstring& id) {
    CControlUI* label = Find(L"text_test");
    if (!label) {
        return id;
    }
    label->SetText(id);
    return label->GetText();
}

// DPI stages.

void CTessaronMouseDevice::SetDPIStages(std::vector<DpiStage> stages) {
    // The page's copy has to be made first, because the next line moves the vector away. Both then
    // hold the same stages.
    dpiStages_ = stages;
    profile_.SetDPIStages(std::move(stages));
}

// A stage outside the range gives all the edits the normal border.
void CTessaronMouseDevice::HighlightDpiEdit(int stage) {
    for (int i = 0; i < kDpiStageCount; ++i) {
        if (CControlUI* edit = FindIndexed(L"DPI_edit_", i)) {
            edit->SetBorderColor(i == stage ? kActiveEditBorder : kEditBorder);
        }
    }
}

// The active stage is stored in the profile because SetDpiSliderValue compares against it. The
// thumb images and the enabled state of the stage checks are updated there, not here, so a change
// of stage needs that call for the old and the new stage too.
void CTessaronMouseDevice::SelectDpiStage(int stage) {
    profile_.SetActiveStage(stage);
    HighlightDpiEdit(stage);
    MarkOption(L"DPI_select_check_", kDpiStageCount, stage);
}

void CTessaronMouseDevice::SetDpiSliderValue(int stage, int dpi) {
    CControlUI* found = FindIndexed(L"DPI_slider_", stage);
    auto* slider = found ? static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider")) : nullptr;
    if (!slider) {
        return;
    }
    // The slider takes the value as given, while the edit further down shows it rounded. Without
    // an edit only the slider position changes and the marks stay as they were.
    slider->SetValue(dpi);
    CControlUI* edit = FindIndexed(L"DPI_edit_", stage);
    if (!edit) {
        return;
    }
    const bool active = stage == profile_.GetActiveStage();
    slider->SetForeImage(L"Control/SliderBar_BK1.png");
    const wchar_t* thumb = active ? L"Control/SliderBar1_Thumb.png" : L"Control/SliderBar2_Thumb.png";
    slider->SetThumbImage(thumb);
    slider->SetThumbHotImage(thumb);
    slider->SetThumbPushedImage(thumb);
    if (CControlUI* enable = FindIndexed(L"DPI_enable_check_", stage)) {
        // The check of the active stage is locked so that the user cannot switch off the stage in
        // use. This writes the same flag that SetDpiStageEnabled uses to lock the last enabled
        // stage, so whichever of the two runs later decides.
        enable->SetEnabled(!active);
    }
    if (COptionUI* select = Option(Indexed(L"DPI_select_check_", stage))) {
        select->Selected(active, false);
    }
    edit->SetBorderColor(active ? kActiveEditBorder : kEditBorder);
    // Rounds up to a multiple of the step with integer division. If the step were 50, 820 would
    // become (820 + 49) / 50 = 17, times 50 = 850, and 850 would stay 850. Zero and negative
    // values are shown unchanged.
    const int rounded = dpi <= 0 ? dpi : (dpi + kDpiStep - 1) / kDpiStep * kDpiStep;
    edit->SetText(std::to_wstring(rounded));
}

int CTessaronMouseDevice::GetDpiSliderValue(int stage) {
    CControlUI* found = FindIndexed(L"DPI_slider_", stage);
    auto* slider = found ? static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider")) : nullptr;
    return slider ? slider->GetValue() : 0;
}

// A missing edit gives 0, which is not held to the range. With an edit present the result is at
// least kDpiMin, even for empty text.
int CTessaronMouseDevice::GetDpiEditValue(int stage) {
    CControlUI* edit = FindIndexed(L"DPI_edit_", stage);
    if (!edit) {
        return 0;
    }
    // Typed text is read as a wide integer and held to the range the stage's slider offers
    // (which the sensor sets), so a typed value never goes past what the slider could choose.
    int upper = GetDpiUpperBound();
    CControlUI* found = FindIndexed(L"DPI_slider_", stage);
    if (auto* slider = found ? static_cast<platform::ui::CSliderUI*>(found->GetInterface(L"Slider")) : nullptr) {
        // std::clamp needs its lower bound not to exceed its upper one. Raising a small slider
        // maximum to kDpiMin keeps that true.
        upper = std::max(slider->GetMaxValue(), kDpiMin);
    }
    const std::wstring text = edit->GetText();
    // Parsing stops at the first character that is not a digit, so "800x" gives 800 and plain
    // letters give 0, which the clamp raises to kDpiMin. A number too long for the type comes back
    // as the largest long long and ends at the upper bound. Narrowing to int happens only after
    // the clamp.
    const long long value = std::wcstoll(text.empty() ? L"0" : text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, kDpiMin, upper));
}

void CTessaronMouseDevice::SetDpiStageEnabled(int stage, bool enabled) {
    CControlUI* layout = FindIndexed(L"DPI_layout_", stage);
    if (!layout) {
        return;
    }
    // This enables or disables the stage's layout as a whole. The check is handled separately
    // below, and without it the layout change still stands.
    layout->SetEnabled(enabled);
    COptionUI* check = Option(Indexed(L"DPI_enable_check_", stage));
    if (!check) {
        return;
    }
    check->Selected(enabled, false);
    // Switching a stage off may leave just one on, and that one must not be switched off as well.
    // The count runs after this stage's check was cleared, so it is no longer included: with
    // stages 0 and 1 on, disabling 1 finds only stage 0 and locks its check.
    if (!enabled) {
        int selected = 0;
        COptionUI* last = nullptr;
        for (int i = 0; i < kDpiStageCount; ++i) {
            if (COptionUI* other = Option(Indexed(L"DPI_enable_check_", i)); other && other->IsSelected()) {
                ++selected;
                last = other;
            }
        }
        if (selected == 1) {
            // The pointer is set whenever the count goes up, so it cannot be null when the count
            // is 1.
            last->SetEnabled(false);
        }
    }
}

bool CTessaronMouseDevice::IsDpiStageEnabled(int stage) {
    COptionUI* check = Option(Indexed(L"DPI_enable_check_", stage));
    return check && check->IsSelected();
}

void CTessaronMouseDevice::SetDpiColor(int stage, uint32_t colour) {
    if (CControlUI* swatch = FindIndexed(L"DPI_color_option_", stage)) {
        swatch->SetBkColor(colour);
    }
}

// A missing swatch gives 0, which cannot be told apart from a swatch whose colour is 0.
uint32_t CTessaronMouseDevice::GetDpiColor(int stage) {
    CControlUI* swatch = FindIndexed(L"DPI_color_option_", stage);
    return swatch ? swatch->GetBkColor() : 0;
}

// System settings.

void CTessaronMouseDevice::SetSystemStages(MouseSystemSettings settings) {
    // A key delay outside its range is limited as the edit limits a typed one.
    settings.field[13] = static_cast<uint16_t>(std::min<int>(settings.field[13], kKeyDelayMax));
    // Stored only after the limit above, so the page and the profile hold the same key delay.
    systemSettings_ = settings;
    profile_.SetSystemStages(settings);
}

namespace {
// Valid indexes run from 0 to count - 1. With a count of 7, 6 is kept while 7 and -1 turn into the
// fallback.
int InRange(int n, int count, int fallback) { return n >= 0 && n < count ? n : fallback; }
}  // namespace

// An unknown value marks the first option, so the group does not end up with nothing marked. The
// setters below do the same, with their own counts.
void CTessaronMouseDevice::SetPollingRateOption(int n) { MarkOption(L"polling_rate_option_", 7, InRange(n, 7, 0)); }
void CTessaronMouseDevice::SetLinearCalibrationOption(int n) {
    MarkOption(L"Linear_Calibration_option_", 2, InRange(n, 2, 0));
}
void CTessaronMouseDevice::SetSilentAltitudeOption(int n) {
    MarkOption(L"Silent_Altitude_option_", 3, InRange(n, 3, 0));
}
void CTessaronMouseDevice::SetDeepSleepOption(int n) { MarkOption(L"deep_sleep_option_", 2, InRange(n, 2, 0)); }
void CTessaronMouseDevice::SetMotionSyncOption(int n) { MarkOption(L"motion_sync_option_", 2, InRange(n, 2, 0)); }
void CTessaronMouseDevice::SetSensorLifOption(int n) { MarkOption(L"sensor_lif_option_", 2, InRange(n, 2, 0)); }
void CTessaronMouseDevice::SetReceiverPowerOption(int n) {
    // Unlike the other groups, this one falls back to its second option.
    MarkOption(L"receiver_power_option_", 2, InRange(n, 2, 1));
}

void CTessaronMouseDevice::SetDormancyItem(int item) { SetComboItem(L"Dormancy_combo_timeSelect", item); }
int CTessaronMouseDevice::GetDormancyItem() { return GetComboItem(L"Dormancy_combo_timeSelect"); }
void CTessaronMouseDevice::SetAntiShakeItem(int item) { SetComboItem(L"Anti_Shake_combo_timeSelect", item); }
int CTessaronMouseDevice::GetAntiShakeItem() { return GetComboItem(L"Anti_Shake_combo_timeSelect"); }
void CTessaronMouseDevice::SetKeyDelayItem(int item) { SetComboItem(L"Key_Delay_combo_timeSelect", item); }
int CTessaronMouseDevice::GetKeyDelayItem() { return GetComboItem(L"Key_Delay_combo_timeSelect"); }

// The value is limited before it is shown, so the edit never displays a number that
// GetKeyDelayValue would read back differently.
void CTessaronMouseDevice::SetKeyDelayValue(int value) {
    if (CControlUI* edit = Find(L"Key_Delay_edit_timeSet")) {
        edit->SetText(std::to_wstring(std::clamp(value, kKeyDelayMin, kKeyDelayMax)));
    }
}

// Reads like the DPI edit: text without a leading number counts as 0 and is then raised to the
// minimum if that is higher. Only a missing edit returns a bare 0.
int CTessaronMouseDevice::GetKeyDelayValue() {
    CControlUI* edit = Find(L"Key_Delay_edit_timeSet");
    if (!edit) {
        return 0;
    }
    const std::wstring text = edit->GetText();
    const long long value = std::wcstoll(text.empty() ? L"0" : text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, kKeyDelayMin, kKeyDelayMax));
}

namespace {
// Accepts null so that the result of Find can be passed in directly.
platform::ui::CSliderUI* AsSlider(CControlUI* control) {
    return control ? static_cast<platform::ui::CSliderUI*>(control->GetInterface(L"Slider")) : nullptr;
}
}  // namespace

int CTessaronMouseDevice::GetPointerSpeed() {
    auto* slider = AsSlider(Find(L"pointer_speed_slider"));
    return slider ? slider->GetValue() : 0;
}

bool CTessaronMouseDevice::GetPointerPrecision() {
    COptionUI* option = Option(L"pointer_precision_check");
    return option && option->IsSelected();
}

void CTessaronMouseDevice::SetScrollSettings(bool page, int speed) {
    // Both controls are looked up before either is changed, so the page option and the speed are
    // set together or not at all.
    COptionUI* option = Option(L"scrolls_page_check");
    auto* slider = AsSlider(Find(L"scroll_speed_slider"));
    if (!option || !slider) {
        return;
    }
    option->Selected(page, false);
    slider->SetValue(speed);
}

bool CTessaronMouseDevice::GetScrollsPage() {
    COptionUI* option = Option(L"scrolls_page_check");
    return option && option->IsSelected();
}

int CTessaronMouseDevice::GetScrollSpeed() {
    auto* slider = AsSlider(Find(L"scroll_speed_slider"));
    return slider ? slider->GetValue() : 0;
}

int CTessaronMouseDevice::GetDoubleClickValue() {
    auto* slider = AsSlider(Find(L"double_click_slider"));
    return slider ? slider->GetValue() : 0;
}

// Gives 0 when the slider is missing, so a caller that scales by the maximum has to allow for 0.
int CTessaronMouseDevice::GetDoubleClickMax() {
    auto* slider = AsSlider(Find(L"double_click_slider"));
    return slider ? slider->GetMaxValue() : 0;
}

void CTessaronMouseDevice::SelectOptionPage(int page) {
    CControlUI* found = Find(L"mouse_device_seting_layout");
    auto* tabs = found ? static_cast<platform::ui::CTabLayoutUI*>(found->GetInterface(L"TabLayout")) : nullptr;
    if (!tabs) {
        return;
    }
    // A page the tab layout does not have falls back to page 0. The checked number is used for the
    // option button too, so the tab and the marked button always agree.
    const int selected = page >= 0 && page < tabs->GetCount() ? page : 0;
    tabs->SelectItem(selected, false);
    // The LED buttons of the page now shown took no frame while hidden: they show the
    // current one at once (a frame that stands still would wake nothing later).
    OutputLightFrame();
    RepaintChangedLights();
    CControlUI* row = Find(L"mouse_option_layout");
    auto* options = row ? static_cast<platform::ui::CContainerUI*>(row->GetInterface(L"Container")) : nullptr;
    if (!options) {
        return;
    }
    // Buttons are matched to pages by the number in their name, not by their place in the row, so
    // other children may stand between them.
    const std::wstring wanted = Indexed(L"mouse_device_seting_option_", selected);
    for (int i = 0; i < options->GetCount(); ++i) {
        CControlUI* child = options->GetItemAt(i);
        // The class test makes the cast below valid and passes over labels or spacers. Every
        // option in the row is written, which clears the mark of the page that was shown before.
        if (child && child->GetClass() == L"OptionUI") {
            static_cast<COptionUI*>(child)->Selected(platform::EqualsIgnoringCase(child->GetName(), wanted), false);
        }
    }
}

void CTessaronMouseDevice::ShowReceiverPowerTips(bool show) {
    if (CControlUI* tips = Find(L"receiver_power_tips_layout")) {
        tips->SetVisible(show);
    }
}

void CTessaronMouseDevice::SetVersionText(const std::wstring& text) {
    if (CControlUI* label = Find(L"version_id")) {
        label->SetText(text);
    }
}

void CTessaronMouseDevice::SetReceiverVersionText(const std::wstring& text) {
    if (CControlUI* label = Find(L"24G_version_id")) {
        label->SetText(text);
    }
}

void CTessaronMouseDevice::ShowRoot(bool show) {
    if (CControlUI* root = Find(L"root1")) {
        root->SetVisible(show);
    }
}

// Keys.

void CTessaronMouseDevice::SetKeyList(std::vector<KeyListEntry> list) {
    keyList_ = list;
    profile_.SetKeyList(std::move(list));
}

void CTessaronMouseDevice::SetOtherKeyList(std::vector<KeyListEntry> list) {
    otherKeyList_ = list;
    profile_.SetOtherKeyList(std::move(list));
}

// Replaces the whole entry of the selected key, defaults included, then hands the full list to the
// profile so both stay equal. Without a valid selection nothing is written.
void CTessaronMouseDevice::SetSelectedKeyAssignment(KeyListEntry entry) {
    if (selectedKey_ < 0 || selectedKey_ >= static_cast<int>(keyList_.size())) {
        return;
    }
    keyList_[static_cast<size_t>(selectedKey_)] = entry;
    profile_.SetKeyList(keyList_);
}

void CTessaronMouseDevice::SelectKey(int keyIndex) {
    // The base call goes first because everything after it works from selectedKey_, not from the
    // argument.
    CTessaronUSBDevice::SelectKey(keyIndex);
    if (keySetPanel_) {
        keySetPanel_->ShowKeySetLayout(true);
    }
    // The panel is already shown at this point, but with no matching list entry there is no
    // function to load and no button to mark.
    if (selectedKey_ < 0 || selectedKey_ >= static_cast<int>(keyList_.size())) {
        return;
    }
    for (size_t i = 0; i < keyButtons_.size(); ++i) {
        CDeviceKeyButtonUI* button = keyButtons_[i];
        if (!button) {
            continue;
        }
        // A button that is not selected changes only if it is the chosen key. One already selected
        // goes back to its unselected look only while its assignment equals the default; a
        // reassigned key keeps its marks. For example, going from an unchanged key 2 to key 4
        // clears button 2 and marks button 4.
        if (button->GetSelectFlag() == 0) {
            if (static_cast<int>(i) == selectedKey_) {
                button->SetKeySetFlag(0);
                button->SetSelectFlag(1);
            }
        } else if (i < keyList_.size() && keyList_[i].current == keyList_[i].defaults) {
            button->SetKeySetFlag(1);
            button->SetSelectFlag(0);
        }
    }
    if (keySetPanel_) {
        keySetPanel_->SetKeyFunction(keyList_[static_cast<size_t>(selectedKey_)]);
    }
}

void CTessaronMouseDevice::RefreshKeyButtons() {
    for (size_t i = 0; i < keyButtons_.size(); ++i) {
        if (CDeviceKeyButtonUI* button = keyButtons_[i]) {
            // A button without a list entry counts as changed, since there is nothing to compare.
            // The select mark is dropped from every button, so a selection has to be marked again
            // afterwards.
            const bool same = i < keyList_.size() && keyList_[i].current == keyList_[i].defaults;
            button->SetKeySetFlag(same ? 1 : 0);
            button->SetKeyUnsetFlag(1);
            button->SetSelectFlag(0);
        }
    }
}

// Gives every button the flag of an unchanged key without looking at the key list.
// RefreshKeyButtons is the one that compares.
void CTessaronMouseDevice::ResetKeyButtons() {
    for (CDeviceKeyButtonUI* button : keyButtons_) {
        if (button) {
            button->SetKeySetFlag(1);
        }
    }
}

// Turns an assignment into display text, with the type choosing the table and the meaning of the
// two values. An empty result means there is no text, and RefreshKeyInfoTexts then leaves that key
// out.
std::wstring CTessaronMouseDevice::KeyAssignmentText(const KeyAssignment& a) {
    // Each table and its names run in parallel, so a row found in one indexes the other and both
    // must keep the same order and length. With matchValue2 false, the second value is ignored.
    auto tableName = [&](auto& table, auto& names, bool matchValue2) -> std::wstring {
        for (size_t row = 0; row < table.size(); ++row) {
            if (table[row].value1 == a.value1 && (!matchValue2 || table[row].value2 == a.value2)) {
                return Translate(names[row]);
            }
        }
        return {};
    };
    switch (a.type) {
        case 0x00:
        case 0x20: {
            // An exact match wins, whatever type the row has. It must come before the loop below,
            // which would join every row that shares just one value.
            for (size_t row = 0; row < KeyCodeTable.size(); ++row) {
                if (KeyCodeTable[row].value1 == a.value1 && KeyCodeTable[row].value2 == a.value2) {
                    return Translate(KeyCodeTextIds[row]);
                }
            }
            // Tested after the table, so a row with both values zero would take precedence over
            // the closed text.
            if (a.value1 == 0 && a.value2 == 0) {
                return Translate(L"close_text");
            }
            // With no single row for the pair, the text is built from rows of the same type that
            // share either value. For an assignment (1, 4) and rows (1, 0) and (0, 4), both names
            // are joined with "+", in table order rather than in the order pressed.
            std::wstring joined;
            for (size_t row = 0; row < KeyCodeTable.size(); ++row) {
                const KeyAssignment& key = KeyCodeTable[row];
                if (key.type == a.type && (key.value1 == a.value1 || key.value2 == a.value2)) {
                    if (!joined.empty()) {
                        joined += L"+";
                    }
                    joined += Translate(KeyCodeTextIds[row]);
                }
            }
            return joined;
        }
        case 0x10: return tableName(MouseKeyTable, MouseKeyTextIds, false);
        // Only the top bit of the second value decides the direction: 0x01 gives left, 0x80 and
        // 0xFF give right. The next type reads the same bit as up or down.
        case 0x11: return Translate(a.value2 & 0x80 ? L"mouse_key_right_Swing" : L"mouse_key_left_Swing");
        case 0x12: return Translate(a.value2 & 0x80 ? L"mouse_key_down_Swing" : L"mouse_key_up_Swing");
        case 0x13: return tableName(DpiKeyTable, DpiKeyTextIds, false);
        case 0x14: return Translate(L"mouse_key_fire_key");
        case 0x15: return a.value1 == 3 ? Translate(L"mouse_key_report_loop") : std::wstring();
        case 0x16: return Translate(L"mouse_key_DPI_shift");
        case 0x22:
            // The second value is the row number, so 3 gives "custem_save". Rows from 9 up, or a
            // first value other than 0, have no text.
            return a.value1 == 0 && a.value2 < std::size(kShortcutNames) ? Translate(kShortcutNames[a.value2])
                                                                         : std::wstring();
        case 0x23:
            for (const FunctionRow& row : kMouseFunctions) {
                if (row.type == a.type && row.value1 == a.value1 && row.value2 == a.value2) {
                    return Translate(row.name);
                }
            }
            return {};
        case 0x30: return tableName(MediaKeyTable, MediaKeyTextIds, true);
        case 0x40: return tableName(SystemKeyTable, SystemKeyTextIds, true);
        case 0x70:
        case 0x71:
            // Macro names are returned as they are, without translation. An index past the end of
            // the list gives an empty text instead of reading outside it.
            return a.value1 < macroNames.size() ? macroNames[a.value1] : std::wstring();
        case 0x72: return a.value1 < std::size(kGunNames) ? Translate(kGunNames[a.value1]) : std::wstring();
        case 0xA0: {
            // Here the second value is ignored, so a first value of 2 gives the smart key name and
            // 0 the closed text, whatever follows. Other values go on to the key table, where type
            // and both values must match.
            for (const FunctionRow& row : kMouseFunctions) {
                if (row.type == 0xA0 && row.value1 == a.value1) {
                    return Translate(row.name);
                }
            }
            std::wstring text;
            for (size_t row = 0; row < KeyCodeTable.size(); ++row) {
                const KeyAssignment& key = KeyCodeTable[row];
                if (key.type == a.type && key.value1 == a.value1 && key.value2 == a.value2) {
                    text = Translate(KeyCodeTextIds[row]);
                    break;
                }
            }
            // This is added to whatever the table gave, so without a matching row the text
            // consists of this name alone.
            if (a.value1 == 0x22) {
                text += Translate(L"mouse_key_report_loop");
            }
            return text;
        }
        // These types are known but have no text, unlike an unlisted type, which gets the fixed
        // text below.
        case 0x21:
        case 0x50:
        case 0x60:
        case 0xB0:
        case 0xC0:
            return {};
        default:
            // A literal text that does not go through Translate. As it is not empty, a key with an
            // unlisted type still gets a row in the info list.
            return L"关闭";
    }
}

void CTessaronMouseDevice::RefreshKeyInfoTexts() {
    CControlUI* found = Find(L"device_setkeyinfo_list");
    auto* list = found ? static_cast<platform::ui::CListUI*>(found->GetInterface(L"List")) : nullptr;
    if (list) {
        // Emptied first because SetKeyInfoText only adds rows that are missing. Old rows would
        // otherwise stay visible for keys that no longer have a text.
        list->RemoveAll();
    }
    // The loop runs over its own copy, so its size and entries stay fixed while the texts are
    // being set.
    const std::vector<KeyListEntry> keys = keyList_;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::wstring text = KeyAssignmentText(keys[i].current);
        if (!text.empty()) {
            SetKeyInfoText(static_cast<int>(i), text);
        }
    }
    UpdateLogoTooltip();
    if (found) {
        found->SetVisible(true);
        found->Invalidate();
    }
}

void CTessaronMouseDevice::SetKeyInfoText(int keyIndex, const std::wstring& text) {
    // A key without a button gets neither a tooltip nor a list row.
    if (keyIndex < 0 || keyIndex >= static_cast<int>(keyButtons_.size()) ||
        !keyButtons_[static_cast<size_t>(keyIndex)]) {
        return;
    }
    CDeviceKeyButtonUI* button = keyButtons_[static_cast<size_t>(keyIndex)];
    button->SetUserToolTitle(keyIndex < static_cast<int>(std::size(kKeyNames)) ? Translate(kKeyNames[keyIndex])
                                                                               : std::wstring());
    button->SetUserToolText(text);
    CControlUI* found = Find(L"device_setkeyinfo_list");
    auto* list = found ? static_cast<platform::ui::CListUI*>(found->GetInterface(L"List")) : nullptr;
    if (!list) {
        return;
    }
    // The row number must equal the key index, so rows are added until that index exists. With 2
    // rows and key 4, rows 2, 3 and 4 are created; 2 and 3 stay hidden fillers if their keys have
    // no text.
    while (list->GetCount() <= keyIndex) {
        auto* row = new platform::ui::CListContainerElementUI();
        row->SetFixedHeight(25);
        auto* title = new platform::ui::CLabelUI();
        title->SetFixedWidth(200);
        title->SetTextColor(0xFFFFFFFF);
        auto* value = new platform::ui::CLabelUI();
        value->SetFixedWidth(180);
        value->SetTextColor(0xFF0099FF);
        // The ellipsis style is added to the existing flags, so a long macro name is cut at the
        // label's width while its alignment is kept.
        value->SetTextStyle(value->GetTextStyle() | platform::ui::DT_END_ELLIPSIS);
        row->Add(title);
        row->Add(value);
        row->SetVisible(false);
        row->SetEnabled(false);
        list->Add(row);
    }
    auto* row = static_cast<platform::ui::CContainerUI*>(list->GetItemAt(keyIndex)->GetInterface(L"Container"));
    if (row && row->GetCount() >= 2) {
        // The texts are read back from the button, so the row shows the same words as the key's
        // tooltip.
        row->GetItemAt(0)->SetText(button->GetUserToolTitle());
        row->GetItemAt(1)->SetText(button->GetUserToolText());
    }
    // The row follows the key button's own flag, so a key the layout hides has no row. An ordinary
    // visibility test could also depend on the containers, and rows would then vanish when the
    // list is filled while another page is showing.
    list->GetItemAt(keyIndex)->SetVisible(OwnVisibleFlag::Of(*button));
}

void CTessaronMouseDevice::UpdateLogoTooltip() {
    if (!logoControl_) {
        return;
    }
    logoControl_->SetUserToolTitle(L"Logo");
    std::wstring text = Translate(L"Light_Set") + L"\n" + Translate(L"Overall_Light_Set");
    const int mode = light_.Settings().mode;
    // Modes 0 to 11 are built-in effects with translated names; from 12 on they are the user's
    // own, shown as typed. Mode 14 therefore reads userLightNames[2]. A mode with no name in its
    // list leaves the tooltip ending after the heading.
    if (mode < 12) {
        if (mode < static_cast<int>(defaultLightNames.size())) {
            text += Translate(defaultLightNames[static_cast<size_t>(mode)]);
        }
    } else if (mode - 12 < static_cast<int>(userLightNames.size())) {
        text += userLightNames[static_cast<size_t>(mode - 12)];
    }
    logoControl_->SetUserToolText(text);
}

// Names for the layout checks.

const std::vector<std::wstring>& CTessaronMouseDevice::ChildNames() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The names must be spelled exactly as in the look-ups above, including their odd
    // spellings.
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = {
            L"mouse_device_seting_layout", L"mouse_option_layout", L"DeviceProfileItem",
            L"LightControlItem", L"MacroControlItem", L"KeySetControlItem", L"ShootControlItem",
            L"device_tishi_info", L"Dormancy_combo_timeSelect", L"Anti_Shake_combo_timeSelect",
            L"Key_Delay_combo_timeSelect", L"Key_Delay_edit_timeSet", L"pointer_speed_slider",
            L"pointer_precision_check", L"scrolls_page_check", L"scroll_speed_slider",
            L"double_click_slider", L"version_id", L"24G_version_id", L"root1",
            L"device_setkeyinfo_list", L"text_test", L"receiver_power_tips_layout",
            L"device_logo_label"};
        for (const wchar_t* prefix : {L"DPI_layout_", L"DPI_enable_check_", L"DPI_select_check_",
                                      L"DPI_slider_", L"DPI_edit_", L"DPI_color_option_"}) {
            for (int i = 0; i < kDpiStageCount; ++i) {
                all.push_back(Indexed(prefix, i));
            }
        }
        struct Group {
            const wchar_t* prefix;
            int count;
        };
        // The counts must match those passed to MarkOption by the setters, such as 7 polling
        // rates. The 11 keys correspond to the entries of kKeyNames.
        for (const Group& group : {Group{L"polling_rate_option_", 7}, Group{L"Linear_Calibration_option_", 2},
                                   Group{L"deep_sleep_option_", 2}, Group{L"motion_sync_option_", 2},
                                   Group{L"sensor_lif_option_", 2}, Group{L"Silent_Altitude_option_", 3},
                                   Group{L"receiver_power_option_", 2},
                                   Group{L"key_", 11}, Group{L"mouse_device_seting_option_", 6}}) {
            for (int i = 0; i < group.count; ++i) {
                all.push_back(Indexed(group.prefix, i));
            }
        }
        return all;
    }();
    return names;
}
