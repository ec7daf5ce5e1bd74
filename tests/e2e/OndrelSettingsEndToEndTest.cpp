// The settings window on the real program (EndToEndSession): the language chosen there is the
// language of the next start, with nothing set up beforehand (the program's first start makes
// the settings key an installer would make). The window's title is compared as pixels: the
// first start shows the list's first language, the choice changes it, and the next start shows
// exactly what the choice showed.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/WindowApi.h"
#include "tests/e2e/EndToEndSession.h"

namespace {

using namespace ondrel::e2e;
using platform::ui::test::ChildProcess;

// main.xml: the caption's title label, right of the 16 inset, the 24-wide logo and 8 between,
// 232 wide; its text is drawn in the caption's middle.
constexpr int kTitleLeft = 16 + 24 + 8;
constexpr int kTitleWidth = 232;
constexpr int kTitleTop = 8;
constexpr int kTitleHeight = 24;
// The caption's buttons from the right edge, 40 wide with 8 between: close, minimise, settings.
constexpr int kSettingsButtonX = kWindowWidth - 20 - 2 * (40 + 8);
constexpr int kCaptionMiddle = 20;
// setwnd.xml (630 x 500): the language combo right of the 200-wide label in the language panel
// (body inset 16 and 8, panel inset 16, 16 between), 240 wide and a row of 28 high; the close
// button is the caption's last.
constexpr int kSettingsWidth = 630;
constexpr int kComboX = 16 + 16 + 200 + 16 + 120;
constexpr int kComboY = 40 + 8 + 16 + 14;
constexpr int kSettingsCloseX = kSettingsWidth - 20;
// A combo's drop list: inset 4, rows 32 high; Language.config lists Chinese, then English.
constexpr int kDropInset = 4;
constexpr int kDropRow = 32;
constexpr int kEnglishRow = 1;

class OndrelSettingsEndToEndTest : public EndToEndSession {
protected:
    std::vector<uint32_t> Title() {
        return x_.Pixels(left_ + kTitleLeft, top_ + kTitleTop, kTitleWidth, kTitleHeight);
    }
    // The title once drawn: some pixel is not the caption's plain background.
    bool TitleDrawn(const std::vector<uint32_t>& title) {
        return std::any_of(title.begin(), title.end(),
                           [&](uint32_t pixel) { return pixel != title.front(); });
    }

    // The settings window's place, once it is shown; false when it never came.
    bool WaitForSettings(int* x, int* y) {
        return WaitFor([&] {
            ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^SetWnd$"}, environment_);
            auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
            search.Wait(5000);
            int width = 0, height = 0;
            settings_ = line ? std::stoul(*line) : 0;
            return settings_ != 0 && x_.Geometry(settings_, x, y, &width, &height) &&
                   width == kSettingsWidth;
        }, 30000);
    }
    bool SettingsShown() {
        ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^SetWnd$"}, environment_);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
        search.Wait(5000);
        return line.has_value();
    }

    // Ends the program as the updater does, and waits for it.
    void Stop() {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.Path().c_str());
        const platform::ui::UINT stop =
            platform::ui::RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
        platform::ui::DWORD recipients = platform::ui::BSM_APPLICATIONS;
        ASSERT_GT(platform::ui::BroadcastSystemMessage(platform::ui::BSF_POSTMESSAGE, &recipients,
                                                       stop, 4, 0),
                  0);
        EXPECT_EQ(ondrel_->Wait(60000), 0);
    }

    std::string SettingsFile() {
        std::ifstream in(folder_.Path() / "config" / "ondrel" / "settings.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    unsigned long settings_ = 0;
};

TEST_F(OndrelSettingsEndToEndTest, EnglishChosenInTheSettingsWindowIsTheLanguageOfTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::vector<uint32_t> first;
    ASSERT_TRUE(WaitFor([&] { return TitleDrawn(first = Title()); }, 20000));

    // The settings button opens the window beside the main window's right edge.
    ASSERT_TRUE(ClickAt(kSettingsButtonX, kCaptionMiddle));
    int settingsX = 0, settingsY = 0;
    ASSERT_TRUE(WaitForSettings(&settingsX, &settingsY)) << DebugText();
    // English from the language combo's drop list.
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(settings_), std::to_string(kComboX),
                            std::to_string(kComboY), "click", "1"}));
    platform::ui::test::XSession::Place list;
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& popup : x_.MappedPopups()) {
            if (popup.y > settingsY + kComboY && popup.height >= 2 * kDropRow) {
                list = popup;
                return true;
            }
        }
        return false;
    }, 10000)) << "the language list did not open";
    ASSERT_TRUE(x_.XDoTool({"mousemove", std::to_string(list.x + list.width / 2),
                            std::to_string(list.y + kDropInset + kEnglishRow * kDropRow + kDropRow / 2),
                            "click", "1"}));
    std::vector<uint32_t> english;
    ASSERT_TRUE(WaitFor([&] {
        english = Title();
        return TitleDrawn(english) && english != first;
    }, 20000)) << "the window did not change its language";
    const std::string shot = (ShotFolder() / "e2e-settings-english.png").string();
    ChildProcess picture(platform::ui::test::FindProgram("import"), {"-window", "root", "png:" + shot},
                         environment_);
    EXPECT_EQ(picture.Wait(30000), 0);
    // The choice is kept as English's language id.
    EXPECT_NE(SettingsFile().find("1033"), std::string::npos) << SettingsFile();

    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(settings_),
                            std::to_string(kSettingsCloseX), std::to_string(kCaptionMiddle), "click", "1"}));
    ASSERT_TRUE(WaitFor([&] { return !SettingsShown(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(Stop());

    // The next start comes up in English.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::vector<uint32_t> again;
    EXPECT_TRUE(WaitFor([&] { return (again = Title()) == english; }, 20000))
        << "the title differs from the English one; same as the first start: " << (again == first);
    Picture("settings-next-start");
    ASSERT_NO_FATAL_FAILURE(Stop());
}

}  // namespace
