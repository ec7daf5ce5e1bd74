// The settings window: the language list and what choosing a language sends, the first-use
// date file, the update rows built from the catalogue, the row states, and closing.

#include <vector>

#include "ShellWindowsFixture.h"
#include "ondrel/shell/CSetWnd.h"
#include "platform/base/SettingsStore.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/WindowApi.h"

namespace shell_test {
namespace {

// A window that records the messages the settings window sends it.
class OwnerWindow : public CWindowWnd {
public:
    std::vector<std::pair<UINT, WPARAM>> received;

    // Only the two messages under test are kept, with their wParam. Everything else goes to the
    // base class, so the window is created and destroyed normally.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LANGUAGE_CHANGED_MSG || msg == WM_UPDATE_FINISHED_MSG) {
            received.emplace_back(msg, wParam);
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"OwnerTestWnd"; }
};

// Fills the fields these tests do not vary with fixed values. The version is a number whose
// hexadecimal digits are displayed: 0x0111 is shown as V0111.
DriverCatalogEntry Entry(int family, int version, std::wstring chip, std::wstring name, std::wstring text) {
    return DriverCatalogEntry{family, 1, version, L"maker", std::move(chip), L"model", std::move(name), std::move(text)};
}

class SetWndTest : public ShellWindowsFixture {
protected:
    // The language file has to be in the program folder before Open creates the window that lists
    // its languages.
    SetWndTest() { ShipDefault("Language.config"); }

    // Replaces any earlier window, so a reference returned by a previous call is no longer valid.
    // The owner and kept language are set before the catalogue, and the final pump handles what
    // these steps queued. Without an owner the language argument has no effect.
    CSetWnd& Open(std::vector<DriverCatalogEntry> catalogue, HWND owner = nullptr, int language = 1) {
        window_ = std::make_unique<CSetWnd>();
        window_->Create(nullptr, L"SetWnd", 0x90000000, 0x80, 0, 0, 0, 500);
        window_->SetDpi(96);
        if (owner) {
            window_->SetOwner(owner, language);
        }
        window_->SetCatalogue(catalogue);
        driver_.Pump();
        return *window_;
    }

    CPaintManagerUI& Pm() { return window_->GetPaintManager(); }

    // Null when the list is not found or the item is not an update row, so callers check it before
    // use where the row itself is in question.
    CUpdateInfoListItemUI* Row(int index) {
        auto* list = Find<CListUI>(Pm(), L"device_update_list_info", DUI_CTR_LIST);
        return list ? dynamic_cast<CUpdateInfoListItemUI*>(list->GetItemAt(index)) : nullptr;
    }

    static std::wstring SubText(CUpdateInfoListItemUI* row, const wchar_t* name) {
        // The lookup is limited to this row because every row contains controls with the same
        // names. The marker text keeps an absent control distinct from one whose text is empty.
        CControlUI* c = row->GetManager()->FindSubControlByName(row, name);
        return c ? c->GetText() : L"<missing>";
    }

    // A member of the derived class, so it is destroyed before the base destructor releases the
    // shared resources and fonts.
    std::unique_ptr<CSetWnd> window_;
};

TEST_F(SetWndTest, OpensAtItsSizeWithTheLanguagesOfTheListAndTheKeptOneSelected) {
    OwnerWindow owner;
    owner.Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 100, 100);
    Open({}, owner.GetHWND(), 1);
    const SIZE size = window_->GetWindowSize();
    // Open passes a width of 0, so 630 comes from the window itself, not from the caller.
    EXPECT_EQ(size.cx, 630);
    EXPECT_EQ(size.cy, 500);
    auto* combo = Find<CComboUI>(Pm(), L"Language_combox_info", DUI_CTR_COMBO);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetItemAt(0)->GetText(), L"简体中文");
    EXPECT_EQ(combo->GetItemAt(1)->GetText(), L"English");
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_TRUE(owner.received.empty()) << "selecting the kept language sends nothing";

    ASSERT_TRUE(driver_.ChooseComboRow(combo, 0));
    ASSERT_EQ(owner.received.size(), 1u);
    // The message carries the row index as wParam: choosing row 0 sends 0, and the window keeps
    // the same index.
    EXPECT_EQ(owner.received[0], std::make_pair(WM_LANGUAGE_CHANGED_MSG, WPARAM{0}));
    EXPECT_EQ(window_->GetLanguageIndex(), 0);
}

TEST_F(SetWndTest, ALanguageChosenWithoutAnOwnerIsNeitherSentNorKept) {
    Open({});
    auto* combo = Find<CComboUI>(Pm(), L"Language_combox_info", DUI_CTR_COMBO);
    ASSERT_TRUE(driver_.ChooseComboRow(combo, 1));
    // Row 1 was chosen in the combo, yet the index stays at -1, the value it has while no language
    // has been set.
    EXPECT_EQ(window_->GetLanguageIndex(), -1);
}

TEST_F(SetWndTest, TheFirstOpeningKeepsTodayAndLaterOpeningsShowThatDate) {
    Open({});
    // Compared byte for byte: CRLF line ends, three-space indents, a blank line at the end, and a
    // date without leading zeros, so 7 March 2024 is 2024-3-7.
    EXPECT_EQ(ReadBytes(UserData("updatetime.config")),
              "{\r\n   \"updatelasttime\" : {\r\n      \"value\" : \"2024-3-7\"\r\n   }\r\n}\r\n\r\n");
    window_->Close(0);
    driver_.Pump();

    // Moves the clock to 31 December 2025 before reopening. Had the second opening written today's
    // date, the file would contain 2025.
    clock_.SetLocalTime(platform::LocalTime{2025, 12, 1, 31, 9, 0, 0, 0});
    Open({});
    EXPECT_EQ(window_->GetLastUpdateDate(), L"2024-3-7");
    EXPECT_EQ(ReadBytes(UserData("updatetime.config")).find("2025"), std::string::npos);
}

TEST_F(SetWndTest, ADamagedDateFileIsReplacedWithToday) {
    // This is well-formed JSON, but the value is a number where a date string is expected, and
    // that is enough for it to be replaced.
    WriteUserData("updatetime.config", "{\"updatelasttime\": {\"value\": 5}}");
    Open({});
    EXPECT_EQ(window_->GetLastUpdateDate(), L"2024-3-7");
}

// The family decides what a row shows. Family 1 uses the entry's name and its version number,
// 0x0111 as V0111, and ignores the text "1.0". Family 0 is shown as AP instead of "Program", with
// its text V2.3 as the version.
TEST_F(SetWndTest, CatalogueEntriesBecomeRowsInTheFinishedState) {
    Open({Entry(1, 0x0111, L"3950", L"Quenta", L"1.0"), Entry(0, 0, L"all", L"Program", L"V2.3")});
    ASSERT_EQ(window_->GetRowCount(), 2);
    CUpdateInfoListItemUI* mouse = Row(0);
    CUpdateInfoListItemUI* program = Row(1);
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(SubText(mouse, L"check_name_select"), L"Quenta");
    EXPECT_EQ(SubText(mouse, L"OldRev"), L"V0111");
    EXPECT_EQ(SubText(program, L"check_name_select"), L"AP");
    EXPECT_EQ(SubText(program, L"OldRev"), L"V2.3");

    // State 7 is the finished state: the status reads as up to date, the check box is disabled and
    // the progress part is hidden.
    EXPECT_EQ(mouse->GetState(), 7);
    EXPECT_EQ(SubText(mouse, L"update_status_text"), L"Up to date");
    auto* check = static_cast<COptionUI*>(
        mouse->GetManager()->FindSubControlByName(mouse, L"check_name_select")->GetInterface(DUI_CTR_OPTION));
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_EQ(check->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(check->GetDisabledTextColor(), 0xFF666666u);
    EXPECT_FALSE(mouse->GetManager()->FindSubControlByName(mouse, L"update_status_ing")->IsVisible());

    const auto& records = window_->GetRowRecords();
    ASSERT_EQ(records.size(), 2u);
    // 18 is the length of the expected ending, 11 characters for \UpdateData and 7 for \AP.exe.
    // The recorded path uses backslashes even though the folder checked next is a Linux path.
    EXPECT_EQ(records[1].executablePath.substr(records[1].executablePath.size() - 18), L"\\UpdateData\\AP.exe");
    // The download folder is created under the TMPDIR the fixture set, in a subfolder named after
    // the user id.
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "tmp" / ("ondrel-" + std::to_string(getuid())) / "UpdateData"));
}

TEST_F(SetWndTest, RowStatesDriveStatusProgressAndTheCheckBox) {
    Open({});
    UpdateRowInfo info;
    info.name = L"Quenta";
    info.state = 0;
    ASSERT_TRUE(window_->AddUpdateRow(info));
    CUpdateInfoListItemUI* row = Row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(SubText(row, L"update_status_text"), L"") << "state 0 on a new row changes nothing";

    // Walks one row through its states: 4 shows the progress part, 5 swaps it for the done mark,
    // and 12 changes the status text to Downloaded.
    row->SetState(4);
    EXPECT_EQ(SubText(row, L"update_status_text"), L"Downloading");
    EXPECT_TRUE(row->GetManager()->FindSubControlByName(row, L"update_status_ing")->IsVisible());
    row->SetProgress(45);
    EXPECT_EQ(SubText(row, L"update_progress_value"), L"45%");
    row->SetState(5);
    EXPECT_TRUE(row->GetManager()->FindSubControlByName(row, L"update_status_ok")->IsVisible());
    EXPECT_FALSE(row->GetManager()->FindSubControlByName(row, L"update_status_ing")->IsVisible());
    row->SetState(12);
    EXPECT_EQ(row->GetState(), 12);
    EXPECT_EQ(SubText(row, L"update_status_text"), L"Downloaded");
}

TEST_F(SetWndTest, CheckingARowOffersTheUpdateAndTheConfirmationQueuesIt) {
    Open({});
    UpdateRowInfo info;
    info.name = L"Quenta";
    info.state = 1;
    ASSERT_TRUE(window_->AddUpdateRow(info));
    info.state = 2;
    ASSERT_TRUE(window_->AddUpdateRow(info));
    // The box is enabled explicitly, then checked. The start button is hidden until a row is
    // checked.
    Row(0)->SetCheckEnabled(true);
    CControlUI* start = Find(Pm(), L"update_fw_and_ap");
    EXPECT_FALSE(start->IsVisible());
    Row(0)->SetChecked(true);
    driver_.Pump();
    EXPECT_TRUE(start->IsVisible());
    EXPECT_TRUE(start->IsEnabled());

    ASSERT_TRUE(driver_.Click(start));
    ASSERT_TRUE(driver_.Click(Find(Pm(), L"update_OK_btn")));
    // Only the checked row moves to state 3 after the confirmation; the unchecked one stays in 2.
    // The start button is disabled so the same update cannot be started twice.
    EXPECT_EQ(Row(0)->GetState(), 3);
    EXPECT_EQ(Row(1)->GetState(), 2);
    EXPECT_FALSE(start->IsEnabled());
}

TEST_F(SetWndTest, ABusyRowRefusesTheCloseAndFinishedRowsLetUpdateProgressCloseIt) {
    Open({Entry(1, 0x108, L"x", L"Quenta", L"")});
    // State 4 marks the row as busy, so the close request is dropped and the window handle stays
    // valid.
    Row(0)->SetState(4);
    window_->Close(0);
    driver_.Pump();
    EXPECT_TRUE(IsWindow(window_->GetHWND()));

    Row(0)->SetState(7);
    // Registering the same string yields the same message number throughout the session, so the
    // test can post the message the window listens for without sharing a constant with it.
    const UINT progress = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    PostMessage(window_->GetHWND(), progress, 3, 0);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(window_->GetHWND()));
}

TEST(InstalledVersion, ReadsTheDisplayVersionAsDigitsWithoutDots) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ondrel-version-" + std::to_string(getpid()));
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied at once because setenv may invalidate the pointer getenv returned. Later, old is used
    // only to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BRENVO Gaming Mouse Driver";
    struct Case {
        const wchar_t* text;
        int version;
    };
    EXPECT_EQ(ReadInstalledVersion(), 0) << "no value";
    platform::SettingsStore store;
    ASSERT_EQ(store.CreateKey(key), platform::SettingsResult::Success);
    // Dots are skipped and reading stops at the first other character: 2.0.13 gives 2013 and "1.2
    // beta" gives 12. A leading letter leaves no digits and gives 0, as does a number too large
    // for an int.
    for (const Case& c : {Case{L"1.1.1", 111}, Case{L"2.0.13", 2013}, Case{L"v1.2", 0},
                          Case{L"1.2 beta", 12}, Case{L"99999999999", 0}}) {
        ASSERT_EQ(store.WriteString(key, L"DisplayVersion", c.text), platform::SettingsResult::Success);
        EXPECT_EQ(ReadInstalledVersion(), c.version) << std::string(c.text, c.text + wcslen(c.text));
    }
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        // A variable that was unset has to be removed again; setting it to an empty string would
        // not restore the earlier state.
        unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace shell_test
