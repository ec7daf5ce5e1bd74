// Music lighting in the real main window under Xvfb, driven with xdotool as a user does: the
// light panel's music section of a mouse page choosing foreground and background colours, and
// the music-style window opened from its button, a style edited and confirmed. Waits are on
// conditions, polled with a bound, as every test of a real display's.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/OndrelStartup.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/Folders.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/DisplayOnXvfb.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    // Each entry drops leaks whose call stack passes through a library of that name; other leaks
    // are still reported. The sanitizer's runtime finds this function by its exact name, hence the
    // C linkage.
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n";
}

namespace {

using namespace platform::ui;
using platform::ui::test::ChildProcess;
using platform::ui::test::DisplayOnXvfb;
using platform::ui::test::PumpUntil;
using platform::ui::test::XSession;

// A timer of the main window that no handler takes: it only wakes the loop while a script
// runs inside the music window's modal loop.
constexpr UINT_PTR kWakeTimer = 0x4D55;

// Shows the main window on an X server and uses it through real mouse and keyboard input. The
// server is shared by the tests, while each test gets its own window and its own folder for
// settings. Clicks go to screen points worked out from the window's place on the server and the
// control's rectangle. Input comes back through the server some time later, so each step waits
// with PumpUntil for its effect before the next one starts. Results are read from the page's
// stored light settings, from pixels on the display and from the saved style file.
class MusicDisplayTest : public ::testing::Test {
protected:
    // Started once for all tests of the class. If no server can be had, the pointer is null and
    // whyNot_ holds the reason that SetUp gives when it skips.
    static void SetUpTestSuite() { server_ = DisplayOnXvfb(&whyNot_); }

    // The settings folders are redirected before any window exists, so the program reads and
    // writes below the test folder. folder_ is declared ahead of the overrides because their
    // values are taken from it.
    MusicDisplayTest()
        : program_("ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR),
          config_("XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()),
          data_("XDG_DATA_HOME", (folder_.Path() / "data").c_str()),
          runtime_("XDG_RUNTIME_DIR", folder_.Path().c_str()) {}

    void SetUp() override {
        if (!server_) {
            // Ends SetUp with window_ still null. TearDown runs even so, and resetting an empty
            // pointer does nothing.
            GTEST_SKIP() << whyNot_;
        }
        // The XDG rules want a runtime folder that its owner alone can enter.
        ASSERT_EQ(chmod(folder_.Path().c_str(), 0700), 0);
        SetUpUiResources();
        RegisterAppInstanceMessage();
        RegisterProcessMessages();
        window_ = std::make_unique<CMainWnd>();
        ASSERT_TRUE(window_->Create(nullptr, kApplicationName, 0x96CA0000, 0, 0, 0, CMainWnd::kMainWidth,
                                    CMainWnd::kMainHeight));
        window_->CenterWindow();
        // The device manager is not taken for granted after Create: messages are run until it is
        // there, and only then is the window raised.
        ASSERT_TRUE(PumpUntil(*server_, [&] { return window_->DeviceManager() != nullptr; }));
        window_->RestoreAndRaise(0);
        // Waits until the server itself lists the window as visible; before that a click could
        // land on nothing.
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            return server_->XDoTool({"search", "--onlyvisible", "--name", "BRENVO Gaming Mouse Driver"});
        }));
    }

    void TearDown() override {
        // The window is destroyed first, the messages this leaves are run next, and the resources
        // go last, when no window needs them.
        window_.reset();
        MessageQueue::Instance().PumpPending();
        CResourceManager::GetInstance().Release();
    }

    // A left click at a point of the control (percentages of its width and height).
    bool ClickAt(HWND hwnd, CControlUI* control, int xPercent = 50, int yPercent = 50) {
        int left = 0, top = 0, width = 0, height = 0;
        // A control that was not found gives false, so a test can pass Find's result straight in
        // and fail at the click.
        if (!control || !server_->Geometry(NativeWindowId(hwnd), &left, &top, &width, &height)) {
            return false;
        }
        // The rectangle is relative to the window, so the window's screen position is added. For a
        // window at 200 and a control from 40 to 140, 20 percent gives 200 + 40 + 20 = 260.
        const RECT r = control->GetPos();
        const int x = left + r.left + (r.right - r.left) * xPercent / 100;
        const int y = top + r.top + (r.bottom - r.top) * yPercent / 100;
        return server_->XDoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }
    bool ClickAt(CControlUI* control, int xPercent = 50) { return ClickAt(window_->GetHWND(), control, xPercent); }

    // dx and dy are pixels from the control's top left corner, not percentages as in ClickAt. The
    // colour has red in the high byte and blue in the low one.
    uint32_t PixelOf(HWND hwnd, CControlUI* control, int dx, int dy) {
        int left = 0, top = 0, width = 0, height = 0;
        server_->Geometry(NativeWindowId(hwnd), &left, &top, &width, &height);
        const RECT r = control->GetPos();
        return server_->Pixel(left + r.left + dx, top + r.top + dy);
    }

    void Screenshot(HWND hwnd, const std::string& name) {
        const std::string import = platform::ui::test::FindProgram("import");
        // Pictures are an extra: without the import program the test goes on and passes or fails
        // on its other checks.
        if (import.empty()) {
            return;
        }
        std::filesystem::create_directories(ONDREL_SCREENSHOT_DIR);
        const auto shot = std::filesystem::path(ONDREL_SCREENSHOT_DIR) / name;
        ChildProcess picture(import, {"-window", std::to_string(NativeWindowId(hwnd)), "png:" + shot.string()},
                             {{"DISPLAY", server_->DisplayName()}});
        EXPECT_EQ(picture.Wait(30000), 0) << shot;
    }

    // The first mouse page, current, on its light tab, its panel in the music mode.
    CTessaronUSBDevice* ShowMusicSection() {
        CTessaronUSBDevice* mouse = window_->MouseDevices().at(0);
        CDeviceManager& manager = *window_->DeviceManager();
        int entry = -1;
        EXPECT_NE(manager.EntryOf(mouse, &entry), nullptr);
        manager.ShowDeviceEntry(entry, true, true);
        // Find searches the current device's page, so the page must have become current before the
        // light tab is looked up.
        EXPECT_TRUE(PumpUntil(*server_, [&] { return window_->GetCurrentDevice() == mouse; }));
        EXPECT_TRUE(ClickAt(Find(L"mouse_device_seting_option_2")));
        CLightControlUI* light = mouse->GetLightControl();
        EXPECT_NE(light, nullptr);
        // The mode a mouse's profile names when its music light is on.
        light->UpdateLayout(2, 11);
        // A position with a right edge above 0 is taken as the sign that the section has been laid
        // out; until then its controls have no place to click.
        EXPECT_TRUE(PumpUntil(*server_, [&] { return Find(L"audiocolor_option_5")->GetPos().right > 0; }));
        return mouse;
    }

    CControlUI* Find(const wchar_t* name) {
        CControlUI* page = window_->GetCurrentDevice();
        return window_->GetPaintManager().FindSubControlByName(page, name);
    }

    static XSession* server_;
    static std::string whyNot_;
    TestFolder folder_;
    ScopedEnvironment program_;
    ScopedEnvironment config_;
    ScopedEnvironment data_;
    ScopedEnvironment runtime_;
    std::unique_ptr<CMainWnd> window_;
};

XSession* MusicDisplayTest::server_ = nullptr;
std::string MusicDisplayTest::whyNot_;

TEST_F(MusicDisplayTest, TheMusicSectionChoosesForegroundAndBackgroundColours) {
    CTessaronUSBDevice* mouse = ShowMusicSection();
    // Reads the settings anew at each call, which is what lets PumpUntil see them change.
    auto stored = [&] { return mouse->GetAudioLightInfo(false); };
    const HWND main = window_->GetHWND();
    CControlUI* shown = Find(L"deng_audiocolordp_btn");

    ASSERT_TRUE(ClickAt(Find(L"audio_FgColor_check"), 20));
    // A swatch colours whichever side is chosen, 1 for the foreground and 0 for the background.
    // Clicking it before the choice has arrived would colour the wrong side.
    ASSERT_TRUE(PumpUntil(*server_, [&] { return stored().colorType == 1; }));
    ASSERT_TRUE(ClickAt(Find(L"audiocolor_option_5")));  // blue
    // Blue alone would also be 255 in white, so red has to be 0 as well.
    ASSERT_TRUE(PumpUntil(*server_, [&] { return stored().fgBlue == 255 && stored().fgRed == 0; }));
    // The button shows the colour of the side being edited: blue here, then green once the
    // background is chosen, although the foreground is still stored as blue.
    EXPECT_TRUE(PumpUntil(*server_, [&] { return PixelOf(main, shown, 24, 12) == 0x0000FF; }));

    ASSERT_TRUE(ClickAt(Find(L"audio_BkColor_check"), 20));
    ASSERT_TRUE(PumpUntil(*server_, [&] { return stored().colorType == 0; }));
    ASSERT_TRUE(ClickAt(Find(L"audiocolor_option_3")));  // green
    ASSERT_TRUE(PumpUntil(*server_, [&] { return stored().bkGreen == 255; }));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return PixelOf(main, shown, 24, 12) == 0x00FF00; }));
    EXPECT_EQ(stored().fgBlue, 255) << "the foreground stays";
    Screenshot(main, "music-section.png");

    ASSERT_TRUE(ClickAt(Find(L"Close_bkColor_btn")));
    ASSERT_TRUE(PumpUntil(*server_, [&] { return stored().bkGreen == 0; }));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return PixelOf(main, shown, 24, 12) == 0x000000; }));
    EXPECT_EQ(stored().fgBlue, 255);
}

TEST_F(MusicDisplayTest, AStyleEditedInTheMusicWindowIsSaved) {
    ShowMusicSection();
    // The window runs its own modal loop inside the click: the steps below run from that loop
    // whenever it is idle, one xdotool action at a time, each once the last has shown.
    HWND music = nullptr;
    CPaintManagerUI* pm = nullptr;
    int step = 0;
    // Stays -1 until step 3 has read the slider, so the check for at least 0 at the end also shows
    // that the script got that far.
    int greenLevel = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto control = [&](const wchar_t* name) { return pm->FindControl(name); };
    auto slider = [&](const wchar_t* name) {
        return static_cast<CSliderUI*>(control(name)->GetInterface(DUI_CTR_SLIDER));
    };
    auto selected = [&](const wchar_t* name) {
        return static_cast<COptionUI*>(control(name)->GetInterface(DUI_CTR_OPTION))->IsSelected();
    };
    MessageQueue::Instance().SetIdleHandler([&]() {
        // PumpUntil cannot give up while the modal loop runs inside it, so the script keeps its
        // own time limit. Closing the music window ends that loop and lets the test finish with
        // the failure.
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the script stopped at step " << step;
            if (music) {
                PostMessage(music, WM_CLOSE, 0, 0);
            }
            MessageQueue::Instance().SetIdleHandler(nullptr);
            return false;
        }
        switch (step) {
        case 0:
            music = FindWindowLocal(L"MusicWnd", nullptr);
            pm = music ? CPaintManagerUI::FromWindow(music) : nullptr;
            // The window can be found before it is ready: it must also be visible and have its OK
            // button laid out before the first click.
            if (pm && IsWindowVisible(music) && control(L"okbtn")->GetPos().right > 0) {
                step = 1;
            }
            return false;
        case 1:
            // The step moves on only if the click could be sent; otherwise the next idle round
            // tries again.
            if (ClickAt(music, control(L"audio_select_tab4"))) {
                step = 2;
            }
            return false;
        case 2:
            // The sliders show the selected style, so moving one before the fourth tab is selected
            // would edit another style.
            if (selected(L"audio_select_tab4")) {
                // A third of the way along the track.
                ClickAt(music, slider(L"audio_g_slider"), 33);
                step = 3;
            }
            return false;
        case 3:
            // The fourth style starts with green at 9, so any other value means the click on the
            // track has arrived. A third of 0 to 9 is about 3, but the value reached is noted
            // instead of assumed.
            if (slider(L"audio_g_slider")->GetValue() != 9) {
                greenLevel = slider(L"audio_g_slider")->GetValue();
                ClickAt(music, control(L"audio_edit_name4"));
                // The caret goes to the end first, so " Night" is added to the style's name and
                // does not split it.
                server_->XDoTool({"key", "End"});
                server_->XDoTool({"type", " Night"});
                step = 4;
            }
            return false;
        case 4:
            // The keys arrive one after another; OK is clicked only when the whole word is in the
            // edit, or a shortened name would be saved.
            if (control(L"audio_edit_name4")->GetText().find(L"Night") != std::wstring::npos) {
                Screenshot(music, "music-window.png");
                ClickAt(music, control(L"okbtn"));
                step = 5;
            }
            return false;
        default:
            return false;
        }
    });
    // The timer belongs to the main window, yet the music window's loop delivers its messages too,
    // so the script gets its turn every 20 ms even with no input.
    SetTimer(window_->GetHWND(), kWakeTimer, 20);
    ASSERT_TRUE(ClickAt(Find(L"music_setting_btn")));
    // Step 5 is set as soon as the click on OK is sent. The null handle shows that the window has
    // also dealt with it and closed.
    EXPECT_TRUE(PumpUntil(*server_, [&] { return step == 5 && window_->m_hMusicWnd == nullptr; }));
    // The handler refers to this test's locals and must be gone before they are.
    MessageQueue::Instance().SetIdleHandler(nullptr);
    KillTimer(window_->GetHWND(), kWakeTimer);

    const AudioStyleSet styles = window_->AudioStyles();
    // Styles count from 0 here, so the tab named 4 is style 3, and level 1 of a style is its
    // green.
    EXPECT_EQ(styles.selected, 3);
    EXPECT_EQ(styles.levels[3][1], greenLevel);
    EXPECT_GE(greenLevel, 0);
    EXPECT_LT(greenLevel, 9);
    EXPECT_NE(styles.names[3].find(L"Night"), std::wstring::npos);
    // The file is read back as well, since the styles in memory alone would not show that the edit
    // was saved. Its level keys count from 0 too, so the fourth style's green is "nStyleG3".
    std::ifstream file(platform::PathFromWide(window_->AudioFilePath()), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"nAudioStyle\" : 3"), std::string::npos) << text;
    EXPECT_NE(text.find("\"nStyleG3\" : " + std::to_string(greenLevel)), std::string::npos) << text;
    EXPECT_NE(text.find("Night"), std::string::npos) << text;
}

}  // namespace
