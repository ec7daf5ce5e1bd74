// The macro list file and the macro files as the editor reads and writes them.

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/MacroEditorModel.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "tests/platform/base/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Plants exact bytes in a test folder, drives a MacroEditorModel over it, then compares the
// model's state and the bytes left on disk. A list file names the macros, and each entry's Guid
// leads to a separate file holding that macro's events. Tests load the list first, then create,
// import or select an entry. ShowSelectedMacro fills the rows from the entry's file, and SaveMacro
// writes them back. Guids come from the clock, so the fixture replaces it with a virtual one that
// moves when a test advances it. The last test needs no files and checks how single events become
// rows.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. Binary mode here and in ReadBytes keeps line ends as given, which the
// tests that tell \r\n from \n depend on.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Delay is passed as text because that is the form SaveMacro writes. Tests that need a number,
// null or a wrong type overwrite the member afterwards.
Json::Value Event(const char* action, int button, const char* delay, int type) {
    Json::Value event(Json::objectValue);
    event["Action"] = action;
    event["Button"] = button;
    event["Delay"] = delay;
    event["Type"] = type;
    return event;
}

// Member order matters: scoped_ refers to clock_ and so must come after it, and model_ is built
// last, when the folder exists and the clock is already replaced. Destruction runs the other way
// round.
class MacroFilesTest : public ::testing::Test {
protected:
    // The fields are year, month, a value the Guid does not show, day, hour, minute, second and
    // millisecond. One millisecond later the Guid reads 2026_12_17_14_05_09_043.
    MacroFilesTest() : clock_(1000, platform::LocalTime{2026, 12, 4, 17, 14, 5, 9, 42}), scoped_(clock_) {
        model_.SetMacroFolder(Folder());
    }

    // The model takes the folder as wide text that ends in a backslash, so the separator is added
    // here.
    std::wstring Folder() const { return platform::WideFromPath(folder_.Path()) + L"\\"; }
    fs::path ListFile() const { return folder_.Path() / "macro.config"; }
    fs::path MacroFile(const std::wstring& guid) const { return folder_.Path() / (WideToUtf8(guid) + ".mac"); }
    // Reads the Guid from the list entry, not from the macro file. With nothing selected the index
    // is -1, and at() throws instead of reading outside the vector.
    std::wstring SelectedGuid() const { return model_.Macros().at(model_.GetSelectedMacroIndex()).guid; }

    // Gives every new macro its own clock reading.
    std::wstring NewMacro() {
        // The clock has to move before the call, because the Guid is taken from it inside
        // NewMacro.
        clock_.Advance(1);
        const std::wstring name = model_.NewMacro();
        // NewMacro selects the entry it adds; showing it then loads its rows and name as the
        // editor would. After a refused creation this shows the earlier selection again.
        model_.ShowSelectedMacro();
        return name;
    }

    TestFolder folder_;
    platform::VirtualClock clock_;
    platform::ScopedClockOverride scoped_;
    MacroEditorModel model_;
};

// Names are compared without regard to case, so macro_1 and MACRO_2 block 1 and 2 and the result
// is macro_3. With macro_2 alone in the list the gap at 1 is used, yet the new entry still goes to
// the end, at index 1.
TEST_F(MacroFilesTest, NewMacroTakesTheSmallestFreeNumberIgnoringCase) {
    WriteBytes(ListFile(),
               R"({"MacroInfo":[{"MacroName":"macro_1","Guid":"2026_01_01_00_00_00_001"},)"
               R"({"MacroName":"MACRO_2","Guid":"2026_01_01_00_00_00_002"}]})");
    model_.LoadMacroList();
    EXPECT_EQ(model_.NewMacro(), L"macro_3");

    WriteBytes(ListFile(), R"({"MacroInfo":[{"MacroName":"macro_2","Guid":"2026_01_01_00_00_00_002"}]})");
    MacroEditorModel other;
    other.SetMacroFolder(Folder());
    other.LoadMacroList();
    EXPECT_EQ(other.NewMacro(), L"macro_1");
    EXPECT_EQ(other.GetSelectedMacroIndex(), 1);
}

// Pins the list file byte for byte: three-space indent, \r\n line ends and an empty line at the
// end. Guid stands before MacroName because jsoncpp keeps object members sorted by name. The
// macro's own file appears with the first save, not with its creation.
TEST_F(MacroFilesTest, NewMacroWritesTheListFileInTheStoredLayoutAndNoMacroFile) {
    model_.LoadMacroList();
    ASSERT_EQ(NewMacro(), L"macro_1");
    EXPECT_EQ(ReadBytes(ListFile()),
              "{\r\n   \"MacroInfo\" : [\r\n      {\r\n         \"Guid\" : \"2026_12_17_14_05_09_043\",\r\n"
              "         \"MacroName\" : \"macro_1\"\r\n      }\r\n   ]\r\n}\r\n\r\n");
    EXPECT_FALSE(fs::exists(MacroFile(SelectedGuid())));
}

TEST_F(MacroFilesTest, TwoMacrosMadeWithinOneClockReadingGetTheirOwnFiles) {
    model_.LoadMacroList();
    // Calls the model directly instead of the fixture's NewMacro, so the clock stands still
    // between the two. Equal Guids would make both entries share one file, and saving one would
    // overwrite the other.
    model_.NewMacro();
    model_.NewMacro();
    ASSERT_EQ(model_.Macros().size(), 2u);
    EXPECT_NE(model_.Macros()[0].guid, model_.Macros()[1].guid);
}

// Fills the list to kMaxMacroCount, then checks that creating and importing are both refused with
// an empty name. The source is a valid macro, so the limit is what turns it away.
TEST_F(MacroFilesTest, TheFiftyFirstMacroIsRefusedAndTheListFileStaysAsItWas) {
    model_.LoadMacroList();
    for (int i = 0; i < kMaxMacroCount; ++i) {
        ASSERT_FALSE(NewMacro().empty());
    }
    const std::string before = ReadBytes(ListFile());
    const fs::path source = folder_.Path() / "Fire.mac";
    WriteBytes(source, R"({"Events":[]})");
    EXPECT_EQ(model_.NewMacro(), L"");
    EXPECT_EQ(model_.ImportMacro(platform::WideFromPath(source)), L"");
    EXPECT_EQ(ReadBytes(ListFile()), before);
    // The two files are the list and Fire.mac. A third would mean that the refused import had
    // already copied its source, or that creating a macro had written a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 2);
}

// A taken name gets a counter appended to the last attempt, not to the original. Fire is taken,
// Fire_1 is taken by fire_1 because case is ignored, and the next attempt appends _2 to Fire_1,
// giving Fire_1_2.
TEST_F(MacroFilesTest, ImportAppendsCountersAndCopiesWithTextLineEnds) {
    model_.LoadMacroList();
    NewMacro();
    NewMacro();
    model_.SelectMacro(0);
    model_.SetNameEditText(L"Fire");
    int position = -1;
    ASSERT_EQ(model_.RenameMacro(position), L"Fire");
    model_.SelectMacro(1);
    model_.SetNameEditText(L"fire_1");
    ASSERT_EQ(model_.RenameMacro(position), L"fire_1");

    const fs::path source = folder_.Path() / "Fire.mac";
    // Another origin's name and Guid, mixed line ends: kept as they are until the next save.
    const std::string sourceBytes = "{\"Guid\":\"x\",\n\"MacroName\":\"Other\"\r\n}";
    WriteBytes(source, sourceBytes);
    clock_.Advance(1);
    EXPECT_EQ(model_.ImportMacro(platform::WideFromPath(source)), L"Fire_1_2");
    EXPECT_EQ(model_.GetSelectedMacroIndex(), 2);
    // The lone \n becomes \r\n while the existing \r\n is not doubled. The name and Guid inside
    // the copy still differ from the list entry, and the shown name comes from the list.
    EXPECT_EQ(ReadBytes(MacroFile(SelectedGuid())), "{\"Guid\":\"x\",\r\n\"MacroName\":\"Other\"\r\n}");
    EXPECT_EQ(model_.NameEditText(), L"Fire_1_2");
}

// A backslash is an ordinary character in a file name here, so it must not be taken for a folder
// separator. The byte E9 is not valid UTF-8 on its own: the macro is shown with U+FFFD in its
// place, while the wide path must still lead back to the original byte, or neither the source nor
// the export target would be found.
TEST_F(MacroFilesTest, ChosenNamesWithABackslashOrBytesThatAreNotUtf8AreTheFilesUsed) {
    model_.LoadMacroList();
    // Holds no line end, so the line-end change made on import leaves it alone and the copy can be
    // compared with the source directly.
    const std::string bytes = R"({"Events":[{"Action":"down","Button":4,"Delay":"5","Type":10}]})";
    struct Case {
        std::string file;
        std::wstring name;
    };
    for (const Case& c : {Case{"Fire\\Burst", L"Fire\\Burst"}, Case{"Feu\xE9", L"Feu\uFFFD"}}) {
        SCOPED_TRACE(c.file);
        const fs::path source = folder_.Path() / (c.file + ".mac");
        WriteBytes(source, bytes);
        clock_.Advance(1);
        EXPECT_EQ(model_.ImportMacro(platform::WideFromPath(source)), c.name);
        EXPECT_EQ(ReadBytes(MacroFile(SelectedGuid())), bytes);
        EXPECT_EQ(model_.Rows().size(), 1u);
        const fs::path target = folder_.Path() / (c.file + " out.mac");
        model_.ExportMacro(platform::WideFromPath(target));
        EXPECT_EQ(ReadBytes(target), bytes);
    }
}

// A refused import returns an empty name, leaves a message and touches neither the entries in
// memory nor the list file.
TEST_F(MacroFilesTest, AMalformedOrTooLargeImportIsRefusedWithAMessageAndChangesNothing) {
    model_.LoadMacroList();
    NewMacro();
    const std::string before = ReadBytes(ListFile());
    const fs::path broken = folder_.Path() / "broken.mac";
    const fs::path huge = folder_.Path() / "huge.mac";
    const fs::path wrongShape = folder_.Path() / "shape.mac";
    WriteBytes(broken, "{\"Events\": [");
    // The JSON itself is valid and the padding is plain spaces, so size alone is the reason to
    // refuse: 13 bytes of text plus kMaxMacroFileBytes lies above the limit.
    WriteBytes(huge, "{\"Events\":[]}" + std::string(kMaxMacroFileBytes, ' '));
    // Parses as JSON, but the items of Events are numbers where objects are required.
    WriteBytes(wrongShape, R"({"Events":[1,2]})");
    for (const fs::path& path : {broken, huge, wrongShape}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(model_.ImportMacro(platform::WideFromPath(path)), L"");
        EXPECT_EQ(model_.TakeMessage(), kMacroFileRefusedText);
        EXPECT_EQ(model_.Macros().size(), 1u);
        EXPECT_EQ(ReadBytes(ListFile()), before);
    }
}

// After a failed load the rows are empty, and saving them would replace the user's file with an
// empty macro. SaveMacro therefore has to remember the failure and leave the bytes alone.
TEST_F(MacroFilesTest, AMalformedMacroFileLoadsEmptyWithAMessageAndIsNotOverwritten) {
    model_.LoadMacroList();
    NewMacro();
    const fs::path file = MacroFile(SelectedGuid());
    WriteBytes(file, "not json");
    model_.ShowSelectedMacro();
    EXPECT_TRUE(model_.Rows().empty());
    EXPECT_EQ(model_.TakeMessage(), kMacroFileRefusedText);
    model_.SaveMacro();
    EXPECT_EQ(ReadBytes(file), "not json");
}

// Import and load apply the same limits. Each bad event follows a good one, so the empty row list
// also proves that the whole file is refused and the good event is not kept on its own.
TEST_F(MacroFilesTest, AMacroHoldingValuesTheDeviceCannotTakeIsRefusedOnImportAndOnLoad) {
    model_.LoadMacroList();
    NewMacro();
    const std::string listBefore = ReadBytes(ListFile());
    const fs::path shown = MacroFile(SelectedGuid());
    const fs::path source = folder_.Path() / "outside.mac";
    // Each would otherwise be shown as one value and run by the device as another.
    const char* const events[] = {
        R"({"Action":"down","Button":4,"Delay":"65536","Type":10})",
        R"({"Action":"down","Button":4,"Delay":70000,"Type":10})",
        R"({"Action":"down","Button":4,"Delay":"-1","Type":10})",
        R"({"Action":"down","Button":256,"Delay":"5","Type":10})",
        R"({"Action":"down","Button":4,"Delay":"5","Type":266})",
        R"({"Action":"down","Button":"4","Delay":"5","Type":10})",
    };
    for (const char* event : events) {
        SCOPED_TRACE(event);
        const std::string bytes = std::string(R"({"Events":[{"Action":"up","Button":4,"Delay":"5","Type":10},)") +
                                  event + "]}";
        WriteBytes(source, bytes);
        EXPECT_EQ(model_.ImportMacro(platform::WideFromPath(source)), L"");
        EXPECT_EQ(model_.TakeMessage(), kMacroFileRefusedText);
        EXPECT_EQ(model_.Macros().size(), 1u);
        EXPECT_EQ(ReadBytes(ListFile()), listBefore);

        // Second half: the same bytes are planted as the file of the macro already in the list,
        // which is the load path instead of the import path.
        WriteBytes(shown, bytes);
        model_.ShowSelectedMacro();
        EXPECT_TRUE(model_.Rows().empty());
        EXPECT_EQ(model_.TakeMessage(), kMacroFileRefusedText);
        model_.SaveMacro();
        EXPECT_EQ(ReadBytes(shown), bytes);
    }
}

// Two entries may carry one Guid and so share a file. Deleting an entry must check whether another
// still names the file, or the remaining macro would lose its events.
TEST_F(MacroFilesTest, DeletingAnEntryKeepsTheFileAnotherEntryStillNames) {
    const std::string guid = "2026_01_01_00_00_00_001";
    WriteBytes(ListFile(), R"({"MacroInfo":[{"MacroName":"a","Guid":")" + guid + R"("},)"
                           R"({"MacroName":"b","Guid":")" + guid + R"("}]})");
    const fs::path file = folder_.Path() / (guid + ".mac");
    WriteBytes(file, R"({"Events":[{"Action":"down","Button":4,"Delay":"5","Type":10}]})");
    model_.LoadMacroList();
    model_.SelectMacro(1);
    // The return value is the index that was removed, not the new selection.
    EXPECT_EQ(model_.DeleteSelectedMacro(), 1);
    ASSERT_EQ(model_.Files().ReadList().size(), 1u);
    EXPECT_TRUE(fs::exists(file));
    model_.ShowSelectedMacro();
    EXPECT_EQ(model_.Rows().size(), 1u);
    // The last entry naming it takes the file with it.
    EXPECT_EQ(model_.DeleteSelectedMacro(), 0);
    EXPECT_FALSE(fs::exists(file));
}

// A Guid becomes part of a path, so text without the time shape must not be used as a file name.
// "../outside" would leave the folder, and "outside" would hit a real file in it; loading, saving,
// exporting and deleting all have to ignore both.
TEST_F(MacroFilesTest, AGuidWithoutTheTimeIdShapeNamesNoFile) {
    const fs::path outside = folder_.Path() / "outside.mac";
    WriteBytes(outside, R"({"Events":[{"Action":"down","Button":4,"Delay":"5","Type":10}]})");
    WriteBytes(ListFile(), R"({"MacroInfo":[{"MacroName":"evil","Guid":"../outside"},)"
                           R"({"MacroName":"evil2","Guid":"outside"}]})");
    model_.LoadMacroList();
    for (int i = 0; i < 2; ++i) {
        model_.SelectMacro(i);
        model_.ShowSelectedMacro();
        EXPECT_TRUE(model_.Rows().empty());
        model_.SaveMacro();
        model_.ExportMacro(platform::WideFromPath(folder_.Path() / "export.mac"));
    }
    // No target is created at all, unlike the export of a macro with a proper Guid that was not
    // saved yet, which gives an empty file.
    EXPECT_FALSE(fs::exists(folder_.Path() / "export.mac"));
    model_.SelectMacro(1);
    // The entry itself can still be removed from the list, while the file that its Guid spells
    // stays.
    EXPECT_EQ(model_.DeleteSelectedMacro(), 1);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_NE(ReadBytes(outside).find("\"Button\":4"), std::string::npos);
}

// RenameMacro answers in two ways, by the returned text and through position. With no macro to
// rename it returns an empty text and sets position to -1, replacing the 7 passed in.
TEST_F(MacroFilesTest, RenameOutcomes) {
    model_.LoadMacroList();
    int position = 7;
    EXPECT_EQ(model_.RenameMacro(position), L"");
    EXPECT_EQ(position, -1);

    NewMacro();
    NewMacro();
    model_.SelectMacro(0);
    const std::string before = ReadBytes(ListFile());
    struct Case {
        const wchar_t* text;
        int position;
        const wchar_t* result;
    } cases[] = {
        {L"  \t", -1, L"IsEmpty"},
        {L"a&b", 99, L"a&b"},  // the caller's value stays
        {L"macro_1", 0, L""},  // its own name
        {L"MACRO_2", 0, L""},  // another's, in other case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        model_.SetNameEditText(c.text);
        // Reset before each call so that a value left untouched, as with a&b, can be told from one
        // that was set.
        position = 99;
        EXPECT_EQ(model_.RenameMacro(position), c.result);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(ReadBytes(ListFile()), before);
    }
    // Saved before the rename: the macro file keeps the old name until the next save.
    model_.SaveMacro();
    model_.SetNameEditText(L"Sprint");
    // A rename goes into the list file at once, while the macro file takes the new name from the
    // list entry at the next SaveMacro.
    EXPECT_EQ(model_.RenameMacro(position), L"Sprint");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(model_.Files().ReadList()[0].name, L"Sprint");
    EXPECT_NE(ReadBytes(MacroFile(SelectedGuid())).find("macro_1"), std::string::npos);
    model_.SaveMacro();
    EXPECT_NE(ReadBytes(MacroFile(SelectedGuid())).find("Sprint"), std::string::npos);
}

// Each entry has its own Guid here, so the deleted one takes its file along. The selection moves
// to the entry before it: index 1 is removed, index 0 becomes selected and its name is shown.
TEST_F(MacroFilesTest, DeletingTheMiddleMacroKeepsTheOthersInOrderAndOnlyItsFileGoes) {
    WriteBytes(ListFile(), R"({"Extra":true,"MacroInfo":[{"MacroName":"a","Guid":"2026_01_01_00_00_00_001","Keep":1},)"
                           R"({"MacroName":"b","Guid":"2026_01_01_00_00_00_002"},)"
                           R"({"MacroName":"c","Guid":"2026_01_01_00_00_00_003"}]})");
    for (const char* guid : {"2026_01_01_00_00_00_001", "2026_01_01_00_00_00_002", "2026_01_01_00_00_00_003"}) {
        WriteBytes(folder_.Path() / (std::string(guid) + ".mac"), R"({"Events":[]})");
    }
    model_.LoadMacroList();
    model_.SelectMacro(1);
    EXPECT_EQ(model_.DeleteSelectedMacro(), 1);
    EXPECT_EQ(model_.GetSelectedMacroIndex(), 0);
    EXPECT_EQ(model_.NameEditText(), L"a");
    const std::vector<MacroListEntry> listed = model_.Files().ReadList();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, L"a");
    EXPECT_EQ(listed[1].name, L"c");
    EXPECT_FALSE(fs::exists(folder_.Path() / "2026_01_01_00_00_00_002.mac"));
    EXPECT_TRUE(fs::exists(folder_.Path() / "2026_01_01_00_00_00_001.mac"));
    EXPECT_TRUE(fs::exists(folder_.Path() / "2026_01_01_00_00_00_003.mac"));
    // Members the editor does not know survive a change of the list.
    const std::string list = ReadBytes(ListFile());
    EXPECT_NE(list.find("\"Extra\" : true"), std::string::npos);
    EXPECT_NE(list.find("\"Keep\" : 1"), std::string::npos);
    // The kept name vector is not changed by a deletion.
    EXPECT_EQ(model_.GetMacroNames().size(), 3u);
}

// An empty list keeps its MacroInfo member as an empty array. With nothing left the selection is
// -1, and a further delete reports -1 instead of removing anything.
TEST_F(MacroFilesTest, DeletingTheOnlyMacroLeavesAnEmptyListAndDisablesEditing) {
    model_.LoadMacroList();
    NewMacro();
    EXPECT_TRUE(model_.EditingEnabled());
    EXPECT_EQ(model_.DeleteSelectedMacro(), 0);
    EXPECT_EQ(ReadBytes(ListFile()), "{\r\n   \"MacroInfo\" : []\r\n}\r\n\r\n");
    EXPECT_FALSE(model_.EditingEnabled());
    EXPECT_EQ(model_.NameEditText(), L"");
    EXPECT_EQ(model_.GetSelectedMacroIndex(), -1);
    EXPECT_EQ(model_.DeleteSelectedMacro(), -1);
}

// Delays are normalised on the way through: the number 120 becomes the text "120", "007" becomes
// "7", and a missing delay becomes "0". Note belongs to an event and survives; Top belongs to the
// file and is dropped, while Guid, MacroName and Version are written by the editor.
TEST_F(MacroFilesTest, SaveWritesTheExactBytesKeepsUnknownEventMembersAndDropsUnknownTopMembers) {
    model_.LoadMacroList();
    NewMacro();
    const std::wstring guid = SelectedGuid();
    WriteBytes(MacroFile(guid),
               R"({"Top":1,"Events":[{"Action":"down","Button":4,"Delay":120,"Type":10,"Note":"x"},)"
               R"({"Action":"up","Button":4,"Delay":"007","Type":10},)"
               R"({"Action":"up","Button":4,"Type":10}]})");
    // The file was planted after NewMacro had already shown the macro, so it has to be shown again
    // to be read.
    model_.ShowSelectedMacro();
    ASSERT_EQ(model_.Rows().size(), 3u);
    EXPECT_EQ(model_.Rows()[0].delayText, L"120");
    EXPECT_EQ(model_.Rows()[2].delayText, L"0");
    // Saving takes the delay from the edit text, reads empty as 0 and writes that back into the
    // row, so the list shows what was stored.
    model_.Rows()[2].delayText = L"";  // an emptied edit
    model_.SaveMacro();
    EXPECT_EQ(model_.Rows()[2].delayText, L"0");
    const std::string expected =
        "{\r\n"
        "   \"Events\" : [\r\n"
        "      {\r\n"
        "         \"Action\" : \"down\",\r\n"
        "         \"Button\" : 4,\r\n"
        "         \"Delay\" : \"120\",\r\n"
        "         \"Note\" : \"x\",\r\n"
        "         \"Type\" : 10\r\n"
        "      },\r\n"
        "      {\r\n"
        "         \"Action\" : \"up\",\r\n"
        "         \"Button\" : 4,\r\n"
        "         \"Delay\" : \"7\",\r\n"
        "         \"Type\" : 10\r\n"
        "      },\r\n"
        "      {\r\n"
        "         \"Action\" : \"up\",\r\n"
        "         \"Button\" : 4,\r\n"
        "         \"Delay\" : \"0\",\r\n"
        "         \"Type\" : 10\r\n"
        "      }\r\n"
        "   ],\r\n"
        "   \"Guid\" : \"" + WideToUtf8(guid) + "\",\r\n"
        "   \"MacroName\" : \"macro_1\",\r\n"
        "   \"Version\" : 64\r\n"
        "}\r\n\r\n";
    EXPECT_EQ(ReadBytes(MacroFile(guid)), expected);
    // Loading what was written and saving again gives the same bytes.
    model_.ShowSelectedMacro();
    model_.SaveMacro();
    EXPECT_EQ(ReadBytes(MacroFile(guid)), expected);
}

// With no rows the Events member is left out altogether instead of being written as an empty
// array; the other members are still there.
TEST_F(MacroFilesTest, SavingNoEventsWritesNoEventsMember) {
    model_.LoadMacroList();
    NewMacro();
    model_.SaveMacro();
    const std::string text = ReadBytes(MacroFile(SelectedGuid()));
    EXPECT_EQ(text.find("Events"), std::string::npos);
    EXPECT_NE(text.find("\"Version\" : 64"), std::string::npos);
}

// A macro without a file exports as a file of zero bytes, so the chosen target exists in either
// case.
TEST_F(MacroFilesTest, ExportingOntoItsOwnFileKeepsItAndANeverSavedMacroExportsEmpty) {
    model_.LoadMacroList();
    NewMacro();
    const fs::path target = folder_.Path() / "out.mac";
    model_.ExportMacro(platform::WideFromPath(target));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(ReadBytes(target), "");

    model_.Rows().push_back(MakeMacroRow(Event("down", 4, "5", 10)));
    model_.SaveMacro();
    const fs::path own = MacroFile(SelectedGuid());
    const std::string saved = ReadBytes(own);
    // Source and target are the same path. Opening the target for writing before the source is
    // read would empty the macro, so the bytes must come out unchanged.
    model_.ExportMacro(platform::WideFromPath(own));
    EXPECT_EQ(ReadBytes(own), saved);
    model_.ExportMacro(platform::WideFromPath(target));
    EXPECT_EQ(ReadBytes(target), saved);
}

// A second model shares nothing with the first but the folder, so what it shows was read from
// disk. The one row it finds belongs to the second macro; the first was not saved and has no
// events.
TEST_F(MacroFilesTest, ReloadSelectsTheLastMacroAndShowsItsEvents) {
    model_.LoadMacroList();
    NewMacro();
    NewMacro();
    model_.Rows().push_back(MakeMacroRow(Event("down", 5, "1", 10)));
    model_.SaveMacro();
    MacroEditorModel other;
    other.SetMacroFolder(Folder());
    other.ReloadMacroList();
    EXPECT_EQ(other.GetSelectedMacroIndex(), 1);
    ASSERT_EQ(other.Rows().size(), 1u);
}

// Shown delays are clamped rather than refused: -5 and 70000 both become 65535. Reading stops at
// the first character that is not a digit, so "12abc" gives 12, leading blanks are skipped, and
// empty text or null counts as 0.
TEST(MacroRowTest, DelayTextsAndLooks) {
    struct DelayCase {
        Json::Value delay;
        const wchar_t* shown;
    } delays[] = {
        {"-5", L"65535"}, {"70000", L"65535"}, {"65535", L"65535"}, {"", L"0"},
        {Json::Value(), L"0"}, {"12abc", L"12"}, {120, L"120"}, {" 40", L"40"},
    };
    for (const DelayCase& c : delays) {
        Json::Value event = Event("down", 4, "", 10);
        event["Delay"] = c.delay;
        EXPECT_EQ(MakeMacroRow(event).delayText, c.shown) << c.delay.toStyledString();
    }

    struct LookCase {
        Json::Value event;
        const wchar_t* nameText;
        const wchar_t* nameStyle;
        const wchar_t* actionStyle;
        const wchar_t* actionText;
    } looks[] = {
        {Event("down", 16, "0", 1), L"mouse_key_forward", L"macro_label_mouse_style", L"macro_label_down_style", L""},
        {Event("down", 30, "0", 4), L"mouse_move_to_left_text", L"macro_label_mouse_style", L"macro_label_text_style", L"30"},
        {Event("up", 30, "0", 5), L"mouse_move_to_down_text", L"macro_label_mouse_style", L"macro_label_text_style", L"30"},
        {Event("down", 4, "0", 10), L"keyboard_key_A", L"macro_label_keyboard_style", L"macro_label_down_style", L""},
        {Event("up", 0x10, "0", 9), L"keyboard_key_RCtrl", L"macro_label_keyboard_style", L"macro_label_up_style", L""},
        {Event("down", 1, "0", 2), L"", L"macro_label_mouse_style", L"macro_label_text_style", L""},
        {Event("down", 1, "0", 77), L"", L"", L"macro_label_down_style", L""},
    };
    for (const LookCase& c : looks) {
        const MacroRowLook look = DescribeMacroEvent(c.event);
        EXPECT_EQ(look.nameText, c.nameText) << c.event.toStyledString();
        EXPECT_EQ(look.nameStyle, c.nameStyle);
        EXPECT_EQ(look.actionStyle, c.actionStyle);
        EXPECT_EQ(look.actionText, c.actionText);
    }
    // A planted file with texts where numbers belong is shown without a name, never a crash.
    Json::Value odd = Event("down", 0, "0", 10);
    odd["Button"] = "4";
    // jsoncpp reports an error when an array or a text is read with asInt, so the kind of both
    // members has to be checked before their values are used.
    odd["Type"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(DescribeMacroEvent(odd).nameText, L"");
}

}  // namespace
