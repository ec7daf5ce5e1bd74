/*
 * The tests check the clips and the extent of painted frames, and the rule by which the recording
 * painter measures text. The fixture tests change the window, call Pump to let it paint, and then
 * go through the commands of the latest frame. Counts and non-empty checks stand beside the loops,
 * because a loop over no commands would pass without proving anything. The measuring test needs no
 * window.
 */
#include "UiFixture.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/TFontInfo.h"

namespace platform::ui::test {
namespace {

using Kind = PaintCommand::Kind;

class PainterFrameTest : public UiFixture {
protected:
    // Usable after OpenWindow, since it reads through window_. The cast relies on the test window
    // having a recording painter.
    CRecordingPainter& Painter() {
        return *static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
    }
};

// Edges may coincide, so a rectangle counts as inside itself.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(PainterFrameTest, RowsPastTheListBoxAreDrawnInsideItsClip) {
    OpenWindow();
    ASSERT_TRUE(driver_.Click(Find(L"tab_b")));
    auto* list = Find<CListUI>(L"macro_list");
    // The scroll bar is turned on and laid out by a Pump before the position is set, so that the
    // list already knows how far it can scroll.
    list->EnableScrollBar(true);
    list->NeedUpdate();
    driver_.Pump();
    // Half a row down: the first row is cut by the top edge, a later one by the bottom edge.
    list->SetScrollPos(SIZE{0, 10});
    driver_.Pump();
    const RECT box = list->GetPos();

    int cutRows = 0;
    for (const PaintCommand& c : Painter().Commands()) {
        if (c.kind != Kind::DrawText || Inside(c.rect, box)) {
            continue;
        }
        // Texts elsewhere in the window also lie outside the list box, and they have no reason to
        // be clipped to it. Naming the row texts keeps them out of the check.
        if (c.text == L"first" || c.text == L"third" || c.text == L"fourth") {
            ++cutRows;
            EXPECT_TRUE(Inside(c.clip, box)) << "row text drawn with a clip beyond the list";
        }
    }
    EXPECT_GT(cutRows, 0) << "no row crossed the box edge";
    // A clip that is set and not taken back would go on cutting whatever is drawn later in the
    // frame.
    EXPECT_EQ(Painter().UnbalancedClipsOfLastFrame(), 0);
    EXPECT_EQ(Painter().DpiOfLastFrame(), 96);
}

TEST_F(PainterFrameTest, APaintCoversOnlyTheInvalidPart) {
    OpenWindow();
    // Opening the window has painted already, so frames are counted from here and not from zero.
    const int frames = Painter().FrameCount();
    const RECT button = Find(L"ok_btn")->GetPos();
    window_->GetPaintManager().Invalidate(button);
    driver_.Pump();
    ASSERT_EQ(Painter().FrameCount(), frames + 1);
    // The commands must be those of the newest frame alone: the opening frame painted the whole
    // window, and its clips would fail this check.
    for (const PaintCommand& c : Painter().Commands()) {
        EXPECT_TRUE(Inside(c.clip, button));
    }
    EXPECT_FALSE(Painter().Commands().empty());

    // Nothing invalid, nothing painted.
    driver_.Pump();
    EXPECT_EQ(Painter().FrameCount(), frames + 1);
}

TEST(RecordingPainterMeasureTest, MeasuresWithTheFixedRule) {
    struct Case {
        std::wstring text;
        UINT style;
        int maxWidth;
        SIZE expected;
    };
    // At size 12 a Latin letter is 6 wide and a Chinese character 12, so "abcd" and the two
    // characters both give 24. Empty text still has the height of one line. "abcdef" needs 36 and
    // breaks in the middle of the word at 18 into two lines of three, unless DT_SINGLELINE is set,
    // which wins over DT_WORDBREAK.
    const Case cases[] = {
        {L"", DT_SINGLELINE, 0, {0, 12}},
        {L"abcd", DT_SINGLELINE, 0, {24, 12}},
        {L"\u4E2D\u6587", DT_SINGLELINE, 0, {24, 12}},
        {L"ab\ncd", 0, 0, {12, 24}},
        {L"abcdef", DT_WORDBREAK, 18, {18, 24}},
        {L"abcdef", DT_WORDBREAK | DT_SINGLELINE, 18, {36, 12}},
    };
    CRecordingPainter painter;
    TFontInfo font;
    font.iSize = 12;
    font.iScaledSize = 12;
    for (const Case& c : cases) {
        const SIZE size = painter.MeasureText(c.text, &font, c.style, c.maxWidth);
        EXPECT_EQ(size.cx, c.expected.cx) << c.text.size();
        EXPECT_EQ(size.cy, c.expected.cy) << c.text.size();
    }
}

}  // namespace
}  // namespace platform::ui::test
