// The recoil editor in a headless window with its shipped layout: start-up restores missing
// gun files from the defaults, bullets are selected, shown and saved through the controls, the
// written bytes are exact, and files from outside (import, a damaged default, gun numbers out of
// range) never change a stored file unless they pass the check.

#include <json/json.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "EditorsUiFixture.h"
#include "platform/base/Folders.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/MessageBoxHost.h"
#include "platform/ui/ScriptedMessageBoxHost.h"

namespace editors_test {
namespace {

namespace fs = std::filesystem;

// Runs the recoil editor in a headless window against real files in a temporary folder that is
// removed after the test. OpenEditor names the user and default folders, lets the editor restore
// its gun files and selects gun 0 and bullet 0. A test then fills the named controls, calls the
// editor, and compares the bytes on disk or what the controls show. Where nothing may change, a
// snapshot of all files is taken before the calls and compared afterwards. Message boxes go to a
// scripted host, so they can be counted.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, not a
        // constant. root_ is set only when the folder was really made.
        std::string pattern = (fs::temp_directory_path() / "ondrel-recoil-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
    }
    ~TempFolder() {
        // With an error_code, a failed removal is reported instead of thrown. An exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }
    // The system's form: wide, backslashes, a final backslash for a folder.
    std::wstring Wide(const std::string& relative) const {
        // Appending an empty relative path gives the root with a final separator, which is how
        // Wide is used for a default folder. For a folder given by name the caller adds the last
        // backslash itself.
        std::wstring path = platform::WideFromPath(root_ / relative);
        for (wchar_t& c : path) {
            c = c == L'/' ? L'\\' : c;
        }
        return path;
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        // An ofstream does not make missing folders, so the parents have to exist first.
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        // A missing file reads as an empty string, just like an empty one. Use Exists where the
        // difference matters.
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) const { return fs::exists(root_ / relative); }
    // Every file below the root with its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            // Only regular files are read. Folders have no bytes, and opening the pipe from the
            // hostile import test would block for want of a writer.
            if (entry.is_regular_file()) {
                // Keys are relative to the root, so they read like the names passed to Write and
                // GunFile.
                const std::string relative = fs::relative(entry.path(), root_).string();
                files[relative] = Read(relative);
            }
        }
        return files;
    }

private:
    fs::path root_;
};

std::string DefaultBytes(int gun) {
    std::ifstream in(
        std::string(ONDREL_DEFAULT_DATA_DIR) + "ShootData_" + std::to_string(gun) + ".Shoot",
        std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder part must match the one OpenEditor passes to SetUserFolder, or the tests would look
// at files the editor does not use.
std::string GunFile(int gun) {
    return "user/ShootData_" + std::to_string(gun) + ".Shoot";
}

constexpr const wchar_t* kEditorLayout =
    L"<Window size=\"800,480\"><VerticalLayout>"
    L"<ShootControl name=\"ShootControlItem\"><ShootKeySetControlUI/></ShootControl>"
    L"</VerticalLayout></Window>";

class ShootControlTest : public EditorsUiFixture {
protected:
    // The scripted host is in place before a window is opened. The destructor puts the earlier
    // host back, so no pointer to boxes_ is left behind when the fixture is gone.
    ShootControlTest() { previousHost_ = SetMessageBoxHost(&boxes_); }
    ~ShootControlTest() override { SetMessageBoxHost(previousHost_); }

    // Opens the editor on a user folder and a default folder, set up as the mouse page does.
    CShootControlUI& OpenEditor(const std::wstring& defaultFolder) {
        OpenWindow(kEditorLayout);
        CControlUI* control = UiTestDriver::FindControl(window_->Manager(), L"ShootControlItem");
        editor_ = dynamic_cast<CShootControlUI*>(control);
        EXPECT_NE(editor_, nullptr);
        // Both folders must be known before InitShootData, which fills the first from the second.
        // Gun and bullet are selected last, when the files to show are there.
        editor_->SetUserFolder(folder_.Wide("user") + L"\\");
        editor_->SetDefaultFolder(defaultFolder);
        editor_->InitShootData();
        editor_->SelectGun(0);
        editor_->SelectBullet(0);
        return *editor_;
    }
    // The empty wide literal in front turns the narrow path macro into a wide string, because
    // adjacent literals are joined.
    CShootControlUI& OpenEditor() { return OpenEditor(std::wstring(L"" ONDREL_DEFAULT_DATA_DIR)); }

    std::wstring Text(const wchar_t* name) { return Find(name)->GetText(); }
    COptionUI* Option(const wchar_t* name) { return Find<COptionUI>(name, DUI_CTR_OPTION); }
    // Fills the edits only; nothing reaches a file until SaveBullet is called.
    void SetEdits(const std::wstring& x, const std::wstring& y, const std::wstring& delay) {
        Find(L"bullet_x_eidt")->SetText(x);
        Find(L"bullet_y_eidt")->SetText(y);
        Find(L"bullet_delay_eidt")->SetText(delay);
    }
    // Rebuilds a bullet from the controls so it can be compared with a stored one. std::stoi
    // throws on empty text, so the three edits must hold numbers when this is called.
    RecoilBullet Shown() {
        RecoilBullet shown;
        shown.left = Option(L"bullet_x_check")->IsSelected();
        shown.up = Option(L"bullet_y_check")->IsSelected();
        shown.horizontal = std::stoi(Text(L"bullet_x_eidt"));
        shown.vertical = std::stoi(Text(L"bullet_y_eidt"));
        shown.delayMs = std::stoi(Text(L"bullet_delay_eidt"));
        return shown;
    }

    TempFolder folder_;
    ScriptedMessageBoxHost boxes_;
    IMessageBoxHost* previousHost_ = nullptr;
    CShootControlUI* editor_ = nullptr;
};

TEST_F(ShootControlTest, StartUpRestoresMissingOrBrokenGunFilesAndKeepsGoodOnes) {
    // Valid, but different from the default, so an overwritten file would be noticed. The four
    // guns cover one case each: 0 is missing, 1 is good, 2 is empty and 3 is not JSON.
    const std::string mine = "{\"Events\":[],\"Mine\":true}\r\n";
    folder_.Write(GunFile(1), mine);
    folder_.Write(GunFile(2), "");
    folder_.Write(GunFile(3), "not json at all");
    CShootControlUI& editor = OpenEditor();
    EXPECT_TRUE(editor.IsReady());
    EXPECT_EQ(folder_.Read(GunFile(0)), DefaultBytes(0));
    EXPECT_EQ(folder_.Read(GunFile(1)), mine);
    EXPECT_EQ(folder_.Read(GunFile(2)), DefaultBytes(2));
    EXPECT_EQ(folder_.Read(GunFile(3)), DefaultBytes(3));
    // Only the four gun files are made.
    EXPECT_EQ(folder_.Snapshot().size(), 4u);
    // Broken files are replaced at start-up without a message, unlike a refused import.
    EXPECT_EQ(boxes_.ShownCount(), 0u);
}

TEST_F(ShootControlTest, BulletSelectionClampsAndShowsTheNumberFromOne) {
    CShootControlUI& editor = OpenEditor();
    struct Step {
        int select;
        int expected;
    };
    // 30 is one past the last bullet and becomes 29, and -2 becomes 0. The label counts from one,
    // so bullet 29 shows as 30, while the option names count from zero and end in bullet_op_29.
    for (const Step& step : {Step{30, 29}, Step{-2, 0}, Step{12, 12}}) {
        editor.SelectBullet(step.select);
        EXPECT_EQ(editor.GetSelectedBullet(), step.expected);
        EXPECT_EQ(Text(L"bullet_select_index"), std::to_wstring(step.expected + 1));
        EXPECT_TRUE(Option((L"bullet_op_" + std::to_wstring(step.expected)).c_str())->IsSelected());
    }
    editor.SelectBullet(0);
    // Going back from bullet 0 stays there; it does not wrap round to 29.
    editor.SelectPrevBullet();
    EXPECT_EQ(editor.GetSelectedBullet(), 0);
    EXPECT_EQ(Text(L"bullet_select_index"), L"1");
    editor.SelectNextBullet();
    EXPECT_EQ(editor.GetSelectedBullet(), 1);
    // Selecting sends no "selectchanged".
    for (const Note& note : window_->notes) {
        EXPECT_NE(note.type, DUI_MSGTYPE_SELECTCHANGED) << note;
    }
}

TEST_F(ShootControlTest, SavingABulletWritesExactlyTheStyledFile) {
    // No default folder: the gun files stay missing, so the first save makes the file.
    CShootControlUI& editor = OpenEditor(folder_.Wide("nothing") + L"\\");
    EXPECT_FALSE(folder_.Exists(GunFile(0)));
    SetEdits(L"7", L"3", L"90");
    Option(L"bullet_x_check")->Selected(true, false);
    editor.SaveBullet();
    // These are events 0 to 5 of bullet 0. The x edit gives button 7, with its set check saved as
    // down. The y edit gives button 3, with its clear check saved as up, and that event also takes
    // the delay of 90. Lines end in a carriage return and a line feed, and an empty line follows
    // the last brace.
    const std::string expected =
        "{\r\n"
        "   \"Events\" : [\r\n"
        "      {\r\n         \"Action\" : \"down\",\r\n         \"Button\" : 1,\r\n"
        "         \"Delay\" : 10,\r\n         \"Type\" : 1\r\n      },\r\n"
        "      {\r\n         \"Action\" : \"up\",\r\n         \"Button\" : 1,\r\n"
        "         \"Delay\" : 0,\r\n         \"Type\" : 1\r\n      },\r\n"
        "      {\r\n         \"Action\" : \"down\",\r\n         \"Button\" : 7,\r\n"
        "         \"Delay\" : 5,\r\n         \"Type\" : 4\r\n      },\r\n"
        "      {\r\n         \"Action\" : \"up\",\r\n         \"Button\" : 3,\r\n"
        "         \"Delay\" : 90,\r\n         \"Type\" : 5\r\n      },\r\n"
        "      {\r\n         \"Action\" : \"down\",\r\n         \"Button\" : 0,\r\n"
        "         \"Delay\" : 0,\r\n         \"Type\" : 4\r\n      },\r\n"
        "      {\r\n         \"Action\" : \"up\",\r\n         \"Button\" : 0,\r\n"
        "         \"Delay\" : 0,\r\n         \"Type\" : 5\r\n      }\r\n"
        "   ]\r\n"
        "}\r\n\r\n";
    EXPECT_EQ(folder_.Read(GunFile(0)), expected);
}

TEST_F(ShootControlTest, WhatIsSavedIsShownAgainForEveryBulletAndGun) {
    CShootControlUI& editor = OpenEditor();
    // The values are computed from gun and bullet, so the second loop can work them out again. The
    // remainder by 256 keeps both distances within a byte, and the largest delay, 3 * 1000 + 29 *
    // 17 = 3493, fits in 16 bits. Gun 3 with bullet 4, for example, gives 121, 55 and 3068 with
    // both checks clear.
    auto valuesFor = [](int gun, int bullet) {
        return RecoilBullet{(gun + bullet) % 2 == 0, bullet % 3 == 0, (gun * 31 + bullet * 7) % 256,
                            (bullet * 13 + gun) % 256, gun * 1000 + bullet * 17};
    };
    // The first and the last gun, every bullet: each save rewrites the whole file.
    const int guns[] = {0, kRecoilGunCount - 1};
    // All saves are finished before anything is compared, so a save that damaged another bullet or
    // the other gun's file shows up in the second loop.
    for (int gun : guns) {
        editor.SelectGun(gun);
        for (int bullet = 0; bullet < kRecoilBulletCount; ++bullet) {
            editor.SelectBullet(bullet);
            const RecoilBullet values = valuesFor(gun, bullet);
            SetEdits(std::to_wstring(values.horizontal), std::to_wstring(values.vertical),
                     std::to_wstring(values.delayMs));
            Option(L"bullet_x_check")->Selected(values.left, false);
            Option(L"bullet_y_check")->Selected(values.up, false);
            editor.SaveBullet();
        }
    }
    for (int gun : guns) {
        editor.SelectGun(gun);
        for (int bullet = 0; bullet < kRecoilBulletCount; ++bullet) {
            editor.SelectBullet(bullet);
            ASSERT_EQ(Shown(), valuesFor(gun, bullet)) << gun << "/" << bullet;
        }
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(folder_.Read(GunFile(gun)), document));
        // Thirty bullets of six events: the saves replaced events in place and did not make the
        // list longer.
        EXPECT_EQ(document["Events"].size(), 180u);
    }
}

TEST_F(ShootControlTest, EditsAreReadAsNumbersAndChecksShowTheirDirection) {
    CShootControlUI& editor = OpenEditor();
    editor.SelectBullet(5);
    // Leading digits count and the rest is dropped, so 12abc is 12. Empty text is 0, and spaces
    // before the number are skipped.
    SetEdits(L"12abc", L"", L"  40");
    editor.SaveBullet();
    // Leaving the bullet and coming back makes the edits show what was stored, not what was typed.
    editor.SelectBullet(6);
    editor.SelectBullet(5);
    EXPECT_EQ(Text(L"bullet_x_eidt"), L"12");
    EXPECT_EQ(Text(L"bullet_y_eidt"), L"0");
    EXPECT_EQ(Text(L"bullet_delay_eidt"), L"40");

    // An action written in capitals is still down; saving writes it back as "down".
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(folder_.Read(GunFile(0)), document));
    // Event 6 * 5 + 2 = 32 belongs to bullet 5, and its action decides the x check.
    document["Events"][Json::ArrayIndex{6 * 5 + 2}]["Action"] = "DOWN";
    folder_.Write(GunFile(0), Json::StyledWriter().write(document));
    // The file was changed behind the editor's back, and ShowBullet picks that up by reading it
    // again.
    editor.ShowBullet();
    EXPECT_TRUE(Option(L"bullet_x_check")->IsSelected());
    EXPECT_EQ(Find(L"bullet_x_check")->GetText(), L"Left");
    editor.SaveBullet();
    ASSERT_TRUE(Json::Reader().parse(folder_.Read(GunFile(0)), document));
    EXPECT_EQ(document["Events"][Json::ArrayIndex{32}]["Action"].asString(), "down");

    // The check's text follows its state when asked.
    Option(L"bullet_y_check")->Selected(true, false);
    editor.UpdateYDirectionText();
    EXPECT_EQ(Find(L"bullet_y_check")->GetText(), L"Up");
    Option(L"bullet_y_check")->Selected(false, false);
    editor.UpdateYDirectionText();
    EXPECT_EQ(Find(L"bullet_y_check")->GetText(), L"Down");

    // A bullet whose events are missing shows zeros, right and down.
    folder_.Write(GunFile(0), "{\"Events\":[]}");
    editor.ShowBullet();
    EXPECT_EQ(Shown(), RecoilBullet{});
    EXPECT_EQ(Find(L"bullet_x_check")->GetText(), L"Right");
}

TEST_F(ShootControlTest, ChangingGunKeepsTheBullet) {
    CShootControlUI& editor = OpenEditor();
    // Any bullet but 0 will do here, since a selection wrongly reset by the change of gun would
    // end at 0.
    editor.SelectBullet(4);
    editor.SelectGun(1);
    editor.ShowBullet();
    EXPECT_EQ(editor.GetSelectedBullet(), 4);
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(DefaultBytes(1), document));
    // The expected bullet comes from the default file of gun 1, which start-up copied, and not
    // from the editor.
    EXPECT_EQ(Shown(), ReadRecoilBullet(document, 4));
    EXPECT_TRUE(Option(L"shoot_gun_op_1")->IsSelected());
    EXPECT_FALSE(Option(L"shoot_gun_op_0")->IsSelected());
    EXPECT_EQ(Find<CTabLayoutUI>(L"shoot_image_display_switch", DUI_CTR_TABLAYOUT)->GetCurSel(), 1);
    // SelectGun clamps, so 9 becomes 3. The calls that take a gun number as an argument refuse it
    // instead, as GunAndBulletNumbersOutOfRangeTouchNoFile shows.
    editor.SelectGun(9);
    EXPECT_EQ(editor.GetSelectedGun(), 3);
}

TEST_F(ShootControlTest, ImportReplacesTheGunFileAndExportCopiesIt) {
    CShootControlUI& editor = OpenEditor();
    editor.SelectGun(2);
    editor.SelectBullet(3);
    // A file with bare line feeds is taken, its lines ended as ours.
    Json::Value document;
    RecoilBullet values{true, true, 11, 22, 333};
    // Writing into a null document makes the object. Bullet 3 lands in events 18 to 23 with nulls
    // before it, so the import also has to accept gaps.
    ASSERT_TRUE(WriteRecoilBullet(document, 3, values));
    const std::string lf = Json::StyledWriter().write(document);
    folder_.Write("outside/mine.shoot", lf);
    EXPECT_EQ(editor.ImportGunData(folder_.Wide("outside/mine.shoot")), RecoilFileCheck::Ok);
    EXPECT_EQ(folder_.Read(GunFile(2)), RecoilTextLineEnds(lf));
    // No ShowBullet call stands between, so the import itself must refresh the controls.
    EXPECT_EQ(Shown(), values);
    EXPECT_EQ(boxes_.ShownCount(), 0u);

    EXPECT_TRUE(editor.ExportGunData(folder_.Wide("outside/out.shoot")));
    EXPECT_EQ(folder_.Read("outside/out.shoot"), folder_.Read(GunFile(2)));
    // Export then import of our own file gives the same bytes.
    editor.SelectGun(0);
    EXPECT_EQ(editor.ImportGunData(folder_.Wide("outside/out.shoot")), RecoilFileCheck::Ok);
    EXPECT_EQ(folder_.Read(GunFile(0)), folder_.Read(GunFile(2)));

    // Empty paths do nothing.
    const auto before = folder_.Snapshot();
    EXPECT_EQ(editor.ImportGunData(L""), RecoilFileCheck::Unreadable);
    EXPECT_FALSE(editor.ExportGunData(L""));
    EXPECT_EQ(folder_.Snapshot(), before);
    // An empty path is refused silently, while a file that fails the check brings up a message.
    EXPECT_EQ(boxes_.ShownCount(), 0u);

    // A gun without a file exports an empty file.
    fs::remove(folder_.Root() / GunFile(0));
    EXPECT_TRUE(editor.ExportGunData(folder_.Wide("outside/empty.shoot")));
    // Read gives an empty string for a missing file too, so only this line proves that the export
    // made one.
    EXPECT_TRUE(folder_.Exists("outside/empty.shoot"));
    EXPECT_EQ(folder_.Read("outside/empty.shoot"), "");
}

TEST_F(ShootControlTest, ChosenNamesWithABackslashOrBytesThatAreNotUtf8AreTheFilesUsed) {
    CShootControlUI& editor = OpenEditor();
    editor.SelectGun(1);
    const std::string bytes = DefaultBytes(2);
    // Both names are legal on Linux, where a backslash is an ordinary character in a file name and
    // the bytes need not be UTF-8. Each must lead back to the same file after passing through the
    // wide form, even though Wide also uses backslashes as separators.
    for (const std::string name : {"outside/a\\b.shoot", "outside/\xE4.shoot"}) {
        SCOPED_TRACE(name);
        folder_.Write(name, bytes);
        EXPECT_EQ(editor.ImportGunData(folder_.Wide(name)), RecoilFileCheck::Ok);
        EXPECT_EQ(folder_.Read(GunFile(1)), bytes);
        EXPECT_TRUE(editor.ExportGunData(folder_.Wide(name + " copy")));
        EXPECT_EQ(folder_.Read(name + " copy"), bytes);
    }
    EXPECT_EQ(boxes_.ShownCount(), 0u);
}

TEST_F(ShootControlTest, HostileImportsAreRefusedWithAMessageAndChangeNothing) {
    CShootControlUI& editor = OpenEditor();
    editor.SelectGun(1);
    editor.SelectBullet(2);
    const std::string complete = DefaultBytes(0);
    struct Source {
        const char* what;
        std::string name;
        std::string bytes;  // written unless empty name
    };
    // Each source must be refused, whatever the reason. The huge one is valid JSON after its
    // leading spaces, so its size is what rules it out. The last three have no bytes: one names no
    // file, one climbs out of the folder to a place that does not exist, and one is a folder.
    const Source sources[] = {
        {"truncated", "outside/truncated.shoot", complete.substr(0, 700)},
        {"huge", "outside/huge.shoot", std::string(kRecoilMaxFileBytes + 1, ' ') + "{}"},
        {"wrong types", "outside/types.shoot", "{\"Events\":[{\"Action\":1,\"Button\":\"a\"}]}"},
        {"out of range", "outside/range.shoot",
         "{\"Events\":[{\"Action\":\"up\",\"Button\":300,\"Delay\":0,\"Type\":4}]}"},
        {"root array", "outside/array.shoot", "[1,2,3]"},
        {"binary", "outside/binary.shoot", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"missing", "outside/none.shoot", ""},
        {"traversal name", "outside/../outside/../../no_such_dir/ShootData_0.Shoot", ""},
        {"a folder", "outside", ""},
    };
    for (const Source& source : sources) {
        // Whether a file is written depends on the bytes, not on the name.
        if (!source.bytes.empty()) {
            folder_.Write(source.name, source.bytes);
        }
    }
    fs::create_directories(folder_.Root() / "outside");
    // A plain open for reading waits on a pipe that has no writer, so an import that did this
    // would hang the test.
    ASSERT_EQ(mkfifo((folder_.Root() / "outside/fifo.shoot").c_str(), 0600), 0);
    // Taken after the sources are written, so the comparisons see only what the imports do.
    const auto before = folder_.Snapshot();
    for (const Source& source : sources) {
        // Empties the list of boxes, so the one counted below belongs to this source.
        boxes_.TakeShown();
        EXPECT_NE(editor.ImportGunData(folder_.Wide(source.name)), RecoilFileCheck::Ok)
            << source.what;
        const auto shown = boxes_.TakeShown();
        ASSERT_EQ(shown.size(), 1u) << source.what;
        // The message is the same for all these sources; only the returned value tells the causes
        // apart.
        EXPECT_EQ(shown[0].text,
                  CResourceManager::GetInstance().GetText(L"shoot_file_refused_text"));
        EXPECT_EQ(folder_.Snapshot(), before) << source.what;
    }
    EXPECT_NE(editor.ImportGunData(folder_.Wide("outside/fifo.shoot")), RecoilFileCheck::Ok);
    EXPECT_EQ(folder_.Snapshot(), before);
    // The editor still shows the gun's own bullet.
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(DefaultBytes(1), document));
    EXPECT_EQ(Shown(), ReadRecoilBullet(document, 2));
}

TEST_F(ShootControlTest, ResetRestoresTheDefaultButNeverFromADamagedOne) {
    TempFolder defaults;
    defaults.Write("ShootData_0.Shoot", DefaultBytes(0));
    defaults.Write("ShootData_1.Shoot", DefaultBytes(1).substr(0, 300));  // damaged
    CShootControlUI& editor = OpenEditor(defaults.Wide(""));
    // Gun 1's default is damaged, so start-up left it without a file.
    EXPECT_FALSE(folder_.Exists(GunFile(1)));
    // Makes the stored file differ from the default, which the assertion below confirms. Otherwise
    // a reset that did nothing would pass.
    SetEdits(L"9", L"9", L"9");
    editor.SaveBullet();
    ASSERT_NE(folder_.Read(GunFile(0)), DefaultBytes(0));
    EXPECT_EQ(editor.ResetGunData(), RecoilFileCheck::Ok);
    EXPECT_EQ(folder_.Read(GunFile(0)), DefaultBytes(0));
    // The default is parsed again here, so the expected text does not depend on the editor. The
    // reset must also refresh the edits.
    EXPECT_EQ(Text(L"bullet_x_eidt"), std::to_wstring(ReadRecoilBullet(
                                                          [] {
                                                              Json::Value d;
                                                              Json::Reader().parse(DefaultBytes(0),
                                                                                   d);
                                                              return d;
                                                          }(),
                                                          0)
                                                          .horizontal));

    // Gun 1 has no file yet, and this save makes one, so there is something a bad reset could
    // destroy.
    editor.SelectGun(1);
    SetEdits(L"5", L"6", L"7");
    editor.SaveBullet();
    const auto before = folder_.Snapshot();
    // The first 300 bytes of a default are not a complete document. The reset reports that, shows
    // one message and keeps the file saved above.
    EXPECT_EQ(editor.ResetGunData(), RecoilFileCheck::Malformed);
    EXPECT_EQ(boxes_.TakeShown().size(), 1u);
    EXPECT_EQ(folder_.Snapshot(), before);
}

TEST_F(ShootControlTest, GunAndBulletNumbersOutOfRangeTouchNoFile) {
    CShootControlUI& editor = OpenEditor();
    const auto before = folder_.Snapshot();
    // Puts values in the edits that would show up in a file if one of the saves below went
    // through.
    SetEdits(L"1", L"2", L"3");
    // With the number passed as an argument, 4 is refused and not clamped to gun 3, so a wrong
    // number cannot overwrite another gun's file.
    for (int gun : {-1, 4, 100}) {
        EXPECT_NE(editor.ResetGunData(gun), RecoilFileCheck::Ok) << gun;
        editor.SaveBullet(gun, 0);
        editor.ShowBullet(gun, 0);
        // An empty path is the answer for a gun that has no file name.
        EXPECT_TRUE(editor.GetGunFilePath(gun).empty());
    }
    // The gun is valid here, so the bullet number alone has to stop the save.
    for (int bullet : {-1, 30}) {
        editor.SaveBullet(0, bullet);
    }
    EXPECT_EQ(folder_.Snapshot(), before);
    EXPECT_EQ(boxes_.ShownCount(), 0u);
}

TEST_F(ShootControlTest, AGunFileOfAnotherShapeIsNeitherShownNorOverwritten) {
    CShootControlUI& editor = OpenEditor();
    // Each of these parses as JSON, so the editor has to turn it down for its shape or its size.
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"events as text", "{\"Events\":\"abc\"}"},
        {"root array", "[{\"Action\":\"down\"}]"},
        {"huge", "{\"Pad\":\"" + std::string(kRecoilMaxFileBytes, 'x') + "\"}"},
    };
    for (const auto& file : files) {
        folder_.Write(GunFile(0), file.bytes);
        editor.ShowBullet();
        // The controls fall back to zeros and clear checks, as they do for a bullet without
        // events.
        EXPECT_EQ(Shown(), RecoilBullet{}) << file.what;
        SetEdits(L"1", L"2", L"3");
        // A missing file is made by the first save, but a file that is there and fails the check
        // must keep its bytes.
        editor.SaveBullet();
        EXPECT_EQ(folder_.Read(GunFile(0)), file.bytes) << file.what;
    }
}

}  // namespace
}  // namespace editors_test
