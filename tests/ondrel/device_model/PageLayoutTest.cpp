// The mouse, pad and keyboard pages as the program builds them (the real panels in them), in the main
// window's page area, at 96 and 144 DPI: on every setting tab and in every light mode the page
// shows, every control lies inside its parent, no two overlap and every text fits (the layout
// check run on the live page). With ONDREL_PAGE_SHOTS set to a folder, each state checked is
// also written there as a PNG.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "DevicePageFixture.h"
#include "ondrel/editors/CLightControlUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/WindowApi.h"
#include "tools/layout_check/LayoutCheck.h"

namespace page_test {
namespace {

const std::filesystem::path kStage = ONDREL_STAGE_DIR;

class PageLayoutTest : public DevicePageFixture, public ::testing::WithParamInterface<int> {
protected:
    PageLayoutTest() : checker_(kStage) {
        // The staged skin: the same layouts, with the images rasterised and the fonts.
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(GetParam());
    }
    ~PageLayoutTest() override { CPaintManagerUI::SetAllDPI(96); }

    // Lays the page's window out again and checks it as it is now.
    void CheckState(CTessaronUSBDevice& page, const std::string& state) {
        CPaintManagerUI& manager = *page.GetManager();
        ASSERT_EQ(manager.GetDPI(), GetParam());
        CControlUI* root = manager.GetRoot();
        RECT client{};
        ASSERT_TRUE(GetClientRect(manager.GetPaintWindow(), &client));
        root->SetPos(client, false);
        const std::string label = state + " at " + std::to_string(GetParam()) + " DPI";
        for (const LayoutFinding& finding : checker_.CheckShown(manager, root, label, "lan_en.xml")) {
            ADD_FAILURE() << FormatFinding(finding);
        }
        WriteShot(manager, root, state);
    }

    void WriteShot(CPaintManagerUI& manager, CControlUI* root, const std::string& state) {
        const char* folder = std::getenv("ONDREL_PAGE_SHOTS");
        if (folder && *folder) {
            const std::filesystem::path file =
                std::filesystem::path(folder) / (state + "_" + std::to_string(GetParam()) + ".png");
            EXPECT_TRUE(checker_.WritePicture(manager, root, file)) << file;
        }
    }

    // The modes the page's light panel offers (its combo's rows).
    static int ModeCount(CTessaronUSBDevice& page) {
        CControlUI* combo = page.GetManager()->FindSubControlByName(&page, L"light_combo_modeSelect");
        auto* box = combo ? static_cast<CComboUI*>(combo->GetInterface(DUI_CTR_COMBO)) : nullptr;
        return box ? box->GetCount() : 0;
    }

    static void ShowMode(CTessaronUSBDevice& page, int mode) {
        LightInfo info = page.GetLightSettings();
        info.mode = static_cast<uint8_t>(mode);
        page.SetLightSettings(info);
        page.RefreshFromProfile();
    }

    // The mouse's page, connected to the emulated mouse, with its light thread stopped (the
    // frames would change the LED buttons while they are drawn).
    CTessaronMouseDevice& MousePage() {
        auto mouse = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
        host_.Plug(devsim::MakeWiredMouseModel(mouse));
        auto& page = BuildPage<CTessaronMouseDevice>(L"XML\\DeviceXml\\mousedevice_Quenta.xml", L"mouse", 3, 15,
                                                     11, 0x2289);
        EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(0x2289), false));
        page.InitDevicePage();
        page.OnDeviceConnected();
        page.StopLightThread();
        return page;
    }

    // The keyboard's page, connected to the emulated keyboard.
    CTessaronKeyboardDevice& KeyboardPage() {
        host_.Plug(devsim::MakeKeyboardModel(std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0))));
        auto& page = BuildPage<CTessaronKeyboardDevice>(L"XML\\DeviceXml\\keyboarddevice.xml", L"keyboard", 4,
                                                        170, 170, 0);
        EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(0), false));
        page.InitDevicePage();
        page.OnDeviceConnected();
        page.StopLightThread();
        return page;
    }

    LayoutChecker checker_;
};

INSTANTIATE_TEST_SUITE_P(Dpi, PageLayoutTest, ::testing::Values(96, 144),
                         [](const auto& info) { return "At" + std::to_string(info.param); });

TEST_P(PageLayoutTest, EveryMouseTabFitsThePageArea) {
    CTessaronMouseDevice& page = MousePage();
    static const char* const kTabs[] = {"keys", "dpi", "light", "performance", "macros", "recoil"};
    for (int tab = 0; tab < 6; ++tab) {
        SCOPED_TRACE(kTabs[tab]);
        page.SelectOptionPage(tab);
        CheckState(page, std::string("mouse_") + kTabs[tab]);
    }
    // A key chosen on the picture: the key-set panel beside the list.
    page.SelectOptionPage(0);
    page.SelectKey(1);
    CheckState(page, "mouse_keys_key_chosen");
    // The write-failed hint takes room from the tabs.
    page.SelectOptionPage(1);
    page.GetManager()->FindSubControlByName(&page, L"device_tishi_info")->SetVisible(true);
    CheckState(page, "mouse_dpi_with_hint");
}

TEST_P(PageLayoutTest, EveryMouseLightModeFitsTheLightingTab) {
    CTessaronMouseDevice& page = MousePage();
    page.SelectOptionPage(2);
    // The modes the combo offers, and the music mode (11), which has the tallest colour page.
    const int modes = std::max(ModeCount(page), 12);
    for (int mode = 0; mode < modes; ++mode) {
        SCOPED_TRACE(mode);
        ShowMode(page, mode);
        CheckState(page, "mouse_light_mode_" + std::to_string(mode));
    }
}

TEST_P(PageLayoutTest, EveryKeyboardTabFitsThePageArea) {
    CTessaronKeyboardDevice& page = KeyboardPage();
    static const char* const kTabs[] = {"light", "keys", "macros", "system"};
    for (int function = 1; function <= 4; ++function) {
        SCOPED_TRACE(kTabs[function - 1]);
        page.SelectFunctionPage(function);
        CheckState(page, std::string("keyboard_") + kTabs[function - 1]);
    }
    // A key chosen on the drawing: the key-set panel beside it.
    page.SelectFunctionPage(2);
    page.SelectKey(64);
    CheckState(page, "keyboard_keys_key_chosen");
    // The write-failed hint takes room from the tabs.
    page.GetManager()->FindSubControlByName(&page, L"device_tishi_info")->SetVisible(true);
    CheckState(page, "keyboard_keys_with_hint");
}

TEST_P(PageLayoutTest, EveryKeyboardLightModeFitsTheLightingTab) {
    CTessaronKeyboardDevice& page = KeyboardPage();
    page.SelectFunctionPage(1);
    const int modes = ModeCount(page);
    ASSERT_EQ(modes, 31);
    for (int mode = 0; mode < modes; ++mode) {
        SCOPED_TRACE(mode);
        ShowMode(page, mode);
        CheckState(page, "keyboard_light_mode_" + std::to_string(mode));
    }
}

TEST_P(PageLayoutTest, EveryPadLightModeFitsThePageArea) {
    host_.Plug(devsim::MakeMousePadModel(std::make_shared<devsim::VendorDevice>(devsim::MousePadSetup())));
    auto& page = BuildPage<CTessaronMousePadDevice>(L"XML\\DeviceXml\\mousepaddevice.xml", L"MousePad", 5, 15, 0,
                                                    0x1004);
    ASSERT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(0x1004, 2), false));
    page.InitDevicePage();
    page.LoadSelectedProfile();
    page.RefreshFromProfile();
    const int modes = ModeCount(page);
    ASSERT_GE(modes, 9);
    for (int mode = 0; mode < modes; ++mode) {
        SCOPED_TRACE(mode);
        ShowMode(page, mode);
        CheckState(page, "pad_light_mode_" + std::to_string(mode));
    }
}

// The page layouts and the page fixture must agree with the page area the main window's layout
// really gives a page, or a page runs past the window's bottom edge unnoticed.
class PageAreaTest : public DevicePageFixture {};

TEST_F(PageAreaTest, PagesDeclareTheMainWindowsPageArea) {
    class MainLayoutWindow : public WindowImplBase {
    protected:
        std::wstring GetWindowClassName() const override { return L"MainLayout"; }
        std::wstring GetSkinFile() override { return L"XML\\main.xml"; }
    };
    MainLayoutWindow window;
    window.Create(nullptr, L"main layout", WS_POPUP | WS_VISIBLE, 0);
    driver_.Pump();
    window.ResizeClient(kMainWindowWidth, kMainWindowHeight);
    driver_.Pump();
    CPaintManagerUI& manager = window.GetPaintManager();
    ASSERT_NE(manager.GetRoot(), nullptr);
    manager.GetRoot()->SetPos(RECT{0, 0, kMainWindowWidth, kMainWindowHeight}, false);
    CControlUI* area = manager.FindControl(L"page_area");
    ASSERT_NE(area, nullptr);
    const RECT pos = area->GetPos();
    EXPECT_EQ(pos.right - pos.left, kPageAreaWidth);
    EXPECT_EQ(pos.bottom - pos.top, kPageAreaHeight);

    static const std::regex kMinimum(R"re(<[A-Za-z]+[^>]*\bminwidth="([0-9]+)"[^>]*\bminheight="([0-9]+)")re");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ONDREL_SKIN_DIR) / "XML" /
                                                                  "DeviceXml")) {
        const std::string name = entry.path().filename().string();
        if ((name.rfind("mouse", 0) != 0 && name.rfind("keyboard", 0) != 0) || entry.path().extension() != ".xml") {
            continue;
        }
        SCOPED_TRACE(name);
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch minimum;
        ASSERT_TRUE(std::regex_search(text, minimum, kMinimum));
        EXPECT_EQ(std::stoi(minimum[1]), pos.right - pos.left);
        EXPECT_EQ(std::stoi(minimum[2]), pos.bottom - pos.top);
        ++pages;
    }
    EXPECT_GE(pages, 8);  // every mouse layout, the shared body, the pad's and the keyboard's
}

}  // namespace
}  // namespace page_test

// The font and text libraries the check measures with keep process-wide caches until the
// process ends; the leak checker of sanitizer builds would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\n"
           "leak:libcairo\nleak:libfreetype\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
