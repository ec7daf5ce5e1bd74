// The DPI stages of the mouse page in the real window: a click on a stage's value makes that
// stage the active one, and a click on its colour swatch opens the colour window.

#include "platform/ui/COptionUI.h"
#include "tests/ondrel/shell/MainWndOnXvfb.h"

namespace shell_display_test {
namespace {

class DpiStageOnXvfbTest : public MainWndOnXvfb {
protected:
    void ShowDpiTab() {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(Click(L"mouse_device_seting_option_1"));
        ASSERT_TRUE(Pump([&] { return Find(L"DPI_edit_3") && Find(L"DPI_edit_3")->IsVisible(); }));
    }
    bool IsStageSelected(int stage) {
        auto* option = FindAs<COptionUI>(L"DPI_select_check_" + std::to_wstring(stage));
        return option && option->IsSelected();
    }
};

TEST_F(DpiStageOnXvfbTest, AClickOnAStagesValueMakesItTheActiveStage) {
    ShowDpiTab();
    for (int stage : {3, 1}) {
        ASSERT_TRUE(Click(L"DPI_edit_" + std::to_wstring(stage)));
        EXPECT_TRUE(Pump([&] { return IsStageSelected(stage); })) << "stage " << stage;
    }
    EXPECT_FALSE(IsStageSelected(3));
    // The edit still takes the typing that follows the click.
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(Type("1600"));
    EXPECT_TRUE(Pump([&] { return Find(L"DPI_edit_1")->GetText() == L"1600"; }));
}

TEST_F(DpiStageOnXvfbTest, AClickOnAStagesColourOpensTheColourWindowAndItsChoiceColoursTheStage) {
    ShowDpiTab();
    Picture("dpi-stages");
    // In the colour window: a preset, then OK.
    HWND palette = nullptr;
    HWND kept = nullptr;
    WhenShown(L"ColorSelectWnd", [&](HWND shown, CPaintManagerUI& manager) {
        palette = shown;
        kept = window_->m_hColorWnd;
        ClickIn(shown, manager.FindControl(L"color_option_0"));
        ClickIn(shown, manager.FindControl(L"okbtn"));
    });
    ASSERT_TRUE(Click(L"DPI_color_option_2"));
    ASSERT_TRUE(Pump([&] { return palette != nullptr && window_->m_hColorWnd == nullptr; }))
        << "no colour window came up";
    EXPECT_EQ(kept, palette);
    EXPECT_EQ(Mouse()->GetDpiColor(2) & 0xFFFFFF, 0xFF0000u);
    const std::vector<DpiStage> stages = Mouse()->GetDPIStages();
    ASSERT_GT(stages.size(), 2u);
    EXPECT_EQ(stages[2].red, 0xFF);
    EXPECT_EQ(stages[2].green, 0);
    EXPECT_EQ(stages[2].blue, 0);
}

}  // namespace
}  // namespace shell_display_test
