#pragma once
// The key assignment panel of the keyboard and mouse pages. It holds the current and the
// default assignment of the key the user selected, shows the current one in the widgets of its
// function (one tab page per function id), and builds an assignment back from the widgets when
// the user applies a change. No device access: the page pushes entries in, the main window's
// handlers call the operations below. Built from the layout
// "XML\CustomControlXML\KeySetControl.xml", whose root element is this panel.
//
// Every operation that needs a child control the layout lacks does nothing (getters return
// -1 or the stored record). Every selection the panel makes is silent (no notification).
// UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ondrel/editors/KeyAssignment.h"
#include "platform/ui/CHorizontalLayoutUI.h"

namespace platform::ui {
class CComboUI;
class CEditUI;
class CTabLayoutUI;
class CButtonUI;
class CContainerUI;
class COptionUI;
}  // namespace platform::ui

// Function ids: the user data of the function-combo rows and the tab page index of each.
enum KeySetFunctionId : int {
    KEYSET_FUNCTION_DEFAULT = 0,
    KEYSET_FUNCTION_MOUSE_BUTTON = 1,
    KEYSET_FUNCTION_SWING = 2,
    KEYSET_FUNCTION_WHEEL = 3,
    KEYSET_FUNCTION_DPI = 4,
    KEYSET_FUNCTION_FIRE = 5,
    KEYSET_FUNCTION_KEYBOARD = 6,
    KEYSET_FUNCTION_MEDIA = 7,
    KEYSET_FUNCTION_SYSTEM = 8,
    KEYSET_FUNCTION_MACRO = 9,
    KEYSET_FUNCTION_GUN_KEY = 10,
    KEYSET_FUNCTION_COMBO_KEY = 11,
};

// The run-mode row that repeats a macro a number of times (rows 0 to 3 are the run modes).
inline constexpr int kKeySetMacroRepeatRow = 4;

class CKeySetControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    // Looks up the child controls by name; a missing one stays null. Call once after the
    // layout is built, before any other operation.
    void InitControls();

    // Refills the macro combo with one row per name, in macro-list order (the row is the macro
    // position a macro assignment stores), and selects no row.
    void SetMacroList(const std::vector<std::wstring>& names);
    void AddMacroItem(std::wstring_view name);
    // -1 is ignored.
    void RemoveMacroItem(int row);
    // -1 and an empty name are ignored.
    void SetMacroItemText(int row, std::wstring_view name);

    // kind: DeviceKind of the page; the keyboard (1) offers no DPI switch and no gun key, so
    // their function rows are hidden.
    void SetFunctionFilter(int kind);
    int GetDeviceKind() const { return m_nDeviceKind; }
    void SetOwnerWindow(platform::ui::HWND window) { m_hOwner = window; }
    platform::ui::HWND GetOwnerWindow() const { return m_hOwner; }

    // Stores current and default, then shows the current record.
    void SetKeyFunction(const KeyListEntry& entry);
    // Stores the record as current without touching the widgets (the key-capture handler).
    void SetCurrentFunction(const KeyAssignment& record);
    // Shows one record: its function row and tab page and its values; a record equal to the
    // default shows as function 0. A record with no page (or whose row the combo lacks) hides
    // the panel content.
    void ShowFunction(const KeyAssignment& record);
    void ShowDefaultFunction();
    void ShowCurrentFunction();
    // Builds a record from the selected function and its widgets, stores it as current and
    // returns (current, default).
    KeyListEntry GetKeyFunction();
    const KeyAssignment& GetCurrentRecord() const { return m_current; }
    const KeyAssignment& GetDefaultRecord() const { return m_default; }

    // Row 0 in every table combo; fire interval "50", fire count "2", repeat count "1".
    void ResetInputs();
    void ShowKeySetLayout(bool show);
    // Selected row of the function combo, -1 without it.
    int GetFunctionSel() const;
    // The row's function id, -1 when the row is missing or has no id.
    int GetFunctionIdAt(int row) const;
    // The first row carrying this function id, -1 when none.
    int FindFunctionRow(int id) const;
    // The function the user chose; for the macro function a run mode not chosen yet becomes
    // the first row.
    void SelectFunctionTab(int id);
    // Selected row of the run-mode combo, -1 without it.
    int GetMacroModeSel() const;
    void ShowMacroCycleLayout(bool show);
    // Shows the language text of a key's text id in the keyboard-key edit (resolved through the
    // hidden label "text_test"); nothing without the label or the edit.
    void SetKeyboardKeyText(std::wstring_view textId);
    // Modifier options 0 (none), 1 Ctrl, 2 Shift, 3 Alt, 4 Win; -1 leaves all unselected.
    void SetModifierIndex(int index);
    int GetModifierIndex() const;
    void EnableSaveButtons(bool enable);

private:
    platform::ui::COptionUI* ModifierOption(int index) const;
    void SelectComboRow(platform::ui::CComboUI* combo, int row) const;
    void SetEditNumber(platform::ui::CEditUI* edit, int value) const;
    int ReadEditNumber(platform::ui::CEditUI* edit) const;
    // Value 1 and 2 of the table row selected in a combo; false (record kept) without a row.
    bool TakeTableRow(platform::ui::CComboUI* combo, const KeyAssignment* table, int count,
                      KeyAssignment& record) const;
    int ShowKeyboardRecord(const KeyAssignment& record);
    int MacroRowCount() const;

    KeyAssignment m_current{};
    KeyAssignment m_default{};
    platform::ui::HWND m_hOwner = nullptr;
    int m_nDeviceKind = 0;

    platform::ui::CContainerUI* m_pKeySetLayout = nullptr;
    platform::ui::CComboUI* m_pFunctionCombo = nullptr;
    platform::ui::CTabLayoutUI* m_pFunctionTabs = nullptr;
    platform::ui::CButtonUI* m_pDefaultButton = nullptr;
    platform::ui::CButtonUI* m_pSaveButton = nullptr;
    platform::ui::CButtonUI* m_pCancelButton = nullptr;
    platform::ui::CButtonUI* m_pProfileSaveButton = nullptr;
    platform::ui::CComboUI* m_pMouseKeyCombo = nullptr;
    platform::ui::CComboUI* m_pSwingCombo = nullptr;
    platform::ui::CEditUI* m_pSwingCountEdit = nullptr;
    platform::ui::CEditUI* m_pSwingDelayEdit = nullptr;
    platform::ui::CEditUI* m_pSwingSpeedEdit = nullptr;
    platform::ui::CComboUI* m_pWheelCombo = nullptr;
    platform::ui::CEditUI* m_pWheelCountEdit = nullptr;
    platform::ui::CEditUI* m_pWheelDelayEdit = nullptr;
    platform::ui::CEditUI* m_pWheelSpeedEdit = nullptr;
    platform::ui::CComboUI* m_pDpiCombo = nullptr;
    platform::ui::CEditUI* m_pFireIntervalEdit = nullptr;
    platform::ui::CEditUI* m_pFireCountEdit = nullptr;
    platform::ui::CEditUI* m_pKeyboardTextEdit = nullptr;
    platform::ui::CComboUI* m_pMediaCombo = nullptr;
    platform::ui::CComboUI* m_pSystemCombo = nullptr;
    platform::ui::CComboUI* m_pMacroCombo = nullptr;
    platform::ui::CComboUI* m_pMacroModeCombo = nullptr;
    platform::ui::CContainerUI* m_pMacroCycleLayout = nullptr;
    platform::ui::CEditUI* m_pMacroCycleEdit = nullptr;
    platform::ui::CComboUI* m_pGunKeyCombo = nullptr;
    platform::ui::CComboUI* m_pComboKeyCombo = nullptr;
};

// The names the panel looks up in its layout, for the layout checks.
const std::vector<std::wstring>& KeySetControlChildNames();
