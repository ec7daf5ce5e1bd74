/*
 * Turns a stored key assignment into widget contents and builds an assignment back from them.
 * InitControls finds the child widgets once, after which the other operations work through the
 * cached pointers. ShowFunction picks a page from the record's type, fills that page's widgets,
 * then selects the function row and the tab. GetKeyFunction goes the other way, starting from the
 * current record and replacing what the chosen page supplies. Both directions share m_current and
 * m_default, so the two encodings have to be changed together. The macro list has to be filled
 * before a macro record is shown, because the record holds only a row number.
 */
#include "ondrel/editors/CKeySetControlUI.h"

#include <string>

#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyFunctionType.h"
#include "ondrel/editors/KeyTableLookup.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/SystemKeyTable.h"
#include "platform/ui/CButtonUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

namespace {

// These names have to match the layout's spelling exactly, including "key_butt_keydefalut". If
// only one side is renamed, the lookup gives null and the operations that use the control do
// nothing.
constexpr const wchar_t* kKeySetLayout = L"keyset_layout";
constexpr const wchar_t* kFunctionCombo = L"keyset_function_combo";
constexpr const wchar_t* kFunctionTabs = L"function_switch_tablayout";
constexpr const wchar_t* kDefaultButton = L"key_butt_keydefalut";
constexpr const wchar_t* kSaveButton = L"key_butt_keysave";
constexpr const wchar_t* kCancelButton = L"key_butt_keycancel";
constexpr const wchar_t* kProfileSaveButton = L"key_butt_prosave";
constexpr const wchar_t* kMouseKeyCombo = L"keyset_mousekey_combo";
constexpr const wchar_t* kSwingCombo = L"keyset_mouseswing_combo";
constexpr const wchar_t* kSwingCountEdit = L"keyset_mouseswing_num_edit";
constexpr const wchar_t* kSwingDelayEdit = L"keyset_mouseswing_delay_edit";
constexpr const wchar_t* kSwingSpeedEdit = L"keyset_mouseswing_speed_edit";
constexpr const wchar_t* kWheelCombo = L"keyset_mousewheel_combo";
constexpr const wchar_t* kWheelCountEdit = L"keyset_mousewheel_num_edit";
constexpr const wchar_t* kWheelDelayEdit = L"keyset_mousewheel_delay_edit";
constexpr const wchar_t* kWheelSpeedEdit = L"keyset_mousewheel_speed_edit";
constexpr const wchar_t* kDpiCombo = L"keyset_mousedpi_combo";
constexpr const wchar_t* kFireIntervalEdit = L"keyset_mousefire_interval_edit";
constexpr const wchar_t* kFireCountEdit = L"keyset_mousefire_num_edit";
constexpr const wchar_t* kKeyboardTextEdit = L"keyset_keyboard_text_edit";
constexpr const wchar_t* kMediaCombo = L"keyset_media_combo";
constexpr const wchar_t* kSystemCombo = L"keyset_system_combo";
constexpr const wchar_t* kMacroCombo = L"keyset_macro_combo";
constexpr const wchar_t* kMacroModeCombo = L"keyset_macro_over_combo";
constexpr const wchar_t* kMacroCycleLayout = L"keyset_macro_cycle_layout";
constexpr const wchar_t* kMacroCycleEdit = L"keyset_macro_cycle_edit";
constexpr const wchar_t* kGunKeyCombo = L"keyset_gunkey_combo";
constexpr const wchar_t* kComboKeyCombo = L"keyset_combokey_combo";
// The option index is appended to this prefix, giving "key_ComBox_check_0" to
// "key_ComBox_check_4".
constexpr const wchar_t* kModifierPrefix = L"key_ComBox_check_";
constexpr const wchar_t* kTextProbe = L"text_test";
// One option for "no modifier" and four for the modifiers. The name list and both modifier index
// methods loop to this limit.
constexpr int kModifierOptionCount = 5;
constexpr int kMacroRowHeight = 30;

// Finds a descendant by name and asks it for the named interface. The static_cast checks nothing,
// so interfaceName has to be the one that belongs to T; a mismatched pair would yield a pointer of
// the wrong type. An unknown name gives null.
template <typename T>
T* FindAs(CContainerUI& root, std::wstring_view name, const wchar_t* interfaceName) {
    CControlUI* control = root.FindSubControl(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

// A decimal number as the user typed it; text that does not start with a number reads 0.
int ReadDecimal(std::wstring_view text) {
    return ParseInt(text, 0);
}

// Keeps the low eight bits, so larger numbers wrap instead of stopping at the limit: 300 becomes
// 44, and -1 becomes 255.
std::uint8_t LowByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

// Builds the list on the first call and returns the same object afterwards, so the reference stays
// valid. It holds 29 fixed names and 5 modifier options, 34 in all. InitControls does not read it,
// so a newly looked-up control has to be added here by hand.
const std::vector<std::wstring>& KeySetControlChildNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> list = {
            kKeySetLayout,     kFunctionCombo,    kFunctionTabs,     kDefaultButton,
            kSaveButton,       kCancelButton,     kProfileSaveButton, kMouseKeyCombo,
            kSwingCombo,       kSwingCountEdit,   kSwingDelayEdit,   kSwingSpeedEdit,
            kWheelCombo,       kWheelCountEdit,   kWheelDelayEdit,   kWheelSpeedEdit,
            kDpiCombo,         kFireIntervalEdit, kFireCountEdit,    kKeyboardTextEdit,
            kMediaCombo,       kSystemCombo,      kMacroCombo,       kMacroModeCombo,
            kMacroCycleLayout, kMacroCycleEdit,   kGunKeyCombo,      kComboKeyCombo,
            kTextProbe,
        };
        for (int i = 0; i < kModifierOptionCount; ++i) {
            list.push_back(kModifierPrefix + std::to_wstring(i));
        }
        return list;
    }();
    return names;
}

// The new panel has null child pointers until InitControls runs; nothing here keeps the returned
// pointer.
CControlUI* CKeySetControlUI::CreateInstance() {
    return new CKeySetControlUI();
}

// Searches below this panel, so the children must exist already. The pointers are plain references
// to controls in the layout, and rebuilding the layout calls for another run. The modifier options
// and the text label are not cached here; they are looked up at each use.
void CKeySetControlUI::InitControls() {
    m_pKeySetLayout = FindAs<CContainerUI>(*this, kKeySetLayout, DUI_CTR_CONTAINER);
    m_pFunctionCombo = FindAs<CComboUI>(*this, kFunctionCombo, DUI_CTR_COMBO);
    m_pFunctionTabs = FindAs<CTabLayoutUI>(*this, kFunctionTabs, DUI_CTR_TABLAYOUT);
    m_pDefaultButton = FindAs<CButtonUI>(*this, kDefaultButton, DUI_CTR_BUTTON);
    m_pSaveButton = FindAs<CButtonUI>(*this, kSaveButton, DUI_CTR_BUTTON);
    m_pCancelButton = FindAs<CButtonUI>(*this, kCancelButton, DUI_CTR_BUTTON);
    m_pProfileSaveButton = FindAs<CButtonUI>(*this, kProfileSaveButton, DUI_CTR_BUTTON);
    m_pMouseKeyCombo = FindAs<CComboUI>(*this, kMouseKeyCombo, DUI_CTR_COMBO);
    m_pSwingCombo = FindAs<CComboUI>(*this, kSwingCombo, DUI_CTR_COMBO);
    m_pSwingCountEdit = FindAs<CEditUI>(*this, kSwingCountEdit, DUI_CTR_EDIT);
    m_pSwingDelayEdit = FindAs<CEditUI>(*this, kSwingDelayEdit, DUI_CTR_EDIT);
    m_pSwingSpeedEdit = FindAs<CEditUI>(*this, kSwingSpeedEdit, DUI_CTR_EDIT);
    m_pWheelCombo = FindAs<CComboUI>(*this, kWheelCombo, DUI_CTR_COMBO);
    m_pWheelCountEdit = FindAs<CEditUI>(*this, kWheelCountEdit, DUI_CTR_EDIT);
    m_pWheelDelayEdit = FindAs<CEditUI>(*this, kWheelDelayEdit, DUI_CTR_EDIT);
    m_pWheelSpeedEdit = FindAs<CEditUI>(*this, kWheelSpeedEdit, DUI_CTR_EDIT);
    m_pDpiCombo = FindAs<CComboUI>(*this, kDpiCombo, DUI_CTR_COMBO);
    m_pFireIntervalEdit = FindAs<CEditUI>(*this, kFireIntervalEdit, DUI_CTR_EDIT);
    m_pFireCountEdit = FindAs<CEditUI>(*this, kFireCountEdit, DUI_CTR_EDIT);
    m_pKeyboardTextEdit = FindAs<CEditUI>(*this, kKeyboardTextEdit, DUI_CTR_EDIT);
    m_pMediaCombo = FindAs<CComboUI>(*this, kMediaCombo, DUI_CTR_COMBO);
    m_pSystemCombo = FindAs<CComboUI>(*this, kSystemCombo, DUI_CTR_COMBO);
    m_pMacroCombo = FindAs<CComboUI>(*this, kMacroCombo, DUI_CTR_COMBO);
    m_pMacroModeCombo = FindAs<CComboUI>(*this, kMacroModeCombo, DUI_CTR_COMBO);
    m_pMacroCycleLayout = FindAs<CContainerUI>(*this, kMacroCycleLayout, DUI_CTR_CONTAINER);
    m_pMacroCycleEdit = FindAs<CEditUI>(*this, kMacroCycleEdit, DUI_CTR_EDIT);
    m_pGunKeyCombo = FindAs<CComboUI>(*this, kGunKeyCombo, DUI_CTR_COMBO);
    m_pComboKeyCombo = FindAs<CComboUI>(*this, kComboKeyCombo, DUI_CTR_COMBO);
}

// The old rows go first because a row's position is the macro number stored in value1; leftovers
// would shift the numbers. No row is selected at the end, so a refill does not pick a macro for
// the user.
void CKeySetControlUI::SetMacroList(const std::vector<std::wstring>& names) {
    if (!m_pMacroCombo) {
        return;
    }
    m_pMacroCombo->RemoveAll();
    for (const std::wstring& name : names) {
        AddMacroItem(name);
    }
    m_pMacroCombo->SelectItem(-1, false, false);
}

void CKeySetControlUI::AddMacroItem(std::wstring_view name) {
    if (!m_pMacroCombo) {
        return;
    }
    // The panel keeps no pointer to the row; later calls reach it by its index in the combo.
    auto* row = new CListLabelElementUI();
    row->SetText(name);
    row->SetFixedHeight(kMacroRowHeight);
    m_pMacroCombo->Add(row);
}

// Removing a row moves the later ones up by one, so a record that stores a later position then
// points at a different macro. The stored records are not adjusted here.
void CKeySetControlUI::RemoveMacroItem(int row) {
    if (!m_pMacroCombo || row < 0 || row >= m_pMacroCombo->GetCount()) {
        return;
    }
    m_pMacroCombo->RemoveAt(row);
}

void CKeySetControlUI::SetMacroItemText(int row, std::wstring_view name) {
    if (!m_pMacroCombo || row < 0 || name.empty()) {
        return;
    }
    if (CControlUI* item = m_pMacroCombo->GetItemAt(row)) {
        item->SetText(name);
        // The text was changed on the row and not on the combo, so the combo is asked to repaint
        // as well.
        m_pMacroCombo->Invalidate();
    }
}

// Rows are hidden, not removed, so row indexes stay the same and FindFunctionRow still finds them.
// This method only hides: a later call with another kind does not bring the rows back. The combo
// must already be known, so InitControls comes first.
void CKeySetControlUI::SetFunctionFilter(int kind) {
    m_nDeviceKind = kind;
    if (kind != 1 || !m_pFunctionCombo) {
        return;
    }
    for (int id : {KEYSET_FUNCTION_DPI, KEYSET_FUNCTION_GUN_KEY}) {
        for (int row = 0; row < m_pFunctionCombo->GetCount(); ++row) {
            if (GetFunctionIdAt(row) == id) {
                m_pFunctionCombo->GetItemAt(row)->SetVisible(false);
            }
        }
    }
}

// The default has to be stored before ShowFunction runs, because that compares the record with
// m_default to decide whether page 0 is shown.
void CKeySetControlUI::SetKeyFunction(const KeyListEntry& entry) {
    m_current = entry.current;
    m_default = entry.defaults;
    ShowFunction(m_current);
}

// GetKeyFunction takes the keyboard usage from the record stored here, since the key edit holds
// only display text.
void CKeySetControlUI::SetCurrentFunction(const KeyAssignment& record) {
    m_current = record;
}

// The record equals the default, so page 0 opens while m_current is left as it was. The default
// becomes current only when GetKeyFunction next runs and finds function 0 selected.
void CKeySetControlUI::ShowDefaultFunction() {
    ShowFunction(m_default);
}

// Goes back to the stored record; widget edits that GetKeyFunction has not yet taken are not part
// of it.
void CKeySetControlUI::ShowCurrentFunction() {
    ShowFunction(m_current);
}

void CKeySetControlUI::SelectComboRow(CComboUI* combo, int row) const {
    if (combo) {
        combo->SelectItem(row, false, false);
    }
}

void CKeySetControlUI::SetEditNumber(CEditUI* edit, int value) const {
    if (edit) {
        edit->SetText(std::to_wstring(value));
    }
}

// A missing edit reads as 0, the same as text without a leading number. The range is not checked
// here; GetKeyFunction masks the result to the bits the record has room for.
int CKeySetControlUI::ReadEditNumber(CEditUI* edit) const {
    return edit ? ReadDecimal(edit->GetText()) : 0;
}

// Without the combo the count is 0, so every macro record is shown as one whose macro does not
// exist.
int CKeySetControlUI::MacroRowCount() const {
    return m_pMacroCombo ? m_pMacroCombo->GetCount() : 0;
}

// Fills the keyboard or the combo-key widgets from one record and returns the id of the page to
// open. Here value1 is the modifier and value2 the key usage. It can also change m_current, see
// the branch for unknown usages.
int CKeySetControlUI::ShowKeyboardRecord(const KeyAssignment& record) {
    if (record.value1 == 0) {
        // Without a modifier the search starts at row 0, so it also covers the rows ahead of
        // KeyCodeFirstPlainKeyRow. The row found also indexes KeyCodeTextIds, so the two tables
        // must keep the same order.
        const int row = FindKeyCodeRowByUsage(record.value2, 0);
        if (row >= 0) {
            SetModifierIndex(0);
            SetKeyboardKeyText(KeyCodeTextIds[row]);
        } else {
            // A usage no table row names: show nothing and forget it, so applying the page
            // does not send a key the panel cannot show.
            SetModifierIndex(-1);
            if (m_pKeyboardTextEdit) {
                m_pKeyboardTextEdit->SetText(L"");
            }
            // The whole record is copied before its values are cleared, so the type stays a
            // keyboard key. This replaces the current record even if ShowFunction was given some
            // other one.
            m_current = record;
            m_current.value1 = 0;
            m_current.value2 = 0;
        }
        return KEYSET_FUNCTION_KEYBOARD;
    }
    // Right Ctrl as the only modifier marks a combo key, so such a record opens the combo page and
    // not the keyboard page. If no table row matches, the page still opens and its combo keeps its
    // selection.
    if (record.value1 == KEY_MODIFIER_RCTRL) {
        const int comboRow = FindTableRowByValues(ComboKeyTable, record);
        if (comboRow >= 0) {
            SelectComboRow(m_pComboKeyCombo, comboRow);
        }
        return KEYSET_FUNCTION_COMBO_KEY;
    }
    if (record.value1 > KEY_MODIFIER_RWIN) {
        return KEYSET_FUNCTION_KEYBOARD;
    }
    // The formula folds eight rows onto options 1 to 4. Row 2 gives 3 % 5 + 3 / 5 = 3, and its
    // right-hand twin, row 6, gives 7 % 5 + 7 / 5 = 2 + 1 = 3. A value without a row selects
    // option 0.
    const int modifierRow = FindModifierRow(record.value1);
    // Either hand's modifier maps to the same option: rows 0 to 3 are the left keys, rows 4 to
    // 7 the right ones.
    SetModifierIndex(modifierRow >= 0 ? (modifierRow + 1) % 5 + (modifierRow + 1) / 5 : 0);
    // With a modifier present, the search skips the rows before the first plain key.
    const int keyRow = FindKeyCodeRowByUsage(record.value2, KeyCodeFirstPlainKeyRow);
    if (keyRow >= 0) {
        SetKeyboardKeyText(KeyCodeTextIds[keyRow]);
    }
    return KEYSET_FUNCTION_KEYBOARD;
}

// Works in two steps: the switch fills the widgets of one page, then the end of the method makes
// that page visible. Page ids serve both as function ids and as tab indexes.
void CKeySetControlUI::ShowFunction(const KeyAssignment& shown) {
    // A copy is needed because the argument may be m_current or m_default itself; clearing the
    // type below must not reach the stored records.
    KeyAssignment record = shown;
    if (record == m_default) {
        record.type = 0;
    }
    int page = -1;
    switch (record.type) {
        case ToByte(KeyFunctionType::None):
            page = KEYSET_FUNCTION_DEFAULT;
            break;
        case ToByte(KeyFunctionType::MouseButton): {
            page = KEYSET_FUNCTION_MOUSE_BUTTON;
            const int row = FindTableRowByValues(MouseKeyTable, record);
            if (row >= 0) {
                SelectComboRow(m_pMouseKeyCombo, row);
            }
            break;
        }
        case ToByte(KeyFunctionType::Swing):
            // value1 packs delay and speed. In value2 the top bit is the row of the swing combo
            // and the low seven bits are the count: 0x85 shows count 5 with row 1, and 0x05 shows
            // count 5 with row 0.
            page = KEYSET_FUNCTION_SWING;
            SetEditNumber(m_pSwingDelayEdit, DelayOf(record.value1));
            SetEditNumber(m_pSwingSpeedEdit, SpeedOf(record.value1));
            if ((record.value2 & 0x80) != 0) {
                SetEditNumber(m_pSwingCountEdit, record.value2 & 0x7F);
                SelectComboRow(m_pSwingCombo, 1);
            } else {
                SetEditNumber(m_pSwingCountEdit, record.value2);
                SelectComboRow(m_pSwingCombo, 0);
            }
            break;
        case ToByte(KeyFunctionType::Wheel):
            page = KEYSET_FUNCTION_WHEEL;
            SetEditNumber(m_pWheelDelayEdit, DelayOf(record.value1));
            SetEditNumber(m_pWheelSpeedEdit, SpeedOf(record.value1));
            if ((record.value2 & 0x80) != 0) {
                // Row 1 of the wheel stores the count as a negative signed byte, unlike the
                // swing's plain flag bit. 0xFD has the low bits 125, and 128 - 125 shows 3.
                SetEditNumber(m_pWheelCountEdit, 128 - (record.value2 & 0x7F));
                SelectComboRow(m_pWheelCombo, 1);
            } else {
                SetEditNumber(m_pWheelCountEdit, record.value2);
                SelectComboRow(m_pWheelCombo, 0);
            }
            break;
        case ToByte(KeyFunctionType::DpiSwitch): {
            page = KEYSET_FUNCTION_DPI;
            const int row = FindTableRowByValues(DpiKeyTable, record);
            if (row >= 0) {
                SelectComboRow(m_pDpiCombo, row);
            }
            break;
        }
        case ToByte(KeyFunctionType::Fire):
            page = KEYSET_FUNCTION_FIRE;
            SetEditNumber(m_pFireIntervalEdit, record.value1);
            SetEditNumber(m_pFireCountEdit, record.value2);
            break;
        case ToByte(KeyFunctionType::KeyboardKey):
            page = ShowKeyboardRecord(record);
            break;
        case ToByte(KeyFunctionType::MediaKey): {
            page = KEYSET_FUNCTION_MEDIA;
            const int row = FindTableRowByValues(MediaKeyTable, record);
            if (row >= 0) {
                SelectComboRow(m_pMediaCombo, row);
            }
            break;
        }
        case ToByte(KeyFunctionType::SystemKey): {
            page = KEYSET_FUNCTION_SYSTEM;
            const int row = FindTableRowByValues(SystemKeyTable, record);
            if (row >= 0) {
                SelectComboRow(m_pSystemCombo, row);
            }
            break;
        }
        case ToByte(KeyFunctionType::Macro):
            page = KEYSET_FUNCTION_MACRO;
            // value1 is the macro's row. A position past the end of the list belongs to no macro,
            // so both combos are cleared instead of showing a wrong one.
            if (record.value1 < MacroRowCount()) {
                SelectComboRow(m_pMacroCombo, record.value1);
                SelectComboRow(m_pMacroModeCombo, record.value2);
            } else {
                SelectComboRow(m_pMacroCombo, -1);
                SelectComboRow(m_pMacroModeCombo, -1);
            }
            ShowMacroCycleLayout(false);
            break;
        case ToByte(KeyFunctionType::MacroRepeat):
            page = KEYSET_FUNCTION_MACRO;
            if (record.value1 < MacroRowCount()) {
                SelectComboRow(m_pMacroCombo, record.value1);
                ShowMacroCycleLayout(true);
            } else {
                SelectComboRow(m_pMacroCombo, -1);
                SelectComboRow(m_pMacroModeCombo, -1);
                ShowMacroCycleLayout(false);
            }
            // For this type value2 is the repeat count and not a run mode, so the mode row is the
            // fixed repeat row.
            SetEditNumber(m_pMacroCycleEdit, record.value2);
            SelectComboRow(m_pMacroModeCombo, kKeySetMacroRepeatRow);
            break;
        case ToByte(KeyFunctionType::GunKey):
            page = KEYSET_FUNCTION_GUN_KEY;
            SelectComboRow(m_pGunKeyCombo, record.value1);
            break;
        case ToByte(KeyFunctionType::ComboPage):
            page = KEYSET_FUNCTION_COMBO_KEY;
            break;
        // An unknown type leaves page at -1, which FindFunctionRow answers with -1, and the
        // content is hidden.
        default:
            break;
    }
    const int row = FindFunctionRow(page);
    if (row < 0) {
        ShowKeySetLayout(false);
        return;
    }
    ShowKeySetLayout(true);
    SelectComboRow(m_pFunctionCombo, row);
    // The combo takes the row found for the function, while the tab takes the function id itself;
    // the two numbers differ when the combo lists functions in another order.
    if (m_pFunctionTabs) {
        m_pFunctionTabs->SelectItem(page, false);
    }
}

// The combo row is used directly as the table index, so the combo's rows must stand in table
// order, and count must not exceed the table's length. The type is copied along with both values.
// When false is returned, the record is untouched.
bool CKeySetControlUI::TakeTableRow(CComboUI* combo, const KeyAssignment* table, int count,
                                    KeyAssignment& record) const {
    const int row = combo ? combo->GetCurSel() : -1;
    if (row < 0 || row >= count) {
        return false;
    }
    record.type = table[row].type;
    record.value1 = table[row].value1;
    record.value2 = table[row].value2;
    return true;
}

// Starts from a copy of m_current, so whatever a page does not supply keeps its stored value; a
// table combo without a selection leaves the whole record as it was. The function comes from the
// combo row, not from the visible tab. The result becomes m_current, so a later
// ShowCurrentFunction shows what was applied.
KeyListEntry CKeySetControlUI::GetKeyFunction() {
    const int id = GetFunctionIdAt(GetFunctionSel());
    KeyAssignment record = m_current;
    switch (id) {
        case KEYSET_FUNCTION_MOUSE_BUTTON:
            TakeTableRow(m_pMouseKeyCombo, MouseKeyTable.data(), MouseKeyTableCount, record);
            break;
        case KEYSET_FUNCTION_DPI:
            TakeTableRow(m_pDpiCombo, DpiKeyTable.data(), DpiKeyTableCount, record);
            break;
        case KEYSET_FUNCTION_MEDIA:
            TakeTableRow(m_pMediaCombo, MediaKeyTable.data(), MediaKeyTableCount, record);
            break;
        case KEYSET_FUNCTION_SYSTEM:
            TakeTableRow(m_pSystemCombo, SystemKeyTable.data(), SystemKeyTableCount, record);
            break;
        case KEYSET_FUNCTION_COMBO_KEY:
            TakeTableRow(m_pComboKeyCombo, ComboKeyTable.data(), ComboKeyTableCount, record);
            break;
        case KEYSET_FUNCTION_SWING: {
            record.type = ToByte(KeyFunctionType::Swing);
            // Delay and speed have four bits each, and larger input wraps: a typed 20 is stored as
            // 20 & 15 = 4.
            record.value1 = PackDelaySpeed(ReadEditNumber(m_pSwingDelayEdit) & 15,
                                           ReadEditNumber(m_pSwingSpeedEdit) & 15);
            const int count = ReadEditNumber(m_pSwingCountEdit);
            const int choice = m_pSwingCombo ? m_pSwingCombo->GetCurSel() : -1;
            // Reverse of the swing case in ShowFunction: count 5 gives 0x85 for row 1 and 0x05 for
            // row 0. The count has seven bits, so 200 in row 0 becomes 72. With no row selected,
            // value2 keeps its earlier content.
            if (choice == 1) {
                record.value2 = LowByte(count | 0x80);
            } else if (choice == 0) {
                record.value2 = LowByte(count & 0x7F);
            }
            break;
        }
        case KEYSET_FUNCTION_WHEEL: {
            record.type = ToByte(KeyFunctionType::Wheel);
            record.value1 = PackDelaySpeed(ReadEditNumber(m_pWheelDelayEdit) & 15,
                                           ReadEditNumber(m_pWheelSpeedEdit) & 15);
            const int count = ReadEditNumber(m_pWheelCountEdit);
            const int choice = m_pWheelCombo ? m_pWheelCombo->GetCurSel() : -1;
            if (choice == 1) {
                // Counts 1 to 128 come back unchanged in ShowFunction. For 3 this is 125 | 0x80 =
                // 0xFD, the byte form of -3.
                record.value2 = LowByte((128 - count) | 0x80);
            } else if (choice == 0) {
                record.value2 = LowByte(count & 0x7F);
            }
            break;
        }
        case KEYSET_FUNCTION_FIRE:
            record.type = ToByte(KeyFunctionType::Fire);
            record.value1 = LowByte(ReadEditNumber(m_pFireIntervalEdit));
            record.value2 = LowByte(ReadEditNumber(m_pFireCountEdit));
            break;
        case KEYSET_FUNCTION_KEYBOARD: {
            record.type = ToByte(KeyFunctionType::KeyboardKey);
            // No selected option (-1) and option 0 both store 0. Options 1 to 4 store one bit
            // each: 1, 2, 4 and 8, so option 3 gives 1 << 2 = 4.
            const int option = GetModifierIndex();
            record.value1 = option <= 0 ? 0 : LowByte(1 << (option - 1));
            // The usage never comes from a widget: the key-capture handler stores it with
            // SetCurrentFunction after writing the key text.
            if (!m_pKeyboardTextEdit || m_pKeyboardTextEdit->GetText().empty()) {
                record.value2 = 0;
            }
            break;
        }
        case KEYSET_FUNCTION_MACRO: {
            const int macro = m_pMacroCombo ? m_pMacroCombo->GetCurSel() : -1;
            // Without a valid macro row the record stays entirely as it was, type included, even
            // though the macro page is open.
            if (macro < 0 || macro >= MacroRowCount()) {
                break;
            }
            record.value1 = LowByte(macro);
            // A macro picked while no run mode is chosen (a key whose saved macro is gone
            // shows none) runs once, as a newly chosen macro function does: never mode 0xFF.
            int mode = GetMacroModeSel();
            if (mode < 0 && m_pMacroModeCombo && m_pMacroModeCombo->GetCount() > 0) {
                m_pMacroModeCombo->SelectItem(0, false, false);
                mode = 0;
            }
            // The row decides both the type and the meaning of value2. The repeat row with "3"
            // typed stores a MacroRepeat with count 3; row 2 stores a Macro with run mode 2.
            if (mode == kKeySetMacroRepeatRow) {
                record.type = ToByte(KeyFunctionType::MacroRepeat);
                record.value2 = LowByte(ReadEditNumber(m_pMacroCycleEdit));
            } else {
                record.type = ToByte(KeyFunctionType::Macro);
                record.value2 = LowByte(mode);
            }
            break;
        }
        case KEYSET_FUNCTION_GUN_KEY:
            record.type = ToByte(KeyFunctionType::GunKey);
            record.value1 = LowByte(m_pGunKeyCombo ? m_pGunKeyCombo->GetCurSel() : -1);
            record.value2 = 0;
            break;
        default:
            // Function 0 and a row without a usable id both end here, so applying them puts the
            // key back to its default.
            record = m_default;
            break;
    }
    m_current = record;
    return KeyListEntry{m_current, m_default};
}

// Changes widgets only; m_current and m_default stay as they are. The swing and wheel inputs, the
// function combo and the keyboard key text are not reset.
void CKeySetControlUI::ResetInputs() {
    for (CComboUI* combo : {m_pMouseKeyCombo, m_pDpiCombo, m_pMediaCombo, m_pSystemCombo,
                            m_pMacroCombo, m_pMacroModeCombo, m_pGunKeyCombo, m_pComboKeyCombo}) {
        SelectComboRow(combo, 0);
    }
    if (m_pFireIntervalEdit) {
        m_pFireIntervalEdit->SetText(L"50");
    }
    if (m_pFireCountEdit) {
        m_pFireCountEdit->SetText(L"2");
    }
    if (m_pMacroCycleEdit) {
        m_pMacroCycleEdit->SetText(L"1");
    }
}

void CKeySetControlUI::ShowKeySetLayout(bool show) {
    if (m_pKeySetLayout) {
        m_pKeySetLayout->SetVisible(show);
    }
}

int CKeySetControlUI::GetFunctionSel() const {
    return m_pFunctionCombo ? m_pFunctionCombo->GetCurSel() : -1;
}

// The range check comes first because the item is dereferenced below.
int CKeySetControlUI::GetFunctionIdAt(int row) const {
    if (!m_pFunctionCombo || row < 0 || row >= m_pFunctionCombo->GetCount()) {
        return -1;
    }
    const std::wstring data = m_pFunctionCombo->GetItemAt(row)->GetUserData();
    // The fallback is -1 because 0 is a real function id; unreadable user data must not pass for
    // the default function.
    return data.empty() ? -1 : ParseInt(data, -1);
}

int CKeySetControlUI::FindFunctionRow(int id) const {
    // Negative ids are refused up front: GetFunctionIdAt answers -1 for a row without an id, so a
    // search for -1 would otherwise match such a row.
    if (!m_pFunctionCombo || id < 0) {
        return -1;
    }
    for (int row = 0; row < m_pFunctionCombo->GetCount(); ++row) {
        if (GetFunctionIdAt(row) == id) {
            return row;
        }
    }
    return -1;
}

// Switches the page only; the function combo and m_current are not touched, so the record changes
// when GetKeyFunction is called.
void CKeySetControlUI::SelectFunctionTab(int id) {
    if (m_pFunctionTabs) {
        m_pFunctionTabs->SelectItem(id, false);
    }
    // The user chose the macro function: a run mode that nothing has chosen yet starts at the
    // first one ("run once"), so the row is never blank and the key never gets run mode 0xFF.
    if (id == KEYSET_FUNCTION_MACRO && m_pMacroModeCombo && m_pMacroModeCombo->GetCurSel() < 0 &&
        m_pMacroModeCombo->GetCount() > 0) {
        m_pMacroModeCombo->SelectItem(0, false, false);
    }
}

int CKeySetControlUI::GetMacroModeSel() const {
    return m_pMacroModeCombo ? m_pMacroModeCombo->GetCurSel() : -1;
}

// The visibility is not tied to the run-mode combo, whose selections made here are silent, so
// ShowFunction sets both.
void CKeySetControlUI::ShowMacroCycleLayout(bool show) {
    if (m_pMacroCycleLayout) {
        m_pMacroCycleLayout->SetVisible(show);
    }
}

// The label serves as a translator: in resource mode it takes the id as its text and gives back
// the language text. An empty id clears the edit. Only display text is written, but it matters
// later, because GetKeyFunction drops the usage when the edit is empty.
void CKeySetControlUI::SetKeyboardKeyText(std::wstring_view textId) {
    CControlUI* probe = FindSubControl(kTextProbe);
    if (!probe || !m_pKeyboardTextEdit) {
        return;
    }
    probe->SetResourceText(true);
    probe->SetText(textId);
    m_pKeyboardTextEdit->SetText(textId.empty() ? std::wstring() : probe->GetText());
}

// The const_cast is there only to call FindSubControl from a const method. Any index may be
// passed; one whose name the layout lacks gives null.
COptionUI* CKeySetControlUI::ModifierOption(int index) const {
    CControlUI* control = const_cast<CKeySetControlUI*>(this)->FindSubControl(
        kModifierPrefix + std::to_wstring(index));
    return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

// All options are cleared first, so at most one ends up selected. Index -1 needs no special case:
// it asks for "key_ComBox_check_-1", and when the layout has no such control, nothing is selected.
void CKeySetControlUI::SetModifierIndex(int index) {
    for (int i = 0; i < kModifierOptionCount; ++i) {
        if (COptionUI* option = ModifierOption(i)) {
            option->Selected(false, false);
        }
    }
    if (COptionUI* option = ModifierOption(index)) {
        option->Selected(true, false);
    }
}

// Returns the lowest selected index, or -1 when none is selected; GetKeyFunction treats -1 like
// option 0.
int CKeySetControlUI::GetModifierIndex() const {
    for (int i = 0; i < kModifierOptionCount; ++i) {
        const COptionUI* option = ModifierOption(i);
        if (option && option->IsSelected()) {
            return i;
        }
    }
    return -1;
}

// The default button is not in this group and keeps its state.
void CKeySetControlUI::EnableSaveButtons(bool enable) {
    for (CButtonUI* button : {m_pSaveButton, m_pCancelButton, m_pProfileSaveButton}) {
        if (button) {
            button->SetEnabled(enable);
        }
    }
}
