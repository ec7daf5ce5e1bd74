/*
 * Runs the configurator as a child process on a private X display, against emulated devices that
 * this process serves over a socket. SetUp loads the scenario, plugs the devices, starts the
 * server and prepares the environment; StartProgram then launches the program and stores its
 * window id and position. The pixel readers, clicks and pictures use those stored values, so
 * StartProgram has to come first. Other helpers read the profile files and debug output the
 * program writes into the test's folder. TearDown ends the program before its devices go away.
 */
#include "tests/e2e/EndToEndSession.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"

namespace ondrel::e2e {

namespace fs = std::filesystem;
using platform::ui::test::ChildProcess;
using platform::ui::test::FindProgram;

void EndToEndSession::SetUp() {
    ASSERT_TRUE(x_.IsRunning()) << "Xvfb did not start";
    xdotool_ = FindProgram("xdotool");
    ASSERT_FALSE(xdotool_.empty()) << "xdotool is not installed (scripts/setup)";
    ASSERT_FALSE(folder_.Path().empty());
    // The folder becomes XDG_RUNTIME_DIR, which by the XDG rules must be accessible to its owner
    // alone.
    ASSERT_EQ(chmod(folder_.Path().c_str(), 0700), 0);

    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Load(scenario_, catalog, scenario, error)) << error;
    // Must happen before the scenario is moved into the control below. The shared pointers let a
    // test reach a model even while it is unplugged.
    for (const auto& device : scenario.Devices()) {
        models_[device.name] = device.model;
    }
    control_ = std::make_unique<devsim::ScenarioControl>(host_, std::move(scenario));
    // Plugged before the server starts, so the program's first listing already finds the devices.
    control_->PlugAtStart();
    server_ = std::make_unique<devsim::SocketServer>(host_, control_.get());
    socket_ = folder_.Path() / "devsim.sock";
    ASSERT_TRUE(server_->Start(socket_, error)) << error;

    // Also handed to xdotool and import, which need DISPLAY to reach the private screen.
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

void EndToEndSession::TearDown() {
    ondrel_.reset();  // ends the program if a step failed before it quit
    // Null if SetUp stopped early; googletest calls TearDown in that case too.
    if (server_) {
        server_->Stop();
    }
    host_->UnplugAll();
}

fs::path EndToEndSession::ShotFolder() { return fs::path(ONDREL_SCREENSHOT_DIR); }

void EndToEndSession::StartProgram() {
    window_ = 0;  // a window of an earlier start is gone
    ondrel_ = std::make_unique<ChildProcess>(program_, std::vector<std::string>{}, environment_);
    ASSERT_TRUE(ondrel_->IsStarted());
    ASSERT_TRUE(WaitFor([&] {
        // Each round starts a new search, because one made before the window exists finds nothing.
        // The first line printed is taken as the window's decimal id.
        ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", kWindowTitle},
                            environment_);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
        search.Wait(5000);
        if (line) {
            window_ = std::stoul(*line);
        }
        return window_ != 0;
    }, 60000)) << "no window titled " << kWindowTitle;
    // The window can be visible before it has its final size, so this polls until both dimensions
    // fit. It also fills in the position that later pixel reads add to their coordinates.
    ASSERT_TRUE(x_.WaitUntil([&] {
        return x_.Geometry(window_, &left_, &top_, &width_, &height_) &&
               width_ == kWindowWidth && height_ == kWindowHeight;
    }, 30000));
    // Centred on the screen: (1280 - 1000) / 2 = 140 and (1024 - 640) / 2 = 192.
    EXPECT_EQ(left_, (kScreenWidth - kWindowWidth) / 2);
    EXPECT_EQ(top_, (kScreenHeight - kWindowHeight) / 2);
    // The point lies below the caption and left of the bar's inset, where only the background is
    // drawn.
    ASSERT_TRUE(x_.WaitUntil([&] { return x_.Pixel(left_ + 4, top_ + 60) == kWindowBackground; },
                             30000))
        << "the window's background was never painted";
}

// Samples a grid in each entry's box and compares it with the bar's plain colour. The boxes start
// at x 60, 212, 364 and 516, and the grid keeps 4 pixels away from the sides.
int EndToEndSession::ShownEntries() {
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
        // Entries stand side by side from the left, so the first empty box ends the count.
        if (!drawn) {
            break;
        }
        ++shown;
    }
    return shown;
}

bool EndToEndSession::WaitForFamilyEntries() {
    return WaitFor([&] { return ShownEntries() == kFamilyEntries; }, 60000);
}

// Looks for the accent colour in the left part of each box, where the icon is, and returns the
// first entry that has it.
int EndToEndSession::SelectedEntry(int shown) {
    for (int entry = 0; entry < shown; ++entry) {
        const int entryLeft = left_ + kFirstEntryLeft + entry * kEntryStep;
        for (int dx = 4; dx < 48; ++dx) {
            for (int dy = -12; dy <= 12; dy += 2) {
                const uint32_t pixel = x_.Pixel(entryLeft + dx, top_ + kBarMiddle + dy);
                const uint32_t red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
                // A range instead of one exact colour, so that blended icon edges count too. The
                // accent 0x00B4D8 (0, 180, 216) passes; the background 0x15171C (21, 23, 28) does
                // not.
                if (red < 90 && green > 120 && blue > 150) {
                    return entry;
                }
            }
        }
    }
    return -1;
}

// Takes window coordinates, as xdotool adds the window's position itself; the pixel reads have to
// add left_ and top_.
bool EndToEndSession::ClickAt(int windowX, int windowY) {
    return x_.XDoTool({"mousemove", "--window", std::to_string(window_), std::to_string(windowX),
                       std::to_string(windowY), "click", "1"});
}

bool EndToEndSession::ClickEntry(int entry) {
    // Entry 2, for example, is clicked at x 60 + 2 * 152 + 24 = 388, y 72.
    return ClickAt(kFirstEntryLeft + entry * kEntryStep + 24, kBarMiddle - 8);
}

// Null for an unknown name or a model of another kind. The pointer is borrowed: models_ keeps the
// ownership.
devsim::VendorProtocolModel* EndToEndSession::VendorMouse(const std::string& name) {
    return dynamic_cast<devsim::VendorProtocolModel*>(models_[name].get());
}

fs::path EndToEndSession::UserDataFolder() const {
    return folder_.Path() / "data" / "BRENVO Gaming Mouse Driver";
}

bool EndToEndSession::ProfileFileHolds(const std::string& folder, const std::string& text) {
    // With the error code, a folder the program has not created yet reads as empty instead of
    // throwing, so this can be polled from the start.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(UserDataFolder() / folder, error)) {
        if (entry.path().extension() != ".Json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A plain substring search: a short number also matches inside a longer one, so the text
        // should be distinctive.
        if (all.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool EndToEndSession::IsShown() {
    ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", kWindowTitle},
                        environment_);
    auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
    search.Wait(5000);
    return line.has_value();
}

void EndToEndSession::Picture(const std::string& name) {
    const std::string import = FindProgram("import");
    ASSERT_FALSE(import.empty()) << "imagemagick is not installed (scripts/setup)";
    const fs::path shot = ShotFolder() / ("e2e-" + name + ".png");
    // An older picture is removed first, so the check at the end proves that this run made one.
    fs::remove(shot);
    ChildProcess picture(import, {"-window", std::to_string(window_), "png:" + shot.string()},
                         environment_);
    EXPECT_EQ(picture.Wait(30000), 0);
    EXPECT_TRUE(fs::exists(shot)) << shot;
}

// Reads the whole file anew on each call, and gives an empty string while the file does not exist.
std::string EndToEndSession::DebugText() const {
    std::ifstream in(DebugFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts from the program's first output on, so a test that waits for a new event compares with a
// count taken earlier.
size_t EndToEndSession::DebugCount(const std::string& text) const {
    const std::string all = DebugText();
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
        ++count;
    }
    return count;
}

fs::path EndToEndSession::DebugFile() const { return folder_.Path() / "debug.txt"; }

}  // namespace ondrel::e2e
