// The main window's sub-window openers, firmware launcher and reset,
// headless on the staged program data with probe pages.

#include <optional>

#include "ShellFixture.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "ondrel/shell/ShellMessages.h"
#include "platform/base/RecordingProcessLauncher.h"
#include "platform/base/Folders.h"
#include "platform/ui/CButtonUI.h"

namespace shell_test {
namespace {

using MainWndCommandsTest = ShellFixture;

TEST_F(MainWndCommandsTest, ASecondSettingsRequestDoesNothingAndTheWindowOpensAtTheSide) {
    CMainWnd& window = OpenMainWindow();
    int settingsWindows = 0;
    RECT settings{};
    bool closed = false;
    // OpenSettingsWindow below does not return until the window has closed, so the checks run from
    // the idle handler inside its loop. It must be installed before that call; without it nothing
    // here would close the window.
    MessageQueue::Instance().SetIdleHandler([&]() {
        HWND open = FindWindowLocal(L"SetWnd", nullptr);
        // Once WM_CLOSE is posted the window may still be found for a turn; the flag keeps such a
        // turn from counting it again.
        if (!open || closed) {
            return false;
        }
        ++settingsWindows;
        EXPECT_EQ(window.m_hSettingsWnd, open);
        GetWindowRect(open, &settings);
        // A second request while it is open.
        Send(WM_OPEN_SETTINGS_MSG);
        // Set after the Send on purpose: had the second request opened a window with its own loop,
        // this handler would run again with the flag still false and push the count past 1.
        closed = true;
        PostMessage(open, WM_CLOSE, 0, 0);
        return true;
    });
    window.OpenSettingsWindow(0);
    MessageQueue::Instance().SetIdleHandler(nullptr);
    EXPECT_EQ(settingsWindows, 1);
    EXPECT_EQ(window.m_hSettingsWnd, nullptr);
    RECT main{};
    GetWindowRect(window.GetHWND(), &main);
    // The place is relative to the main window: with its right edge at 1000 and its top at 0, the
    // settings window ends at 970 and starts at 60.
    EXPECT_EQ(settings.right, main.right - 30);
    EXPECT_EQ(settings.top, main.top + 60);
    // The update list: one row per catalogue row, the last with the installed version.
    EXPECT_EQ(window.UpdateRows().size(), 8u);
}

TEST_F(MainWndCommandsTest, AConfirmedFirmwareUpdateStartsTheUpdaterInItsModelFolder) {
    // Declared before the override that refers to it, so it is destroyed after it.
    platform::RecordingProcessLauncher launcher;
    platform::ScopedProcessLauncherOverride override(launcher);
    OpenMainWindow();
    ShowMousePage();
    // The sensor is read from the page of the reporting product, current or not.
    CTessaronUSBDevice* quenta = nullptr;
    for (CTessaronUSBDevice* page : window_->MouseDevices()) {
        if (page->GetDeviceSlot().pid == 0x2289) {
            quenta = page;
        }
    }
    ASSERT_NE(quenta, nullptr);
    // The two bytes join as high then low: 0x33 and 0x95 give 0x3395, the number in the folder
    // name checked below.
    quenta->Info().sensorSubIdLow = 0x95;
    quenta->Info().sensorSubIdHigh = 0x33;
    AnswerBoxes(L"confirm_btn");
    Send(WM_FIRMWARE_CHECK_MSG, 0x2289, 0x207);
    EXPECT_TRUE(asked_.empty()) << "the expected version asks nothing";
    Send(WM_FIRMWARE_CHECK_MSG, 0x2289, 0x206);
    ASSERT_EQ(asked_.size(), 1u);
    const auto launches = launcher.Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, std::filesystem::path("tovelin"));
    EXPECT_EQ(launches[0].arguments, std::vector<std::wstring>{L"On the upgrade"});
    // When a path ends in a separator, parent_path() drops just that, so "Update/Quenta_3395/"
    // gives "Quenta_3395" here and "Update" one step further up.
    EXPECT_EQ(launches[0].workingFolder.parent_path().filename().string(), "Quenta_3395")
        << launches[0].workingFolder;
    EXPECT_EQ(launches[0].workingFolder.parent_path().parent_path().filename().string(), "Update");
    CControlUI* panel = Find(L"No_device_Link");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(MainWndCommandsTest, AConfirmedUpdateWhoseProgramCannotStartIsToldAndTheProgramGoesOn) {
    platform::RecordingProcessLauncher launcher;
    launcher.SetStarts(false);  // as when the program is missing from its folder
    platform::ScopedProcessLauncherOverride override(launcher);
    OpenMainWindow();
    ShowMousePage();
    AnswerBoxes(L"confirm_btn");
    Send(WM_FIRMWARE_CHECK_MSG, 0x225A, 0x117);
    // The attempt is recorded even though the start fails, which shows the failure came from the
    // launcher and not from a skipped launch.
    EXPECT_EQ(launcher.Launches().size(), 1u);
    const CResourceManager& texts = CResourceManager::GetInstance();
    EXPECT_EQ(asked_, (std::vector<std::wstring>{texts.GetText(L"message_text_30"),
                                                 texts.GetText(L"update_program_missing_text")}));
    // Without this, a missing text entry would compare equal to an empty message above.
    EXPECT_FALSE(asked_.back().empty());
    EXPECT_TRUE(IsWindow(window_->GetHWND())) << "the configurator keeps running";
}

TEST_F(MainWndCommandsTest, ADeclinedResetChangesNothingAndAConfirmedOneResetsThePage) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    // Drops whatever showing the page recorded, so the lists below hold the reset's calls alone.
    page.calls.clear();
    AnswerBoxes(L"cancel_btn");
    window_->ResetDeviceToDefaults();
    EXPECT_TRUE(page.calls.empty());
    AnswerBoxes(L"confirm_btn");
    window_->ResetDeviceToDefaults();
    EXPECT_EQ(page.calls, std::vector<std::string>{"send"});
    // The texts add up over both AnswerBoxes calls: one question for the declined reset, one for
    // the confirmed.
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(MainWndCommandsTest, ADeclinedDeviceResetLeavesThePaletteFileAndAConfirmedOneDeletesIt) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    const std::filesystem::path palette = platform::PathFromWide(CColorSelectWnd::UserPaletteFile());
    std::filesystem::create_directories(palette.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the click.
    std::ofstream(palette, std::ios::binary) << "{\"coloroptioninfo\": {}}";
    // A loose button outside the window is enough, as the click is handed straight to the handler
    // with this name on its sender.
    CButtonUI resetButton;
    resetButton.SetName(L"device_reset_btn");
    TNotifyUI click;
    click.sType = DUI_MSGTYPE_CLICK;
    click.pSender = &resetButton;

    page.calls.clear();
    AnswerBoxes(L"cancel_btn");
    window_->HandleCommandClick(click);
    EXPECT_TRUE(std::filesystem::exists(palette));
    EXPECT_TRUE(page.calls.empty());

    AnswerBoxes(L"confirm_btn");
    window_->HandleCommandClick(click);
    EXPECT_FALSE(std::filesystem::exists(palette));
    // Two sends here, against one for ResetDeviceToDefaults in the test above.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"send", "send"}));
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(MainWndCommandsTest, ASecondAboutRequestWhileItIsOpenDoesNothing) {
    CMainWnd& window = OpenMainWindow();
    const SecondRequest second =
        OpenTwice(window, L"AboutWnd", [&] { window.OpenAboutWindow(); }, &CMainWnd::m_hAboutWnd);
    // Needed for the comparison of handles below, which two null handles would also pass.
    EXPECT_NE(second.first, nullptr);
    EXPECT_EQ(second.nestedWindows, 0);
    EXPECT_EQ(second.kept, second.first);
    EXPECT_EQ(window.m_hAboutWnd, nullptr);
}

}  // namespace
}  // namespace shell_test
