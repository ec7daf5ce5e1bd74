/*
 * Passes equaliser, microphone and preset-name values between its callers and the named controls
 * of a layout. Each accessor fetches its control through m_children at every call, by a fixed name
 * or by a prefix plus a number, and skips the work or returns a fallback when it gets none. Slider
 * levels and preset names are held by the controls themselves; the chosen equaliser option is also
 * kept as a number here. Preset rows are addressed by zero-based index, so callers have to read an
 * index afresh after rows were added or removed.
 */
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"

#include "platform/ui/CComboUI.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/UiDefines.h"

using platform::ui::CComboUI;
using platform::ui::CControlUI;
using platform::ui::CListLabelElementUI;
using platform::ui::COptionUI;
using platform::ui::CSliderUI;
using platform::ui::DUI_CTR_COMBO;
using platform::ui::DUI_CTR_OPTION;
using platform::ui::DUI_CTR_SLIDER;

namespace {

// Option numbers start at 1 (6533_eq_option_1 to 6533_eq_option_13), band numbers at 0
// (6533_eq_hz_slider_0 to 6533_eq_hz_slider_9).
constexpr const wchar_t* kEqOptionPrefix = L"6533_eq_option_";
constexpr const wchar_t* kBandSliderPrefix = L"6533_eq_hz_slider_";
constexpr const wchar_t* kCustomLayout = L"custom_eq_option_layout";
constexpr const wchar_t* kNameEdit = L"custom_eq_name_edit";
constexpr const wchar_t* kNameCombo = L"custom_eq_name_combo";
constexpr const wchar_t* kMicOption = L"6533_MicIn_option";
constexpr const wchar_t* kMicSlider = L"6533_MicIn_slider";
constexpr const wchar_t* kMonitorOption = L"6533_MicMoniter_option";
constexpr const wchar_t* kMonitorSlider = L"6533_MicMoniter_slider";

std::wstring Indexed(const wchar_t* prefix, int index) { return prefix + std::to_wstring(index); }

}  // namespace

CControlUI* CVoice6533ControlUI::CreateInstance() { return new CVoice6533ControlUI(); }

// The factory key is the C++ class name, not the "Voice6533Control" that GetClass and GetInterface
// use; the two are not interchangeable.
void CVoice6533ControlUI::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CVoice6533ControlUI", &CreateInstance);
}

// The result is untyped, so a caller must cast it back to CVoice6533ControlUI itself. Other names
// go to the base class, which keeps the inherited interfaces reachable.
void* CVoice6533ControlUI::GetInterface(std::wstring_view name) {
    if (name == L"Voice6533Control") {
        return this;
    }
    return CHorizontalLayoutUI::GetInterface(name);
}

// Clears all thirteen options before setting one, so no earlier choice stays lit whatever the
// stored number was. The number is kept even when the layout lacks that option.
void CVoice6533ControlUI::SelectEqOption(int n) {
    for (int i = 1; i <= kEqOptionCount; ++i) {
        if (auto* option = m_children.As<COptionUI>(Indexed(kEqOptionPrefix, i), DUI_CTR_OPTION)) {
            option->Selected(false, false);
        }
    }
    // Both -1 and 14 become 0 here; the clearing above is then the whole effect.
    m_nEqOption = n >= 0 && n <= kEqOptionCount ? n : 0;
    if (m_nEqOption > 0) {
        if (auto* option = m_children.As<COptionUI>(Indexed(kEqOptionPrefix, m_nEqOption), DUI_CTR_OPTION)) {
            option->Selected(true, false);
        }
    }
}

// Acts on the surrounding layout alone; no band slider or name control is addressed one by one.
void CVoice6533ControlUI::SetCustomEqEnabled(bool enabled) {
    if (CControlUI* layout = m_children.Child(kCustomLayout)) {
        layout->SetEnabled(enabled);
    }
}

// Neither the band nor the value is checked here. Band 10 merely forms the name
// 6533_eq_hz_slider_10, which is not among ChildNames.
void CVoice6533ControlUI::SetBandValue(int band, int value) {
    if (auto* slider = m_children.As<CSliderUI>(Indexed(kBandSliderPrefix, band), DUI_CTR_SLIDER)) {
        slider->SetValue(value);
    }
}

int CVoice6533ControlUI::GetBandValue(int band) {
    auto* slider = m_children.As<CSliderUI>(Indexed(kBandSliderPrefix, band), DUI_CTR_SLIDER);
    return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetMicInSelected(bool selected) {
    if (auto* option = m_children.As<COptionUI>(kMicOption, DUI_CTR_OPTION)) {
        option->Selected(selected, false);
    }
}

void CVoice6533ControlUI::SetMicInValue(int value) {
    if (auto* slider = m_children.As<CSliderUI>(kMicSlider, DUI_CTR_SLIDER)) {
        slider->SetValue(value);
    }
}

int CVoice6533ControlUI::GetMicInValue() {
    auto* slider = m_children.As<CSliderUI>(kMicSlider, DUI_CTR_SLIDER);
    return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetMicMonitorSelected(bool selected) {
    if (auto* option = m_children.As<COptionUI>(kMonitorOption, DUI_CTR_OPTION)) {
        option->Selected(selected, false);
    }
}

void CVoice6533ControlUI::SetMicMonitorValue(int value) {
    if (auto* slider = m_children.As<CSliderUI>(kMonitorSlider, DUI_CTR_SLIDER)) {
        slider->SetValue(value);
    }
}

int CVoice6533ControlUI::GetMicMonitorValue() {
    auto* slider = m_children.As<CSliderUI>(kMonitorSlider, DUI_CTR_SLIDER);
    return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetCustomEqName(std::wstring_view text) {
    if (CControlUI* edit = m_children.Child(kNameEdit)) {
        edit->SetText(text);
    }
}

std::wstring CVoice6533ControlUI::GetCustomEqName() {
    CControlUI* edit = m_children.Child(kNameEdit);
    return edit ? edit->GetText() : std::wstring();
}

// Does not look for an equal name first, so adding a name twice gives two rows. The row is created
// only once the combo is known, since without one nothing would take it over.
void CVoice6533ControlUI::AddCustomEqName(std::wstring_view name) {
    auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO);
    if (!combo) {
        return;
    }
    auto* row = new CListLabelElementUI();
    row->SetResourceText(false);
    row->SetFixedHeight(kNameRowHeight);
    row->SetText(name);
    // GetCustomEqNameAt reads this copy, not the displayed text, so both have to be set to the
    // same name.
    row->SetUserData(name);
    combo->Add(row);
}

int CVoice6533ControlUI::GetCustomEqSelection() {
    auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO);
    return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetCustomEqCount() {
    auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO);
    return combo ? combo->GetCount() : 0;
}

std::wstring CVoice6533ControlUI::GetCustomEqNameAt(int index) {
    auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO);
    // The index is tested against the count before the row is fetched; a missing combo, a bad
    // index and a null row all end as an empty text.
    CControlUI* row = combo && index >= 0 && index < combo->GetCount() ? combo->GetItemAt(index) : nullptr;
    return row ? row->GetUserData() : std::wstring();
}

// Later rows move up: with three rows, removing index 1 leaves the former row 2 at index 1.
void CVoice6533ControlUI::RemoveCustomEqAt(int index) {
    auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO);
    if (combo && index >= 0 && index < combo->GetCount()) {
        combo->RemoveAt(index);
    }
}

void CVoice6533ControlUI::ClearCustomEqNames() {
    if (auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO)) {
        combo->RemoveAll();
    }
}

// An index outside the list clears the selection: with three rows, 3 is treated like -1. The name
// edit is emptied even when there is no combo.
void CVoice6533ControlUI::SelectCustomEq(int index) {
    if (auto* combo = m_children.As<CComboUI>(kNameCombo, DUI_CTR_COMBO)) {
        if (index >= 0 && index < combo->GetCount()) {
            combo->SelectItem(index, false, false);
        } else {
            combo->SelectItem(-1, false, false);
        }
    }
    SetCustomEqName(L"");
}

// The list is built on the first call and then shared, so the returned reference stays valid. It
// has 32 names: 9 fixed ones, 13 options and 10 band sliders. A control newly looked up by name
// needs its entry here too.
const std::vector<std::wstring>& CVoice6533ControlUI::ChildNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = {kCustomLayout, kNameEdit,      kNameCombo,        kMicOption,
                                         kMicSlider,    kMonitorOption, kMonitorSlider,    L"hs_EQ_btn_save",
                                         L"hs_EQ_btn_delete"};
        for (int i = 1; i <= kEqOptionCount; ++i) {
            all.push_back(Indexed(kEqOptionPrefix, i));
        }
        for (int band = 0; band < kBandCount; ++band) {
            all.push_back(Indexed(kBandSliderPrefix, band));
        }
        return all;
    }();
    return names;
}
