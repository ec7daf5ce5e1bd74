// The profile commands on a real device folder: questions declined change no file, renaming
// to a taken or blank name says so, an import needs a profile document, an export is the
// stored document byte for byte, and a new profile reloads every mouse page's list.

#include <gtest/gtest.h>
#include <json/writer.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/shell/ProfileCommands.h"
#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "ondrel/device_model/JsonFile.h"
#include "platform/ui/CComboExUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/ScriptedFileDialogHost.h"

namespace {

namespace fs = std::filesystem;

class ProfileCommandsTest : public ::testing::Test {
protected:
    ProfileCommandsTest() {
        CDeviceProfileUI::RegisterControl();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "ondrel-profile-cmd-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        fs::create_directories(root_ / "dev");
        previousHost_ = platform::ui::SetFileDialogHost(&dialogs_);
        // The answer is read when the question is asked, so a test may change answer_ after
        // construction: 1 confirms, 0 declines.
        prompt_.confirm = [this](const wchar_t* id) {
            asked_.push_back(id);
            return answer_;
        };
        prompt_.notice = [this](const wchar_t* id) { notices_.push_back(id); };
        // The list and its documents have to be on disk before Build, because Build ends by
        // loading the list from the folder.
        WriteList({"Work", "Game"});
        bar_ = Build();
    }

    ~ProfileCommandsTest() override {
        // The global host still points at dialogs_ here. It is put back in the destructor body,
        // while that member is alive, so nothing is left pointing to a destroyed object.
        platform::ui::SetFileDialogHost(previousHost_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::unique_ptr<platform::ui::CControlUI> BuildRoot() {
        platform::ui::CDialogBuilder builder;
        return std::unique_ptr<platform::ui::CControlUI>(builder.Create(
            platform::WideFromPath(fs::path(ONDREL_SKIN_DIR) / "XML/CustomControlXML/DeviceProfile.xml")));
    }

    // Builds one more profile bar over the same folder. The control tree stays in roots_, so
    // pointers from earlier calls remain valid, and two bars share files while each keeps its own
    // list in memory. The folders are set before InitProfileList, which loads from them.
    CDeviceProfileUI* Build() {
        roots_.push_back(BuildRoot());
        auto* bar = dynamic_cast<CDeviceProfileUI*>(roots_.back().get());
        EXPECT_NE(bar, nullptr);
        bar->SetDeviceKind(DEVICE_KIND_MOUSE);
        bar->SetFolders(platform::WideFromPath(root_ / "dev") + L"\\",
                        platform::WideFromPath(fs::path(ONDREL_DEFAULT_DATA_DIR) / "mouse.Json"));
        bar->InitProfileList();
        return bar;
    }

    // Stored as the configurator stores its files.
    void Write(const fs::path& file, const Json::Value& document) const {
        CJsonFile().WriteJsonFile(platform::WideFromPath(file), document);
    }

    // The name typed into the profile combo.
    void Type(const std::wstring& name) {
        // Only the edit text of bar_ changes here; the rename itself happens when a test runs the
        // command. ASSERT_NE leaves just this helper on failure, and the calling test goes on.
        auto* combo = dynamic_cast<platform::ui::CComboExUI*>(bar_->FindSubControl(L"device_profile_combo"));
        ASSERT_NE(combo, nullptr);
        combo->SetEditText(name);
    }

    // Writes one document per name plus the list that refers to them. The id is also the file
    // name: {"Work", "Game"} gives 2020_01_01_00_00_00_000.Json and 2020_01_01_00_00_00_001.Json.
    void WriteList(const std::vector<std::string>& names) {
        Json::Value list(Json::objectValue);
        int n = 0;
        for (const std::string& name : names) {
            const std::string id = "2020_01_01_00_00_00_00" + std::to_string(n++);
            Json::Value entry;
            entry["profilename"] = name;
            entry["profileUUID"] = id;
            entry["profileislink"] = 0;
            entry["profilelinkmame"] = "";
            list["profilelist"].append(entry);
            Json::Value document;
            document["profilename"] = name;
            document["profileUUID"] = id;
            document["Device"][0]["KeyList"] = Json::Value(Json::arrayValue);
            Write(root_ / "dev" / (id + ".Json"), document);
        }
        // Index 0 makes Work the selected profile, which is why the export tests compare with the
        // document ending in _000.
        list["profileselect"] = 0;
        Write(root_ / "dev/ProfileList.ini", list);
    }

    static std::string Bytes(const fs::path& file) {
        // Binary mode keeps line endings as stored, which the byte comparisons depend on. A file
        // that cannot be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A snapshot of file names and contents. Comparing two of them shows an added, removed,
    // renamed or rewritten file, and the map makes the result independent of the order in which
    // the directory is listed.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(root_ / "dev")) {
            files[entry.path().filename().string()] = Bytes(entry.path());
        }
        return files;
    }

    // Declared before the override that refers to it, so it is destroyed after it.
    platform::VirtualClock clock_{0, {2025, 3, 2, 4, 5, 6, 7, 8}};
    platform::ScopedClockOverride clockOverride_{clock_};
    fs::path root_;
    platform::ui::ScriptedFileDialogHost dialogs_;
    platform::ui::IFileDialogHost* previousHost_ = nullptr;
    std::vector<std::unique_ptr<platform::ui::CControlUI>> roots_;
    // Not owned: it points into the first tree of roots_.
    CDeviceProfileUI* bar_ = nullptr;
    ProfilePrompt prompt_;
    unsigned answer_ = 1;
    std::vector<std::wstring> asked_;
    std::vector<std::wstring> notices_;
};

TEST_F(ProfileCommandsTest, DeclinedQuestionsChangeNoFile) {
    answer_ = 0;
    const auto before = Folder();
    NewProfileCommand(prompt_, bar_, {bar_});
    DeleteProfileCommand(prompt_, bar_);
    CopyProfileCommand(prompt_, bar_);
    // The ids are recorded in call order, so this also shows that each declined command asked
    // exactly one question: new, delete, then copy.
    EXPECT_EQ(asked_, (std::vector<std::wstring>{L"message_text_27", L"message_text_29", L"message_text_26"}));
    EXPECT_EQ(Folder(), before);
}

// The folder starts with two profiles. The new one is made through bar_, so the count of 3 in
// otherMouse can only come from reading the shared folder again. Copying then gives 4 and deleting
// 3.
TEST_F(ProfileCommandsTest, ConfirmedCommandsActOnTheListAndANewProfileReloadsEveryMouseList) {
    CDeviceProfileUI* otherMouse = Build();
    NewProfileCommand(prompt_, bar_, {otherMouse});
    EXPECT_EQ(bar_->GetProfileCount(), 3);
    EXPECT_EQ(otherMouse->GetProfileCount(), 3);
    CopyProfileCommand(prompt_, bar_);
    EXPECT_EQ(bar_->GetProfileCount(), 4);
    DeleteProfileCommand(prompt_, bar_);
    EXPECT_EQ(bar_->GetProfileCount(), 3);

    // Without a current device only the mouse lists are read again.
    NewProfileCommand(prompt_, nullptr, {otherMouse});
    // The folder held three profiles before this call; a profile created without a current device
    // would have made it four.
    EXPECT_EQ(otherMouse->GetProfileCount(), 3);
}

TEST_F(ProfileCommandsTest, RenameRefusesATakenOrBlankNameWithItsMessage) {
    const auto before = Folder();
    // The list holds "Game", so this refusal shows that names are compared without regard to case.
    Type(L"game");
    RenameProfileCommand(prompt_, bar_);
    Type(L"   ");
    RenameProfileCommand(prompt_, bar_);
    Type(L"");
    RenameProfileCommand(prompt_, bar_);
    // Three refused attempts leave two notices in total, and none of them touches a file.
    EXPECT_EQ(notices_, (std::vector<std::wstring>{L"message_text_5", L"message_text_25"}));
    EXPECT_EQ(Folder(), before);

    Type(L"Office");
    RenameProfileCommand(prompt_, bar_);
    // Notices accumulate over the test, so a count still at 2 means the accepted name raised none.
    EXPECT_EQ(notices_.size(), 2u);
    EXPECT_NE(Bytes(root_ / "dev/ProfileList.ini").find("Office"), std::string::npos);
}

TEST_F(ProfileCommandsTest, ImportNeedsAProfileDocumentAndExportIsTheStoredFile) {
    Json::Value noId;
    noId["profilename"] = "Other";
    noId["Device"][0]["KeyList"] = Json::Value(Json::arrayValue);
    Write(root_ / "no_id.json", noId);
    // Differs from the refused document only by its id, so the id is what decides whether the
    // import is accepted.
    Json::Value good = noId;
    good["profileUUID"] = "2019_01_01_00_00_00_000";
    Write(root_ / "Shared.json", good);

    // Each import opens one dialog and uses up one queued answer. The cancel and the document
    // without an id both leave the count at 2.
    dialogs_.QueueCancel();
    ImportProfileCommand(bar_, nullptr);
    dialogs_.QueuePath(platform::WideFromPath(root_ / "no_id.json"));
    ImportProfileCommand(bar_, nullptr);
    EXPECT_EQ(bar_->GetProfileCount(), 2);
    dialogs_.QueuePath(platform::WideFromPath(root_ / "Shared.json"));
    ImportProfileCommand(bar_, nullptr);
    EXPECT_EQ(bar_->GetProfileCount(), 3);
    const auto requests = dialogs_.TakeRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].filter, L"Profile Files(*.json)|*.json;||");

    dialogs_.QueuePath(platform::WideFromPath(root_ / "out.json"));
    ExportProfileCommand(bar_, nullptr);
    // The import before this did not change what is exported: the result is still Work's document.
    EXPECT_EQ(Bytes(root_ / "out.json"), Bytes(root_ / "dev/2020_01_01_00_00_00_000.Json"));
    EXPECT_TRUE(dialogs_.TakeRequests().at(0).save);
}

TEST_F(ProfileCommandsTest, AChosenNameWithABackslashOrBytesThatAreNotUtf8IsTheFileUsed) {
    // Both are ordinary names on Linux; the dialog hands them over as the file system has them.
    struct Case {
        std::string name;
        std::string profileName;  // the base name as stored, UTF-8
    };
    // The backslash is part of the file name, not a separator. The lone byte E4 is not valid
    // UTF-8, so the file is opened under its raw name while the stored profile name carries the
    // replacement character U+FFFD, the bytes EF BF BD.
    const Case cases[] = {{"Game\\Mode", "Game\\Mode"}, {"Spiel\xE4", "Spiel\xEF\xBF\xBD"}};
    Json::Value document;
    document["profilename"] = "Other";
    document["profileUUID"] = "2019_01_01_00_00_00_000";
    document["Device"][0]["KeyList"] = Json::Value(Json::arrayValue);
    int count = bar_->GetProfileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profileName);
        const fs::path source = root_ / (c.name + ".json");
        Write(source, document);
        dialogs_.QueuePath(platform::WideFromPath(source));
        ImportProfileCommand(bar_, nullptr);
        // Both cases import the same document with the same id, and each still adds a profile. The
        // new one is last in the list, hence count - 1 below.
        ASSERT_EQ(bar_->GetProfileCount(), ++count);
        const std::wstring imported = bar_->GetProfilePathAt(count - 1);
        // The document says "Other", so a match shows that the name is taken from the chosen file.
        EXPECT_EQ(CJsonFile().ReadJsonFile(imported)["profilename"].asString(), c.profileName);

        const fs::path target = root_ / ("out " + c.name + ".json");
        dialogs_.QueuePath(platform::WideFromPath(target));
        ExportProfileCommand(bar_, nullptr);
        EXPECT_EQ(Bytes(target), Bytes(root_ / "dev/2020_01_01_00_00_00_000.Json"));
    }
}

// With a null list the commands must return before they reach the prompt or the file dialog; for
// the menu toggle, returning at all is the check.
TEST_F(ProfileCommandsTest, WithoutACurrentListNothingIsAsked) {
    DeleteProfileCommand(prompt_, nullptr);
    CopyProfileCommand(prompt_, nullptr);
    RenameProfileCommand(prompt_, nullptr);
    ImportProfileCommand(nullptr, nullptr);
    ExportProfileCommand(nullptr, nullptr);
    ToggleProfileMenuCommand(nullptr);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(dialogs_.TakeRequests().empty());
}

}  // namespace
