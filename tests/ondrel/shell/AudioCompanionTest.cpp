// The main window and our audio companion program (on its test signal) as two processes: what
// the companion is sent at start-up, after a style edit, after a light slider change and at
// shut-down (from the record it keeps), the frames it sends reaching the keyboard page, and a
// companion that died or came back. The companion is another process: waits on it poll with a
// generous bound.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ondrel/device_io/DeviceSlotVector.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "platform/ui/CSliderUI.h"
#include "tests/ondrel/shell/ShellFixture.h"
#include "tests/platform/ui/display/XSession.h"

namespace shell_test {
namespace {

using platform::ui::test::ChildProcess;
using platform::ui::test::WaitFor;

constexpr int kProcessWaitMs = 30000;

// The record line of a style block with these levels.
std::string StyleBlockLine(int red, int green, int blue) {
    const int values[3] = {red, green, blue};
    std::string line = "copydata 10 40 ";
    for (int value : values) {
        for (int byte = 0; byte < 4; ++byte) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", (value >> (8 * byte)) & 0xFF);
            line += pair;
        }
    }
    return line + std::string(56, '0');
}

class AudioCompanionTest : public ShellFixture {
protected:
    std::unique_ptr<ChildProcess> StartCompanion(const std::filesystem::path& record) {
        auto companion = std::make_unique<ChildProcess>(
            AUDIO_RECORD_PATH, std::vector<std::string>{"--test-signal", "--record", record.string()},
            std::map<std::string, std::string>{});
        EXPECT_TRUE(companion->WaitForLine([](const std::string& line) { return line == "ready"; },
                                           kProcessWaitMs))
            << companion->Describe();
        return companion;
    }

    static std::vector<std::string> RecordLines(const std::filesystem::path& record) {
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Handles what other processes send us until the condition holds.
    bool PumpUntil(const std::function<bool()>& condition) {
        return WaitFor([&] {
            driver_.Pump();
            return condition();
        }, kProcessWaitMs);
    }

    // A colour slider let go at a value. The sliders lie below the headless window's page area:
    // the value is set and the slider's own notification sent.
    void MoveSlider(CSliderUI* slider, int value) {
        slider->SetValue(value);
        Manager().SendNotify(slider, DUI_MSGTYPE_VALUECHANGED);
        driver_.Pump();
    }

    // The page's colour sliders, shown as a mouse page shows them in its music mode.
    CSliderUI* ShownSlider(ProbePage& page, const wchar_t* name) {
        page.GetLightControl()->SetDeviceKind(2);
        page.GetLightControl()->UpdateLayout(2, 11);
        driver_.Pump();
        return static_cast<CSliderUI*>(FindOnPage(name)->GetInterface(DUI_CTR_SLIDER));
    }
};

TEST_F(AudioCompanionTest, TheCompanionGetsTheStylesTheColourAndTheStopSequence) {
    const auto record = folder_.Path() / "companion.txt";
    std::unique_ptr<ChildProcess> companion = StartCompanion(record);

    // Start-up: the selected default style, 9, 4, 0.
    OpenMainWindow();
    window_->RestoreAndRaise(0);
    EXPECT_EQ(RecordLines(record), std::vector<std::string>{StyleBlockLine(9, 4, 0)});

    // An edit confirmed in the music-style window: style 2 (4, 0, 9) sent with green 1.
    ProbePage& page = ShowMousePage();
    CSliderUI* green = ShownSlider(page, L"G_light_slider");
    MessageQueue::Instance().SetIdleHandler([&]() {
        HWND shown = FindWindowLocal(L"MusicWnd", nullptr);
        if (!shown) {
            return false;
        }
        CPaintManagerUI& music = *CPaintManagerUI::FromWindow(shown);
        driver_.Click(music.FindControl(L"audio_select_tab3"));
        driver_.Click(music.FindControl(L"okbtn"));
        return true;
    });
    ASSERT_TRUE(driver_.Click(FindOnPage(L"music_setting_btn")));
    MessageQueue::Instance().SetIdleHandler(nullptr);
    EXPECT_EQ(RecordLines(record).back(), StyleBlockLine(4, 1, 9));

    // A colour slider: its value to the companion as command 7, and into its label.
    MoveSlider(green, 128);
    const int value = green->GetValue();
    EXPECT_EQ(RecordLines(record).back(), "command 7 " + std::to_string(value));
    EXPECT_EQ(FindOnPage(L"G_light_label")->GetText(), L"G " + std::to_wstring(value));

    // Shut-down: 2, 4 and 5, after which the companion ends.
    DestroyWindow(window_->GetHWND());
    driver_.Pump();
    const std::vector<std::string> lines = RecordLines(record);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"command 2 0", "command 4 0", "command 5 0"}));
    EXPECT_EQ(companion->Wait(kProcessWaitMs), 0) << companion->Describe();
    // Every line it was sent: nothing more than the above (frames go the other way).
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(AudioCompanionTest, ItsFramesReachTheKeyboardPageAndChangeOverTime) {
    const auto record = folder_.Path() / "companion.txt";
    std::unique_ptr<ChildProcess> companion = StartCompanion(record);
    OpenMainWindow();
    window_->RestoreAndRaise(0);
    DeviceSlot probe = SupportedDeviceTable()[0];  // the keyboard's command interface
    probe.devicePath = L"test-keyboard";
    int index = -1;
    ASSERT_TRUE(window_->Slots()->ClaimSlot(probe, index));
    auto& keyboard = dynamic_cast<ProbePage&>(*window_->KeyboardDevices().at(0));

    ASSERT_TRUE(PumpUntil([&] { return keyboard.spectra.size() >= 4 && keyboard.levelFrames.size() >= 4; }))
        << companion->Describe();
    EXPECT_EQ(keyboard.spectrumCounts[0], 500);
    EXPECT_EQ(keyboard.levelCounts[0], 6);
    auto loud = [](const std::vector<int32_t>& bands) {
        return std::any_of(bands.begin(), bands.begin() + 25, [](int32_t v) { return v > 0; });
    };
    EXPECT_TRUE(std::any_of(keyboard.spectra.begin(), keyboard.spectra.end(), loud));
    const auto different = std::adjacent_find(keyboard.spectra.begin(), keyboard.spectra.end(),
                                              std::not_equal_to<>());
    EXPECT_NE(different, keyboard.spectra.end()) << "the bands change from frame to frame";
    // Only the bands are handed on: values past the 25 keyboard bands stay 0.
    EXPECT_TRUE(std::all_of(keyboard.spectra[0].begin() + 25, keyboard.spectra[0].end(),
                            [](int32_t v) { return v == 0; }));
}

TEST_F(AudioCompanionTest, ADeadCompanionIsNotWaitedForAndANewOneIsFound) {
    const auto first = folder_.Path() / "first.txt";
    std::unique_ptr<ChildProcess> companion = StartCompanion(first);
    OpenMainWindow();
    window_->RestoreAndRaise(0);
    ProbePage& page = ShowMousePage();
    CSliderUI* red = ShownSlider(page, L"R_light_slider");
    ASSERT_NE(window_->FindAudioCompanion(), nullptr);

    // Killed without a word: its window is gone, nothing is sent and the slider still works.
    ASSERT_TRUE(companion->Signal(SIGKILL));
    EXPECT_EQ(companion->Wait(kProcessWaitMs), 128 + SIGKILL);
    MoveSlider(red, 200);
    EXPECT_EQ(window_->FindAudioCompanion(), nullptr);
    EXPECT_EQ(FindOnPage(L"R_light_label")->GetText(), L"R " + std::to_wstring(red->GetValue()));

    // Another companion: the next message finds it.
    const auto second = folder_.Path() / "second.txt";
    std::unique_ptr<ChildProcess> again = StartCompanion(second);
    MoveSlider(red, 100);
    EXPECT_EQ(RecordLines(second), std::vector<std::string>{"command 6 " + std::to_string(red->GetValue())});
    EXPECT_EQ(RecordLines(first).size(), 1u);  // the start-up block only
}

}  // namespace
}  // namespace shell_test
