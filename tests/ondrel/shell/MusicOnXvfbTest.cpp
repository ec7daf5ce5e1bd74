// Music lighting on the mouse page in the real window: the music mode chosen in the light
// mode list, the music section's foreground and background colours, and the music-style window
// opened from its button, a style edited and confirmed.

#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "tests/ondrel/shell/MainWndOnXvfb.h"

namespace shell_display_test {
namespace {

// The mouse's music light mode, the last of its default light modes.
constexpr int kMouseMusicMode = 11;

class MusicOnXvfbTest : public MainWndOnXvfb {
protected:
    void ShowMusicMode() {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(Click(L"mouse_device_seting_option_2"));
        ASSERT_TRUE(ChooseRow(L"light_combo_modeSelect", kMouseMusicMode));
        ASSERT_TRUE(Pump([&] {
            return Mouse()->GetLightSettings().mode == kMouseMusicMode && Find(L"audiocolor_option_5")->IsVisible() &&
                   Find(L"audiocolor_option_5")->GetPos().Width() > 0;
        })) << "the music section did not come up";
    }
    AudioLightInfo Stored() { return Mouse()->GetAudioLightInfo(false); }
    // The colour the section's colour button shows, as drawn.
    uint32_t ShownColour() {
        const RECT r = Find(L"deng_audiocolordp_btn")->GetPos();
        const POINT at = OnScreen(window_->GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return server_->Pixel(at.x, at.y);
    }
};

TEST_F(MusicOnXvfbTest, TheMusicSectionChoosesTheForegroundAndTheBackgroundColour) {
    ASSERT_NO_FATAL_FAILURE(ShowMusicMode());
    ASSERT_TRUE(Click(L"audio_FgColor_check"));
    ASSERT_TRUE(Pump([&] { return Stored().colorType == 1; }));
    ASSERT_TRUE(Click(L"audiocolor_option_5"));  // blue
    EXPECT_TRUE(Pump([&] { return Stored().fgBlue == 255 && Stored().fgRed == 0 && ShownColour() == 0x0000FF; }));

    ASSERT_TRUE(Click(L"audio_BkColor_check"));
    ASSERT_TRUE(Pump([&] { return Stored().colorType == 0; }));
    ASSERT_TRUE(Click(L"audiocolor_option_3"));  // green
    EXPECT_TRUE(Pump([&] { return Stored().bkGreen == 255 && ShownColour() == 0x00FF00; }));
    EXPECT_EQ(Stored().fgBlue, 255) << "the foreground stays";
    EXPECT_EQ(Stored().audioMode, 0) << "the record takes the music mode its list shows";
    Picture("music-section");

    ASSERT_TRUE(Click(L"Close_bkColor_btn"));
    EXPECT_TRUE(Pump([&] { return Stored().bkGreen == 0 && ShownColour() == 0x000000; }));
    EXPECT_EQ(Stored().fgBlue, 255);
}

TEST_F(MusicOnXvfbTest, AStyleEditedInTheMusicWindowIsSentAndSaved) {
    ASSERT_NO_FATAL_FAILURE(ShowMusicMode());
    HWND music = nullptr;
    HWND kept = nullptr;
    WhenShown(L"MusicWnd", [&](HWND shown, CPaintManagerUI& manager) {
        music = shown;
        kept = window_->m_hMusicWnd;
        // The fourth style, its green level a third of the way along, a word added to its
        // name, then OK: each step once the window has taken the last.
        // Without a window manager a click does not move the keyboard focus; a user's would.
        server_->XDoTool({"windowfocus", "--sync", std::to_string(NativeWindowId(shown))});
        auto* tab = static_cast<COptionUI*>(manager.FindControl(L"audio_select_tab4"));
        auto* slider = static_cast<CSliderUI*>(manager.FindControl(L"audio_g_slider"));
        CControlUI* name = manager.FindControl(L"audio_edit_name4");
        // The line under a tab, as drawn: the chosen tab's is the accent.
        auto underline = [&](CControlUI* option) {
            const RECT r = option->GetPos();
            const POINT at = OnScreen(shown, POINT{(r.left + r.right) / 2, r.bottom - 1});
            return server_->Pixel(at.x, at.y);
        };
        CControlUI* first = manager.FindControl(L"audio_select_tab1");
        uint32_t accent = 0;
        EXPECT_TRUE(Pump([&] {
            accent = underline(first);
            return accent != underline(tab);
        })) << "the first tab was never drawn chosen";
        EXPECT_TRUE(ClickIn(shown, tab) && Pump([&] {
            return tab->IsSelected() && name->IsVisible() && name->GetPos().Width() > 0;
        }));
        const RECT track = slider->GetPos();
        MoveTo(shown, POINT{track.left + track.Width() / 3, (track.top + track.bottom) / 2});
        server_->XDoTool({"click", "1"});
        EXPECT_TRUE(Pump([&] { return slider->GetValue() != 9; })) << "the slider did not move";
        EXPECT_TRUE(ClickIn(shown, name) && Pump([&] { return name->IsFocused(); }));
        Key("End");
        Type(" Night");
        EXPECT_TRUE(Pump([&] { return name->GetText().find(L"Night") != std::wstring::npos; }))
            << "the name edit did not take the typed word";
        EXPECT_TRUE(Pump([&] { return underline(tab) == accent && underline(first) != accent; }))
            << "the fourth tab was never drawn chosen";
        Picture("music-window", shown);
        ClickIn(shown, manager.FindControl(L"okbtn"));
    });
    ASSERT_TRUE(Click(L"music_setting_btn"));
    ASSERT_TRUE(Pump([&] { return music != nullptr && window_->m_hMusicWnd == nullptr; }))
        << "no music-style window came up";
    EXPECT_EQ(kept, music);

    const AudioStyleSet styles = window_->AudioStyles();
    EXPECT_EQ(styles.selected, 3);
    const int green = styles.levels[3][1];
    EXPECT_GT(green, 0);
    EXPECT_LT(green, 9);
    EXPECT_EQ(styles.levels[3][0], 9);
    EXPECT_NE(styles.names[3].find(L"Night"), std::wstring::npos);
    const Json::Value saved = ReadJson(UserData() / "AudioFile.json")["Device"]["AudioLightInfo"];
    EXPECT_EQ(saved["nAudioStyle"].asInt(), 3);
    EXPECT_EQ(saved["nStyleG3"].asInt(), green);
    EXPECT_NE(saved["nStyleName4"].asString().find("Night"), std::string::npos);
}

}  // namespace
}  // namespace shell_display_test
