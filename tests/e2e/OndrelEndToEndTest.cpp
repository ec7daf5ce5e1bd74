// The configurator as a user meets it: the `ondrel` program on a private Xvfb, its devices served
// by an emulated family on a private socket (hosted in this process, so the test can unplug a
// device and read what the device keeps), and a private user-data folder. The program is another
// process: every wait polls X state or files, each with a generous upper bound.
//
// Pictures of the window go to <build>/screenshots/e2e-*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devsim/DeviceHost.h"
#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/ScenarioControl.h"
#include "devsim/SocketServer.h"
#include "devsim/models/vendor/VendorDevice.h"
#include "devsim/models/vendor/VendorProtocolModel.h"
#include "platform/ui/WindowApi.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/XSession.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::test::ChildProcess;
using platform::ui::test::FindProgram;
using platform::ui::test::XSession;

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
// A DPI no stage of the default profile has.
constexpr int kNewDpi = 3250;

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Another process does not run on a test's virtual clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // check-rules: allow (real time)
    }
    return true;
}

class OndrelEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.IsRunning()) << "Xvfb did not start";
        xdotool_ = FindProgram("xdotool");
        ASSERT_FALSE(xdotool_.empty()) << "xdotool is not installed (scripts/setup)";
        ASSERT_FALSE(folder_.Path().empty());
        ASSERT_EQ(chmod(folder_.Path().c_str(), 0700), 0);

        devsim::ModelCatalog catalog;
        devsim::RegisterBuiltInModels(catalog);
        devsim::Scenario scenario;
        std::string error;
        ASSERT_TRUE(devsim::Scenario::Load(FAMILY_SCENARIO_PATH, catalog, scenario, error)) << error;
        for (const auto& device : scenario.Devices()) {
            models_[device.name] = device.model;
        }
        control_ = std::make_unique<devsim::ScenarioControl>(host_, std::move(scenario));
        control_->PlugAtStart();
        server_ = std::make_unique<devsim::SocketServer>(host_, control_.get());
        socket_ = folder_.Path() / "devsim.sock";
        ASSERT_TRUE(server_->Start(socket_, error)) << error;

        environment_ = {{"XDG_RUNTIME_DIR", folder_.Path().string()},
                        {"XDG_CONFIG_HOME", (folder_.Path() / "config").string()},
                        {"XDG_DATA_HOME", (folder_.Path() / "data").string()},
                        {"ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR},
                        {"HID_BACKEND", "emulator"},
                        {"DEVSIM_SOCKET", socket_.string()},
                        {"DISPLAY", x_.DisplayName()},
                        {"ONDREL_DEBUG", DebugFile().string()}};
        fs::create_directories(ShotFolder());
    }

    void TearDown() override {
        ondrel_.reset();  // ends the program if a step failed before it quit
        if (server_) {
            server_->Stop();
        }
        host_->UnplugAll();
    }

    static fs::path ShotFolder() { return fs::path(ONDREL_SCREENSHOT_DIR); }

    // Starts the program and waits for its window: placed, sized and painted.
    void StartProgram() {
        ondrel_ = std::make_unique<ChildProcess>(ONDREL_PROGRAM_PATH, std::vector<std::string>{},
                                                 environment_);
        ASSERT_TRUE(ondrel_->IsStarted());
        ASSERT_TRUE(WaitFor([&] {
            ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", kWindowTitle},
                                environment_);
            auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
            search.Wait(5000);
            if (line) {
                window_ = std::stoul(*line);
            }
            return window_ != 0;
        }, 60000)) << "no window titled " << kWindowTitle;
        ASSERT_TRUE(x_.WaitUntil([&] {
            return x_.Geometry(window_, &left_, &top_, &width_, &height_) &&
                   width_ == kWindowWidth && height_ == kWindowHeight;
        }, 30000));
        EXPECT_EQ(left_, (kScreenWidth - kWindowWidth) / 2);
        EXPECT_EQ(top_, (kScreenHeight - kWindowHeight) / 2);
        ASSERT_TRUE(x_.WaitUntil([&] { return x_.Pixel(left_ + 4, top_ + 60) == kWindowBackground; },
                                 30000))
            << "the window's background was never painted";
    }

    // The entries the device bar shows: an entry's box holds something besides the bar's own
    // plain colour (read at the bar's inset corner).
    int ShownEntries() {
        const uint32_t plain = x_.Pixel(left_ + 16 + 4, top_ + 40 + 4);
        int shown = 0;
        for (int entry = 0; entry < kMaxEntries; ++entry) {
            const int entryLeft = left_ + kFirstEntryLeft + entry * kEntryStep;
            bool drawn = false;
            for (int dx = 4; dx < kEntryWidth - 4 && !drawn; dx += 2) {
                for (int dy : {-16, -8, 0, 8, 16}) {
                    if (x_.Pixel(entryLeft + dx, top_ + kBarMiddle + dy) != plain) {
                        drawn = true;
                        break;
                    }
                }
            }
            if (!drawn) {
                break;
            }
            ++shown;
        }
        return shown;
    }

    // The entry drawn as selected (its icon in the accent colour), or -1.
    int SelectedEntry(int shown) {
        for (int entry = 0; entry < shown; ++entry) {
            const int entryLeft = left_ + kFirstEntryLeft + entry * kEntryStep;
            for (int dx = 4; dx < 48; ++dx) {
                for (int dy = -12; dy <= 12; dy += 2) {
                    const uint32_t pixel = x_.Pixel(entryLeft + dx, top_ + kBarMiddle + dy);
                    const uint32_t red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
                    if (red < 90 && green > 120 && blue > 150) {
                        return entry;
                    }
                }
            }
        }
        return -1;
    }

    bool ClickAt(int windowX, int windowY) {
        return x_.XDoTool({"mousemove", "--window", std::to_string(window_),
                           std::to_string(windowX), std::to_string(windowY), "click", "1"});
    }

    devsim::VendorProtocolModel* VendorMouse(const std::string& name) {
        return dynamic_cast<devsim::VendorProtocolModel*>(models_[name].get());
    }

    // Whether a profile file (*.Json) of the device folder holds the text.
    bool ProfileFileHolds(const std::string& folder, const std::string& text) {
        const fs::path dir = folder_.Path() / "data" / "BRENVO Gaming Mouse Driver" / folder;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (entry.path().extension() != ".Json") {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (all.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    bool ClickEntry(int entry) {
        return x_.XDoTool({"mousemove", "--window", std::to_string(window_),
                           std::to_string(kFirstEntryLeft + entry * kEntryStep + 24),
                           std::to_string(kBarMiddle - 8), "click", "1"});
    }

    // Whether a window of the program's title is shown.
    bool IsShown() {
        ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", kWindowTitle},
                            environment_);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
        search.Wait(5000);
        return line.has_value();
    }

    // A PNG of the main window in the screenshot folder.
    void Picture(const std::string& name) {
        const std::string import = FindProgram("import");
        ASSERT_FALSE(import.empty()) << "imagemagick is not installed (scripts/setup)";
        const fs::path shot = ShotFolder() / ("e2e-" + name + ".png");
        fs::remove(shot);
        ChildProcess picture(import, {"-window", std::to_string(window_), "png:" + shot.string()},
                             environment_);
        EXPECT_EQ(picture.Wait(30000), 0);
        EXPECT_TRUE(fs::exists(shot)) << shot;
    }

    // What the program wrote to its debug output (ONDREL_DEBUG names a file of the test's).
    std::string DebugText() const {
        std::ifstream in(DebugFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t DebugCount(const std::string& text) const {
        const std::string all = DebugText();
        size_t count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    fs::path DebugFile() const { return folder_.Path() / "debug.txt"; }

    XSession x_;
    std::string xdotool_;
    TestFolder folder_;
    std::shared_ptr<devsim::DeviceHost> host_ = std::make_shared<devsim::DeviceHost>();
    std::map<std::string, std::shared_ptr<devsim::DeviceModel>> models_;
    std::unique_ptr<devsim::ScenarioControl> control_;
    std::unique_ptr<devsim::SocketServer> server_;
    fs::path socket_;
    std::map<std::string, std::string> environment_;
    std::unique_ptr<ChildProcess> ondrel_;
    unsigned long window_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

TEST_F(OndrelEndToEndTest, UserSessionOnTheEmulatedFamily) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Picture("main");

    // The device bar lists the devices; a click on an entry shows its page (pictured each).
    int listed = 0;
    ASSERT_TRUE(WaitFor([&] { return (listed = ShownEntries()) >= 2; }, 30000))
        << "the device bar shows " << listed << " entries; the program wrote:\n" << DebugText();
    Picture("device-bar");
    for (int entry = 0; entry < listed; ++entry) {
        ASSERT_TRUE(ClickEntry(entry));
        EXPECT_TRUE(WaitFor([&] { return SelectedEntry(listed) == entry; }, 10000))
            << "a click on entry " << entry << " did not select it";
        Picture("page-" + std::to_string(entry));
    }

    // On the page of the mouse with the old firmware (the second wired mouse of the device
    // table), stage 1 of the DPI tab is typed a new value; leaving the field applies it. It
    // reaches the device's profile memory (16-bit, little end first) and the profile file.
    ASSERT_TRUE(ClickEntry(1));
    ASSERT_TRUE(WaitFor([&] { return SelectedEntry(listed) == 1; }, 10000));
    auto holdsDpi = [&] {
        bool found = false;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) {
            const auto& memory = device.Profile();
            for (size_t i = 0; i + 1 < memory.size() && !found; ++i) {
                found = memory[i] == (kNewDpi & 0xFF) && memory[i + 1] == (kNewDpi >> 8);
            }
        });
        return found;
    };
    ASSERT_FALSE(holdsDpi());
    ASSERT_TRUE(ClickAt(180, 197));  // the DPI tab
    ASSERT_TRUE(ClickAt(855, 309));  // stage 1's value
    ASSERT_TRUE(x_.XDoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(x_.XDoTool({"type", std::to_string(kNewDpi)}));
    ASSERT_TRUE(x_.XDoTool({"key", "Return"}));
    ASSERT_TRUE(ClickAt(500, 245));  // the tab's plain background takes the focus
    EXPECT_TRUE(WaitFor(holdsDpi, 30000)) << "the new DPI never reached the mouse";
    EXPECT_TRUE(WaitFor([&] { return ProfileFileHolds("mouse", std::to_string(kNewDpi)); }, 30000))
        << "no profile file of the mouse holds the new DPI";
    Picture("dpi");

    // The device manager takes the mice in as they come and go: the first listing finds the
    // mice, unplugging the wired mouse without a receiver removes it and its entry, plugging it
    // back in brings both back.
    const std::string added = "添加一个鼠标设备";
    const std::string removed = "删除一个鼠标设备";
    ASSERT_TRUE(WaitFor([&] { return DebugCount(added) > 0; }, 30000))
        << "no mouse was added; the program wrote:\n" << DebugText();
    const size_t arrivals = DebugCount(added);
    std::string message;
    ASSERT_TRUE(control_->UnplugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(removed) > 0; }, 30000))
        << "the mouse was not removed; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed - 1; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries without the mouse, " << listed
        << " with it";
    Picture("mouse-unplugged");
    ASSERT_TRUE(control_->PlugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(added) > arrivals; }, 30000))
        << "the mouse was not added again; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries after the mouse came back";
    Picture("mouse-replugged");

    // The caption bar's close button puts the window away to the tray; the program goes on.
    EXPECT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_),
                            std::to_string(kWindowWidth - 20), "20", "click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return !IsShown(); }, 30000)) << "the window is still shown";

    // The updater's stop message ends it in order.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.Path().c_str());
    const platform::ui::UINT stop =
        platform::ui::RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    platform::ui::DWORD recipients = platform::ui::BSM_APPLICATIONS;
    ASSERT_GT(platform::ui::BroadcastSystemMessage(platform::ui::BSF_POSTMESSAGE, &recipients,
                                                   stop, 4, 0), 0);
    EXPECT_EQ(ondrel_->Wait(30000), 0) << "the program wrote:\n" << DebugText();
}

}  // namespace
