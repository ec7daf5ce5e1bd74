// The ondrel program as users start it: a second start hands over to the running copy, and
// under Xvfb its window comes up on the emulated family, is pictured for the README, and
// ends through the updater's stop message. These tests wait on other processes, so their
// waits are in real time, each bounded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/OndrelStartup.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/SingleInstanceLock.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "tests/ondrel/shell/TestProgramFolder.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/XSession.h"

namespace {

using namespace platform::ui;
using platform::ui::test::ChildProcess;
using platform::ui::test::XSession;

std::map<std::string, std::string> ProgramEnvironment(const TestFolder& folder) {
    return {{"XDG_RUNTIME_DIR", folder.Path().string()},
            {"XDG_CONFIG_HOME", (folder.Path() / "config").string()},
            {"XDG_DATA_HOME", (folder.Path() / "data").string()},
            {"ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR}};
}

using platform::ui::test::WaitFor;

TEST(OndrelProgramTest, SecondStartRaisesTheRunningCopyAndExitsWithoutAWindow) {
    TestFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0700), 0);
    const auto environment = ProgramEnvironment(folder);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    ScopedEnvironment program("ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR);
    platform::VirtualClock clock{1000};
    platform::ScopedClockOverride useClock(clock);
    UiTestDriver driver(clock);

    // This process is the running copy: it holds the lock and has the main window, hidden to
    // the tray.
    platform::SingleInstanceLock lock(kApplicationName);
    ASSERT_TRUE(lock.IsFirstInstance());
    SetUpUiResources();
    RegisterAppInstanceMessage();
    RegisterProcessMessages();
    CMainWnd window;
    ASSERT_TRUE(window.Create(nullptr, kApplicationName, 0x96CA0000, 0, 0, 0, 800, 572));
    driver.Pump();
    ASSERT_FALSE(IsWindowVisible(window.GetHWND()));

    // No display is given to the second start: it never needs one.
    auto withoutDisplay = environment;
    withoutDisplay["DISPLAY"] = "";
    ChildProcess second(ONDREL_PROGRAM_PATH, {}, withoutDisplay);
    ASSERT_TRUE(second.IsStarted());
    EXPECT_EQ(second.Wait(30000), 0);
    EXPECT_TRUE(WaitFor([&] {
        driver.Pump();
        return IsWindowVisible(window.GetHWND());
    }, 20000));
    CResourceManager::GetInstance().Release();
}

TEST(OndrelProgramTest, WindowOnTheEmulatedFamilyUnderXvfb) {
    XSession x;
    if (!x.IsRunning() || platform::ui::test::FindProgram("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool missing";
    }
    TestFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0700), 0);
    auto environment = ProgramEnvironment(folder);
    // Device pages of one colour per layout, so the page shown can be told from a pixel: the
    // wired mouse 0x225A has "mousedevice", 0x2289 "mousedevice_Quenta".
    constexpr uint32_t kOtherPage = 0x303030, kRastelPage = 0x2060C0, kQuentaPage = 0x20A060;
    environment["ONDREL_PROGRAM_DIR"] =
        MakeProgramFolder(folder.Path(), "<VerticalLayout bkcolor=\"#FF303030\"/>",
                          {{"mousedevice", "<VerticalLayout bkcolor=\"#FF2060C0\"/>"},
                           {"mousedevice_Quenta", "<VerticalLayout bkcolor=\"#FF20A060\"/>"}})
            .string();
    const std::string socket = (folder.Path() / "devsim.sock").string();
    environment["DEVSIM_SOCKET"] = socket;
    environment["HID_BACKEND"] = "emulator";
    environment["DISPLAY"] = x.DisplayName();

    ChildProcess devsim(DEVSIM_PROGRAM_PATH, {FAMILY_SCENARIO_PATH}, environment);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, 20000));
    ChildProcess ondrel(ONDREL_PROGRAM_PATH, {}, environment);
    ASSERT_TRUE(ondrel.IsStarted());

    // The window shows itself after the first listing of the devices.
    unsigned long id = 0;
    const std::string xdotool = platform::ui::test::FindProgram("xdotool");
    ASSERT_TRUE(WaitFor([&] {
        ChildProcess search(xdotool, {"search", "--onlyvisible", "--name", "BRENVO Gaming Mouse Driver"}, environment);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 2000);
        search.Wait(2000);
        if (line) {
            id = std::stoul(*line);
        }
        return id != 0;
    }, 30000));

    // 1280 x 1024 is not a large monitor: 96 DPI, 1000 x 640, centred.
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(x.WaitUntil([&] {
        return x.Geometry(id, &left, &top, &width, &height) && width == 1000 && height == 640;
    }, 20000));
    EXPECT_EQ(left, (1280 - 1000) / 2);
    EXPECT_EQ(top, (1024 - 640) / 2);
    // The frame is drawn: the window background beside the device bar.
    EXPECT_TRUE(x.WaitUntil([&] { return x.Pixel(left + 4, top + 60) == 0x15171C; }, 20000));

    // The device bar lists the plugged devices in the device table's order (the keyboard, then
    // the wired mice 0x225A before 0x2289, whatever order they arrived in), entries 144 wide
    // from the bar's left; a click on an entry shows its page.
    const int barY = top + 40 + 8 + 24;
    const int keyboardEntryX = left + 16 + 8 + 28 + 8 + 24;
    const int firstEntryX = keyboardEntryX + 144 + 8;
    const int secondEntryX = firstEntryX + 144 + 8;
    auto pagePixel = [&] { return x.Pixel(left + 500, top + 400); };
    auto clickAt = [&](int px, int py) {
        return x.XDoTool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    };
    EXPECT_TRUE(x.WaitUntil([&] { return pagePixel() != 0x15171C; }, 20000))
        << "no device page came up";
    // The mice may still be arriving (a later one can take the first place), so a click that
    // did not bring the page up is made again after a while.
    auto choose = [&](int px, uint32_t page) {
        for (int attempt = 0; attempt < 12; ++attempt) {
            if (!clickAt(px, barY)) {
                return false;
            }
            if (x.WaitUntil([&] { return pagePixel() == page; }, 5000)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(choose(firstEntryX, kRastelPage)) << std::hex << pagePixel();
    EXPECT_TRUE(choose(secondEntryX, kQuentaPage)) << std::hex << pagePixel();
    EXPECT_TRUE(choose(firstEntryX, kRastelPage)) << std::hex << pagePixel();
    EXPECT_TRUE(choose(keyboardEntryX, kOtherPage)) << std::hex << pagePixel();

    const std::filesystem::path shot = std::filesystem::path(ONDREL_SCREENSHOT_DIR) / "ondrel-main.png";
    std::filesystem::create_directories(shot.parent_path());
    const std::string import = platform::ui::test::FindProgram("import");
    if (!import.empty()) {
        ChildProcess picture(import, {"-window", std::to_string(id), "png:" + shot.string()}, environment);
        EXPECT_EQ(picture.Wait(30000), 0);
        EXPECT_TRUE(std::filesystem::exists(shot));
    }

    // The updater's stop message ends the program through the orderly stop.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    const UINT stop = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    DWORD recipients = BSM_APPLICATIONS;
    ASSERT_GT(BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, stop, 4, 0), 0);
    EXPECT_EQ(ondrel.Wait(30000), 0);
}

}  // namespace
