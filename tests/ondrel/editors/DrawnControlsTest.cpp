// What the ring progress, the level bars and the chart's shadow strip put on the painter, at
// chosen values, read back from the recording painter of a headless window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EditorsUiFixture.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CWindowWnd.h"

namespace editors_test {
namespace {

class DrawnControlsTest : public EditorsUiFixture {
protected:
    const std::vector<PaintCommand>& Frame() {
        window_->Manager().Invalidate();
        driver_.Pump();
        return static_cast<CRecordingPainter*>(window_->Manager().GetPainter())->Commands();
    }

    std::vector<PaintCommand> CommandsOf(CControlUI* control, PaintCommand::Kind kind) {
        std::vector<PaintCommand> found;
        const RECT& pos = control->GetPos();
        for (const PaintCommand& c : Frame()) {
            RECT met;
            if (c.kind == kind && (IntersectRect(&met, c.rect, pos) || c.rect == pos)) {
                found.push_back(c);
            }
        }
        return found;
    }
};

constexpr const wchar_t* kRingLayout =
    L"<Window size=\"400,300\"><VerticalLayout>"
    L"<CircleProgress name=\"ring\" float=\"true\" pos=\"20,20,120,120\" bkcolor=\"#FF262A33\""
    L" forecolor=\"#FF00B4D8\" min=\"0\" max=\"100\" value=\"25\"/>"
    L"</VerticalLayout></Window>";

TEST_F(DrawnControlsTest, RingSweepsTheValueShareClockwiseFromTheBottom) {
    OpenWindow(kRingLayout);
    auto* ring = Find<CCircleProgressUI>(L"ring", DUI_CTR_PROGRESS);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetClass(), L"CircleProgress");
    const RECT whole{20, 20, 120, 120};

    struct Case {
        int min, max, value;
        float sweep;  // 0: no foreground pie at all
    };
    const Case cases[] = {
        {0, 100, 25, 90.0f},    // a quarter: bottom point round to the left point
        {0, 100, 100, 360.0f},  // full
        {0, 100, 0, 0.0f},      // nothing to sweep
        {0, 3, 1, 120.0f},      // 1/3 of 360 in single precision, truncated
        {0, 7, 1, 51.0f},       // 51.43 truncated to whole degrees
        {50, 150, 75, 90.0f},   // measured from the minimum
        {40, 40, 40, 0.0f},     // empty range: no sweep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        ring->SetMinValue(c.min);
        ring->SetMaxValue(c.max);
        ring->SetValue(c.value);
        const std::vector<PaintCommand> pies = CommandsOf(ring, PaintCommand::Kind::FillPie);
        std::vector<PaintCommand> expected;
        PaintCommand background;
        background.kind = PaintCommand::Kind::FillPie;
        background.rect = whole;
        background.sweepDegrees = 360.0f;
        background.color = 0xFF262A33;
        expected.push_back(background);
        if (c.sweep > 0) {
            PaintCommand share = background;
            share.startDegrees = 90.0f;
            share.sweepDegrees = c.sweep;
            share.color = 0xFF00B4D8;
            expected.push_back(share);
        }
        PaintCommand disc = background;
        disc.rect = RECT{30, 30, 110, 110};
        disc.color = 0xFFFFFFFF;
        expected.push_back(disc);

        ASSERT_EQ(pies.size(), expected.size());
        for (size_t i = 0; i < pies.size(); ++i) {
            EXPECT_EQ(pies[i].rect, expected[i].rect) << i;
            EXPECT_EQ(pies[i].startDegrees, expected[i].startDegrees) << i;
            EXPECT_EQ(pies[i].sweepDegrees, expected[i].sweepDegrees) << i;
            EXPECT_EQ(pies[i].color, expected[i].color) << i;
        }
    }
    // The progress images are never drawn.
    ring->SetForeImage(L"file='common/progress_fill.png'");
    EXPECT_TRUE(CommandsOf(ring, PaintCommand::Kind::DrawImage).empty());
}

TEST_F(DrawnControlsTest, LevelBarsStandEverySecondPixelOnWhite) {
    OpenWindow(
        L"<Window size=\"400,300\"><VerticalLayout>"
        L"<AudioRecord name=\"levels\" float=\"true\" pos=\"10,50,310,132\"/>"
        L"<AudioRecord name=\"wide\" float=\"true\" pos=\"0,140,1200,300\"/>"
        L"</VerticalLayout></Window>");
    auto* levels = Find<CAudioRecordUI>(L"levels", DUI_CTR_LABEL);
    ASSERT_NE(levels, nullptr);
    const std::vector<PaintCommand> fills = CommandsOf(levels, PaintCommand::Kind::FillRect);
    // The white ground, then one bar per two pixels of the 300 wide control.
    ASSERT_EQ(fills.size(), 1u + 150u);
    EXPECT_EQ(fills[0].rect, (RECT{10, 50, 310, 132}));
    EXPECT_EQ(fills[0].color, 0xFFFFFFFFu);
    for (size_t i = 1; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].color, 0xFF000000u);
        EXPECT_EQ(fills[i].rect.left, 10 + 2 * static_cast<int>(i - 1));
        EXPECT_EQ(fills[i].rect.right - fills[i].rect.left, 1);
        EXPECT_EQ(fills[i].rect.bottom, 132);
    }
    // Level i of 8192 over 82 pixels: bar 100 rises 1 pixel, bar 149 1 pixel (149 * 82 / 8192
    // truncates to 1), bar 0 is the bottom row alone.
    EXPECT_EQ(fills[1 + 0].rect.top, 131);
    EXPECT_EQ(fills[1 + 100].rect.top, 131);
    EXPECT_EQ(fills[1 + 149].rect.top, 131);

    // Wide enough for every level: 500 bars; bar 255 rises 255 * 160 / 8192 = 4 pixels of the
    // 160 high control, bar 256 (level 0) is the bottom row.
    auto* wide = Find<CAudioRecordUI>(L"wide", DUI_CTR_LABEL);
    ASSERT_NE(wide, nullptr);
    const std::vector<PaintCommand> all = CommandsOf(wide, PaintCommand::Kind::FillRect);
    std::vector<PaintCommand> bars;
    for (const PaintCommand& c : all) {
        if (c.color == 0xFF000000u && c.rect.top >= 140) {
            bars.push_back(c);
        }
    }
    ASSERT_EQ(bars.size(), 500u);
    EXPECT_EQ(bars[255].rect.top, 296);
    EXPECT_EQ(bars[256].rect.top, 299);
    EXPECT_EQ(bars[499].rect.left, 998);
}

TEST_F(DrawnControlsTest, ChartShowsOnlyItsShadowStripInBarMode) {
    // A GIF header is all the image reader needs for the size.
    // Named after the process: the same test run from another checkout writes its own.
    const std::filesystem::path image =
        std::filesystem::temp_directory_path() /
        ("editors_chart_shadow_" + std::to_string(getpid()) + ".gif");
    {
        std::ofstream out(image, std::ios::binary);
        const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(gif), sizeof(gif));
    }
    const std::wstring imageAttr = L"file='" + image.wstring() + L"'";
    OpenWindow(
        L"<Window size=\"400,300\"><VerticalLayout>"
        L"<ChartView name=\"bars\" float=\"true\" pos=\"0,0,200,100\" view=\"histpgram\""
        L" shadowimage=\"" +
        imageAttr +
        L"\" shadowimageheight=\"10\"/>"
        L"<ChartView name=\"flat\" float=\"true\" pos=\"0,100,200,200\" view=\"histpgram\""
        L" showtext=\"false\" shadowimage=\"" +
        imageAttr +
        L"\" shadowimageheight=\"10\"/>"
        L"<ChartView name=\"pie\" float=\"true\" pos=\"200,0,400,100\" view=\"Pie\""
        L" shadowimage=\"" +
        imageAttr +
        L"\" shadowimageheight=\"10\"/>"
        L"<ChartView name=\"broken\" float=\"true\" pos=\"200,100,400,200\""
        L" view=\"histpgram\" shadowimage=\"no_such_image.png\" shadowimageheight=\"10\"/>"
        L"</VerticalLayout></Window>");
    auto* bars = Find<CChartViewUI>(L"bars");
    auto* flat = Find<CChartViewUI>(L"flat");
    auto* pie = Find<CChartViewUI>(L"pie");
    auto* broken = Find<CChartViewUI>(L"broken");
    ASSERT_TRUE(bars && flat && pie && broken);

    // With texts shown the strip ends 25 pixels above the bottom, without at the bottom.
    std::vector<PaintCommand> drawn = CommandsOf(bars, PaintCommand::Kind::DrawImage);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image.dest, (RECT{0, 65, 200, 75}));
    drawn = CommandsOf(flat, PaintCommand::Kind::DrawImage);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image.dest, (RECT{0, 190, 200, 200}));

    // "Pie" is not "pie": the view stays as it was (the default pie), which draws no strip.
    EXPECT_EQ(pie->GetView(), CChartViewUI::kViewPie);
    EXPECT_TRUE(CommandsOf(pie, PaintCommand::Kind::DrawImage).empty());

    // An image that cannot be drawn is dropped after the first try.
    EXPECT_TRUE(broken->GetShadowImage().empty());
    EXPECT_TRUE(CommandsOf(broken, PaintCommand::Kind::DrawImage).empty());
    std::filesystem::remove(image);
}

class HostedWindow : public CWindowWnd {
protected:
    std::wstring GetWindowClassName() const override { return L"HostedTestWnd"; }
};

TEST_F(DrawnControlsTest, HostedWindowFollowsThePlaceAndVisibilityOfItsControl) {
    OpenWindow(
        L"<Window size=\"400,300\"><VerticalLayout>"
        L"<Wnd name=\"host\" float=\"true\" pos=\"10,20,110,70\"/>"
        L"</VerticalLayout></Window>");
    auto* host = Find<CWndUI>(L"host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetClass(), L"Wnd");
    // Nothing attached: the control's own work only, and a stale handle is ignored.
    host->SetPos(RECT{10, 20, 110, 70});
    host->Attach(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0)));
    host->SetVisible(false);
    host->SetVisible(true);

    SetWindowPos(window_->GetHWND(), nullptr, 200, 100, 400, 300, SWP_NOZORDER);
    HostedWindow hosted;
    ASSERT_NE(hosted.Create(nullptr, L"hosted", WS_POPUP, 0), nullptr);
    host->Attach(hosted.GetHWND());
    RECT placed;
    ASSERT_TRUE(GetWindowRect(hosted.GetHWND(), &placed));
    // Not owned by the paint window: placed in screen coordinates.
    EXPECT_EQ(placed, (RECT{210, 120, 310, 170}));
    EXPECT_TRUE(IsWindowVisible(hosted.GetHWND()));
    host->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(hosted.GetHWND()));
    host->SetVisible(true);
    host->SetPos(RECT{0, 0, 40, 30});
    ASSERT_TRUE(GetWindowRect(hosted.GetHWND(), &placed));
    EXPECT_EQ(placed, (RECT{200, 100, 240, 130}));
    EXPECT_TRUE(IsWindowVisible(hosted.GetHWND()));
    host->Attach(nullptr);
    DestroyWindow(hosted.GetHWND());
}

}  // namespace
}  // namespace editors_test
