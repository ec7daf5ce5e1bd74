// Music lighting on the headless main window: the style file at start-up, after an edit in the
// music-style window and after a device reset; the companion's frames reduced and handed to the
// first keyboard or mouse page; the light panel's music section through its own controls.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ondrel/device_io/DeviceSlotVector.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "ondrel/shell/MusicWnd.h"
#include "platform/base/Folders.h"
#include "platform/ui/CButtonUI.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The style file as the program writes it: the styled layout, CR LF line ends, one more line
// end after the document. levels: red, green, blue of styles 0 to 3.
std::string StyleFile(int selected, const std::array<const char*, 4>& names,
                      const std::array<std::array<int, 3>, 4>& levels) {
    std::vector<std::pair<std::string, std::string>> members;
    members.emplace_back("nAudioStyle", std::to_string(selected));
    for (int k = 0; k < 4; ++k) {
        members.emplace_back("nStyleName" + std::to_string(k + 1), std::string("\"") + names[k] + "\"");
        const char letters[] = {'R', 'G', 'B'};
        for (int c = 0; c < 3; ++c) {
            members.emplace_back(std::string("nStyle") + letters[c] + std::to_string(k),
                                 std::to_string(levels[k][c]));
        }
    }
    std::sort(members.begin(), members.end());
    std::string text = "{\r\n   \"Device\" : {\r\n      \"AudioLightInfo\" : {\r\n";
    for (size_t i = 0; i < members.size(); ++i) {
        text += "         \"" + members[i].first + "\" : " + members[i].second +
                (i + 1 < members.size() ? ",\r\n" : "\r\n");
    }
    return text + "      }\r\n   }\r\n}\r\n\r\n";
}

const std::array<const char*, 4> kDefaultNames = {"第一组", "第二组", "第三组", "第四组"};
const std::array<std::array<int, 3>, 4> kDefaultLevels = {{{9, 4, 0}, {0, 9, 4}, {4, 0, 9}, {9, 9, 9}}};

class MusicLightTest : public ShellFixture {
protected:
    // The main window as the first listing of devices shows it.
    void OpenShownWindow() {
        OpenMainWindow();
        window_->RestoreAndRaise(0);
        driver_.Pump();
    }
    std::filesystem::path UserFile() { return platform::PathFromWide(window_->AudioFilePath()); }
    static std::filesystem::path DefaultFile() {
        return std::filesystem::path(ONDREL_STAGE_DIR) / "DefaultData" / "AudioFile.json";
    }
    std::filesystem::path UserFileBeforeStart() {
        const auto folder = folder_.Path() / "data" / "BRENVO Gaming Mouse Driver";
        std::filesystem::create_directories(folder);
        return folder / "AudioFile.json";
    }

    // The page's light panel as a mouse page shows it in its music mode.
    CLightControlUI& MusicPanel(ProbePage& page) {
        CLightControlUI* light = page.GetLightControl();
        EXPECT_NE(light, nullptr);
        light->SetDeviceKind(2);
        light->UpdateLayout(2, 11);
        driver_.Pump();
        return *light;
    }

    // Clicks "music_setting_btn" and, inside the window's modal loop, runs edit on it once.
    void EditInMusicWindow(const std::function<void(CPaintManagerUI&)>& edit) {
        bool done = false;
        MessageQueue::Instance().SetIdleHandler([&]() {
            HWND shown = FindWindowLocal(L"MusicWnd", nullptr);
            if (!shown || done) {
                return false;
            }
            done = true;
            edit(*CPaintManagerUI::FromWindow(shown));
            return true;
        });
        MusicPanel(dynamic_cast<ProbePage&>(*window_->GetCurrentDevice()));
        ASSERT_TRUE(driver_.Click(FindOnPage(L"music_setting_btn")));
        MessageQueue::Instance().SetIdleHandler(nullptr);
        EXPECT_TRUE(done);
        EXPECT_EQ(window_->m_hMusicWnd, nullptr);
    }

    void SendFrame(uintptr_t kind, const std::vector<int32_t>& values) {
        COPYDATASTRUCT data;
        data.dwData = kind;
        data.cbData = static_cast<DWORD>(values.size() * sizeof(int32_t));
        data.lpData = values.data();
        Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    void ClaimSlotOfRow(int row) {
        DeviceSlot probe = SupportedDeviceTable()[row];
        probe.devicePath = L"test-path-" + std::to_wstring(row);
        int index = -1;
        ASSERT_TRUE(window_->Slots()->ClaimSlot(probe, index));
    }
};

TEST_F(MusicLightTest, StartUpCopiesTheDefaultStyleFileAndKeepsAnUnreadableOneUntilTheNextSave) {
    // No file yet: the user's copy is the default, byte for byte.
    OpenShownWindow();
    EXPECT_EQ(ReadBytes(UserFile()), ReadBytes(DefaultFile()));
    EXPECT_EQ(ReadBytes(UserFile()), StyleFile(0, kDefaultNames, kDefaultLevels));
    EXPECT_EQ(window_->AudioStyles().levels[1], (std::array<uint8_t, 3>{0, 9, 4}));
    EXPECT_EQ(window_->AudioStyles().names[3], L"第四组");
    window_.reset();

    // A file we cannot read: the default styles in memory, the file as it was.
    for (const char* unreadable : {"{\"Device\": {\"AudioLightInfo\": ", "[1, 2]", "{\"Device\": 5}"}) {
        SCOPED_TRACE(unreadable);
        std::ofstream(UserFileBeforeStart(), std::ios::binary) << unreadable;
        OpenShownWindow();
        EXPECT_EQ(ReadBytes(UserFile()), unreadable);
        EXPECT_EQ(window_->AudioStyles().levels[0], (std::array<uint8_t, 3>{9, 4, 0}));
        window_.reset();
    }

    // The next confirmed edit writes the styles.
    OpenShownWindow();
    ShowMousePage();
    EditInMusicWindow([&](CPaintManagerUI& music) { driver_.Click(music.FindControl(L"okbtn")); });
    EXPECT_EQ(ReadBytes(UserFile()), StyleFile(0, kDefaultNames, kDefaultLevels));
}

TEST_F(MusicLightTest, AConfirmedEditIsSavedByteForByteAndAClosedWindowChangesNothing) {
    OpenShownWindow();
    ShowMousePage();
    const std::string before = ReadBytes(UserFile());

    // Edited, then closed with the caption's button: nothing is kept.
    EditInMusicWindow([&](CPaintManagerUI& music) {
        driver_.Click(music.FindControl(L"audio_select_tab2"));
        driver_.DragSlider(UiTestDriver::Find<CSliderUI>(music, L"audio_r_slider", DUI_CTR_SLIDER), {5});
        driver_.Click(music.FindControl(L"closebtn"));
    });
    EXPECT_EQ(ReadBytes(UserFile()), before);
    EXPECT_EQ(window_->AudioStyles().selected, 0);

    EditInMusicWindow([&](CPaintManagerUI& music) {
        auto slider = [&](const wchar_t* name) { return UiTestDriver::Find<CSliderUI>(music, name, DUI_CTR_SLIDER); };
        // The sliders show the selected style; switching shows the other style's levels.
        EXPECT_EQ(slider(L"audio_r_slider")->GetValue(), 9);
        EXPECT_EQ(slider(L"audio_r_slider")->GetMaxValue(), 9);
        ASSERT_TRUE(driver_.Click(music.FindControl(L"audio_select_tab4")));
        EXPECT_EQ(slider(L"audio_g_slider")->GetValue(), 9);
        ASSERT_TRUE(driver_.DragSlider(slider(L"audio_g_slider"), {3}));
        ASSERT_TRUE(driver_.DragSlider(slider(L"audio_b_slider"), {0}));
        music.FindControl(L"audio_edit_name4")->SetText(L"");
        ASSERT_TRUE(driver_.Type(music.FindControl(L"audio_edit_name4"), L"Night"));
        driver_.LeaveFocus(music);
        // Style 3's name is cleared and left: it takes its default name.
        ASSERT_TRUE(driver_.Click(music.FindControl(L"audio_select_tab3")));
        CControlUI* name3 = music.FindControl(L"audio_edit_name3");
        name3->SetText(L"");
        ASSERT_TRUE(driver_.Click(name3));
        driver_.LeaveFocus(music);
        EXPECT_EQ(name3->GetText(), L"第三组");
        ASSERT_TRUE(driver_.Click(music.FindControl(L"audio_select_tab4")));
        EXPECT_EQ(slider(L"audio_g_slider")->GetValue(), 3);
        ASSERT_TRUE(driver_.Click(music.FindControl(L"okbtn")));
    });
    auto levels = kDefaultLevels;
    levels[3] = {9, 3, 0};
    auto names = kDefaultNames;
    names[3] = "Night";
    EXPECT_EQ(ReadBytes(UserFile()), StyleFile(3, names, levels));
    EXPECT_EQ(window_->AudioStyles().selected, 3);
}

TEST_F(MusicLightTest, ADeviceResetPutsTheDefaultStylesBack) {
    std::ofstream(UserFileBeforeStart(), std::ios::binary)
        << StyleFile(2, {"a", "b", "c", "d"}, {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}});
    OpenShownWindow();
    ShowMousePage();
    EXPECT_EQ(window_->AudioStyles().selected, 2);
    CButtonUI resetButton;
    resetButton.SetName(L"device_reset_btn");
    TNotifyUI click;
    click.sType = DUI_MSGTYPE_CLICK;
    click.pSender = &resetButton;
    AnswerBoxes(L"confirm_btn");
    window_->HandleCommandClick(click);
    EXPECT_EQ(ReadBytes(UserFile()), ReadBytes(DefaultFile()));
    EXPECT_EQ(window_->AudioStyles().selected, 0);
    EXPECT_EQ(window_->AudioStyles().names[0], L"第一组");
}

TEST_F(MusicLightTest, SpectrumFramesReachTheFirstKeyboardPageEveryThirdFrame) {
    OpenShownWindow();
    auto& keyboard = dynamic_cast<ProbePage&>(*window_->KeyboardDevices().at(0));
    auto& mouse = dynamic_cast<ProbePage&>(*window_->MouseDevices().at(0));
    ClaimSlotOfRow(0);  // the keyboard's command interface (kind 1)

    // Short frames: the first ten values only; the rest of the buffer stays as it was (0).
    const std::vector<int32_t> ramp = {0, 100, -200, 300, 40000, 500, 600, 700, 800, -90000};
    const std::vector<int32_t> silence(10, 0);
    SendFrame(1, ramp);
    SendFrame(1, ramp);
    EXPECT_TRUE(keyboard.spectra.empty());
    SendFrame(1, silence);
    ASSERT_EQ(keyboard.spectra.size(), 1u);
    EXPECT_EQ(keyboard.spectrumCounts, std::vector<int>{500});
    // Band means 150 and 650, then a quarter of each, then (37 + 600) / 4 and (162 + 2600) / 4.
    EXPECT_EQ(keyboard.spectra[0][0], 159);
    EXPECT_EQ(keyboard.spectra[0][1], 690);
    EXPECT_EQ(keyboard.spectra[0][2], 0);
    EXPECT_TRUE(mouse.spectra.empty());

    // Levels: every frame, with the count 6; a short one changes only its first values.
    SendFrame(2, {1, 2, 3, 4, 5, 6});
    SendFrame(2, {9});
    ASSERT_EQ(keyboard.levelFrames.size(), 2u);
    EXPECT_EQ(keyboard.levelFrames[1], (std::vector<int32_t>{9, 2, 3, 4, 5, 6}));
    EXPECT_EQ(keyboard.levelCounts, (std::vector<int>{6, 6}));
}

TEST_F(MusicLightTest, WithOnlyAMouseTheKeyboardMeansStayAndTheMousePageGetsTheShiftedBands) {
    OpenShownWindow();
    auto& keyboard = dynamic_cast<ProbePage&>(*window_->KeyboardDevices().at(0));
    auto& mouse = dynamic_cast<ProbePage&>(*window_->MouseDevices().at(0));
    ClaimSlotOfRow(4);  // a mouse's command interface (kind 2)
    ClaimSlotOfRow(5);  // and its input interface: the means fold twice per frame
    std::vector<int32_t> frame(60);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = 8 * static_cast<int32_t>(i / 5 + 1);
    }
    for (int n = 0; n < 3; ++n) {
        SendFrame(1, n % 2 == 0 ? frame : std::vector<int32_t>(60, 0));
    }
    EXPECT_TRUE(keyboard.spectra.empty());
    EXPECT_EQ(window_->AudioReducer().KeyboardMeans()[0], 0);
    ASSERT_EQ(mouse.spectra.size(), 1u);
    // Band 1 changes by 16 in every frame (a band total of 64); folded twice a frame: 16, 20;
    // 21, 21; 21, 21.
    EXPECT_EQ(window_->AudioReducer().MouseMeans()[1], 21);
    // The page gets output 1 to 499: its first value is band 1's mean of the frame's first fold.
    EXPECT_EQ(mouse.spectra[0][0], 21);
    EXPECT_EQ(mouse.spectra[0][9], 0);  // output 10: no keyboard band this frame
    EXPECT_EQ(mouse.spectrumCounts, std::vector<int>{500});
}

TEST_F(MusicLightTest, TheMusicSectionSetsForegroundAndBackgroundThroughItsControls) {
    OpenShownWindow();
    ProbePage& page = ShowMousePage();
    MusicPanel(page);
    auto find = [&](const wchar_t* name) { return FindOnPage(name); };
    auto option = [&](const wchar_t* name) {
        return static_cast<COptionUI*>(find(name)->GetInterface(DUI_CTR_OPTION));
    };
    auto stored = [&] { return page.GetAudioLightInfo(false); };

    // Foreground: a swatch takes it and clears the seven-colour flag.
    ASSERT_TRUE(driver_.Click(find(L"audio_FgColor_check")));
    ASSERT_TRUE(driver_.Click(find(L"deng_7audiocolor_check")));
    EXPECT_EQ(stored().multiColor, 1);
    EXPECT_EQ(stored().colorType, 1);
    page.calls.clear();
    ASSERT_TRUE(driver_.Click(find(L"audiocolor_option_5")));  // blue
    EXPECT_EQ(page.calls, (std::vector<std::string>{"save", "apply"}));
    EXPECT_EQ(stored().fgRed, 0);
    EXPECT_EQ(stored().fgBlue, 255);
    EXPECT_EQ(stored().multiColor, 0);

    // Numbers: 300 is a full green; an empty edit is 0.
    struct Case {
        const wchar_t* edit;
        const wchar_t* typed;
        bool foreground;
        std::array<uint8_t, 6> colours;  // background then foreground
        uint8_t multiColor;
    };
    const Case cases[] = {
        {L"deng_audioedit_G", L"300", true, {0, 0, 0, 0, 255, 255}, 0},
        {L"deng_audioedit_B", L"", true, {0, 0, 0, 0, 255, 0}, 0},
        {L"deng_audioedit_G", L"300", false, {0, 255, 0, 0, 255, 0}, 1},
        {L"deng_audioedit_R", L"12", false, {12, 255, 0, 0, 255, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.edit) + L" " + c.typed);
        // The seven-colour check is set while the foreground is chosen; choosing the background
        // leaves it set (and disabled).
        ASSERT_TRUE(driver_.Click(find(L"audio_FgColor_check")));
        AudioLightInfo info = stored();
        info.multiColor = 1;
        page.SetAudioLightInfo(info);
        if (!c.foreground) {
            ASSERT_TRUE(driver_.Click(find(L"audio_BkColor_check")));
        }
        // The edits lie below the headless window's page area: the text is put in and the
        // edit's own leave notification sent.
        find(c.edit)->SetText(c.typed);
        Manager().SendNotify(find(c.edit), DUI_MSGTYPE_KILLFOCUS);
        const AudioLightInfo now = stored();
        EXPECT_EQ((std::array<uint8_t, 6>{now.bkRed, now.bkGreen, now.bkBlue, now.fgRed, now.fgGreen, now.fgBlue}),
                  c.colours);
        EXPECT_EQ(now.multiColor, c.multiColor);
        EXPECT_EQ(now.colorType, c.foreground ? 1 : 0);
    }

    // The palette as the foreground: its colour unchanged keeps the flag; a colour picked in it
    // becomes the foreground and clears the flag.
    ASSERT_TRUE(driver_.Click(find(L"audio_FgColor_check")));
    AudioLightInfo info = stored();
    info.multiColor = 1;
    page.SetAudioLightInfo(info);  // the palette shows 0, 255, 0
    auto* palette = static_cast<CColorPaletteUI*>(find(L"deng_audioColor_Pallet")->GetInterface(DUI_CTR_COLORPALETTE));
    Manager().SendNotify(palette, DUI_MSGTYPE_COLORCHANGED);
    EXPECT_EQ(stored().multiColor, 1);
    EXPECT_EQ(stored().fgGreen, 255);
    palette->SetSelectColor(0xFFFF8000);  // as a pick below the headless page area would
    Manager().SendNotify(palette, DUI_MSGTYPE_COLORCHANGED);
    EXPECT_EQ((std::array<uint8_t, 3>{stored().fgRed, stored().fgGreen, stored().fgBlue}),
              (std::array<uint8_t, 3>{255, 128, 0}));
    EXPECT_EQ(stored().multiColor, 0);

    // The clear button blacks out the background only.
    ASSERT_TRUE(driver_.Click(find(L"audio_BkColor_check")));
    ASSERT_TRUE(driver_.Click(find(L"audiocolor_option_3")));  // green background
    EXPECT_EQ(stored().bkGreen, 255);
    const AudioLightInfo beforeClear = stored();
    ASSERT_TRUE(driver_.Click(find(L"Close_bkColor_btn")));
    const AudioLightInfo cleared = stored();
    EXPECT_EQ(cleared.bkRed + cleared.bkGreen + cleared.bkBlue, 0);
    EXPECT_EQ((std::array<uint8_t, 3>{cleared.fgRed, cleared.fgGreen, cleared.fgBlue}),
              (std::array<uint8_t, 3>{beforeClear.fgRed, beforeClear.fgGreen, beforeClear.fgBlue}));
    EXPECT_EQ(cleared.multiColor, beforeClear.multiColor);
    EXPECT_TRUE(option(L"audio_BkColor_check")->IsSelected());

    // The style combo: the row is the stored audio mode.
    ASSERT_TRUE(driver_.ChooseComboRow(
        static_cast<CComboUI*>(find(L"light_combo_audiomodeSelect")->GetInterface(DUI_CTR_COMBO)), 3));
    EXPECT_EQ(stored().audioMode, 3);
}

}  // namespace
}  // namespace shell_test
