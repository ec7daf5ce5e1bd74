/*
 * Turns a captured key press into a key assignment for the editing panel: FindCapturedKey resolves
 * the scan code to a table row, and ApplyCapturedKey merges that row with what the panel already
 * holds. Two separate helpers look for a sole left-button key and put a byte count into a text.
 */
#include "ondrel/shell/KeyCommands.h"

#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/ScanCodeTable.h"

namespace {

constexpr std::uint8_t kKeyboardKeyType = 0x20;
constexpr std::uint8_t kMouseButtonType = 0x10;

bool IsLeftButton(const KeyAssignment& a) {
    return a.type == kMouseButtonType && a.value1 == 1 && a.value2 == 0;
}

}  // namespace

std::optional<CapturedKey> FindCapturedKey(std::uint32_t scanCode, std::uint32_t flags) {
    // Only bit 0 of the flags takes part in the match.
    const std::uint8_t extended = flags & 1u;
    for (int i = 0; i < ScanCodeTableCount; ++i) {
        const ScanCodeRow& row = ScanCodeTable[i];
        if (row.scanCode != scanCode || row.extended != extended) {
            continue;
        }
        // The tables run in parallel by index, so a row past the end of KeyCodeTable, or of
        // another type, yields no key.
        if (i >= KeyCodeTableCount || KeyCodeTable[i].type != kKeyboardKeyType) {
            return std::nullopt;
        }
        CapturedKey key;
        key.row = i;
        key.assignment = KeyCodeTable[i];
        key.nameId = KeyCodeTextIds[i];
        return key;
    }
    return std::nullopt;
}

void ApplyCapturedKey(CKeySetControlUI& panel, CapturedKey key) {
    if (key.row >= 0 && key.row < KeyCodeModifierRowCount) {
        // Rows 0-3 are the left-hand Ctrl, Shift, Alt, Win and rows 4-7 the right-hand ones;
        // both hands select the same option 1 to 4.
        const int i = key.row;
        // Row 2 gives 3 % 5 + 3 / 5 = 3, and row 6 gives 7 % 5 + 7 / 5 = 3 as well.
        panel.SetModifierIndex((i + 1) % 5 + (i + 1) / 5);
        panel.SetKeyboardKeyText(L"");
    } else {
        if (panel.GetModifierIndex() == -1) {
            panel.SetModifierIndex(0);
        } else {
            // With any index but -1 the record's value1 is kept and the key supplies only type and
            // value2; it must be read before SetCurrentFunction replaces the record.
            key.assignment.value1 = panel.GetCurrentRecord().value1;
        }
        panel.SetKeyboardKeyText(key.nameId);
    }
    KeyAssignment record;
    record.type = key.assignment.type;
    record.value1 = key.assignment.value1;
    record.value2 = key.assignment.value2;
    panel.SetCurrentFunction(record);
}

bool IsOnlyLeftButtonKey(const std::vector<KeyListEntry>& list, int n) {
    if (n < 0 || n >= static_cast<int>(list.size()) || !IsLeftButton(list[n].current)) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (i != n && IsLeftButton(list[i].current)) {
            return false;
        }
    }
    return true;
}

std::wstring FormatMacroOverflowText(const std::wstring& format, int bytes) {
    std::wstring text = format;
    const std::size_t at = text.find(L"%d");
    // Only the first "%d" is replaced; a text without one comes back unchanged.
    if (at != std::wstring::npos) {
        text.replace(at, 2, std::to_wstring(bytes));
    }
    return text;
}
