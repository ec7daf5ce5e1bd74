// What the first start leaves in the user's settings store, as an installer would: the settings
// key and the installed version; and that the update list then shows the program's own row.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ondrel/shell/CSetWnd.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "ondrel/shell/FirstRunSettings.h"
#include "platform/base/SettingsStore.h"
#include "platform/ui/CListUI.h"
#include "tests/ondrel/shell/ShellFixture.h"
#include "tests/platform/base/TestFolder.h"

namespace {

using platform::SettingsResult;
using platform::SettingsStore;

std::optional<std::wstring> Text(const SettingsStore& store, const wchar_t* key, const wchar_t* name) {
    std::wstring value;
    if (store.ReadString(key, name, value) != SettingsResult::Success) {
        return std::nullopt;
    }
    return value;
}

// The store as it was before the start: nothing, the user's language, or an uninstall entry
// written by us (the record beside it) or by someone else.
struct Before {
    const wchar_t* displayVersion = nullptr;  // null: missing
    const wchar_t* written = nullptr;         // what we wrote last; null: missing
    bool dwordVersion = false;                // "DisplayVersion" holds a number instead
};

struct FirstRunCase {
    const char* what;
    Before before;
    const wchar_t* expected;  // "DisplayVersion" afterwards
};

TEST(FirstRunSettings, CreatesTheKeyAndWritesTheVersionButNeverAValueTheUserChanged) {
    const FirstRunCase cases[] = {
        {"fresh user", {}, L"1.1.1"},
        {"our older version: an upgrade", {L"1.0.0", L"1.0.0"}, L"1.1.1"},
        {"our newer version: a downgrade", {L"2.0.0", L"2.0.0"}, L"1.1.1"},
        {"current", {L"1.1.1", L"1.1.1"}, L"1.1.1"},
        {"the user's own value", {L"0.9-custom", nullptr}, L"0.9-custom"},
        {"ours, then changed by the user", {L"3.3.3", L"1.0.0"}, L"3.3.3"},
    };
    for (const FirstRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        SettingsStore store(folder.Path() / "settings.json");
        // The user's language is there in every case but the fresh one, and stays.
        const bool fresh = c.before.displayVersion == nullptr;
        if (!fresh) {
            ASSERT_EQ(store.CreateKey(kApplicationKey), SettingsResult::Success);
            ASSERT_EQ(store.WriteDword(kApplicationKey, L"LANGUAGE", 1033), SettingsResult::Success);
            ASSERT_EQ(store.CreateKey(kUninstallKey), SettingsResult::Success);
            ASSERT_EQ(store.WriteString(kUninstallKey, L"DisplayVersion", c.before.displayVersion),
                      SettingsResult::Success);
            if (c.before.written) {
                ASSERT_EQ(store.WriteString(kUninstallKey, L"WrittenDisplayVersion", c.before.written),
                          SettingsResult::Success);
            }
        }
        EXPECT_TRUE(PrepareUserSettings(store, L"1.1.1"));
        EXPECT_TRUE(store.KeyExists(kApplicationKey));
        EXPECT_EQ(Text(store, kUninstallKey, L"DisplayVersion"), std::wstring(c.expected));
        uint32_t language = 0;
        if (fresh) {
            EXPECT_EQ(store.ReadDword(kApplicationKey, L"LANGUAGE", language), SettingsResult::ValueNotFound)
                << "no language is chosen for the user";
        } else {
            ASSERT_EQ(store.ReadDword(kApplicationKey, L"LANGUAGE", language), SettingsResult::Success);
            EXPECT_EQ(language, 1033u);
        }
        // A second start changes nothing more.
        EXPECT_TRUE(PrepareUserSettings(store, L"1.1.1"));
        EXPECT_EQ(Text(store, kUninstallKey, L"DisplayVersion"), std::wstring(c.expected));
    }
}

TEST(FirstRunSettings, AVersionOfAnotherTypeIsTheUsersAndStays) {
    TestFolder folder;
    SettingsStore store(folder.Path() / "settings.json");
    ASSERT_EQ(store.CreateKey(kUninstallKey), SettingsResult::Success);
    ASSERT_EQ(store.WriteDword(kUninstallKey, L"DisplayVersion", 7), SettingsResult::Success);
    EXPECT_TRUE(PrepareUserSettings(store, L"1.1.1"));
    uint32_t value = 0;
    ASSERT_EQ(store.ReadDword(kUninstallKey, L"DisplayVersion", value), SettingsResult::Success);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(store.KeyExists(kApplicationKey));
}

using shell_test::ShellFixture;
using namespace platform::ui;

// The settings window's update list, opened from the main window's settings button: the rows'
// names and versions.
struct ShownRow {
    std::wstring name;
    std::wstring version;
};
// Nothing when no settings window came up.
std::optional<std::vector<ShownRow>> OpenSettingsAndReadRows(UiTestDriver& driver,
                                                             CControlUI* settingsButton) {
    std::optional<std::vector<ShownRow>> rows;
    MessageQueue::Instance().SetIdleHandler([&rows]() {
        HWND shown = FindWindowLocal(L"SetWnd", nullptr);
        if (!shown) {
            return false;
        }
        CPaintManagerUI& manager = *CPaintManagerUI::FromWindow(shown);
        rows.emplace();
        auto* list = static_cast<CListUI*>(manager.FindControl(L"device_update_list_info")->GetInterface(DUI_CTR_LIST));
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CControlUI* row = list->GetItemAt(i);
            rows->push_back({manager.FindSubControlByName(row, L"check_name_select")->GetText(),
                            manager.FindSubControlByName(row, L"OldRev")->GetText()});
        }
        PostMessage(shown, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_TRUE(driver.Click(settingsButton));
    MessageQueue::Instance().SetIdleHandler(nullptr);
    return rows;
}

class FirstRunWindowTest : public ShellFixture {
protected:
    // The main window, shown as after the first listing of the devices.
    void OpenShownMainWindow() {
        OpenMainWindow();
        PostMessage(window_->GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
        driver_.Pump();
    }
};

TEST_F(FirstRunWindowTest, AfterTheFirstStartTheUpdateListShowsTheProgramsOwnRow) {
    // Without what an installer leaves, the program has no version and no row of its own.
    OpenShownMainWindow();
    std::optional<std::vector<ShownRow>> rows = OpenSettingsAndReadRows(driver_, Find(L"setbtn"));
    ASSERT_TRUE(rows.has_value()) << "the settings window did not come up";
    for (const ShownRow& row : *rows) {
        EXPECT_NE(row.name, L"AP");
    }

    SettingsStore store;
    ASSERT_TRUE(PrepareUserSettings(store, ProgramVersion()));
    OpenShownMainWindow();
    rows = OpenSettingsAndReadRows(driver_, Find(L"setbtn"));
    ASSERT_TRUE(rows.has_value() && !rows->empty());
    // The program's row comes last and shows its version: the digits of ProgramVersion() as
    // "V" and four digits (1.1.1 is "V0111").
    std::wstring digits;
    for (wchar_t c : ProgramVersion()) {
        if (c != L'.') {
            digits += c;
        }
    }
    EXPECT_EQ(rows->back().name, L"AP");
    EXPECT_EQ(rows->back().version, L"V" + std::wstring(4 - std::min<size_t>(4, digits.size()), L'0') + digits);
    EXPECT_EQ(ReadInstalledVersion(), std::stoi(digits));
}

}  // namespace
