#pragma once
// The fixture every end-to-end test of the configurator shares: the `ondrel` program on a private
// Xvfb, its devices served by an emulated family on a private socket (hosted in this process, so
// a test can unplug a device and read what the device keeps), and a private user-data folder.
// The program is another process: every wait polls X state or files, each with a generous upper
// bound.
//
// A test file names its suite after itself and derives from the fixture:
//     class OndrelProfileEndToEndTest : public ondrel::e2e::EndToEndSession {};
//
// Pictures of the window go to <build>/screenshots/e2e-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "devsim/DeviceHost.h"
#include "devsim/DeviceModel.h"
#include "devsim/ScenarioControl.h"
#include "devsim/SocketServer.h"
#include "devsim/models/vendor/VendorProtocolModel.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/XSession.h"

namespace ondrel::e2e {

constexpr const char* kWindowTitle = "BRENVO Gaming Mouse Driver";
constexpr uint32_t kWindowBackground = 0x15171C;
// Xvfb's screen (XSession): the window is centred on it at 1000 x 640.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 640;
// The device bar's entries, in window coordinates: 144 wide with 8 between them, from the bar's
// left inset and its "previous" button; the bar is 80 high below the 40-pixel caption.
constexpr int kFirstEntryLeft = 16 + 8 + 28 + 8;
constexpr int kEntryStep = 144 + 8;
constexpr int kEntryWidth = 144;
constexpr int kBarMiddle = 40 + 40;
constexpr int kMaxEntries = 4;
// The emulated family's entries, in the device table's order: the keyboard, then the two mice
// (the mouse reached by cable and by its receiver has one entry). The program adds them one
// arrival at a time, in the order devsim lists the devices (the mice first), so a bar showing
// fewer may still move: an entry that arrives later is put before those already shown.
constexpr int kFamilyEntries = 3;

using platform::ui::test::WaitFor;

class EndToEndSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::filesystem::path ShotFolder();

    // Starts the program and waits for its window: placed, sized and painted.
    void StartProgram();

    // The entries the device bar shows: an entry's box holds something besides the bar's own
    // plain colour (read at the bar's inset corner).
    int ShownEntries();
    // Waits until the bar shows every entry of the family and no more arrive.
    bool WaitForFamilyEntries();
    // The entry drawn as selected (its icon in the accent colour), or -1.
    int SelectedEntry(int shown);

    // A left click at a point of the main window.
    bool ClickAt(int windowX, int windowY);
    bool ClickEntry(int entry);

    devsim::VendorProtocolModel* VendorMouse(const std::string& name);

    // The program's user-data folder (the device folders and their profile files are in it).
    std::filesystem::path UserDataFolder() const;
    // Whether a profile file (*.Json) of the device folder holds the text.
    bool ProfileFileHolds(const std::string& folder, const std::string& text);

    // Whether a window of the program's title is shown.
    bool IsShown();

    // A PNG of the main window in the screenshot folder.
    void Picture(const std::string& name);

    // What the program wrote to its debug output (ONDREL_DEBUG names a file of the test's).
    std::string DebugText() const;
    size_t DebugCount(const std::string& text) const;
    std::filesystem::path DebugFile() const;

    // The program and the scenario of its devices; a derived fixture may change them in its
    // constructor.
    std::string program_ = ONDREL_PROGRAM_PATH;
    std::string scenario_ = FAMILY_SCENARIO_PATH;
    platform::ui::test::XSession x_;
    std::string xdotool_;
    TestFolder folder_;
    std::shared_ptr<devsim::DeviceHost> host_ = std::make_shared<devsim::DeviceHost>();
    std::map<std::string, std::shared_ptr<devsim::DeviceModel>> models_;
    std::unique_ptr<devsim::ScenarioControl> control_;
    std::unique_ptr<devsim::SocketServer> server_;
    std::filesystem::path socket_;
    std::map<std::string, std::string> environment_;
    std::unique_ptr<platform::ui::test::ChildProcess> ondrel_;
    unsigned long window_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace ondrel::e2e
