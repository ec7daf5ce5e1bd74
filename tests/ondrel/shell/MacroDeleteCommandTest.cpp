// Deleting a macro over real files: three profiles of one device folder whose keys refer to
// macros by position, and the macro folder with "macro.config" and one file per macro.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/editors/MacroEditorModel.h"
#include "ondrel/shell/MacroCommands.h"
#include "ondrel/shell/MacroDeleteCommand.h"
#include "platform/base/Clock.h"
#include "platform/base/Folders.h"

namespace {

// Runs the delete, new and rename commands through step callbacks wired to a real profile store
// and macro model in a temporary folder. The fixture writes the profiles first, loads the selected
// one, copies its keys as the page's own, then creates three macros and selects the middle one.
// Steps and Commands hand the commands lambdas that work on this shared state and note questions,
// removed rows, reloads and sends. Tests then compare the page's keys in memory with the key lists
// and raw bytes on disk. The notes add up over several runs within one test, since building new
// steps does not reset them.
constexpr int kRun = 0x70;
constexpr int kRepeat = 0x71;

// Same layout as the stored "Assignment" number: Packed(0x71, 2, 9) is 0x710209. Nothing is
// masked, so value1 and value2 must stay within 0 to 255 or they spill into the field above.
int Packed(int type, int value1, int value2 = 0) {
    return type << 16 | value1 << 8 | value2;
}

class MacroDeleteCommandTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique name into the string it is given, which is why the pattern must be
    // a modifiable copy.
    MacroDeleteCommandTest() : clockOverride_(clock_) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-macro-delete-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        std::filesystem::create_directories(root_ / "macro");
        // Profile 0 (selected): a key on macro 1 and one on macro 2. Profile 1: keys on
        // macros 0, 1 and 2 (repeat). Profile 2: only a mouse button.
        WriteProfile(0, {Packed(0x10, 1), Packed(kRun, 1), Packed(kRun, 2)});
        WriteProfile(1, {Packed(kRun, 0), Packed(kRun, 1, 5), Packed(kRepeat, 2, 9)});
        WriteProfile(2, {Packed(0x10, 2), Packed(0x10, 3), Packed(0x10, 4)});
        // The path must be set before the load, which reads it back from the store. The page's
        // keys are a separate copy, so a test can edit them without touching the store or the
        // file.
        own_.SetProfilePath(Wide("p0.json"));
        own_.LoadDeviceSection(own_.GetProfilePath());
        pageKeys_ = own_.GetKeyList();

        macros_.SetMacroFolder(Wide("macro") + L"\\");
        macros_.LoadMacroList();
        // The clock is moved on before each creation so that the macros are not all made at the
        // same instant.
        for (int i = 0; i < 3; ++i) {
            clock_.Advance(10);
            macros_.NewMacro();
        }
        macros_.SelectMacro(1);
    }

    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    ~MacroDeleteCommandTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Gives the code under test a path with backslashes, while the test's own file access goes
    // through root_ directly.
    std::wstring Wide(const std::string& name) const {
        std::wstring path = platform::WideFromPath(root_ / name);
        for (wchar_t& c : path) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        return path;
    }

    // The default of key i is mouse type 0x10 with value i + 1, so the key at index 1 falls back
    // to Packed(0x10, 2). Calling this again for the same index replaces the file. The stream is a
    // temporary, so the file is closed before the function returns and can be loaded at once.
    void WriteProfile(int index, const std::vector<int>& assignments) {
        Json::Value profile;
        profile["profilename"] = "P" + std::to_string(index);
        profile["profileUUID"] = "2024_03_07_10_00_00_00" + std::to_string(index);
        Json::Value& keys = profile["Device"][0]["KeyList"];
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            keys[static_cast<int>(i)]["Assignment"] = assignments[i];
            keys[static_cast<int>(i)]["DefaultAssignment"] = Packed(0x10, static_cast<int>(i) + 1);
        }
        std::ofstream(root_ / ("p" + std::to_string(index) + ".json"), std::ios::binary)
            << Json::StyledWriter().write(profile);
    }

    // A file that cannot be opened reads as an empty string.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Packs the keys held in memory the way Packed does, so both this and the stored lists compare
    // against the same expected numbers.
    std::vector<int> PageAssignments() const {
        std::vector<int> result;
        for (const KeyListEntry& entry : pageKeys_) {
            result.push_back(entry.current.type << 16 | entry.current.value1 << 8 | entry.current.value2);
        }
        return result;
    }

    // Parses the file again on each call, so it shows what was really saved and not what own_
    // still holds.
    std::vector<int> StoredAssignments(int index) const {
        Json::Value profile;
        Json::Reader().parse(Bytes("p" + std::to_string(index) + ".json"), profile);
        std::vector<int> result;
        for (const Json::Value& key : profile["Device"][0]["KeyList"]) {
            result.push_back(key["Assignment"].asInt());
        }
        return result;
    }

    // The command wired to the real profile data and macro model, with scripted answers.
    MacroDeleteSteps Steps(std::vector<unsigned> answers) {
        // Kept in a member because the ask callback uses the answers up after this function has
        // returned. Once they run out the answer is 0, which declines, so a question the test did
        // not expect stops the deletion.
        answers_ = std::move(answers);
        MacroDeleteSteps steps;
        steps.ask = [this](const wchar_t* id) {
            asked_.push_back(id);
            const unsigned answer = answers_.empty() ? 0 : answers_.front();
            if (!answers_.empty()) {
                answers_.erase(answers_.begin());
            }
            return answer;
        };
        steps.selectedMacroIndex = [this] { return macros_.GetSelectedMacroIndex(); };
        steps.deleteSelectedMacro = [this] { return macros_.DeleteSelectedMacro(); };
        steps.removeMacroItem = [this](int row) { removedRows_.push_back(row); };
        steps.reloadMacroAndLightLists = [this] { ++reloads_; };
        // The page's own keys are the ones it holds, which a pending edit may have changed
        // since the selected profile's file was written.
        steps.getKeyList = [this] { return pageKeys_; };
        steps.setKeyList = [this](std::vector<KeyListEntry> list) { pageKeys_ = std::move(list); };
        steps.loadOtherKeyList = [this](const std::wstring& path) {
            own_.LoadOtherSection(path);
            return own_.GetOtherKeyList();
        };
        // The list has to be put into the store before the save, which takes just a path. own_
        // carries one other profile at a time this way.
        steps.saveOtherKeyList = [this](std::vector<KeyListEntry> list, const std::wstring& path) {
            own_.SetOtherKeyList(std::move(list));
            own_.SaveOtherSection(path);
        };
        // With profile 0 selected, p0 is served by the page's key callbacks and p1 and p2 by the
        // load and save callbacks.
        steps.selectedProfile = [] { return 0; };
        steps.profileCount = [] { return 3; };
        steps.profilePathAt = [this](int j) { return Wide("p" + std::to_string(j) + ".json"); };
        steps.refreshKeyTexts = [this] { ++keyTextRefreshes_; };
        steps.sendKeysAndMacros = [this] { ++sends_; };
        return steps;
    }

    // Must stay declared before clockOverride_, which is built from it and has to be destroyed
    // first.
    platform::VirtualClock clock_{1000, platform::LocalTime{2024, 3, 4, 7, 10, 0, 0, 0}};
    platform::ScopedClockOverride clockOverride_;
    std::filesystem::path root_;
    CBasicProfiledata own_;
    std::vector<KeyListEntry> pageKeys_;
    MacroEditorModel macros_;
    std::vector<unsigned> answers_;
    std::vector<std::wstring> asked_;
    std::vector<int> removedRows_;
    int reloads_ = 0;
    int keyTextRefreshes_ = 0;
    int sends_ = 0;
};

TEST_F(MacroDeleteCommandTest, EveryProfileFallsBackOrMovesDownAndTheMacroGoes) {
    const std::string untouched = Bytes("p2.json");
    EXPECT_EQ(DeleteMacroInAllProfiles(Steps({1, 1})), MacroDeleteOutcome::Deleted);
    EXPECT_EQ(asked_, (std::vector<std::wstring>{L"message_text_4", L"message_text_2"}));

    // Keys on macro 1 take their default, keys on macro 2 now point at macro 1, macro 0 stays;
    // the page's keys are changed in the page (the send after it stores them).
    EXPECT_EQ(PageAssignments(), (std::vector<int>{Packed(0x10, 1), Packed(0x10, 2), Packed(kRun, 1)}));
    // Macro 1 goes: run 0 lies below it and stays, run 1 takes the key's default and loses its
    // value2 of 5, and repeat 2 becomes repeat 1 with its value2 of 9 kept.
    EXPECT_EQ(StoredAssignments(1), (std::vector<int>{Packed(kRun, 0), Packed(0x10, 2), Packed(kRepeat, 1, 9)}));
    // Compared byte for byte, so even a save with equal content but different formatting would
    // fail here.
    EXPECT_EQ(Bytes("p2.json"), untouched);

    EXPECT_EQ(macros_.Macros().size(), 2u);
    EXPECT_EQ(macros_.Files().ReadList().size(), 2u);
    // The combo row removed is the macro's position before the deletion.
    EXPECT_EQ(removedRows_, std::vector<int>{1});
    EXPECT_EQ(reloads_, 1);
    EXPECT_EQ(keyTextRefreshes_, 1);
    EXPECT_EQ(sends_, 1);
}

TEST_F(MacroDeleteCommandTest, DecliningEitherQuestionChangesNoFile) {
    const std::string before[] = {Bytes("p0.json"), Bytes("p1.json"), Bytes("p2.json")};
    const std::string list = Bytes("macro/macro.config");
    // The scripts decline the first question, decline the second after accepting the first, and
    // give 2, which does not count as consent. All three runs can use the same selected macro
    // because none of them deletes it.
    for (const std::vector<unsigned>& answers : {std::vector<unsigned>{0}, std::vector<unsigned>{1, 0},
                                                 std::vector<unsigned>{2}}) {
        EXPECT_EQ(DeleteMacroInAllProfiles(Steps(answers)), MacroDeleteOutcome::Declined);
    }
    EXPECT_EQ(Bytes("p0.json"), before[0]);
    EXPECT_EQ(Bytes("p1.json"), before[1]);
    EXPECT_EQ(Bytes("p2.json"), before[2]);
    EXPECT_EQ(Bytes("macro/macro.config"), list);
    EXPECT_EQ(macros_.Macros().size(), 3u);
    EXPECT_TRUE(removedRows_.empty());
    EXPECT_EQ(sends_, 0);
}

TEST_F(MacroDeleteCommandTest, AnUnusedLastMacroRewritesNothingAndSendsNothing) {
    // Profile 1 repeats macro 2; point it at macro 0 so nothing refers to the last macro.
    WriteProfile(1, {Packed(kRun, 0), Packed(kRun, 1)});
    WriteProfile(0, {Packed(0x10, 1)});
    // The store and the page's copy still hold the keys of the old file, so both are refreshed
    // after the rewrite.
    own_.LoadDeviceSection(own_.GetProfilePath());
    pageKeys_ = own_.GetKeyList();
    macros_.SelectMacro(2);
    const std::string before[] = {Bytes("p0.json"), Bytes("p1.json")};
    // One answer is enough: with no key on macro 2 the second question is not asked, and had it
    // been, the exhausted script would have declined it.
    EXPECT_EQ(DeleteMacroInAllProfiles(Steps({1})), MacroDeleteOutcome::Deleted);
    EXPECT_EQ(asked_, std::vector<std::wstring>{L"message_text_4"});
    EXPECT_EQ(Bytes("p0.json"), before[0]);
    EXPECT_EQ(Bytes("p1.json"), before[1]);
    EXPECT_EQ(sends_, 0);
    EXPECT_EQ(macros_.Macros().size(), 2u);
}

TEST_F(MacroDeleteCommandTest, TheKeysThePageHoldsCountNotTheOnesItsFileHolds) {
    // A pending edit puts the first key on macro 1 and takes the other two off theirs; the
    // selected profile's file still has the old keys.
    pageKeys_[0].current = KeyAssignment{0, kRun, 1, 0, 0};
    pageKeys_[1].current = pageKeys_[1].defaults;
    pageKeys_[2].current = KeyAssignment{0, kRun, 2, 3, 0};
    const std::string file = Bytes("p0.json");
    EXPECT_EQ(DeleteMacroInAllProfiles(Steps({1, 1})), MacroDeleteOutcome::Deleted);
    EXPECT_EQ(asked_, (std::vector<std::wstring>{L"message_text_4", L"message_text_2"}));
    // The first two keys end on their defaults, the first because its pending macro 1 is deleted.
    // The third moves from macro 2 to 1 and keeps its value2 of 3.
    EXPECT_EQ(PageAssignments(), (std::vector<int>{Packed(0x10, 1), Packed(0x10, 2), Packed(kRun, 1, 3)}));
    // The new keys went back to the page through setKeyList, which writes no file here.
    EXPECT_EQ(Bytes("p0.json"), file);
}

// New and rename on the same macro folder, as a mouse or a keyboard page would run them.
class MacroCommandsTest : public MacroDeleteCommandTest {
protected:
    // One fixed answer serves all confirmations, and 1 accepts.
    MacroCommandSteps Commands(bool mouse, unsigned answer = 1) {
        MacroCommandSteps steps;
        steps.isMousePage = mouse;
        steps.confirm = [answer](const wchar_t*) { return answer; };
        steps.notice = [this](const wchar_t* id, bool overMain) {
            notices_.push_back(std::wstring(id) + (overMain ? L" over main" : L""));
        };
        steps.newMacro = [this] {
            clock_.Advance(10);
            return macros_.NewMacro();
        };
        steps.renameMacro = [this](int& row) { return macros_.RenameMacro(row); };
        // Added names and changed row texts go into one list; a changed text carries its row in
        // front, as in "1:Jump".
        steps.addMacroItem = [this](std::wstring_view name) { comboNames_.emplace_back(name); };
        steps.setMacroItemText = [this](int row, std::wstring_view name) {
            comboNames_.push_back(std::to_wstring(row) + L":" + std::wstring(name));
        };
        steps.reloadMacroAndLightLists = [this] { ++reloads_; };
        steps.refreshKeyTexts = [this] { ++keyTextRefreshes_; };
        return steps;
    }

    std::vector<std::wstring> notices_;
    std::vector<std::wstring> comboNames_;
};

TEST_F(MacroCommandsTest, ANewMacroReachesTheComboAndTheFiftyFirstIsRefusedAloudOnAMouse) {
    const std::string list = Bytes("macro/macro.config");
    // Answering 0 must leave the macro list file as it was.
    NewMacroCommand(Commands(true, 0));
    EXPECT_EQ(Bytes("macro/macro.config"), list);
    NewMacroCommand(Commands(true));
    EXPECT_EQ(comboNames_, std::vector<std::wstring>{L"macro_4"});
    EXPECT_EQ(reloads_, 1);
    // Fills up to the limit through the model itself, so the combo names and reloads checked above
    // are not involved.
    while (macros_.Macros().size() < 50) {
        clock_.Advance(10);
        macros_.NewMacro();
    }
    // At fifty macros a keyboard page is refused without a notice; the mouse page is told.
    NewMacroCommand(Commands(false));
    EXPECT_TRUE(notices_.empty());
    NewMacroCommand(Commands(true));
    EXPECT_EQ(notices_, std::vector<std::wstring>{L"message_text_33 over main"});
    EXPECT_EQ(macros_.Macros().size(), 50u);
}

TEST_F(MacroCommandsTest, RenameSaysWhyANameIsRefused) {
    struct Case {
        bool mouse;
        const wchar_t* name;
        std::vector<std::wstring> notices;
    } cases[] = {
        {true, L"MACRO_1", {L"message_text_5"}},
        {false, L"  ", {L"message_text_5_1"}},
        {true, L"  ", {L"message_text_5_1"}},
        {true, L"a&b", {L"message_text_31"}},
        {false, L"a&b", {}},
        {true, L"Jump", {}},
    };
    // The notices are cleared for each case but the combo names are not. The single "1:Jump" after
    // the loop therefore shows that the five names before it changed nothing, including "a&b" on a
    // keyboard, which is refused without a word.
    for (const Case& c : cases) {
        notices_.clear();
        macros_.SelectMacro(1);
        macros_.SetNameEditText(c.name);
        RenameMacroCommand(Commands(c.mouse));
        EXPECT_EQ(notices_, c.notices) << (c.mouse ? "mouse " : "keyboard ") << std::string(c.name, c.name + wcslen(c.name));
    }
    EXPECT_EQ(comboNames_, std::vector<std::wstring>{L"1:Jump"});
    EXPECT_EQ(macros_.Macros()[1].name, L"Jump");
    EXPECT_EQ(keyTextRefreshes_, 1);
}

TEST(MacroReferences, RenumberTouchesOnlyMacroTypesAtOrAfterThePosition) {
    auto entry = [](int type, int value1) {
        KeyListEntry e;
        e.current = {7, static_cast<uint8_t>(type), static_cast<uint8_t>(value1), 3, 0};
        e.defaults = {7, 0x10, 1, 0, 0};
        return e;
    };
    // Covers the largest value1, the deleted position itself, one below it, and a type that is no
    // macro although its value is above the position.
    std::vector<KeyListEntry> list = {entry(0x70, 255), entry(0x71, 4), entry(0x70, 3), entry(0x20, 9)};
    EXPECT_TRUE(RefersToMacro(list, 255));
    // The 9 in the list belongs to type 0x20, so it is not a macro position.
    EXPECT_FALSE(RefersToMacro(list, 9));
    ASSERT_TRUE(RenumberMacroReferences(list, 4));
    // Deleting position 4 turns 255 into 254, sends the key on 4 to its default and leaves 3
    // alone.
    EXPECT_EQ(list[0].current.value1, 254);
    EXPECT_EQ(list[1].current.type, 0x10);
    EXPECT_EQ(list[2].current.value1, 3);
    EXPECT_EQ(list[3].current.value1, 9);
    std::vector<KeyListEntry> untouched = {entry(0x70, 1), entry(0x30, 8)};
    // False means nothing changed: macro 1 lies below position 2, and type 0x30 is skipped despite
    // its 8.
    EXPECT_FALSE(RenumberMacroReferences(untouched, 2));
}

}  // namespace
