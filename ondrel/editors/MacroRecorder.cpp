/*
 * Turns keyboard and mouse hook messages into event rows of the model. Both handlers drop repeats,
 * look the input up in a table, and then either rewrite the selected row (Replace) or pass a new
 * event to AddRow, which places it and works out the delays. StartRecording comes first, because
 * it sets the delay mode and the tick from which the first measured delay counts. A row's delay is
 * the wait after its event, so it is filled in when the next event arrives. InsertMouseEvent
 * stands apart: it builds a row from chosen values, without the repeat filters or the clock.
 */
#include "ondrel/editors/MacroRecorder.h"

#include <array>
#include <climits>
#include <cwctype>

#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyTableLookup.h"
#include "ondrel/editors/MacroTables.h"
#include "platform/base/Clock.h"
#include "platform/input/KeyMap.h"

namespace {

using platform::input::KeyHookRecord;
using platform::input::MouseHookRecord;

// The last key pressed and not yet released; all zero means none. The extended flag is part of the
// identity because keys such as left and right Ctrl share a scan code.
struct KeyFilter {
    std::uint32_t scanCode = 0;
    std::uint32_t extended = 0;
};

// One record per handler, shared by every recorder and never reset by a recording, so a key
// still held when a recording ends has its next press dropped in the next one.
std::array<KeyFilter, 4> g_keyFilters;
std::array<std::uint32_t, 4> g_lastMouseMessages;

// The placement's value is the array index, so a new placement needs both arrays above to grow
// with it.
std::size_t FilterIndex(MacroPlacement placement) { return static_cast<std::size_t>(placement); }

// Windows sends the "sys" form for keys pressed while Alt is held. Any other message is taken as a
// release by the caller.
bool IsPress(std::uint32_t message) {
    return message == platform::input::kWmKeyDown || message == platform::input::kWmSysKeyDown;
}

// wcstoul: blanks, a sign, digits; a minus negates modulo 2^32; overflow gives the maximum.
std::uint32_t ParseUnsignedLong(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        // Clamping after each digit keeps the 64-bit value from overflowing on long input, and the
        // flag remembers that it happened. Overflow wins over the minus sign: "-5000000000" gives
        // 4294967295, while "-1" reaches the same value by negation.
        if (value > UINT32_MAX) {
            overflow = true;
            value = UINT32_MAX;
        }
        ++i;
    }
    if (overflow) {
        return UINT32_MAX;
    }
    const std::uint32_t result = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

void SetEventIdentity(Json::Value& event, int type, int button, bool down) {
    event["Action"] = down ? "down" : "up";
    event["Button"] = button;
    event["Type"] = type;
}

}  // namespace

void MacroRecorder::ResetFiltersForTesting() {
    g_keyFilters = {};
    g_lastMouseMessages = {};
}

// Returns the text the delay edit should now show, or nothing when it can stay as it is.
std::optional<std::wstring> MacroRecorder::StartRecording(int delayMode, const std::wstring& fixedDelayEditText) {
    delayMode_ = delayMode;
    lastEventTick_ = platform::GetClock().GetTickCount();
    if (delayMode == static_cast<int>(MacroDelayMode::Fixed)) {
        return ReadFixedDelay(fixedDelayEditText);
    }
    return std::nullopt;
}

std::optional<std::wstring> MacroRecorder::ReadFixedDelay(const std::wstring& editText) {
    std::uint32_t value = ParseUnsignedLong(editText);
    // Compared before the clamp, so typing 70000 while the delay is already 65535 still returns
    // "65535" to correct the edit. Text without digits reads as 0, and "-1" ends up as 65535.
    if (value == static_cast<std::uint32_t>(fixedDelay_)) {
        return std::nullopt;
    }
    if (value > static_cast<std::uint32_t>(kMaxDelay)) {
        value = kMaxDelay;
    }
    fixedDelay_ = static_cast<int>(value);
    return std::to_wstring(fixedDelay_);
}

bool MacroRecorder::OnKeyboardEvent(MacroPlacement placement, std::uint32_t message, const KeyHookRecord& record) {
    const std::uint32_t scanCode = record.scanCode;
    const std::uint32_t extended = record.flags & platform::input::kLlkhfExtended;
    const bool press = IsPress(message);
    if (placement == MacroPlacement::Replace && model_.SelectedRow() < 0) {
        return false;
    }

    KeyFilter& filter = g_keyFilters[FilterIndex(placement)];
    // Only the latest press is remembered. With A held and then B pressed, the filter holds B;
    // releasing A is still recorded and leaves B in the filter.
    if (press) {
        if (filter.scanCode == scanCode && filter.extended == extended) {
            return false;  // auto-repeat of a held key
        }
        filter = {scanCode, extended};
    } else if (filter.scanCode == scanCode && filter.extended == extended) {
        filter = {};
    }

    const int row = FindRowByScanCode(scanCode, extended != 0);
    if (row < 0) {
        return false;
    }
    const KeyAssignment& key = KeyCodeTable[row];
    int type = 0;
    int button = 0;
    // value2 takes precedence when a row has both values.
    if (key.value2 != 0) {
        type = kMacroTypeKeyboardKey;
        button = key.value2;
    } else if (key.value1 != 0) {
        type = kMacroTypeModifierKey;
        button = key.value1;
    }

    if (placement == MacroPlacement::Replace) {
        // Only the key is exchanged: the row keeps its "Action" and "Delay", so a "down" row stays
        // "down" even when a release arrives here.
        MacroRowData& selected = model_.Rows()[model_.SelectedRow()];
        Json::Value event;
        ParseMacroEvent(selected.eventText, event);
        event["Button"] = button;
        event["Type"] = type;
        selected.eventText = WriteMacroEventText(event);
        return true;
    }
    Json::Value event(Json::objectValue);
    SetEventIdentity(event, type, button, press);
    return AddRow(placement, std::move(event));
}

bool MacroRecorder::OnMouseEvent(MacroPlacement placement, std::uint32_t message, const MouseHookRecord& record,
                                 std::optional<ScreenRect> stopButton) {
    if (placement == MacroPlacement::Replace && model_.SelectedRow() < 0) {
        return false;
    }
    int tableRow = -1;
    for (int row = 0; row < 6; ++row) {
        if (MouseMessageTable[row].message == message) {
            tableRow = row;
            break;
        }
    }
    // All X buttons share one pair of messages, so the button is read from the high word of
    // mouseData. Rows 6 and 7 are XButton2 down and up, 8 and 9 XButton1; XButton1 up gives 8 + 1
    // = 9.
    if (tableRow < 0 && (message == platform::input::kWmXButtonDown || message == platform::input::kWmXButtonUp)) {
        const std::uint32_t xButton = record.mouseData >> 16;
        const int first = xButton == platform::input::kXButton2 ? 6 : (xButton == platform::input::kXButton1 ? 8 : -1);
        if (first >= 0) {
            tableRow = first + (message == platform::input::kWmXButtonUp ? 1 : 0);
        }
    }
    if (tableRow < 0) {
        return false;
    }
    const MouseMessageRow& entry = MouseMessageTable[tableRow];

    std::uint32_t& lastMessage = g_lastMouseMessages[FilterIndex(placement)];
    if (message == lastMessage) {
        return false;
    }
    // Messages without a table row have returned by now, so they do not disturb the repeat test.
    // The click on the stop button is stored as well.
    lastMessage = message;

    if ((message == platform::input::kWmLButtonDown || message == platform::input::kWmLButtonUp) && stopButton &&
        stopButton->Contains(record.x, record.y)) {
        return false;  // the click that stops the recording
    }

    // The table packs two things in one byte: the low seven bits are the type, kMacroDownBit tells
    // press from release.
    const int type = entry.macroType & 0x7F;
    const bool down = (entry.macroType & kMacroDownBit) != 0;
    if (placement == MacroPlacement::Replace) {
        MacroRowData& selected = model_.Rows()[model_.SelectedRow()];
        Json::Value event;
        ParseMacroEvent(selected.eventText, event);
        event["Button"] = entry.buttonBit;
        event["Type"] = type;
        selected.eventText = WriteMacroEventText(event);
        return true;
    }
    Json::Value event(Json::objectValue);
    SetEventIdentity(event, type, entry.buttonBit, down);
    return AddRow(placement, std::move(event));
}

bool MacroRecorder::AddRow(MacroPlacement placement, Json::Value event) {
    std::vector<MacroRowData>& rows = model_.Rows();
    if (static_cast<int>(rows.size()) >= kMaxRecordedRows) {
        return false;
    }
    const int selected = model_.SelectedRow();
    int index = static_cast<int>(rows.size());
    int predecessor = index - 1;
    int selectAfter = index;
    switch (placement) {
    case MacroPlacement::Append:
        break;
    case MacroPlacement::Before:
        if (selected < 0) {
            return false;
        }
        // The old selected row moves down by one and stays selected, so successive events keep
        // their order in front of it. With row 2 selected, the first event lands at 2 and the next
        // at 3.
        index = selected;
        predecessor = selected - 1;
        selectAfter = selected + 1;
        break;
    case MacroPlacement::After:
        if (selected < 0) {
            return false;
        }
        // The new row becomes the selected one, so the next event follows it.
        index = selected + 1;
        predecessor = selected;
        selectAfter = selected + 1;
        break;
    case MacroPlacement::Replace:
        return false;
    }

    int handed = 0;
    switch (delayMode_) {
    case static_cast<int>(MacroDelayMode::Measured): {
        const std::uint32_t now = platform::GetClock().GetTickCount();
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32.
        const std::uint32_t elapsed = now - lastEventTick_;
        handed = elapsed >= static_cast<std::uint32_t>(kMaxDelay) ? kMaxDelay : static_cast<int>(elapsed);
        lastEventTick_ = now;
        break;
    }
    case static_cast<int>(MacroDelayMode::Fixed):
        handed = fixedDelay_;
        break;
    default:
        handed = 0;
        break;
    }

    MacroRowData row;
    if (predecessor < 0) {
        event["Delay"] = 0;
        row.delayText = L"0";
        row.eventText = WriteMacroEventText(event);
        model_.InsertRow(index, std::move(row));
    } else {
        // A measured row starts at 0 and gets its delay from the next event. A key pressed at tick
        // 1000 and released at 1080 leaves 80 on the "down" row and 0 on the "up" row.
        const bool fixed = delayMode_ == static_cast<int>(MacroDelayMode::Fixed);
        const int own = fixed ? fixedDelay_ : 0;
        event["Delay"] = std::to_string(own);
        row.delayText = std::to_wstring(own);
        row.eventText = WriteMacroEventText(event);
        model_.InsertRow(index, std::move(row));
        // The first event added leaves its predecessor alone, since that row was there before and
        // its delay is not ours to change. The reference is taken after the insertion, which may
        // move the vector's storage; the predecessor's index lies before the new row and does not
        // shift.
        if (recorded_) {
            MacroRowData& before = rows[predecessor];
            Json::Value previous;
            ParseMacroEvent(before.eventText, previous);
            previous["Delay"] = std::to_string(handed);
            before.eventText = WriteMacroEventText(previous);
            before.delayText = std::to_wstring(handed);
        }
    }
    recorded_ = true;
    // Must follow the insertion: SelectRow turns an index past the end into -1, and for Append the
    // index is valid only once the row exists.
    model_.SelectRow(selectAfter);
    return true;
}

bool MacroRecorder::InsertMouseEvent(std::uint32_t message, std::uint32_t subKind, const std::wstring& distanceText) {
    int button = 0;
    int typeByte = 0;
    bool found = false;
    for (int row = 0; row < 6; ++row) {
        if (MouseMessageTable[row].message == message) {
            button = MouseMessageTable[row].buttonBit;
            typeByte = MouseMessageTable[row].macroType;
            found = true;
            break;
        }
    }
    if (!found && (message == platform::input::kWmXButtonDown || message == platform::input::kWmXButtonUp)) {
        // The caller names the X button by subKind here, as there is no hook record to read it
        // from.
        button = subKind == 0 ? 0x10 : 0x08;
        typeByte = message == platform::input::kWmXButtonDown ? 0x81 : 0x01;
        found = true;
    }
    if (!found && message == 0x200 && subKind <= 3) {
        typeByte = MouseMessageTable[10 + subKind].macroType;
        // Keeps the low byte, so negative distances are stored in two's complement: -1 becomes
        // 255, and 300 becomes 44. The subKind test above bounds the table index to 10 through 13.
        button = ParseSignedDecimal(distanceText) & 0xFF;
        found = true;
    }
    if (!found) {
        return false;
    }
    std::vector<MacroRowData>& rows = model_.Rows();
    // Without a selection the first row counts as selected, so the event goes to index 1, or to 0
    // in an empty list.
    const int selected = model_.SelectedRow() < 0 ? 0 : model_.SelectedRow();
    const int index = rows.empty() ? 0 : selected + 1;
    Json::Value event(Json::objectValue);
    SetEventIdentity(event, typeByte & 0x7F, button, (typeByte & kMacroDownBit) != 0);
    // The fixed delay is used whatever the delay mode, and the row before keeps its own.
    event["Delay"] = std::to_string(fixedDelay_);
    MacroRowData row;
    row.eventText = WriteMacroEventText(event);
    row.delayText = std::to_wstring(fixedDelay_);
    model_.InsertRow(index, std::move(row));
    model_.SelectRow(index);
    return true;
}
