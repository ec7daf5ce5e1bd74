/*
 * Turns a key assignment, a type byte with two value bytes, into the name to show for it.
 * KeyboardFunctionName picks a lookup by type; the table lookups find a row number and use it to
 * index a separate array of text ids, so a table and its ids must keep the same row order.
 * Keyboard keys go through KeyboardKeyName, which can join several names when no single row fits.
 * KeyboardKeyOwnNameId starts from a layout index instead and returns the id untranslated. Nothing
 * is stored between calls, and an empty string means that no name was found.
 */
#include "ondrel/keyboard_headset/KeyboardKeyTexts.h"

#include <span>

#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyFunctionType.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/SystemKeyTable.h"
#include "ondrel/keyboard_headset/KeyLayoutTable.h"

namespace {

// The types as constant bytes, so that they can fill the tables below and serve as case labels in
// KeyboardFunctionName.
constexpr uint8_t kButton = ToByte(KeyFunctionType::MouseButton);
constexpr uint8_t kSwing = ToByte(KeyFunctionType::Swing);
constexpr uint8_t kWheel = ToByte(KeyFunctionType::Wheel);
constexpr uint8_t kDpi = ToByte(KeyFunctionType::DpiSwitch);
constexpr uint8_t kFire = ToByte(KeyFunctionType::Fire);
constexpr uint8_t kMouseMove = ToByte(KeyFunctionType::MouseMove);
constexpr uint8_t kKey = ToByte(KeyFunctionType::KeyboardKey);
constexpr uint8_t kMedia = ToByte(KeyFunctionType::MediaKey);
constexpr uint8_t kSystem = ToByte(KeyFunctionType::SystemKey);
constexpr uint8_t kMacro = ToByte(KeyFunctionType::Macro);
constexpr uint8_t kMacroRepeat = ToByte(KeyFunctionType::MacroRepeat);
constexpr uint8_t kFunction = ToByte(KeyFunctionType::KeyboardFunction);
constexpr uint8_t kComboPage = ToByte(KeyFunctionType::ComboPage);
constexpr uint8_t kMacroKey = ToByte(KeyFunctionType::KeyboardMacroKey);
// Types the named enum does not list: the DPI shift, the reserved 0x21, the shortcut functions,
// the show-window function and the reserved 0x50, 0x60 and 0xC0.
constexpr uint8_t kDpiShift = 0x16;
constexpr uint8_t kReserved21 = 0x21;
constexpr uint8_t kShortcut = 0x22;
constexpr uint8_t kShowWindow = 0x23;
constexpr uint8_t kReserved50 = 0x50;
constexpr uint8_t kReserved60 = 0x60;
constexpr uint8_t kReservedC0 = 0xC0;
// A modifier byte that never counts for composing by modifier: right Ctrl, the combination keys'.
constexpr uint8_t kComboModifier = KEY_MODIFIER_RCTRL;

// The first row whose type, value 1 and value 2 pass `match`, or -1.
template <typename Match>
int FirstRow(std::span<const KeyAssignment> table, Match match) {
    // The scan stops at the first match, so table order decides when several rows would pass.
    for (size_t row = 0; row < table.size(); ++row) {
        if (match(table[row])) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// Leaves the type out. Callers that depend on the type must compare it themselves.
bool SameValues(const KeyAssignment& row, const KeyAssignment& a) {
    return row.value1 == a.value1 && row.value2 == a.value2;
}

// The text of row `row` of a table's text ids, empty for -1 (or a row the ids do not reach).
std::wstring RowText(std::span<const wchar_t* const> ids, int row, const KeyTextTranslator& translate) {
    // Both checks come before the translator call, so a failed lookup never reaches the
    // translator.
    return row < 0 || static_cast<size_t>(row) >= ids.size() ? std::wstring()
                                                             : translate(ids[static_cast<size_t>(row)]);
}

// Tries a row with exactly these two values first, then builds a name from the rows that match one
// of them, and last lets a combination's own name replace the built one. An exact row returns at
// once, so the combination table is not consulted for it.
std::wstring KeyboardKeyName(const KeyAssignment& a, const KeyTextTranslator& translate) {
    // The type is not compared here, so an assignment of type 0x00 can still find its key by its
    // values.
    const int exact = FirstRow(KeyCodeTable, [&](const KeyAssignment& row) { return SameValues(row, a); });
    if (exact >= 0) {
        return translate(KeyCodeTextIds[static_cast<size_t>(exact)]);
    }
    std::wstring name;
    // Both values zero means no key. This is reached only if the key-code table has no row with
    // two zeros.
    if (a.value1 == 0 && a.value2 == 0) {
        name = translate(L"close_text");
    } else {
        // Modifier rows come first in the table, so a modifier's name precedes the key's.
        for (size_t row = 0; row < KeyCodeTable.size(); ++row) {
            const KeyAssignment& key = KeyCodeTable[row];
            const bool byKey = key.value2 == a.value2;
            const bool byModifier = key.value1 == a.value1 && a.value1 != kComboModifier;
            // A row contributes if it shares the key value or the modifier value. For values 0x01
            // and 0x06, a row with value 1 of 0x01 and a row with value 2 of 0x06 both add their
            // names, joined by a plus sign. Unlike the exact lookup, this one requires the type to
            // match.
            if (key.type == a.type && (byKey || byModifier)) {
                if (!name.empty()) {
                    name += L"+";
                }
                name += translate(KeyCodeTextIds[row]);
            }
        }
    }
    // A known combination replaces the joined name, but only if something was composed: with an
    // empty name the result stays empty even when a combination row matches.
    const int combo = FirstRow(ComboKeyTable, [&](const KeyAssignment& row) { return SameValues(row, a); });
    if (combo >= 0 && !name.empty()) {
        name = translate(ComboKeyTextIds[static_cast<size_t>(combo)]);
    }
    return name;
}

}  // namespace

// Each row shares its number with MouseFunctionTextIds, so a row added or moved here needs the
// same change there. KeyboardFunctionName also relies on the types: it finds the DPI shift by type
// alone.
const std::array<KeyAssignment, MouseFunctionTableCount> MouseFunctionTable = {{
    {0, kButton, 0x01, 0, 0},
    {1, kButton, 0x02, 0, 0},
    {2, kButton, 0x04, 0, 0},
    {3, kButton, 0x10, 0, 0},
    {4, kButton, 0x08, 0, 0},
    {5, kFire, 0x50, 0x02, 0},
    {6, kKey, 0x00, 0, 0},
    {7, kKey, 0x80, 0, 0},
    {8, kFunction, 0x02, 0, 0},
    {9, kFunction, 0x00, 0, 0},
    {10, kDpi, 0x03, 0, 0},
    {11, kDpi, 0x01, 0, 0},
    {12, kDpi, 0x02, 0, 0},
    {13, kDpiShift, 0x00, 0, 0},
    {14, kShowWindow, 0x00, 0, 0},
}};

// Rows 1 and 2 pair the button bits 0x02 and 0x04 the other way round from the mouse-key table;
// only the rows of types 0x16, 0x23 and 0xA0 are ever looked up here.
const std::array<const wchar_t*, MouseFunctionTableCount> MouseFunctionTextIds = {{
    L"mouse_key_left",
    L"mouse_key_middle",
    L"mouse_key_right",
    L"mouse_key_forward",
    L"mouse_key_back",
    L"mouse_key_fire_key",
    L"mouse_key_shortcut_key",
    L"win_key_text",
    L"mouse_key_smart_key",
    L"close_text",
    L"mouse_key_DPI_loop",
    L"mouse_key_DPI_add",
    L"mouse_key_DPI_sub",
    L"mouse_key_DPI_shift",
    L"show_window",
}};

// The row found here indexes ComboKeyTextIds directly. Value 2 of 3 gives row 3 and so the fourth
// combination text; the first nine texts there must keep this order.
const std::array<KeyAssignment, ComboIndexTableCount> ComboIndexTable = {{
    {0x21, kShortcut, 0, 0, 0},
    {0x22, kShortcut, 0, 1, 0},
    {0x23, kShortcut, 0, 2, 0},
    {0x24, kShortcut, 0, 3, 0},
    {0x25, kShortcut, 0, 4, 0},
    {0x26, kShortcut, 0, 5, 0},
    {0x27, kShortcut, 0, 6, 0},
    {0x28, kShortcut, 0, 7, 0},
    {0x29, kShortcut, 0, 8, 0},
}};

// Looks up the layout's factory function in the key-code table. An index past the layout and a
// triple without a matching row both give an empty id.
std::wstring KeyboardKeyOwnNameId(size_t index) {
    if (index >= static_cast<size_t>(kKeyLayoutRows)) {
        return {};
    }
    const uint8_t* layout = KeyLayoutTable[index];
    // All three bytes must match here, type included, so an equal value pair under another type is
    // not taken for the drawn key.
    const int row = FirstRow(KeyCodeTable, [&](const KeyAssignment& key) {
        return key.type == layout[0] && key.value1 == layout[1] && key.value2 == layout[2];
    });
    return row < 0 ? std::wstring() : std::wstring(KeyCodeTextIds[static_cast<size_t>(row)]);
}

std::wstring KeyboardFunctionName(const KeyAssignment& a, const KeyTextTranslator& translate,
                                  const std::vector<std::wstring>& macroNames) {
    // The two shared matchers differ in strictness: byValue1 ignores value 2, while byValues needs
    // both. Neither looks at the type, because the switch has already chosen a table for it.
    const auto byValue1 = [&](const KeyAssignment& row) { return row.value1 == a.value1; };
    const auto byValues = [&](const KeyAssignment& row) { return SameValues(row, a); };
    switch (a.type) {
        case 0x00:
        case kKey:
            return KeyboardKeyName(a, translate);
        case kButton:
            return RowText(MouseKeyTextIds, FirstRow(MouseKeyTable, byValue1), translate);
        case kSwing:
            // Bit 7 of value 2 gives the direction, as the sign bit of a signed byte would: 0xFF
            // names the right swing and 0x01 the left. The wheel case reads down and up in the
            // same way.
            return translate(a.value2 & 0x80 ? L"mouse_key_right_Swing" : L"mouse_key_left_Swing");
        case kWheel:
            return translate(a.value2 & 0x80 ? L"mouse_key_down_Swing" : L"mouse_key_up_Swing");
        case kDpi:
            return RowText(DpiKeyTextIds, FirstRow(DpiKeyTable, byValue1), translate);
        case kFire:
            return translate(L"mouse_key_fire_key");
        case kDpiShift:
            return RowText(MouseFunctionTextIds,
                           FirstRow(MouseFunctionTable, [](const KeyAssignment& row) { return row.type == kDpiShift; }),
                           translate);
        case kShortcut: {
            const int row = FirstRow(ComboIndexTable, byValues);
            return row < 0 ? std::wstring() : translate(ComboKeyTextIds[static_cast<size_t>(row)]);
        }
        case kShowWindow:
            // The only row of this type has both values zero, so other values give an empty name.
            return RowText(MouseFunctionTextIds, FirstRow(MouseFunctionTable, [&](const KeyAssignment& row) {
                               return row.type == a.type && SameValues(row, a);
                           }),
                           translate);
        case kMedia:
            return RowText(MediaKeyTextIds, FirstRow(MediaKeyTable, byValues), translate);
        case kSystem:
            return RowText(SystemKeyTextIds, FirstRow(SystemKeyTable, byValues), translate);
        case kMacro:
        case kMacroRepeat:
            // Value 1 is a zero-based macro index. With three names, 2 is the last that resolves
            // and 3 gives an empty name. The name is returned without translation.
            return a.value1 < macroNames.size() ? macroNames[a.value1] : std::wstring();
        case kFunction:
        case kMacroKey: {
            // The mouse-function rows are tried first and ignore value 2. They contain no row of
            // type kMacroKey, so that type always goes on to the key-code table, where both values
            // count.
            const int function = FirstRow(MouseFunctionTable, [&](const KeyAssignment& row) {
                return row.type == a.type && row.value1 == a.value1;
            });
            if (function >= 0) {
                return translate(MouseFunctionTextIds[static_cast<size_t>(function)]);
            }
            return RowText(KeyCodeTextIds, FirstRow(KeyCodeTable, [&](const KeyAssignment& row) {
                               return row.type == a.type && SameValues(row, a);
                           }),
                           translate);
        }
        // These types are listed to return an empty name; without their labels they would fall to
        // the default and show its fixed text.
        case kMouseMove:
        case kReserved21:
        case kReserved50:
        case kReserved60:
        case kComboPage:
        case kReservedC0:
            return {};
        default:
            return kUnnamedFunctionText;
    }
}
