// Rubber-band selection on the select panel: the band marks the direct key buttons it meets
// (right and bottom edges excluded), replaces the previous selection, and is reported with
// "click_select_end"; no move means no selection, presses on children are theirs, and buttons
// deeper in the tree are left alone.

#include <gtest/gtest.h>

#include <algorithm>

#include "EditorsUiFixture.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CSelectPanelUI.h"

namespace editors_test {
namespace {

constexpr const wchar_t* kLayout =
    L"<Window size=\"400,300\"><VerticalLayout>"
    L"<SelectPanel name=\"device_key_light\">"
    L"<DeviceKeyButton name=\"key_0\" float=\"true\" pos=\"0,0,20,20\"/>"
    L"<DeviceKeyButton name=\"key_1\" float=\"true\" pos=\"40,0,60,20\"/>"
    L"<DeviceKeyButton name=\"key_2\" float=\"true\" pos=\"100,100,120,120\"/>"
    L"<Label name=\"caption\" float=\"true\" pos=\"300,0,380,20\" text=\"x\"/>"
    L"<HorizontalLayout float=\"true\" pos=\"200,200,260,260\">"
    L"<DeviceKeyButton name=\"nested\" width=\"20\" height=\"20\"/>"
    L"</HorizontalLayout>"
    L"</SelectPanel>"
    L"</VerticalLayout></Window>";

class SelectPanelTest : public EditorsUiFixture {
protected:
    void SetUp() override {
        CControlFactory::GetInstance().RegistControl(L"CSelectPanelUI",
                                                     &CSelectPanelUI::CreateInstance);
        CControlFactory::GetInstance().RegistControl(L"CDeviceKeyButtonUI",
                                                     &CDeviceKeyButtonUI::CreateInstance);
        OpenWindow(kLayout);
        ASSERT_NE(Find(L"device_key_light"), nullptr);
        EXPECT_EQ(Find(L"device_key_light")->GetClass(), L"SelectPanel");
    }

    CDeviceKeyButtonUI* Key(const wchar_t* name) {
        return static_cast<CDeviceKeyButtonUI*>(Find(name));
    }
    // The range flags of key_0, key_1 and key_2.
    std::vector<int> Flags() {
        return {Key(L"key_0")->IsRangeSelected(), Key(L"key_1")->IsRangeSelected(),
                Key(L"key_2")->IsRangeSelected()};
    }
    // Press, moves, release; returns how many "click_select_end" the panel sent.
    int Drag(POINT from, std::initializer_list<POINT> moves) {
        window_->notes.clear();
        Mouse(WM_LBUTTONDOWN, from);
        POINT last = from;
        for (POINT to : moves) {
            Mouse(WM_MOUSEMOVE, to);
            last = to;
        }
        Mouse(WM_LBUTTONUP, last);
        const Note end{L"click_select_end", L"device_key_light", 0, 0};
        return static_cast<int>(std::count(window_->notes.begin(), window_->notes.end(), end));
    }
};

TEST_F(SelectPanelTest, EachBandReplacesTheSelectionOfTheDirectKeyButtons) {
    EXPECT_EQ(Drag({10, 30}, {{30, 20}, {50, 5}}), 1);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
    auto* panel = static_cast<CSelectPanelUI*>(Find(L"device_key_light"));
    EXPECT_EQ(panel->GetBand(), (RECT{10, 5, 50, 30}));

    EXPECT_EQ(Drag({90, 90}, {{110, 110}}), 1);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SelectPanelTest, BandsThatOnlyTouchOrHaveNoHeightSelectNothing) {
    struct Case {
        const char* what;
        POINT from, to;
    };
    const Case cases[] = {
        {"a horizontal line through every button", {130, 10}, {0, 10}},
        {"a vertical line through key_2", {110, 90}, {110, 130}},
        {"right edge on key_2's left edge", {80, 105}, {100, 110}},
        {"bottom edge on key_2's top edge", {90, 80}, {130, 100}},
        {"left edge on key_1's right edge", {60, 5}, {90, 15}},
    };
    for (const Case& c : cases) {
        Key(L"key_0")->SetRangeSelected(1);
        Key(L"key_1")->SetRangeSelected(1);
        Key(L"key_2")->SetRangeSelected(1);
        EXPECT_EQ(Drag(c.from, {c.to}), 1) << c.what;
        EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0})) << c.what;
    }
}

TEST_F(SelectPanelTest, APressWithoutAMoveOrOnAChildSelectsNothing) {
    ASSERT_EQ(Drag({10, 30}, {{50, 5}}), 1);
    ASSERT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
    // Press and release in place.
    EXPECT_EQ(Drag({150, 150}, {}), 0);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
    // A drag that starts on a button belongs to the button.
    EXPECT_EQ(Drag({10, 10}, {{110, 110}}), 0);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
    // Nor does a press on another child start a band.
    EXPECT_EQ(Drag({340, 10}, {{110, 110}}), 0);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
    // A later real drag still works.
    EXPECT_EQ(Drag({150, 150}, {{90, 90}}), 1);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SelectPanelTest, AButtonDeeperInTheTreeIsLeftAlone) {
    Key(L"nested")->SetRangeSelected(1);
    EXPECT_EQ(Drag({300, 299}, {{0, 30}}), 1);
    EXPECT_EQ(Key(L"nested")->IsRangeSelected(), 1);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1}));
    Key(L"nested")->SetRangeSelected(0);
    EXPECT_EQ(Drag({190, 190}, {{280, 280}}), 1);
    EXPECT_EQ(Key(L"nested")->IsRangeSelected(), 0);
}

}  // namespace
}  // namespace editors_test
