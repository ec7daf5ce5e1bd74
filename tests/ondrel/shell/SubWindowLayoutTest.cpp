// The sub-windows as users see them, built as the program builds them and in the states the
// program puts them in (update rows in each state, both palette forms, both skin tabs, message
// boxes with their longest texts), at 96 and 144 DPI in both languages: every control lies
// inside its parent, no two overlap and every text fits (the layout check run on the live
// window). With ONDREL_PAGE_SHOTS set to a folder, each state checked is also written there
// as a PNG.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "ondrel/device_io/DriverCatalogTable.h"
#include "ondrel/shell/CAboutWnd.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "ondrel/shell/CSetWnd.h"
#include "ondrel/shell/CSkinFrame.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "ondrel/shell/ShellMessageBox.h"
#include "platform/base/Utf.h"
#include "platform/ui/CListUI.h"
#include "tests/ondrel/shell/ShellFixture.h"
#include "tests/ondrel/shell/SkinButtonParent.h"
#include "tools/layout_check/LayoutCheck.h"

namespace shell_test {
namespace {

class SubWindowLayoutTest : public ShellFixture,
                            public ::testing::WithParamInterface<std::tuple<int, const char*>> {
protected:
    SubWindowLayoutTest() : checker_(ONDREL_STAGE_DIR) {
        CResourceManager::GetInstance().LoadLanguage(platform::WideFromUtf8(Language()));
        CPaintManagerUI::SetAllDPI(Dpi());
    }

    static int Dpi() { return std::get<0>(GetParam()); }
    static std::string Language() { return std::get<1>(GetParam()); }

    // Lays the window out again in its client area and checks it as it is now.
    void CheckWindow(CPaintManagerUI& manager, const std::string& state) {
        CControlUI* root = manager.GetRoot();
        ASSERT_NE(root, nullptr) << state;
        RECT client{};
        ASSERT_TRUE(GetClientRect(manager.GetPaintWindow(), &client));
        root->SetPos(client, false);
        const std::string label = state + " at " + std::to_string(Dpi()) + " DPI in " + Language();
        for (const LayoutFinding& finding : checker_.CheckShown(manager, root, label, Language())) {
            ADD_FAILURE() << FormatFinding(finding);
        }
        if (const char* folder = std::getenv("ONDREL_PAGE_SHOTS"); folder && *folder) {
            const std::filesystem::path file = std::filesystem::path(folder) /
                                               (state + "_" + std::to_string(Dpi()) + "_" +
                                                Language().substr(0, Language().find('.')) + ".png");
            EXPECT_TRUE(checker_.WritePicture(manager, root, file)) << file;
        }
    }

    // Every catalogue row with a version, as the main window hands them over.
    static std::vector<DriverCatalogEntry> Catalogue() {
        std::vector<DriverCatalogEntry> rows;
        int version = 0x0105;
        for (const DriverCatalogRow& row : DriverCatalogTable()) {
            rows.push_back(DriverCatalogEntry{row.family, row.classId, version++, row.brand, row.chipKey,
                                              row.modelKey, row.displayName, row.version});
        }
        return rows;
    }

    LayoutChecker checker_;
};

TEST_P(SubWindowLayoutTest, SettingsWindowWithItsUpdateRowsInEveryState) {
    CSetWnd window;
    window.Create(nullptr, L"SetWnd", 0x90000000, 0x80, 0, 0, 0, 500);
    window.SetDpi(Dpi());
    window.SetOwner(nullptr, 1);  // the language list shows its second entry chosen
    window.SetCatalogue(Catalogue());
    driver_.Pump();
    CPaintManagerUI& manager = window.GetPaintManager();
    auto* list = static_cast<CListUI*>(manager.FindControl(L"device_update_list_info")->GetInterface(DUI_CTR_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), static_cast<int>(DriverCatalogTable().size()));
    CheckWindow(manager, "settings");

    // Rows in the states that show their progress, their done mark or their offer.
    const int states[] = {4, 5, 1, 8, 6, 3, 0};
    for (int i = 0; i < list->GetCount() && i < static_cast<int>(std::size(states)); ++i) {
        auto* row = dynamic_cast<CUpdateInfoListItemUI*>(list->GetItemAt(i));
        ASSERT_NE(row, nullptr);
        row->SetNewRevision(L"V0120");
        row->SetState(states[i]);
        row->SetProgress(100);
    }
    driver_.Pump();
    CheckWindow(manager, "settings_updating");
    window.Close(0);
    driver_.Pump();
}

TEST_P(SubWindowLayoutTest, PaletteWithAndWithoutTheSevenColourChoice) {
    for (bool sevenColour : {false, true}) {
        CColorSelectWnd window;
        window.Create(nullptr, L"PalletDialog", 0x90000000, 0x80, 0, 0, 800, 572);
        window.SetDpi(Dpi());
        window.SetColour(0xFF0099FF);
        window.Enable7Color(sevenColour);
        driver_.Pump();
        CheckWindow(window.GetPaintManager(), sevenColour ? "palette_7color" : "palette");
        window.Close(0);
        driver_.Pump();
    }
}

TEST_P(SubWindowLayoutTest, AboutWindowWithItsRevision) {
    CAboutWnd window;
    window.Create(nullptr, L"  ", 0x90000000, 0x80, 0, 0, 800, 572);
    window.ShowVersion();
    driver_.Pump();
    CheckWindow(window.GetPaintManager(), "about");
    window.Close(0);
    driver_.Pump();
}

TEST_P(SubWindowLayoutTest, SkinChooserOnBothTabs) {
    SkinButtonParent parent;
    parent.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 200, 100, 800, 572);
    driver_.Pump();
    auto* frame = new CSkinFrame(parent.GetHWND(), parent.GetPaintManager().FindControl(L"skinbtn"));
    driver_.Pump();
    CheckWindow(frame->GetPaintManager(), "skin_images");
    EXPECT_TRUE(driver_.Click(frame->GetPaintManager().FindControl(L"skin_color")));
    driver_.Pump();
    CheckWindow(frame->GetPaintManager(), "skin_colours");
    frame->Close(0);
    driver_.Pump();
}

TEST_P(SubWindowLayoutTest, MessageBoxesWithTheirLongestTexts) {
    struct Case {
        const char* state;
        const wchar_t* title;
        const wchar_t* text;
        int buttons;
    };
    const Case cases[] = {
        {"message_firmware", L"tips_text", L"message_text_30", kMsgConfirmCancel},
        {"message_reset", nullptr, L"message_text_22", kMsgConfirmCancel},
        {"message_macro_delete", nullptr, L"message_text_2", kMsgConfirmCancel},
        {"message_notice", nullptr, L"message_text_7", kMsgConfirmOnly},
        {"message_update_missing", L"tips_text", L"update_program_missing_text", kMsgConfirmOnly},
    };
    for (const Case& c : cases) {
        bool checked = false;
        MessageQueue::Instance().SetIdleHandler([&]() {
            HWND box = FindWindowLocal(L"MsgWnd", nullptr);
            if (checked || !box) {
                return false;
            }
            checked = true;
            CheckWindow(*CPaintManagerUI::FromWindow(box), c.state);
            PostMessage(box, WM_CLOSE, 0, 0);
            return true;
        });
        ShowMessageBox(nullptr, c.title, c.text, Dpi(), 1, c.buttons);
        MessageQueue::Instance().SetIdleHandler(nullptr);
        EXPECT_TRUE(checked) << c.state;
    }
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, SubWindowLayoutTest,
                         ::testing::Combine(::testing::Values(96, 144),
                                            ::testing::Values("lan_en.xml", "lan_cn.xml")),
                         [](const auto& info) {
                             const std::string language = std::get<1>(info.param);
                             return "At" + std::to_string(std::get<0>(info.param)) + "_" +
                                    language.substr(4, 2);
                         });

}  // namespace
}  // namespace shell_test

// The font and text libraries the check measures with keep process-wide caches until the
// process ends; the leak checker of sanitizer builds would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\n"
           "leak:libcairo\nleak:libfreetype\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
