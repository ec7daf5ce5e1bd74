#include <gtest/gtest.h>

#include "platform/base/Utf.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CRenderEngine.h"

namespace platform::ui {
namespace {

// A dest written in a layout (a check box's box at the left of its row) follows the DPI like
// every size there; a dest that a control computes (a slider's fill) is in window pixels.
TEST(ImageDestDpi, LayoutDestScalesAndComputedDestDoesNot) {
    CPaintManagerUI::SetResourcePath(WideFromUtf8(ONDREL_TEST_DATA_DIR "/ui/skin/"));
    struct Case {
        int dpi;
        const wchar_t* image;
        const wchar_t* modify;
        RECT expected;
    };
    const Case cases[] = {
        {96, L"file='common/thumb_8x4.png' dest='0,6,16,22'", L"", RECT{10, 26, 26, 42}},
        {144, L"file='common/thumb_8x4.png' dest='0,6,16,22'", L"", RECT{10, 29, 34, 53}},
        {144, L"file='common/thumb_8x4.png'", L"dest='0,6,16,22'", RECT{10, 26, 26, 42}},
        {144, L"file='common/thumb_8x4.png'", L"", RECT{10, 20, 100, 62}},
    };
    for (const Case& c : cases) {
        CPaintManagerUI manager;
        ASSERT_TRUE(manager.SetDPI(c.dpi));
        CRecordingPainter painter;
        const RECT item{10, 20, 100, 62};
        ASSERT_TRUE(CRenderEngine::DrawImageString(&painter, &manager, item, item, c.image,
                                                   c.modify));
        ASSERT_EQ(painter.Commands().size(), 1u);
        EXPECT_EQ(painter.Commands()[0].image.dest, c.expected) << c.dpi;
    }
}

// A label's text padding is a layout size too: the text sits as far from the box at every DPI.
TEST(ImageDestDpi, TextPaddingScalesWithTheDpi) {
    for (const auto& [dpi, expected] : {std::pair{96, RECT{34, 24, 100, 58}},
                                        std::pair{144, RECT{46, 26, 100, 56}}}) {
        CPaintManagerUI manager;
        ASSERT_TRUE(manager.SetDPI(dpi));
        CRecordingPainter painter;
        CLabelUI label;
        label.SetManager(&manager, nullptr, false);
        label.SetAttribute(L"textpadding", L"24,4,0,4");
        label.SetText(L"Angle snapping");
        label.SetPos(RECT{10, 20, 100, 62}, false);
        label.PaintText(&painter);
        ASSERT_EQ(painter.Commands().size(), 1u);
        EXPECT_EQ(painter.Commands()[0].rect, expected) << dpi;
    }
}

}  // namespace
}  // namespace platform::ui
