// The profile bar built from the shipped layout, on a fresh device folder per test and a frozen
// virtual clock (so every time id made in a test comes from the same millisecond).

#include "ondrel/device_model/DeviceProfileUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProfileTestFolder.h"
#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/base/Clock.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/COptionUI.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::CComboUI;
using platform::ui::COptionUI;

// This is the id the frozen clock_ yields. Its start value reads year, month, weekday, day, hour,
// minute, second, millisecond, so the 2 after the month is the weekday and does not show up in the
// id.
constexpr const char* kTimeId = "2025_03_04_05_06_07_008";

// The tests share one state, the "dev" folder on disk. A test usually fills it with WriteList,
// then calls Build to load a bar from it, acts on the bar, and checks the result by reading the
// files again. The order matters because the bar reads the list when Build initialises it, so a
// list written later is a change behind its back.
class DeviceProfileUITest : public ::testing::Test {
protected:
    // The control has to be registered before Build parses a layout with its tag. folder_ is a
    // member and so already exists when this body runs.
    DeviceProfileUITest() {
        CDeviceProfileUI::RegisterControl();
        fs::create_directories(DeviceDir());
    }
    // root_ owns the whole control tree and bar_ points into it, so only root_ is deleted. This
    // body runs before the members are destroyed, so the bar goes while the clock and the folder
    // still exist.
    ~DeviceProfileUITest() override { delete root_; }

    fs::path DeviceDir() const { return folder_.Root() / "dev"; }
    // The mouse document serves as the default for whatever kind a test builds, the headset
    // included, so expected values are taken from this same file.
    std::wstring DefaultPath() const {
        return platform::WideFromPath(fs::path(ONDREL_DEFAULT_DATA_DIR) / "mouse.Json");
    }

    // Builds the bar from the shipped layout (or the given layout text) and sets it up as a
    // page does; InitProfileList only when asked.
    CDeviceProfileUI& Build(int kind = DEVICE_KIND_MOUSE, bool init = true,
                            const std::wstring& layout = L"") {
        platform::ui::CDialogBuilder builder;
        // Create gets either the path of the shipped XML file or the layout text itself, and an
        // empty argument picks the shipped file.
        const std::wstring source =
            layout.empty() ? platform::WideFromPath(fs::path(ONDREL_SKIN_DIR) / "XML" /
                                                    "CustomControlXML" / "DeviceProfile.xml")
                           : layout;
        // A test may call Build several times. Deleting the old tree here ends the life of the
        // earlier bar, so a reference kept from a previous Build must not be used afterwards.
        delete root_;
        root_ = builder.Create(source);
        bar_ = dynamic_cast<CDeviceProfileUI*>(root_);
        EXPECT_NE(bar_, nullptr) << builder.GetLastErrorMessage();
        bar_->SetDeviceKind(kind);
        // The kind and both folders are set before InitProfileList, which needs them to find the
        // list or to make the first profile from the default.
        bar_->SetFolders(folder_.Wide("dev"), DefaultPath());
        if (init) {
            bar_->InitProfileList();
        }
        return *bar_;
    }

    CComboUI* Combo() { return dynamic_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo")); }
    // Reads the names the combo shows, whereas ListNames reads those in the file. Comparing both
    // with the same expectation shows that screen and disk agree.
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (int i = 0; i < Combo()->GetCount(); ++i) {
            rows.push_back(Combo()->GetItemAt(i)->GetText());
        }
        return rows;
    }
    Json::Value List() const { return folder_.ReadJson("dev/ProfileList.ini"); }
    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        // The list is held in a named value because the loop walks a reference into it. Looping
        // directly over List()["profilelist"] would leave that reference pointing into a destroyed
        // temporary.
        const Json::Value list = List();
        for (const Json::Value& entry : list["profilelist"]) {
            names.push_back(entry["profilename"].asString());
        }
        return names;
    }
    Json::Value Profile(const std::string& id) const { return folder_.ReadJson("dev/" + id + ".Json"); }
    // Collects files and folders below the whole test root, not just "dev", so a before and after
    // comparison also catches something written or removed beside the device folder.
    std::set<std::string> Files() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.Root())) {
            files.insert(fs::relative(entry.path(), folder_.Root()).string());
        }
        return files;
    }

    // A list file with one entry per name (ids one millisecond apart) and their profile files.
    void WriteList(const std::vector<std::string>& names, int select = 0) {
        Json::Value list(Json::objectValue);
        // The ids start in 2020, well before the clock's 2025, so profiles a test adds cannot
        // collide with these. Tests name the first entry's file by this literal.
        std::string id = "2020_01_01_00_00_00_000";
        for (const std::string& name : names) {
            Json::Value entry;
            entry["profilename"] = name;
            entry["profileUUID"] = id;
            entry["profileislink"] = 0;
            // The key is spelled this way in the stored list, as the first test's check of a list
            // made by the bar shows, so it must stay as it is.
            entry["profilelinkmame"] = "";
            list["profilelist"].append(entry);
            Json::Value document;
            document["profilename"] = name;
            document["profileUUID"] = id;
            // The marker stays with the document's content when its name and id change, so a test
            // can tell whose document a file holds after a copy or a delete.
            document["Device"][0]["marker"] = name;
            folder_.WriteJson("dev/" + id + ".Json", document);
            // For three names the ids end in 000, 001 and 002. A later call starts again at 000
            // and overwrites those files, but leaves other profile files in the folder.
            id = NextTimeId(id);
        }
        // The index is written unchecked, so that a test can store a selection outside the list.
        list["profileselect"] = select;
        folder_.WriteJson("dev/ProfileList.ini", list);
    }

    platform::VirtualClock clock_{0, {2025, 3, 2, 4, 5, 6, 7, 8}};
    // Declared after clock_ so that it is destroyed first and the override does not outlive the
    // clock it refers to.
    platform::ScopedClockOverride clockOverride_{clock_};
    ProfileTestFolder folder_;
    platform::ui::CControlUI* root_ = nullptr;
    // The same object as root_ seen through its own type, set by Build and null until then. Combo
    // and Rows need it.
    CDeviceProfileUI* bar_ = nullptr;
    CJsonFile json_;
};

TEST_F(DeviceProfileUITest, AnEmptyFolderGetsTheListAndTheFirstProfileFromTheDefault) {
    CDeviceProfileUI& bar = Build();
    const Json::Value list = List();
    ASSERT_EQ(list["profilelist"].size(), 1u);
    EXPECT_EQ(list["profileselect"].asInt(), 0);
    const Json::Value& entry = list["profilelist"][0];
    EXPECT_EQ(entry["profilename"].asString(), "Profile1");
    EXPECT_EQ(entry["profileUUID"].asString(), kTimeId);
    EXPECT_EQ(entry["profileislink"].asInt(), 0);
    EXPECT_EQ(entry["profilelinkmame"].asString(), "");

    Json::Value stored = Profile(kTimeId);
    EXPECT_EQ(stored["profilename"].asString(), "Profile1");
    EXPECT_EQ(stored["profileUUID"].asString(), kTimeId);
    // The expected document is the default with just the name and the id replaced. Comparing whole
    // documents shows that nothing else was added, lost or changed on the way.
    Json::Value expected = json_.ReadJsonFile(DefaultPath());
    expected["profilename"] = "Profile1";
    expected["profileUUID"] = kTimeId;
    EXPECT_EQ(stored, expected);

    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"Profile1"});
    EXPECT_EQ(bar.GetCurSel(), 0);
    EXPECT_EQ(bar.GetSelectedUUID(), L"2025_03_04_05_06_07_008");
}

TEST_F(DeviceProfileUITest, AListWithoutEntriesIsMadeAgainKeepingItsOtherMembers) {
    Json::Value list;
    list["profilelist"] = Json::Value(Json::arrayValue);
    // A member the bar has no use for shows that the list file is completed in place and not
    // replaced by a new one.
    list["keep"] = "me";
    folder_.WriteJson("dev/ProfileList.ini", list);
    Build();
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Profile1"});
    EXPECT_EQ(List()["keep"].asString(), "me");
}

TEST_F(DeviceProfileUITest, NewProfilesTakeTheFirstFreeNumberIgnoringCase) {
    struct Case {
        // In the first case 1 and 3 are taken, so the gap at 2 is filled instead of going on to 4.
        // In the last, PROFILE1 takes number 1 despite its case, while Work takes no number.
        std::vector<std::string> existing;
        std::string added;
    } cases[] = {
        {{"Profile1", "profile3"}, "Profile2"},
        {{"Profile1", "Profile2"}, "Profile3"},
        {{"PROFILE1", "Work"}, "Profile2"},
    };
    for (const Case& c : cases) {
        WriteList(c.existing);
        Build().AddProfile();
        std::vector<std::string> expected = c.existing;
        expected.push_back(c.added);
        EXPECT_EQ(ListNames(), expected);
        EXPECT_EQ(Rows().size(), expected.size());
        EXPECT_EQ(bar_->GetCurSel(), 0) << "a new profile does not change the selection";
    }
}

TEST_F(DeviceProfileUITest, CopiesAndImportsTakeSuffixesUntilTheNameIsFree) {
    // Copying A first tries "A copy", which the second entry already has, so the suffix is added
    // once more and gives "A copy copy".
    WriteList({"A", "A copy"});
    CDeviceProfileUI& bar = Build();
    bar.CopyProfile();
    EXPECT_EQ(ListNames().back(), "A copy copy");
    // The copy is the selected profile's document under its own name and id.
    const Json::Value entry = List()["profilelist"][2];
    const Json::Value copy = Profile(entry["profileUUID"].asString());
    EXPECT_EQ(copy["Device"][0]["marker"].asString(), "A");
    EXPECT_EQ(copy["profilename"].asString(), "A copy copy");

    // The document inside still carries the name A, so the names expected below can only come from
    // the file name Game.
    folder_.WriteJson("in/Game.json", Profile(List()["profilelist"][0]["profileUUID"].asString()));
    // The first import finds Game free. The second takes Game(1). The third finds both taken and
    // adds the next number to the name already tried, giving Game(1)(2) and not Game(2).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.ImportProfile(folder_.Wide("in/Game.json")), CDeviceProfileUI::kTransferDone);
    }
    const std::vector<std::string> names = ListNames();
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"Game", "Game(1)", "Game(1)(2)"}));
}

TEST_F(DeviceProfileUITest, TheFiftiethProfileIsTheLast) {
    std::vector<std::string> names;
    for (int i = 1; i <= CDeviceProfileUI::kMaxProfiles; ++i) {
        names.push_back("P" + std::to_string(i));
    }
    WriteList(names);
    CDeviceProfileUI& bar = Build();
    // The source is a readable profile, so the import below can only be turned down for the full
    // list, which is reported as refused and not as failed. It is written before the snapshots so
    // that it counts as already there.
    folder_.WriteJson("in/Game.json", Profile("2020_01_01_00_00_00_000"));
    const std::string listBefore = folder_.ReadBytes("dev/ProfileList.ini");
    const std::set<std::string> filesBefore = Files();

    bar.AddProfile();
    bar.CopyProfile();
    EXPECT_EQ(bar.ImportProfile(folder_.Wide("in/Game.json")), CDeviceProfileUI::kTransferRefused);

    // The list is compared byte for byte and the folder by its file names, so neither a rewritten
    // list nor a profile file without an entry would go unnoticed.
    EXPECT_EQ(folder_.ReadBytes("dev/ProfileList.ini"), listBefore);
    EXPECT_EQ(Files(), filesBefore);
    EXPECT_EQ(static_cast<int>(Rows().size()), CDeviceProfileUI::kMaxProfiles);
}

TEST_F(DeviceProfileUITest, RenameRefusesAnotherProfilesNameAndBlankNames) {
    WriteList({"Work", "Game"});
    CDeviceProfileUI& bar = Build();
    struct Case {
        std::wstring name;
        int result;
        // The result is 0 for a name another profile has, 2 for a blank one and 1 when the name
        // was stored. WORK is accepted for the profile called Work, since a profile's own name
        // does not count as taken.
        std::string stored;
    } cases[] = {
        {L"GAME", 0, "Work"},
        {L"   ", 2, "Work"},
        {L"", 2, "Work"},
        {L"WORK", 1, "WORK"},
        {L"Büro", 1, "Büro"},
    };
    // The cases run in order on one bar, so each starts from the name the one before left, and a
    // refused name must leave that name in place.
    for (const Case& c : cases) {
        EXPECT_EQ(bar.RenameProfile(c.name), c.result);
        EXPECT_EQ(ListNames()[0], c.stored);
        // The name is kept twice, in the list entry and in the profile's own document, and a
        // rename has to change both.
        EXPECT_EQ(Profile("2020_01_01_00_00_00_000")["profilename"].asString(), c.stored);
    }
    EXPECT_EQ(Rows()[0], L"Büro");
}

TEST_F(DeviceProfileUITest, DeleteMovesTheSelectionToAnExistingProfile) {
    struct Case {
        int count;
        int selected;
        int storedSelect;  // -1: nothing deleted
    } cases[] = {{1, 0, -1}, {3, 0, 0}, {5, 3, 2}};
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.count; ++i) {
            names.push_back("P" + std::to_string(i));
        }
        // This also brings back the files an earlier case deleted, as the ids start again at the
        // same value.
        WriteList(names, c.selected);
        CDeviceProfileUI& bar = Build();
        // The id is read before the delete, because afterwards the entry that names the file is
        // gone.
        const std::string deleted = List()["profilelist"][c.selected]["profileUUID"].asString();
        bar.DeleteProfile();
        if (c.storedSelect < 0) {
            EXPECT_EQ(ListNames(), names);
            EXPECT_TRUE(fs::exists(DeviceDir() / (deleted + ".Json")));
            continue;
        }
        const Json::Value list = List();
        EXPECT_EQ(static_cast<int>(list["profilelist"].size()), c.count - 1);
        EXPECT_EQ(list["profileselect"].asInt(), c.storedSelect);
        EXPECT_FALSE(fs::exists(DeviceDir() / (deleted + ".Json")));
        EXPECT_EQ(bar.GetCurSel(), c.storedSelect);
        const std::string selectedId = list["profilelist"][c.storedSelect]["profileUUID"].asString();
        // Widening character by character is enough here, since a time id holds just digits and
        // underscores.
        EXPECT_EQ(bar.GetSelectedUUID(), std::wstring(selectedId.begin(), selectedId.end()));
        EXPECT_TRUE(fs::exists(DeviceDir() / (selectedId + ".Json")));
    }
}

TEST_F(DeviceProfileUITest, DeletingAnEntryKeepsAFileAnotherEntryStillNames) {
    // An edited list whose second entry names the first one's file.
    WriteList({"A", "B"}, 1);
    Json::Value list = List();
    const std::string shared = list["profilelist"][0]["profileUUID"].asString();
    // Both entries now name the first file and B is selected. Deleting B must drop its entry only,
    // as removing the file would take A's document with it.
    list["profilelist"][1]["profileUUID"] = shared;
    folder_.WriteJson("dev/ProfileList.ini", list);
    CDeviceProfileUI& bar = Build();
    bar.DeleteProfile();
    EXPECT_EQ(ListNames(), std::vector<std::string>{"A"});
    EXPECT_TRUE(fs::exists(DeviceDir() / (shared + ".Json")));
    EXPECT_EQ(Profile(shared)["Device"][0]["marker"].asString(), "A");
    EXPECT_EQ(bar.GetSelectedUUID(), std::wstring(shared.begin(), shared.end()));
}

TEST_F(DeviceProfileUITest, ExportWritesTheStoredProfileAndImportGivesItTheFileNameAndANewId) {
    WriteList({"Work"});
    CDeviceProfileUI& bar = Build();
    const std::string id = "2020_01_01_00_00_00_000";
    // The export does not make missing folders, so the target folder has to exist first.
    fs::create_directories(folder_.Root() / "out");
    ASSERT_EQ(bar.ExportProfile(folder_.Wide("out/My.Setup.json")), CDeviceProfileUI::kTransferDone);
    EXPECT_EQ(folder_.ReadJson("out/My.Setup.json"), Profile(id));
    // The exported file is the styled form the profile files are written in.
    json_.WriteJsonFile(folder_.Wide("styled.json"), Profile(id));
    EXPECT_EQ(folder_.ReadBytes("out/My.Setup.json"), folder_.ReadBytes("styled.json"));

    ASSERT_EQ(bar.ImportProfile(folder_.Wide("out/My.Setup.json")), CDeviceProfileUI::kTransferDone);
    const Json::Value entry = List()["profilelist"][1];
    // Only the last extension is cut off, so My.Setup.json becomes My.Setup and the inner dot
    // stays.
    EXPECT_EQ(entry["profilename"].asString(), "My.Setup");
    const std::string newId = entry["profileUUID"].asString();
    EXPECT_NE(newId, id);
    EXPECT_TRUE(IsTimeIdShape(newId));
    Json::Value imported = Profile(newId);
    EXPECT_EQ(imported["profilename"].asString(), "My.Setup");
    // The name and the id are the two fields an import changes. With them put back, the whole
    // document must equal the original.
    imported["profilename"] = "Work";
    imported["profileUUID"] = id;
    EXPECT_EQ(imported, Profile(id));
}

TEST_F(DeviceProfileUITest, AFailedImportOrExportSaysSoAndKeepsEveryStoredProfile) {
    WriteList({"Work"});
    CDeviceProfileUI& bar = Build();
    folder_.WriteBytes("in/broken.json", "{ not json");
    folder_.WriteBytes("in/list.json", "[1, 2]");
    // The snapshot is taken after the bad sources are written, so the comparison below covers just
    // what the calls leave behind.
    const std::set<std::string> before = Files();
    const std::string listBefore = folder_.ReadBytes("dev/ProfileList.ini");
    // The three sources fail at different points: no file, text that is not JSON, and valid JSON
    // whose top level is an array instead of an object.
    for (const char* source : {"in/missing.json", "in/broken.json", "in/list.json"}) {
        EXPECT_EQ(bar.ImportProfile(folder_.Wide(source)), CDeviceProfileUI::kTransferFailed) << source;
    }
    EXPECT_EQ(bar.ExportProfile(folder_.Wide("no/such/folder/x.json")), CDeviceProfileUI::kTransferFailed);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(folder_.ReadBytes("dev/ProfileList.ini"), listBefore);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(DeviceProfileUITest, ProfilesAddedInOneMillisecondGetDifferentFiles) {
    // The folder is empty, so Build itself makes the first profile and uses the id ending in 008.
    // With the clock standing still, the two adds step on to 009 and 010.
    CDeviceProfileUI& bar = Build();
    bar.AddProfile();
    bar.AddProfile();
    // A stray file with the next id in the folder is not overwritten either.
    folder_.WriteBytes("dev/2025_03_04_05_06_07_011.Json", "stray");
    // The next id would end in 011. No list entry has it, but the file exists, so the id moves on
    // to 012. Checking the list alone would not be enough.
    bar.AddProfile();
    std::set<std::string> ids;
    const Json::Value list = List();
    for (const Json::Value& entry : list["profilelist"]) {
        ids.insert(entry["profileUUID"].asString());
        EXPECT_EQ(Profile(entry["profileUUID"].asString())["profilename"], entry["profilename"]);
    }
    EXPECT_EQ(ids, (std::set<std::string>{kTimeId, "2025_03_04_05_06_07_009",
                                          "2025_03_04_05_06_07_010", "2025_03_04_05_06_07_012"}));
    EXPECT_EQ(folder_.ReadBytes("dev/2025_03_04_05_06_07_011.Json"), "stray");
}

TEST_F(DeviceProfileUITest, ATamperedListTouchesNothingOutsideTheDeviceFolder) {
    const std::string victimAbsolute = (folder_.Root() / "victim").string();
    for (const std::string& id : {std::string(".."), std::string("../victim"),
                                  victimAbsolute, std::string("sub/../../victim"),
                                  std::string("..\\victim")}) {
        SCOPED_TRACE(id);
        // Several of the ids lead to these files from the device folder, with ".Json" appended or
        // without it. Both are written anew for each id, so one case cannot hide the result of
        // another.
        folder_.WriteBytes("victim.Json", "keep");
        folder_.WriteBytes("victim", "keep");
        Json::Value list;
        for (const char* name : {"Bad", "Good"}) {
            Json::Value entry;
            entry["profilename"] = name;
            // Only Bad gets the odd id and is selected. Good has a proper id and its own file, so
            // the test can see that it survives.
            entry["profileUUID"] = std::string(name) == "Bad" ? id : "2020_01_01_00_00_00_000";
            list["profilelist"].append(entry);
        }
        list["profileselect"] = 0;
        folder_.WriteJson("dev/ProfileList.ini", list);
        folder_.WriteJson("dev/2020_01_01_00_00_00_000.Json", Json::Value(Json::objectValue));
        // Taken before Build, so loading the list is covered as well as the calls that follow.
        const std::set<std::string> before = Files();

        CDeviceProfileUI& bar = Build();
        // An id without the time id shape is reported as empty, which leaves the calls below with
        // no file to work on.
        EXPECT_EQ(bar.GetSelectedUUID(), L"");
        bar.RenameProfile(L"Renamed");
        bar.ResetProfile();
        bar.CopyProfile();
        EXPECT_EQ(bar.ExportProfile(folder_.Wide("export.json")), CDeviceProfileUI::kTransferFailed);
        bar.GetProfileCount();
        EXPECT_EQ(bar.GetProfilePathAt(0), L"");
        // Deleting still removes the Bad entry from the list, so a user can get rid of it, but no
        // file is removed along with it.
        bar.DeleteProfile();

        EXPECT_EQ(folder_.ReadBytes("victim.Json"), "keep");
        EXPECT_EQ(folder_.ReadBytes("victim"), "keep");
        // The set is unchanged, so the copy and the export created no file and the delete removed
        // none.
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(ListNames(), std::vector<std::string>{"Good"});
    }
}

TEST_F(DeviceProfileUITest, AListOfAnotherShapeCountsAsMissing) {
    // All three texts are valid JSON of the wrong shape: an array at the top, a number as a
    // profile name, and an object where the entries should be an array. Each leads to a new list
    // with Profile1.
    for (const char* text : {"[1,2]", R"({"profilelist": [{"profilename": 5, "profileUUID": "x"}]})",
                             R"({"profilelist": {"a": 1}, "profileselect": 0})"}) {
        folder_.WriteBytes("dev/ProfileList.ini", text);
        CDeviceProfileUI& bar = Build();
        EXPECT_EQ(ListNames(), std::vector<std::string>{"Profile1"}) << text;
        EXPECT_EQ(bar.GetCurSel(), 0);
        // The next text has to meet an empty folder, without the profile file this round made.
        fs::remove_all(DeviceDir());
        fs::create_directories(DeviceDir());
    }
}

TEST_F(DeviceProfileUITest, ASelectionOutsideTheListSelectsTheFirstProfile) {
    WriteList({"A", "B"}, 7);
    CDeviceProfileUI& bar = Build();
    EXPECT_EQ(bar.GetCurSel(), 0);
    // The corrected index is also written back to the file, not just used in the combo.
    EXPECT_EQ(List()["profileselect"].asInt(), 0);
    EXPECT_EQ(bar.GetSelectedUUID(), L"2020_01_01_00_00_00_000");
}

TEST_F(DeviceProfileUITest, AStaleComboIsReloadedInsteadOfOverwritingAnotherPagesEntry) {
    WriteList({"A"});
    CDeviceProfileUI& first = Build();
    // Another page of the kind adds a profile behind this page's back.
    WriteList({"A", "B"});
    // The combo has one row and the file two, so this call only reloads the rows and adds nothing.
    // The second call finds them equal and adds Profile1. Had both calls added, the list would
    // hold four names.
    first.AddProfile();
    first.AddProfile();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"A", "B", "Profile1"}));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"A", L"B", L"Profile1"}));
}

TEST_F(DeviceProfileUITest, ResetKeepsOnlyTheHeadsetsOwnEqualisers) {
    for (int kind : {DEVICE_KIND_MOUSE, DEVICE_KIND_HEADSET}) {
        WriteList({"Mine"});
        Json::Value mine = Profile("2020_01_01_00_00_00_000");
        // Both equaliser members are put into the profile for either kind, so the mouse run shows
        // them dropped and the headset run shows them kept.
        mine["Device"][0]["CustomEQNameInfo"][0]["Name"] = "Bass";
        mine["Device"][0]["CustomEQHzValueInfo"][0][0]["value"] = 7;
        folder_.WriteJson("dev/2020_01_01_00_00_00_000.Json", mine);
        Build(kind).ResetProfile();

        Json::Value expected = json_.ReadJsonFile(DefaultPath());
        // The name and the id survive a reset for both kinds. The marker from WriteList is not
        // expected back, as the rest comes from the default.
        expected["profilename"] = "Mine";
        expected["profileUUID"] = "2020_01_01_00_00_00_000";
        if (kind == DEVICE_KIND_HEADSET) {
            expected["Device"][0]["CustomEQNameInfo"] = mine["Device"][0]["CustomEQNameInfo"];
            expected["Device"][0]["CustomEQHzValueInfo"] = mine["Device"][0]["CustomEQHzValueInfo"];
        }
        EXPECT_EQ(Profile("2020_01_01_00_00_00_000"), expected) << kind;
    }
}

TEST_F(DeviceProfileUITest, OptionTabsFollowTheModeAndTheKind) {
    CDeviceProfileUI& bar = Build(DEVICE_KIND_HEADSET);
    // The lambda refers to the current bar, so it must not be called after the second Build below
    // has deleted that bar.
    auto tab = [&](const wchar_t* name) { return dynamic_cast<COptionUI*>(bar.FindSubControl(name)); };
    EXPECT_FALSE(tab(L"key_Op_tab")->IsVisible());
    EXPECT_TRUE(tab(L"6533_voice_Op_tab")->IsVisible());
    EXPECT_TRUE(tab(L"deng_Op_tab")->IsVisible());

    bar.SelectOptionTab(2);
    // The tab is selected although it is hidden for a headset, so selection does not depend on
    // visibility.
    EXPECT_TRUE(tab(L"key_Op_tab")->IsSelected());
    // Mode 8 leaves the previous selection standing here, whereas mode 11 further down clears the
    // tab that was selected.
    bar.SelectOptionTab(8);
    EXPECT_TRUE(tab(L"key_Op_tab")->IsSelected());
    bar.SelectOptionTab(1);
    EXPECT_TRUE(tab(L"deng_Op_tab")->IsSelected());
    EXPECT_FALSE(tab(L"key_Op_tab")->IsSelected());
    bar.SelectOptionTab(11);
    EXPECT_FALSE(tab(L"deng_Op_tab")->IsSelected());

    // A bar without all nine tabs leaves its tabs alone.
    CDeviceProfileUI& partial = Build(DEVICE_KIND_MOUSE, true,
                                      L"<DeviceProfile><ComboEx name=\"device_profile_combo\"/>"
                                      L"<Option name=\"deng_Op_tab\" selected=\"true\"/></DeviceProfile>");
    // The same mode selected key_Op_tab in the full bar. Here the selected tab must stay selected,
    // because a partial set is not touched at all.
    partial.SelectOptionTab(2);
    EXPECT_TRUE(dynamic_cast<COptionUI*>(partial.FindSubControl(L"deng_Op_tab"))->IsSelected());
}

TEST_F(DeviceProfileUITest, TheMenuShowsAndHides) {
    CDeviceProfileUI& bar = Build();
    EXPECT_FALSE(bar.IsProfileMenuVisible());
    bar.ShowProfileMenu(true);
    EXPECT_TRUE(bar.IsProfileMenuVisible());
    // A bar made without a layout has no combo and no menu, so its methods must cope with missing
    // children: the menu counts as hidden, the selection is -1 and a rename returns 0.
    CDeviceProfileUI bare;
    EXPECT_FALSE(bare.IsProfileMenuVisible());
    EXPECT_EQ(bare.GetCurSel(), -1);
    EXPECT_EQ(bare.RenameProfile(L"x"), 0);
}

TEST(TimeIdTest, OnlyTheTimeIdShapeNamesAFileAndTheNextIdCarriesLikeACalendar) {
    struct Case {
        const char* id;
        const char* next;  // "" when the id is refused
    } cases[] = {
        {"2025_03_04_05_06_07_008", "2025_03_04_05_06_07_009"},
        {"2024_12_31_23_59_59_999", "2025_01_01_00_00_00_000"},
        {"2024_02_28_23_59_59_999", "2024_02_29_00_00_00_000"},
        {"2023_02_28_23_59_59_999", "2023_03_01_00_00_00_000"},
        {"..", ""},
        {"../2024_01_01_00_00_00_000", ""},
        {"2024_01_01_00_00_00_000.Json", ""},
        {"2024_1_01_00_00_00_000", ""},
        {"/tmp/2024_01_01_00_00_00_000", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // An empty next marks a refused id, so one column gives the expected answer of both
        // functions: no time id shape and an empty next id.
        EXPECT_EQ(IsTimeIdShape(c.id), *c.next != 0) << c.id;
        EXPECT_EQ(NextTimeId(c.id), c.next) << c.id;
    }
}

}  // namespace
