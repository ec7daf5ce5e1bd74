/*
 * Drives one enable option and a numbered group of voice options, looked up by name through
 * m_children. SetMagicEnabled changes the enable option and the voice layout together, while
 * SetOptionsEnabled changes the layout alone. IsMagicEnabled reads the state from the option
 * itself. A child that is not found is skipped.
 */
#include "ondrel/keyboard_headset/CMagicControlUI.h"

#include "platform/ui/CControlFactory.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiDefines.h"

using platform::ui::CControlUI;
using platform::ui::COptionUI;
using platform::ui::DUI_CTR_OPTION;

namespace {

constexpr const wchar_t* kEnableOption = L"magic_enable_option";
constexpr const wchar_t* kVoiceLayout = L"magic_option_layout";
constexpr const wchar_t* kVoicePrefix = L"magic_option_";

// The cast from void* is valid only because the control is asked for the option interface by name;
// a control of another kind should yield null.
COptionUI* AsOption(CControlUI* control) {
    return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

}  // namespace

CControlUI* CMagicControlUI::CreateInstance() { return new CMagicControlUI(); }

void CMagicControlUI::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CMagicControlUI", &CreateInstance);
}

void* CMagicControlUI::GetInterface(std::wstring_view name) {
    if (name == L"MagicControl") {
        return this;
    }
    // Other names go to the base class, so the control still answers as a horizontal layout.
    return CHorizontalLayoutUI::GetInterface(name);
}

void CMagicControlUI::SetMagicEnabled(bool enabled) {
    if (COptionUI* option = AsOption(m_children.Child(kEnableOption))) {
        option->Selected(enabled, false);
    }
    SetOptionsEnabled(enabled);
}

void CMagicControlUI::SetOptionsEnabled(bool enabled) {
    if (CControlUI* layout = m_children.Child(kVoiceLayout)) {
        layout->SetEnabled(enabled);
    }
}

bool CMagicControlUI::IsMagicEnabled() {
    COptionUI* option = AsOption(m_children.Child(kEnableOption));
    return option && option->IsSelected();
}

void CMagicControlUI::SelectMagicOption(int n) {
    for (int i = 1; i <= kVoiceCount; ++i) {
        if (COptionUI* option = AsOption(m_children.Child(kVoicePrefix + std::to_wstring(i)))) {
            option->Selected(false, false);
        }
    }
    // A number outside 1 to kVoiceCount is stored as 0 and leaves every voice option cleared by
    // the loop above.
    m_nVoice = n >= 1 && n <= kVoiceCount ? n : 0;
    if (m_nVoice > 0) {
        if (COptionUI* option = AsOption(m_children.Child(kVoicePrefix + std::to_wstring(m_nVoice)))) {
            option->Selected(true, false);
        }
    }
}

// Built once, on the first call, with the same prefix and numbering that SelectMagicOption uses
// for its lookups.
const std::vector<std::wstring>& CMagicControlUI::ChildNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = {kEnableOption, kVoiceLayout};
        for (int i = 1; i <= kVoiceCount; ++i) {
            all.push_back(kVoicePrefix + std::to_wstring(i));
        }
        return all;
    }();
    return names;
}
