// The event list's moves: which row moves where, what is selected and what is scrolled to.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "ondrel/editors/MacroEditorModel.h"

namespace {

// Rows whose Button is their starting position, so a row can be followed through a move.
MacroEditorModel ModelWithRows(int count) {
    MacroEditorModel model;
    for (int i = 0; i < count; ++i) {
        Json::Value event(Json::objectValue);
        event["Action"] = "down";
        event["Button"] = i;
        event["Delay"] = std::to_string(i);
        event["Type"] = 10;
        model.Rows().push_back(MakeMacroRow(event));
    }
    return model;
}

// Reads the stored event text rather than the displayed fields, so it tells which event a row
// really carries after a move.
int ButtonOf(const MacroRowData& row) {
    Json::Value event;
    EXPECT_TRUE(ParseMacroEvent(row.eventText, event));
    return event["Button"].asInt();
}

// The trace message prints these as numbers: 0 is Top, 1 Bottom, 2 Up and 3 Down.
enum class Move { Top, Bottom, Up, Down };

// A move up or down asks for the row six below the new position to be visible: 3 moves to 2 and
// asks for 8, 2 moves to 3 and asks for 9. Near the end that row does not exist, since 14 + 6 = 20
// is past the last index 19, so the list scrolls to its end. A selection of -1 or one already at
// the edge moves nothing.
TEST(MacroMovesTest, MovesSelectionAndScrolling) {
    struct Case {
        Move move;
        int count;
        int selected;
        bool moved;
        int newIndex;
        MacroScroll scroll;
        int visibleRow;
    } cases[] = {
        {Move::Up, 20, 0, false, -1, MacroScroll::None, -1},
        {Move::Up, 20, -1, false, -1, MacroScroll::None, -1},
        {Move::Up, 20, 3, true, 2, MacroScroll::ToRow, 8},
        {Move::Up, 20, 15, true, 14, MacroScroll::ToEnd, -1},
        {Move::Down, 20, 19, false, -1, MacroScroll::None, -1},
        {Move::Down, 20, -1, false, -1, MacroScroll::None, -1},
        {Move::Down, 20, 2, true, 3, MacroScroll::ToRow, 9},
        {Move::Down, 20, 15, true, 16, MacroScroll::ToEnd, -1},
        {Move::Top, 5, 0, false, -1, MacroScroll::None, -1},
        {Move::Top, 5, 3, true, 0, MacroScroll::ToTop, -1},
        {Move::Bottom, 5, 4, false, -1, MacroScroll::None, -1},
        {Move::Bottom, 5, -1, false, -1, MacroScroll::None, -1},
        {Move::Bottom, 5, 1, true, 4, MacroScroll::ToEnd, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << static_cast<int>(c.move) << " of row " << c.selected);
        MacroEditorModel model = ModelWithRows(c.count);
        model.SelectRow(c.selected);
        MacroMoveResult result;
        switch (c.move) {
        case Move::Top: result = model.MoveEventToTop(); break;
        case Move::Bottom: result = model.MoveEventToBottom(); break;
        case Move::Up: result = model.MoveEventUp(); break;
        case Move::Down: result = model.MoveEventDown(); break;
        }
        EXPECT_EQ(result.moved, c.moved);
        EXPECT_EQ(result.scroll, c.scroll);
        EXPECT_EQ(result.visibleRow, c.visibleRow);
        ASSERT_EQ(model.Rows().size(), static_cast<size_t>(c.count));
        // A refused move must leave both the selection and the order of the rows as they were. The
        // table's newIndex has no meaning then and is not compared.
        if (!c.moved) {
            EXPECT_EQ(model.SelectedRow(), c.selected);
            for (int i = 0; i < c.count; ++i) {
                EXPECT_EQ(ButtonOf(model.Rows()[i]), i);
            }
            continue;
        }
        EXPECT_EQ(result.newIndex, c.newIndex);
        EXPECT_EQ(model.SelectedRow(), c.newIndex);
        // Button equals the starting position, so finding the old index at the new one proves that
        // this very row travelled.
        EXPECT_EQ(ButtonOf(model.Rows()[c.newIndex]), c.selected);
    }
}

// Moving rebuilds the row from its event text. The typed 999 was not saved into that text, so the
// delay goes back to 1, which is what the event holds.
TEST(MacroMovesTest, AMovedRowShowsTheDelayOfItsTextNotAnUnsavedEdit) {
    MacroEditorModel model = ModelWithRows(3);
    model.Rows()[1].delayText = L"999";
    const std::wstring text = model.Rows()[1].eventText;
    model.SelectRow(1);
    model.MoveEventUp();
    EXPECT_EQ(model.Rows()[0].delayText, L"1");
    EXPECT_EQ(model.Rows()[0].eventText, text);
}

// A row whose text cannot be parsed must still move without losing that text. Its display is built
// from an empty event, hence the delay 0.
TEST(MacroMovesTest, AnUnparsableRowMovesAsAnEmptyEventKeepingItsText) {
    MacroEditorModel model = ModelWithRows(2);
    model.Rows()[1].eventText = L"{broken";
    model.SelectRow(1);
    model.MoveEventToTop();
    EXPECT_EQ(model.Rows()[0].eventText, L"{broken");
    EXPECT_EQ(model.Rows()[0].delayText, L"0");
}

TEST(MacroMovesTest, DeleteAndClear) {
    MacroEditorModel model = ModelWithRows(3);
    // Nothing is selected in a new model, so this call must not remove a row.
    model.DeleteSelectedEvent();
    EXPECT_EQ(model.Rows().size(), 3u);
    model.SelectRow(1);
    model.DeleteSelectedEvent();
    ASSERT_EQ(model.Rows().size(), 2u);
    // Rows 0 and 2 remain, so the event that started at 2 now stands at index 1.
    EXPECT_EQ(ButtonOf(model.Rows()[1]), 2);
    model.SelectRow(0);
    // Clearing also has to drop the selection, because index 0 would point into an empty list.
    model.ClearEvents();
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_EQ(model.SelectedRow(), -1);
}

}  // namespace
