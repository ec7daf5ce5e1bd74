// Recording captured keys and buttons into the event list, on the virtual clock.

#include <gtest/gtest.h>
#include <json/value.h>
#include <linux/input-event-codes.h>

#include <string>

#include "ondrel/editors/MacroRecorder.h"
#include "ondrel/editors/ScanCodeTable.h"
#include "platform/base/Clock.h"
#include "platform/input/Capture.h"
#include "platform/input/KeyMap.h"

namespace {

using namespace platform::input;

// Feeds key and mouse messages to a MacroRecorder and checks the rows it puts into the model's
// event list. StartRecording must come before captured input and picks how delays arise: 1
// measures them on the clock, 2 uses a fixed text and 3 adds none. Each event then passes the
// repeat filter and the row limit before its placement decides where it goes. Measured time
// belongs to the row before the new one, since a delay is the pause after an event.
// InsertMouseEvent adds rows without a recording.
Json::Value EventOf(const MacroRowData& row) {
    Json::Value event;
    EXPECT_TRUE(ParseMacroEvent(row.eventText, event));
    return event;
}

// clock_ comes before its override and model_ before recorder_, because the later member refers to
// the earlier one.
class MacroRecorderTest : public ::testing::Test {
protected:
    // The repeat filters are static and outlive a recorder, so a key left pressed by one test
    // would swallow the first press of the next unless they are reset here.
    MacroRecorderTest() : clock_(10000), scoped_(clock_), recorder_(model_) { MacroRecorder::ResetFiltersForTesting(); }

    // A key as the capture source reports it, handed to the handler of the placement.
    bool Key(std::uint32_t linuxKey, bool pressed, MacroPlacement placement = MacroPlacement::Append) {
        KeyHookRecord record;
        const std::uint32_t message = maker_.Make(linuxKey, pressed, record);
        return recorder_.OnKeyboardEvent(placement, message, record);
    }
    // Builds a mouse message in the form of the Windows low-level hook, where the side button
    // number sits in the upper 16 bits of mouseData. The rectangle is the stop button: (120, 110)
    // lies inside it, while the default (0, 0) lies outside.
    bool Button(std::uint32_t message, int x = 0, int y = 0, std::uint16_t xButton = 0,
                MacroPlacement placement = MacroPlacement::Append) {
        MouseHookRecord record;
        record.x = x;
        record.y = y;
        record.mouseData = static_cast<std::uint32_t>(xButton) << 16;
        return recorder_.OnMouseEvent(placement, message, record, ScreenRect{100, 100, 180, 130});
    }
    // Puts rows straight into the model, past the recorder. Buttons start at 100 so they cannot be
    // confused with recorded keys, and a delay still at 77 shows that the recorder left that row
    // alone.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            Json::Value event(Json::objectValue);
            event["Action"] = "down";
            event["Button"] = 100 + i;
            event["Delay"] = "77";
            event["Type"] = 10;
            model_.Rows().push_back(MakeMacroRow(event));
        }
    }
    // Reads the stored event, not the shown text. asString also turns a numeric delay into text,
    // so both stored forms can be compared.
    std::string Delay(int row) { return EventOf(model_.Rows().at(row))["Delay"].asString(); }

    platform::VirtualClock clock_;
    platform::ScopedClockOverride scoped_;
    MacroEditorModel model_;
    MacroRecorder recorder_;
    KeyRecordMaker maker_;
};

// The keyboard repeats a held key as further presses, here 30 of them 33 ms apart. They are
// dropped until the release, so the macro holds one down and one up.
TEST_F(MacroRecorderTest, AHeldKeyGivesOneDownAndOneUp) {
    recorder_.StartRecording(1, L"");
    Key(KEY_A, true);
    for (int i = 0; i < 30; ++i) {
        clock_.Advance(33);
        EXPECT_FALSE(Key(KEY_A, true));
    }
    Key(KEY_A, false);
    ASSERT_EQ(model_.Rows().size(), 2u);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Action"], "down");
    EXPECT_EQ(EventOf(model_.Rows()[1])["Action"], "up");
    EXPECT_EQ(EventOf(model_.Rows()[0])["Type"], 10);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Button"], 4);
    EXPECT_EQ(model_.SelectedRow(), 1);
}

// Left and right Ctrl, Enter and keypad Enter, Pause and NumLock share scan codes in pairs, so the
// scan code alone cannot name the key. Modifiers are stored as type 9 with one bit each, the other
// keys as type 10 with their USB usage code, such as 0x28 for Enter.
TEST_F(MacroRecorderTest, KeysSharingScanCodesRecordAsTheirOwnKeys) {
    struct Case {
        std::uint32_t code;
        int type;
        int button;
    } cases[] = {
        {KEY_LEFTCTRL, 9, 0x01}, {KEY_RIGHTCTRL, 9, 0x10}, {KEY_RIGHTSHIFT, 9, 0x20}, {KEY_RIGHTMETA, 9, 0x80},
        {KEY_ENTER, 10, 0x28},   {KEY_KPENTER, 10, 0x58},  {KEY_PAUSE, 10, 0x48},     {KEY_NUMLOCK, 10, 0x53},
        {KEY_SYSRQ, 10, 0x46},   {KEY_KPASTERISK, 10, 0x55},
    };
    recorder_.StartRecording(3, L"");
    for (const Case& c : cases) {
        ASSERT_TRUE(Key(c.code, true)) << c.code;
        const Json::Value event = EventOf(model_.Rows().back());
        EXPECT_EQ(event["Type"], c.type) << c.code;
        EXPECT_EQ(event["Button"], c.button) << c.code;
        Key(c.code, false);
    }
    // Keys the tables do not hold (media keys, F13) add nothing.
    const size_t rows = model_.Rows().size();
    EXPECT_FALSE(Key(KEY_VOLUMEUP, true));
    EXPECT_FALSE(Key(KEY_F13, true));
    EXPECT_EQ(model_.Rows().size(), rows);
}

// Tries the Linux key codes below 0x300 for each table row. Scan code and extended flag must both
// match, since the flag is what separates keys sharing a code. A row without a match could not be
// recorded from a keyboard.
TEST_F(MacroRecorderTest, EveryKeyOfTheScanCodeTableIsReachableFromALinuxKey) {
    for (int row = 0; row < ScanCodeTableCount; ++row) {
        bool found = false;
        for (std::uint32_t code = 0; code < 0x300 && !found; ++code) {
            const std::optional<KeyCodes> codes = MapLinuxKey(code);
            found = codes && codes->scanCode == ScanCodeTable[row].scanCode &&
                    codes->extended == (ScanCodeTable[row].extended != 0);
        }
        EXPECT_TRUE(found) << "row " << row;
    }
}

// The 300 ms before the first key have no row to go to and are lost. The release 120 ms later
// gives row 0 its delay, and the newest row stays at 0 until another event comes. The 70000 ms
// pause is clamped to 65535.
TEST_F(MacroRecorderTest, MeasuredDelaysGoToTheRowBefore) {
    recorder_.StartRecording(1, L"");
    clock_.Advance(300);
    Key(KEY_A, true);
    clock_.Advance(120);
    Key(KEY_A, false);
    ASSERT_EQ(model_.Rows().size(), 2u);
    EXPECT_EQ(Delay(0), "120");
    EXPECT_EQ(model_.Rows()[0].delayText, L"120");
    EXPECT_EQ(Delay(1), "0");
    clock_.Advance(70000);
    Key(KEY_B, true);
    EXPECT_EQ(Delay(1), "65535");
}

TEST_F(MacroRecorderTest, AppendingToAnExistingMacroGivesItsLastRowTheTimeFromTheStart) {
    AddRows(2);
    // The rows did not come from the recorder, so the flag is set by hand before the recording
    // starts. The 250 ms until the first key then replace the 77 of the last row, and the row
    // before that keeps its own.
    recorder_.SetRecorded(true);
    recorder_.StartRecording(1, L"");
    clock_.Advance(250);
    Key(KEY_A, true);
    EXPECT_EQ(Delay(1), "250");
    EXPECT_EQ(Delay(0), "77");
}

// With a fixed delay both rows of the press and release carry 50, although the clock has not
// moved.
TEST_F(MacroRecorderTest, FixedDelays) {
    recorder_.StartRecording(2, L"50");
    Key(KEY_A, true);
    Key(KEY_A, false);
    ASSERT_EQ(model_.Rows().size(), 2u);
    EXPECT_EQ(Delay(0), "50");
    EXPECT_EQ(Delay(1), "50");

    MacroEditorModel other;
    MacroRecorder single(other);
    single.StartRecording(2, L"50");
    KeyHookRecord record;
    const std::uint32_t message = maker_.Make(KEY_B, false, record);
    single.OnKeyboardEvent(MacroPlacement::Append, message, record);
    ASSERT_EQ(other.Rows().size(), 1u);
    EXPECT_EQ(other.Rows()[0].delayText, L"0");
    // A lone first event keeps the delay 0, stored as a number and not as text. The release of B
    // is taken although no press of it came before.
    EXPECT_TRUE(EventOf(other.Rows()[0])["Delay"].isInt());
}

// The new event takes index 3 and pushes the old row 3, Button 103, to index 4. The selection
// follows the old row, so the next event would land in front of it as well. Without delays the row
// before is set to 0 instead of keeping 77.
TEST_F(MacroRecorderTest, InsertBeforeWithoutDelaysZeroesTheRowBefore) {
    AddRows(5);
    recorder_.SetRecorded(true);
    model_.SelectRow(3);
    recorder_.StartRecording(3, L"");
    ASSERT_TRUE(Key(KEY_A, true, MacroPlacement::Before));
    ASSERT_EQ(model_.Rows().size(), 6u);
    EXPECT_EQ(EventOf(model_.Rows()[3])["Button"], 4);
    EXPECT_EQ(Delay(2), "0");
    EXPECT_EQ(model_.SelectedRow(), 4);
    EXPECT_EQ(EventOf(model_.Rows()[4])["Button"], 103);
}

// At index 0 there is no row before to take a delay. The selection stays on the original first row
// as it moves from 0 to 1 to 2, so press and release end up in recorded order, and the 40 ms
// between them go to the press.
TEST_F(MacroRecorderTest, InsertBeforeTheFirstRowLinesEventsUpInFrontOfIt) {
    AddRows(2);
    model_.SelectRow(0);
    recorder_.StartRecording(1, L"");
    Key(KEY_A, true, MacroPlacement::Before);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Button"], 4);
    EXPECT_EQ(model_.Rows()[0].delayText, L"0");
    EXPECT_EQ(model_.SelectedRow(), 1);
    clock_.Advance(40);
    Key(KEY_A, false, MacroPlacement::Before);
    ASSERT_EQ(model_.Rows().size(), 4u);
    EXPECT_EQ(EventOf(model_.Rows()[1])["Action"], "up");
    EXPECT_EQ(Delay(0), "40");
    EXPECT_EQ(model_.SelectedRow(), 2);
    EXPECT_EQ(EventOf(model_.Rows()[2])["Button"], 100);
}

// Here the selection moves onto each new row, so the next event goes behind it. Staying on the old
// row would store the release before the press. The selected row's 77 becomes 20 as the row before
// the first insertion.
TEST_F(MacroRecorderTest, InsertAfterLinesEventsUpBehindTheSelectedRow) {
    AddRows(3);
    recorder_.SetRecorded(true);
    model_.SelectRow(0);
    recorder_.StartRecording(2, L"20");
    Key(KEY_A, true, MacroPlacement::After);
    Key(KEY_A, false, MacroPlacement::After);
    ASSERT_EQ(model_.Rows().size(), 5u);
    EXPECT_EQ(EventOf(model_.Rows()[1])["Action"], "down");
    EXPECT_EQ(EventOf(model_.Rows()[2])["Action"], "up");
    EXPECT_EQ(Delay(0), "20");
    EXPECT_EQ(model_.SelectedRow(), 2);
}

// Before, After and Replace all need a row to refer to. Each attempt uses a different key, so the
// repeat filter cannot be what turns the later ones away.
TEST_F(MacroRecorderTest, InsertingWithNoRowSelectedAddsNothing) {
    AddRows(2);
    recorder_.StartRecording(1, L"");
    EXPECT_FALSE(Key(KEY_A, true, MacroPlacement::Before));
    EXPECT_FALSE(Key(KEY_B, true, MacroPlacement::After));
    EXPECT_FALSE(Key(KEY_C, true, MacroPlacement::Replace));
    EXPECT_FALSE(Button(0x201, 0, 0, 0, MacroPlacement::Before));
    EXPECT_EQ(model_.Rows().size(), 2u);
}

// Each pass adds a press and a release, which fills the list exactly to kMaxRecordedRows. B has
// not been pressed before, so its refusal comes from the limit and not from the repeat filter.
TEST_F(MacroRecorderTest, TheRowLimitDropsFurtherEvents) {
    recorder_.StartRecording(3, L"");
    for (int i = 0; i < kMaxRecordedRows / 2; ++i) {
        Key(KEY_A, true);
        Key(KEY_A, false);
    }
    ASSERT_EQ(model_.Rows().size(), static_cast<size_t>(kMaxRecordedRows));
    EXPECT_FALSE(Key(KEY_B, true));
    EXPECT_EQ(model_.Rows().size(), static_cast<size_t>(kMaxRecordedRows));
    // Inserting a mouse action has no limit.
    EXPECT_TRUE(recorder_.InsertMouseEvent(0x201, 0));
    EXPECT_EQ(model_.Rows().size(), static_cast<size_t>(kMaxRecordedRows) + 1);
}

// The click that ends the recording must not become part of it, so left presses and releases
// inside the rectangle are dropped. The right button at the same spot, and the left one outside,
// are recorded.
TEST_F(MacroRecorderTest, AClickOnTheStopButtonIsNotRecorded) {
    recorder_.StartRecording(3, L"");
    EXPECT_FALSE(Button(0x201, 120, 110));
    EXPECT_FALSE(Button(0x202, 120, 110));
    EXPECT_TRUE(Button(0x204, 120, 110));
    EXPECT_TRUE(Button(0x201, 50, 50));
    ASSERT_EQ(model_.Rows().size(), 2u);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Button"], 2);
    EXPECT_EQ(EventOf(model_.Rows()[1])["Type"], 1);
}

// The filter compares the message, not the button behind it, so a second 0x20B is dropped even for
// the other side button. The last call follows a 0x20C and is no repeat; it is refused because 3
// names neither side button.
TEST_F(MacroRecorderTest, SideButtonsAndTheDuplicateFilter) {
    recorder_.StartRecording(3, L"");
    EXPECT_TRUE(Button(0x20B, 0, 0, kXButton1));
    EXPECT_FALSE(Button(0x20B, 0, 0, kXButton2));  // the same message again
    EXPECT_TRUE(Button(0x20C, 0, 0, kXButton2));
    EXPECT_FALSE(Button(0x20B, 0, 0, 3));
    ASSERT_EQ(model_.Rows().size(), 2u);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Button"], 0x08);
    EXPECT_EQ(EventOf(model_.Rows()[0])["Action"], "down");
    EXPECT_EQ(EventOf(model_.Rows()[1])["Button"], 0x10);
    EXPECT_EQ(EventOf(model_.Rows()[1])["Action"], "up");
}

// StartRecording does not clear the filter, so A still counts as held in the second recording. Its
// release is taken and frees the key, after which a press is recorded again.
TEST_F(MacroRecorderTest, AKeyHeldAcrossRecordingsHasItsNextPressDropped) {
    recorder_.StartRecording(3, L"");
    Key(KEY_A, true);
    recorder_.StartRecording(3, L"");
    EXPECT_FALSE(Key(KEY_A, true));
    EXPECT_TRUE(Key(KEY_A, false));
    EXPECT_TRUE(Key(KEY_A, true));
}

// Replacing changes which key or button the row stands for and nothing else. Even the release of B
// leaves the action at down, and the middle button turns the row from type 10 into type 1.
TEST_F(MacroRecorderTest, ReplacingTheSelectedRowKeepsItsActionDelayAndSelection) {
    AddRows(3);
    model_.SelectRow(1);
    recorder_.StartRecording(3, L"");
    EXPECT_TRUE(Key(KEY_B, true, MacroPlacement::Replace));
    EXPECT_TRUE(Key(KEY_B, false, MacroPlacement::Replace));
    ASSERT_EQ(model_.Rows().size(), 3u);
    const Json::Value event = EventOf(model_.Rows()[1]);
    EXPECT_EQ(event["Button"], 5);
    EXPECT_EQ(event["Action"], "down");
    EXPECT_EQ(event["Delay"], "77");
    EXPECT_EQ(model_.SelectedRow(), 1);
    EXPECT_EQ(DescribeMacroEvent(event).nameText, L"keyboard_key_B");
    EXPECT_TRUE(Button(0x207, 0, 0, 0, MacroPlacement::Replace));
    EXPECT_EQ(EventOf(model_.Rows()[1])["Type"], 1);
    EXPECT_EQ(EventOf(model_.Rows()[1])["Button"], 4);
}

// No recording is started here. Without a delay text the row gets 50, the value a new recorder
// holds. For a move, the second argument picks axis and direction: 0 gives type 4 with down, 3
// gives type 5 with up.
TEST_F(MacroRecorderTest, InsertedMouseActions) {
    EXPECT_TRUE(recorder_.InsertMouseEvent(0x201, 0));
    EXPECT_EQ(model_.SelectedRow(), 0);
    EXPECT_EQ(Delay(0), "50");
    model_.SelectRow(-1);
    EXPECT_TRUE(recorder_.InsertMouseEvent(0x200, 0, L"300"));
    ASSERT_EQ(model_.Rows().size(), 2u);
    const Json::Value move = EventOf(model_.Rows()[1]);
    // The distance is stored in one byte, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(move["Button"], 44);
    EXPECT_EQ(move["Type"], 4);
    EXPECT_EQ(move["Action"], "down");
    EXPECT_EQ(model_.SelectedRow(), 1);
    EXPECT_TRUE(recorder_.InsertMouseEvent(0x200, 3, L"abc"));
    EXPECT_EQ(EventOf(model_.Rows()[2])["Button"], 0);
    EXPECT_EQ(EventOf(model_.Rows()[2])["Type"], 5);
    EXPECT_EQ(EventOf(model_.Rows()[2])["Action"], "up");
    EXPECT_TRUE(recorder_.InsertMouseEvent(0x20C, 1));
    EXPECT_EQ(EventOf(model_.Rows()[3])["Button"], 0x08);
    EXPECT_EQ(EventOf(model_.Rows()[3])["Action"], "up");
    // The wheel message has no macro event, so it is refused.
    EXPECT_FALSE(recorder_.InsertMouseEvent(0x20A, 0));
    EXPECT_FALSE(recorder_.Recorded());
}

// The result is the text the edit should show instead of what was typed. Out-of-range and negative
// input becomes 65535, empty becomes 0, and " 120ms" is cut down to 120.
TEST_F(MacroRecorderTest, ReadFixedDelay) {
    struct Case {
        const wchar_t* text;
        int stored;
        const wchar_t* shown;  // null: the edit keeps its text
    } cases[] = {
        {L"70000", 65535, L"65535"}, {L"", 0, L"0"}, {L"-1", 65535, L"65535"}, {L"0050", 50, nullptr},
        {L" 120ms", 120, L"120"},
    };
    for (const Case& c : cases) {
        MacroRecorder recorder(model_);
        // A new recorder already holds 50, so "0050" changes no value and the typed text is left
        // standing.
        if (std::wstring(c.text) == L"0050") {
            EXPECT_EQ(recorder.FixedDelay(), 50);
        }
        const std::optional<std::wstring> shown = recorder.ReadFixedDelay(c.text);
        EXPECT_EQ(recorder.FixedDelay(), c.stored);
        if (c.shown) {
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(*shown, c.shown);
        } else {
            EXPECT_FALSE(shown.has_value());
        }
    }
}

}  // namespace
