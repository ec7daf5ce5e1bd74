// The light panel, headless on its shipped layout: the widget groups each kind of device and
// mode uses, the light and music light records read back as set, and a layout that lacks the
// panel's controls.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "EditorPanelFixture.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"

namespace editors_test {
namespace {

// Holds two light panels: one for the normal tests, and one under the BareLight tag that is
// created without any layout.
constexpr const wchar_t* kLightWindow =
    L"<Window size=\"400,720\"><VerticalLayout><LightControl name=\"LightControlItem\"/>"
    L"<BareLight name=\"bare\"/></VerticalLayout></Window>";

class BareLightWindow : public PanelHostWindow {
public:
    using PanelHostWindow::PanelHostWindow;
    // Answers the BareLight tag itself with a panel for which no layout is built, so that panel
    // has none of the children it looks up. Other tags go on to the base host.
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"BareLight")) {
            return new CLightControlUI();
        }
        return PanelHostWindow::CreateControl(tag);
    }
};

// Builds names and visibleFlags with equal length, since entry i of both describes mode i. The
// slider limits stay at the defaults of LightModeList; a test that needs others sets them on the
// result.
LightModeList ModeList(int count) {
    LightModeList list;
    for (int i = 0; i < count; ++i) {
        list.names.push_back(L"light_mode_" + std::to_wstring(i));
        list.visibleFlags.push_back(1);
    }
    return list;
}

class LightControlTest : public EditorPanelFixture {
protected:
    // The window has to exist and its messages be pumped before the panel is looked up. If the
    // panel is not found, the fatal check here keeps the test body from running with a null
    // panel_.
    void SetUp() override {
        window_ = std::make_unique<BareLightWindow>(kLightWindow);
        window_->Create(nullptr, L"light", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        panel_ = static_cast<CLightControlUI*>(FindControl(L"LightControlItem"));
        ASSERT_NE(panel_, nullptr);
    }

    // Sets the kind before the list. The 32 rows cover modes 0 to 31, and 31 is the highest mode
    // the cases select.
    void UseKind(int kind) {
        panel_->SetDeviceKind(kind);
        panel_->SetModeList(ModeList(32));
    }

    COptionUI* Option(std::wstring_view name) { return Find<COptionUI>(name, DUI_CTR_OPTION); }
    // The name must be one the layout holds, because the result is dereferenced at once; the same
    // goes for Shown.
    bool Enabled(std::wstring_view name) { return FindControl(name)->IsEnabled(); }
    bool Shown(std::wstring_view name) {
        CControlUI* control = FindControl(name);
        return control->IsVisible();
    }

    // Points into the control tree of window_, so it is valid only while that window lives.
    CLightControlUI* panel_ = nullptr;
};

// '+' enabled, '-' disabled, in the order 7-colour option, colour group, palette group,
// brightness group, speed group, direction group; '.' where the mode leaves the group alone.
struct GroupCase {
    int kind;
    int mode;
    // One character for each group, in the order given above. For example, "---++-" enables
    // brightness and speed and disables the other four.
    const char* groups;
    // Visibility is separate from the enabled state: kind 1 mode 16 has '+' for speed, yet expects
    // the group hidden.
    bool speedShown;
    // Compared for kind 1 only; in rows of other kinds the value has no effect.
    bool lightColorEnabled;
    const wchar_t* directionFirst;  // text id of the first direction option, null: not checked
    // Page of the colour tab layout, compared for kinds 1 and 2. It is 1 in the two rows that also
    // show the audio mode list, kind 1 mode 28 and kind 2 mode 11.
    int colorPage;
    bool sameShownWhenSynced;
    // This and the next two default to false, so only rows that expect one of these lists to be
    // shown need to spell them out.
    bool customShown = false;
    bool zzccShown = false;
    bool audioModeShown = false;
};

// All rows run on the same panel one after another, so a group left over from the previous row
// would show up as a failure. A mode must therefore set each group it cares about, not rely on a
// fresh panel.
TEST_F(LightControlTest, EachKindAndModeSwitchesTheGroupsItUses) {
    const wchar_t* rtl = L"light_set_right_to_left_text";
    const GroupCase cases[] = {
        {1, 0, "+++++.", true, true, rtl, 0, false},
        {1, 2, "+++++.", true, true, L"light_set_clockwise_text", 0, false},
        {1, 3, "---++-", true, false, rtl, 0, true},
        {1, 4, "+++++-", true, true, rtl, 0, true},
        {1, 5, "++++--", true, true, rtl, 0, true},
        {1, 8, "+++++-", true, true, rtl, 0, false},
        {1, 10, "---++-", true, false, rtl, 0, false},
        {1, 11, "---++.", true, true, L"light_set_down_to_up_text", 0, false},
        {1, 15, "++++--", true, true, rtl, 0, false},
        {1, 16, "---++-", false, false, rtl, 0, false, false, true},
        {1, 17, "---+-+", true, false, L"light_set_outside_to_inside_text", 0, false},
        {1, 18, "------", true, true, rtl, 0, false},
        {1, 19, "-+++--", false, true, rtl, 0, false, true},
        {1, 20, "+++++.", true, true, L"light_set_up_to_down_text", 0, false},
        {1, 23, "+++++.", true, true, L"light_set_clockwise_text", 0, false},
        {1, 26, "---++-", true, true, rtl, 0, false},
        {1, 27, "------", true, true, rtl, 0, true},
        {1, 28, "++++-.", false, true, rtl, 1, false, false, false, true},
        {1, 29, "---+--", true, false, rtl, 0, false},
        {1, 31, "------", true, true, rtl, 0, false},
        {2, 1, "---++-", true, true, nullptr, 0, false},
        {2, 6, "+++++-", true, true, nullptr, 0, false},
        {2, 8, "---++-", true, true, nullptr, 0, false},
        {2, 0, "+++++.", true, true, L"light_set_down_to_up_text", 0, false},
        {2, 3, "-+++--", true, true, nullptr, 0, false},
        {2, 9, "------", true, true, nullptr, 0, false},
        {2, 11, "++++-.", false, true, nullptr, 1, false, false, false, true},
        {2, 28, "------", true, true, nullptr, 0, false},
        {3, 0, "+++++.", true, true, nullptr, 0, false},
        {3, 1, "---++-", true, true, nullptr, 0, true},
        {3, 2, "+++++-", true, true, nullptr, 0, true},
        {3, 3, "-+++--", true, true, nullptr, 0, true},
        {3, 6, "------", true, true, nullptr, 0, false},
        {7, 2, "+++++-", true, true, nullptr, 0, true},
        {4, 8, "------", true, true, nullptr, 0, true},
        {4, 9, "------", true, true, nullptr, 0, false},
    };
    // The order must match the characters of GroupCase::groups, as both are read with the same
    // index.
    const wchar_t* groups[] = {L"deng_7color_check", L"deng_color_layout", L"colorpallet_layout",
                               L"deng_light_layout", L"deng_speed_layout", L"deng_fx_layout"};
    for (const GroupCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
        UseKind(c.kind);
        // Start from the opposite of what a '.' group must keep, to see it kept.
        FindControl(L"deng_fx_layout")->SetEnabled(false);
        // Synchronisation is on before the mode is chosen, so the check of deng_same_mode further
        // down sees the result for a synchronised panel.
        panel_->SetSyncState(1);
        panel_->SetModeSel(c.mode);
        for (int g = 0; g < 6; ++g) {
            SCOPED_TRACE(g);
            if (c.groups[g] == '.') {
                // Every kind but the hub enables the direction group before the mode's row.
                EXPECT_TRUE(Enabled(groups[g]));
            } else {
                // A '-' is checked as firmly as a '+': the group has to be disabled, not merely
                // left unmentioned.
                EXPECT_EQ(Enabled(groups[g]), c.groups[g] == '+');
            }
        }
        EXPECT_TRUE(Enabled(L"lighteffect_layout"));
        EXPECT_EQ(Shown(L"deng_speed_layout"), c.speedShown);
        if (c.kind == 1) {
            EXPECT_EQ(Enabled(L"light_color_layout"), c.lightColorEnabled);
            EXPECT_EQ(Shown(L"lightcustom_layout"), c.customShown);
            EXPECT_EQ(Shown(L"light_combo_ZZCCmodeSelectLayout"), c.zzccShown);
        }
        // Kinds 1 and 2 are the ones whose rows give meaningful values for the audio mode list and
        // the colour page.
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(Shown(L"light_combo_AudiomodeSelectLayout"), c.audioModeShown);
            EXPECT_EQ(Find<CTabLayoutUI>(L"light_color_tablayout", DUI_CTR_TABLAYOUT)->GetCurSel(),
                      c.colorPage);
        }
        if (c.directionFirst) {
            // The label must remain a resource text and not a fixed string, and its current text
            // must equal the looked-up text for the expected id.
            EXPECT_EQ(FindControl(L"deng_FXL_check")->IsResourceText(), true);
            EXPECT_EQ(Option(L"deng_FXL_check")->GetText(),
                      CResourceManager::GetInstance().GetText(c.directionFirst));
        }
        EXPECT_EQ(Shown(L"deng_same_mode"), c.sameShownWhenSynced);
        // Turning synchronisation off has to hide the option at once, without the mode being
        // selected again.
        panel_->SetSyncState(0);
        EXPECT_FALSE(Shown(L"deng_same_mode")) << "offered only while lighting is synchronised";
    }
}

TEST_F(LightControlTest, TheHubLeavesDirectionAndSyncAlone) {
    UseKind(5);
    // Both controls start in the state opposite to what other kinds would give them: direction
    // disabled and the same-mode option shown. If the hub touched either one, the checks after the
    // mode change would fail.
    FindControl(L"deng_fx_layout")->SetEnabled(false);
    FindControl(L"deng_same_mode")->SetVisible(true);
    panel_->SetModeSel(1);
    EXPECT_FALSE(Enabled(L"deng_7color_check"));
    EXPECT_TRUE(Enabled(L"deng_color_layout"));
    EXPECT_FALSE(Enabled(L"deng_speed_layout"));
    EXPECT_FALSE(Enabled(L"deng_fx_layout"));
    EXPECT_TRUE(Shown(L"deng_same_mode"));

    // Five characters here, without direction, which is checked on its own after each mode. Mode
    // 4, "---++", leaves only brightness and speed enabled.
    const std::pair<int, const char*> modes[] = {{0, "+++++"}, {3, "+++++"}, {4, "---++"}, {5, "-----"}};
    const wchar_t* groups[] = {L"deng_7color_check", L"deng_color_layout", L"colorpallet_layout",
                               L"deng_light_layout", L"deng_speed_layout"};
    for (const auto& [mode, expected] : modes) {
        SCOPED_TRACE(mode);
        panel_->SetModeSel(mode);
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(Enabled(groups[g]), expected[g] == '+') << g;
        }
        // Still disabled from the start of the test, through all the mode changes.
        EXPECT_FALSE(Enabled(L"deng_fx_layout"));
    }
}

TEST_F(LightControlTest, AnUnknownKindChangesNothing) {
    panel_->SetDeviceKind(9);
    // Disabled by hand so that a change would show: mode 0 enables the brightness group for kinds
    // 1, 2, 3 and 5.
    FindControl(L"deng_light_layout")->SetEnabled(false);
    panel_->UpdateLayout(9, 0);
    EXPECT_FALSE(Enabled(L"deng_light_layout"));
}

TEST_F(LightControlTest, TheLightRecordReadsBackAsSet) {
    // Fills the mode list first, so that mode 4 of the record has a row to select.
    UseKind(2);
    LightInfo info{};
    info.mode = 4;
    info.brightness = 3;
    info.speed = 1;
    info.direction = 1;
    info.multiColor = 1;
    info.red = 18;
    info.green = 200;
    info.blue = 255;
    info.zzccMode = 2;
    panel_->SetLightInfo(info);
    EXPECT_EQ(panel_->GetModeSel(), 4);
    EXPECT_EQ(panel_->GetBrightness(), 3);
    EXPECT_EQ(panel_->GetSpeed(), 1);
    EXPECT_EQ(panel_->GetRedText(), L"18");
    EXPECT_EQ(panel_->GetGreenText(), L"200");
    EXPECT_EQ(panel_->GetBlueText(), L"255");
    EXPECT_TRUE(panel_->GetMultiColor());
    EXPECT_EQ(panel_->GetZZCCModeSel(), 2);
    EXPECT_TRUE(Option(L"deng_FXL_check")->IsSelected());
    EXPECT_FALSE(Option(L"deng_FXR_check")->IsSelected());
    // The button shows the record's colour with full alpha: 18, 200 and 255 are 0x12, 0xC8 and
    // 0xFF, which gives 0xFF12C8FF.
    EXPECT_EQ(FindControl(L"deng_colordp_btn")->GetBkColor(), 0xFF12C8FFu);

    // A second record with both flags cleared shows that the options are switched back as well.
    // Direction 1 selects deng_FXL_check and 0 selects deng_FXR_check.
    info.direction = 0;
    info.multiColor = 0;
    panel_->SetLightInfo(info);
    EXPECT_FALSE(panel_->GetMultiColor());
    EXPECT_FALSE(Option(L"deng_FXL_check")->IsSelected());
    EXPECT_TRUE(Option(L"deng_FXR_check")->IsSelected());
}

TEST_F(LightControlTest, TheModeListKeepsHiddenRowsAndSetsTheSliderRanges) {
    LightModeList list = ModeList(4);
    // The hidden mode still takes up a row. Row numbers serve as mode numbers, so dropping row 1
    // would turn mode 2 into row 1 and select the wrong mode.
    list.visibleFlags[1] = 0;
    list.brightnessMax = 4;
    list.speedMax = 5;
    panel_->SetModeList(list);
    auto* modes = Find<CComboUI>(L"light_combo_modeSelect", DUI_CTR_COMBO);
    ASSERT_EQ(modes->GetCount(), 4);
    EXPECT_FALSE(modes->GetItemAt(1)->IsVisible());
    // The row keeps the name id from the list as its user data.
    EXPECT_EQ(modes->GetItemAt(2)->GetUserData(), L"light_mode_2");
    EXPECT_EQ(Find<CSliderUI>(L"deng_light_slider", DUI_CTR_SLIDER)->GetMaxValue(), 4);
    EXPECT_EQ(Find<CSliderUI>(L"deng_speed_slider", DUI_CTR_SLIDER)->GetMaxValue(), 5);
    panel_->SetModeSel(2);
    EXPECT_EQ(panel_->GetModeSel(), 2);
}

TEST_F(LightControlTest, TheMusicLightRecordReadsBackAsSet) {
    for (std::uint8_t colorType : {0, 1}) {
        SCOPED_TRACE(colorType);
        // The seven-colour flag belongs to the foreground colour; with the background shown the
        // option is disabled and keeps its state.
        const AudioLightInfo set{2, 10, 20, 30, 40, 50, 60, colorType, colorType};
        panel_->SetAudioLightInfo(set);
        // With false the record comes back as it was set; with true the colour on the button is
        // first stored as the edited colour.
        const AudioLightInfo back = panel_->GetAudioLightInfo(false);
        // Compares the whole record at once, so a field that is lost or swapped fails even though
        // it has no check of its own.
        EXPECT_EQ(std::memcmp(&back, &set, sizeof set), 0);
        // The first three colour values are the background and the next three the foreground.
        // Colour type 1 edits the foreground, so red reads 40; type 0 edits the background and
        // gives 10.
        EXPECT_EQ(panel_->GetAudioRgbText(0), colorType ? L"40" : L"10");
        EXPECT_EQ(panel_->GetAudioRgbText(2), colorType ? L"60" : L"30");
        EXPECT_EQ(Enabled(L"deng_7audiocolor_check"), colorType == 1);
    }
    // Indices 0 to 2 are red, green and blue; one past them gives an empty text.
    EXPECT_EQ(panel_->GetAudioRgbText(3), L"");
}

TEST_F(LightControlTest, TakingTheColourStoresItAsTheEditedColour) {
    // The last value is the colour type, here 1, so the foreground is being edited. The background
    // starts as 1, 2, 3 and the foreground as 4, 5, 6.
    panel_->SetAudioLightInfo(AudioLightInfo{0, 1, 2, 3, 4, 5, 6, 0, 1});
    FindControl(L"deng_audiocolordp_btn")->SetBkColor(0xFF102030);
    AudioLightInfo back = panel_->GetAudioLightInfo(true);
    // 0xFF102030 is split into 0x10, 0x20 and 0x30; the alpha byte has no place in the record.
    EXPECT_EQ(back.fgRed, 0x10);
    EXPECT_EQ(back.fgGreen, 0x20);
    EXPECT_EQ(back.fgBlue, 0x30);
    // The background keeps its old red because only the edited colour is replaced.
    EXPECT_EQ(back.bkRed, 1);

    // The user picks the background: the colour taken now is the background colour.
    Option(L"audio_BkColor_check")->Selected(true, false);
    EXPECT_FALSE(Option(L"audio_FgColor_check")->IsSelected()) << "one choice of two";
    FindControl(L"deng_audiocolordp_btn")->SetBkColor(0xFF405060);
    back = panel_->GetAudioLightInfo(true);
    // The colour type follows the option the user picked: 0 now means that the background is
    // edited.
    EXPECT_EQ(back.colorType, 0);
    EXPECT_EQ(back.bkRed, 0x40);
    EXPECT_EQ(back.bkBlue, 0x60);
    EXPECT_EQ(back.fgRed, 0x10) << "the foreground keeps its colour";
}

TEST_F(LightControlTest, AudioModeThreeDisablesTheColourGroups) {
    panel_->SetAudioLightInfo(AudioLightInfo{3, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(Enabled(L"light_audiocolor_layout"));
    EXPECT_FALSE(Enabled(L"audiocolorpallet_layout"));
    // Another mode has to enable both groups again, or they would stay disabled after one visit to
    // mode 3.
    panel_->SetAudioLightInfo(AudioLightInfo{1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Enabled(L"light_audiocolor_layout"));
    EXPECT_TRUE(Enabled(L"audiocolorpallet_layout"));
}

TEST_F(LightControlTest, SwatchesGiveTheirColours) {
    EXPECT_EQ(panel_->GetColorOption(0), FindControl(L"color_option_0")->GetBkColor());
    // Rules out a match between two zeros, since 0 is also the answer for a swatch that does not
    // exist.
    EXPECT_NE(panel_->GetColorOption(0), 0u);
    EXPECT_EQ(panel_->GetColorOption(99), 0u);
    EXPECT_EQ(panel_->GetAudioColorOption(1), FindControl(L"audiocolor_option_1")->GetBkColor());
    EXPECT_EQ(panel_->GetAudioColorOption(99), 0u);
}

TEST_F(LightControlTest, APanelWithoutItsControlsDoesNothing) {
    auto* bare = static_cast<CLightControlUI*>(FindControl(L"bare"));
    ASSERT_NE(bare, nullptr);
    // Each setter is called on a panel with no child controls and has to return without using a
    // missing one.
    bare->SetDeviceKind(1);
    bare->SetModeList(ModeList(3));
    LightInfo info{};
    info.mode = 3;
    bare->SetLightInfo(info);
    bare->SetSyncState(1);
    bare->SetDirection(true);
    bare->SetPaletteColor(0xFF00FF00);
    const AudioLightInfo audio{1, 2, 3, 4, 5, 6, 7, 1, 1};
    bare->SetAudioLightInfo(audio);
    // With no list to ask, the selection getters give -1, the same as no selection, while the
    // slider getters below give 0.
    EXPECT_EQ(bare->GetModeSel(), -1);
    EXPECT_EQ(bare->GetCustomModeSel(), -1);
    EXPECT_EQ(bare->GetZZCCModeSel(), -1);
    EXPECT_EQ(bare->GetBrightness(), 0);
    EXPECT_EQ(bare->GetSpeed(), 0);
    EXPECT_EQ(bare->GetRedText(), L"");
    // The palette getters fall back to opaque black, unlike the swatch getters, which give 0.
    EXPECT_EQ(bare->GetPaletteColor(), 0xFF000000u);
    EXPECT_EQ(bare->GetAudioPaletteColor(), 0xFF000000u);
    EXPECT_FALSE(bare->GetMultiColor());
    EXPECT_EQ(bare->GetColorOption(0), 0u);
    EXPECT_EQ(bare->GetAudioColorOption(0), 0u);
    EXPECT_EQ(bare->GetAudioRgbText(0), L"");
    // Asks for the button colour to be taken, but there is no button, so the record given to
    // SetAudioLightInfo must come back byte for byte.
    const AudioLightInfo back = bare->GetAudioLightInfo(true);
    EXPECT_EQ(std::memcmp(&back, &audio, sizeof audio), 0) << "the kept record, unchanged";
}

}  // namespace
}  // namespace editors_test
