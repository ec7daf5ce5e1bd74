// The keyboard's page as the device manager runs it: made for the keyboard's table row, its
// input interface opened and closed by the device manager as the keyboard comes and goes, a
// profile switch made on the keyboard shown by the page, and the frames of its music modes going
// to the keyboard at the entry's full pace whatever the window does. On the virtual clock: the
// window's timers run as virtual time passes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "../device_io/DeviceManagerFixture.h"
#include "../device_model/ProfileTestFolder.h"
#include "devsim/models/vendor/VendorWire.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "platform/base/DebugOutput.h"

namespace device_manager_test {
namespace {

constexpr int kKeyboardEntry = 0;
constexpr int kMouseEntry = 4;
constexpr uint8_t kMusicMode = 29;
// The entry's sync timer, which an input thread arms for the page, runs out after 50 ms.
constexpr uint64_t kSyncTimerMs = 50;
// What an input thread says of every report it decodes, before it acts on the code.
constexpr const char* kReportTrace = "接收到自动添加设备的同步信息要求  TEST";

// The program folder (its default data) and the user-data folder in a fresh folder, set before
// the device manager makes its pages.
class KeyboardFolders {
protected:
    KeyboardFolders() {
        std::filesystem::create_directories(folder_.Root() / "program");
        std::filesystem::create_directory_symlink(ONDREL_DEFAULT_DATA_DIR,
                                                  folder_.Root() / "program" / "DefaultData");
        Set("ONDREL_PROGRAM_DIR", (folder_.Root() / "program").string(), programDir_);
        Set("XDG_DATA_HOME", (folder_.Root() / "data").string(), dataHome_);
    }
    ~KeyboardFolders() {
        Restore("ONDREL_PROGRAM_DIR", programDir_);
        Restore("XDG_DATA_HOME", dataHome_);
    }

private:
    static void Set(const char* name, const std::string& value, std::optional<std::string>& old) {
        if (const char* was = getenv(name)) {
            old = was;
        }
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::optional<std::string>& old) {
        if (old) {
            setenv(name, old->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ProfileTestFolder folder_;
    std::optional<std::string> programDir_;
    std::optional<std::string> dataHome_;
};

class KeyboardOnTheDeviceBarTest : private KeyboardFolders, public DeviceManagerFixture {
protected:
    KeyboardOnTheDeviceBarTest()
        : DeviceManagerFixture(true, [](int kind) -> CTessaronUSBDevice* {
              return kind == CTessaronKeyboardDevice::kKind ? new CTessaronKeyboardDevice() : nullptr;
          }) {}

    // Plugs the keyboard on its cable and waits for the entry's first connection.
    CTessaronKeyboardDevice& PlugKeyboard() {
        host_.Plug(keyboardModel_);
        Pass();
        Advance(CDeviceOptionUI::kConnectFirstMs);
        auto* page = dynamic_cast<CTessaronKeyboardDevice*>(Entry(kKeyboardEntry)->GetDevice());
        EXPECT_NE(page, nullptr);
        return *page;
    }

    // The light frames (command 0x12, counted by their first chunk) the keyboard received.
    int FramesReceived() {
        int frames = 0;
        for (const devsim::VendorFrame& request : keyboardModel_->Requests()) {
            frames += request[devsim::kCommand] == devsim::kOpWriteLightFrame && devsim::FrameOffset(request) == 0;
        }
        return frames;
    }

    // Sends the report, then one of a code nothing answers, and runs virtual time until the input
    // thread has read that one too: a thread acts on each report whole before it reads the next,
    // so whatever the first report handed to the UI thread has been handed over by then.
    void SendReportAndWaitTillActedOn(platform::ScopedDebugCapture& debug, devsim::VendorProtocolModel& from,
                                      const std::string& report) {
        std::string error;
        ASSERT_TRUE(from.SendUnaskedReport(report, error)) << error;
        ASSERT_TRUE(from.SendUnaskedReport("code:0x700", error)) << error;
        sentReports_ += 2;
        for (;;) {
            const std::vector<std::string> texts = debug.Texts();
            if (std::count(texts.begin(), texts.end(), kReportTrace) >= sentReports_) {
                break;
            }
            Advance(1);  // the input thread rests a tick between two reads
        }
    }

    std::shared_ptr<devsim::VendorDevice> keyboard_ =
        std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0));
    std::shared_ptr<devsim::VendorProtocolModel> keyboardModel_ = devsim::MakeKeyboardModel(keyboard_);
    int sentReports_ = 0;
};

TEST_F(KeyboardOnTheDeviceBarTest, TheDeviceManagerOpensAndClosesTheCablesInputInterface) {
    CTessaronKeyboardDevice& page = PlugKeyboard();
    ASSERT_TRUE(page.CommandChannel().IsOpen());
    EXPECT_TRUE(page.InputChannel().IsOpen());
    EXPECT_TRUE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputCable));
    EXPECT_FALSE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputWired)) << "a mouse's side";

    host_.Unplug(*keyboardModel_);
    Pass();
    EXPECT_FALSE(page.InputChannel().IsOpen());
    EXPECT_FALSE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputCable));
}

// A profile switch made on the keyboard arrives as an input report on its cable (interface kind
// 1) or through its receiver (kind 9); the input thread hands the code to the UI thread, where
// the entry's sync timer shows it on the page: the active profile (the code's low nibble) and,
// for a switch with a DPI stage, the stage in byte 17 of the kept settings record. A code of
// neither form changes nothing. The receiver is plugged beside the cable, so the device manager
// opens its input interface as the keyboard's second one (both answer on the ids 0:0, the cable
// is claimed first).
TEST_F(KeyboardOnTheDeviceBarTest, AProfileSwitchOnTheKeyboardReachesThePageOnTheUiThread) {
    CTessaronKeyboardDevice& page = PlugKeyboard();
    ASSERT_TRUE(page.CommandChannel().IsOpen());
    auto receiverModel = devsim::MakeKeyboardReceiverModel(keyboard_);
    host_.Plug(receiverModel);
    Pass();
    ASSERT_TRUE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputCable));
    ASSERT_TRUE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputReceiverLink));
    ASSERT_EQ(page.GetLightState().activeProfile, 0);
    const uint8_t stageBefore = page.Records().SettingsRecord()[17];

    platform::ScopedDebugCapture debug;
    struct Case {
        bool throughReceiver;
        const char* report;
        int activeProfile;
        int stage;  // byte 17 of the kept settings record
    };
    const Case cases[] = {
        {false, "profile:2", 2, stageBefore},
        {false, "profile:3:stage:5", 3, 5},
        {false, "code:0x1203", 3, 5},  // high byte 0x12: no switch
        {true, "profile:1", 1, 5},
        {true, "profile:4:stage:2", 4, 2},
        {true, "code:0x0F04", 4, 2},
        {true, "profile:0:stage:1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.throughReceiver ? "through the receiver: " : "on the cable: ") + c.report);
        ASSERT_NO_FATAL_FAILURE(
            SendReportAndWaitTillActedOn(debug, c.throughReceiver ? *receiverModel : *keyboardModel_, c.report));
        Advance(kSyncTimerMs);
        EXPECT_EQ(page.GetLightState().activeProfile, c.activeProfile);
        EXPECT_EQ(page.Records().SettingsRecord()[17], c.stage);
    }
}

// Light mode 29 sends every frame to the keyboard: the entry's light timer keeps its 10 ms on the
// cable while the window is inactive or hidden (no preview repaint) and while the mouse's entry
// is the chosen one. Without light output nothing is sent.
TEST_F(KeyboardOnTheDeviceBarTest, MusicFramesReachTheKeyboardEveryTenMillisecondsWhateverTheWindowDoes) {
    auto mouseModel = devsim::MakeWiredMouseModel(Mouse(0x2289));
    host_.Plug(mouseModel);
    CTessaronKeyboardDevice& page = PlugKeyboard();
    ASSERT_TRUE(page.CommandChannel().IsOpen());
    ASSERT_FALSE(page.CommandChannel().IsReceiverMode());
    LightInfo info = page.Light().Settings();
    info.mode = kMusicMode;
    page.Light().SetSettings(info);

    struct Case {
        const char* what;
        bool lightOutput;
        bool windowActive;
        int chosenEntry;
        int frames;  // in a virtual second
    };
    const Case cases[] = {
        {"the keyboard chosen, the window active", true, true, kKeyboardEntry, 100},
        {"the window inactive or hidden", true, false, kKeyboardEntry, 100},
        {"the mouse chosen", true, true, kMouseEntry, 100},
        {"the mouse chosen, the window hidden", true, false, kMouseEntry, 100},
        {"no light output", false, true, kKeyboardEntry, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.SetLightOutput(c.lightOutput);
        page.SetPanelRepaint(c.windowActive);
        manager_->ShowDeviceEntry(c.chosenEntry, true, true);
        ASSERT_EQ(SelectedEntry(), c.chosenEntry);
        // A timer armed before the change runs out first.
        Advance(CDeviceOptionUI::kLightFrameRestingMs);
        keyboardModel_->ClearRequests();
        Advance(1000);
        EXPECT_EQ(FramesReceived(), c.frames);
    }
}

}  // namespace
}  // namespace device_manager_test
