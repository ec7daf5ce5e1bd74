// What the built-in controls draw and how their layout attributes apply, seen through the
// recording painter of a headless window.

#include <algorithm>

#include "UiFixture.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/CComboExUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CComboWnd.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CMenuElementUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/CScrollBarUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/RowText.h"

namespace platform::ui::test {
namespace {

using Kind = PaintCommand::Kind;

class ControlDrawingTest : public UiFixture {
protected:
    void SetUp() override { OpenWindow(L"XML\\test_controls.xml"); }

    CRecordingPainter& Painter() {
        return *static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
    }
    // Repaints the whole window and returns its commands.
    const std::vector<PaintCommand>& Repaint() {
        window_->GetPaintManager().Invalidate(RECT{0, 0, 400, 300});
        driver_.Pump();
        return Painter().Commands();
    }
    std::vector<PaintCommand> Within(const RECT& box, Kind kind) {
        std::vector<PaintCommand> found;
        for (const PaintCommand& c : Repaint()) {
            RECT overlap;
            if (c.kind == kind && IntersectRect(&overlap, c.rect, box)) {
                found.push_back(c);
            }
        }
        return found;
    }
    void Mouse(UINT msg, POINT pt, WPARAM wParam = 0) {
        SendMessage(window_->GetHWND(), msg, wParam, MAKELPARAM(pt.x, pt.y));
        driver_.Pump();
    }
    void Wheel(POINT pt, bool down) {
        const WPARAM delta = static_cast<WORD>(static_cast<int16_t>(down ? -120 : 120));
        Mouse(WM_MOUSEWHEEL, pt, delta << 16);
    }
};

POINT Centre(const RECT& rc) {
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

DWORD Rgb(DWORD color) {
    return color & 0xFFFFFF;
}

TEST_F(ControlDrawingTest, PaletteDrawsItsFieldBarAndChoiceAndPicksColours) {
    auto* palette = Find<CColorPaletteUI>(L"palette", DUI_CTR_COLORPALETTE);
    ASSERT_NE(palette, nullptr);
    palette->SetSelectColor(0xFF0000FF);  // blue: hue 240, full saturation and brightness
    const RECT box = palette->GetPos();
    const auto gradients = Within(box, Kind::FillGradient);

    // The field: columns from red through the hues, each fading to white downwards.
    std::vector<PaintCommand> columns;
    std::copy_if(gradients.begin(), gradients.end(), std::back_inserter(columns),
                 [&](const PaintCommand& c) { return c.vertical && c.rect.top == box.top; });
    ASSERT_GT(columns.size(), 50u) << "the field is not drawn";
    EXPECT_EQ(columns.front().rect.left, box.left);
    EXPECT_EQ(columns.back().rect.right, box.right);
    EXPECT_EQ(columns.front().rect.bottom, box.top + 40);
    EXPECT_EQ(Rgb(columns.front().color), 0xFF0000u);
    for (const PaintCommand& c : columns) {
        EXPECT_EQ(Rgb(c.color2), 0xFFFFFFu);
    }
    const DWORD middle = columns[columns.size() / 2].color;
    EXPECT_LT((middle >> 16) & 0xFF, 0x10u) << "cyan halfway across";
    EXPECT_GT((middle >> 8) & 0xFF, 0xF0u);
    EXPECT_GT(middle & 0xFF, 0xF0u);

    // The bar: from black to the chosen hue at full brightness, under the field.
    auto bar = std::find_if(gradients.begin(), gradients.end(),
                            [](const PaintCommand& c) { return !c.vertical; });
    ASSERT_NE(bar, gradients.end()) << "the brightness bar is not drawn";
    EXPECT_EQ(bar->rect, (RECT{box.left, box.top + 40, box.right, box.top + 50}));
    EXPECT_EQ(Rgb(bar->color), 0u);
    EXPECT_EQ(Rgb(bar->color2), 0x0000FFu);
    // The markers stay inside the control, even at its corner.
    palette->SetSelectColor(0xFFFF0000);
    for (const PaintCommand& c : Within(box, Kind::DrawRect)) {
        RECT inside;
        ASSERT_TRUE(IntersectRect(&inside, c.clip, box));
        EXPECT_EQ(inside, c.clip);
    }
    palette->SetSelectColor(0xFF0000FF);
    // The swatch of the chosen colour fills the rest.
    const auto fills = Within(RECT{box.left, box.top + 50, box.right, box.bottom}, Kind::FillRect);
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const PaintCommand& c) {
        return c.color == 0xFF0000FF && c.rect.top == box.top + 50 && c.rect.bottom == box.bottom;
    }));

    // A press at the top left of the field picks red; a press at the left of the bar black.
    window_->TakeNotes();
    Mouse(WM_LBUTTONDOWN, POINT{box.left, box.top}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{box.left, box.top});
    EXPECT_EQ(palette->GetSelectColor(), 0xFFFF0000u);
    Mouse(WM_LBUTTONDOWN, POINT{box.left, box.top + 45}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{box.left, box.top + 45});
    EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u);
    const auto notes = window_->TakeNotes();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const Recorded& r) { return r.type == L"colorchanged"; }),
              2);
    // The bar now runs to red, the chosen hue.
    const auto after = Within(box, Kind::FillGradient);
    auto newBar =
        std::find_if(after.begin(), after.end(), [](const PaintCommand& c) { return !c.vertical; });
    ASSERT_NE(newBar, after.end());
    EXPECT_EQ(Rgb(newBar->color2), 0xFF0000u);
}

TEST(RowTextTest, RowsDrawInTheirOwnOrTheThemeColours) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        UINT state;
        bool enabled;
        DWORD expected;
    };
    const Case cases[] = {
        {"no colour: the theme's text", {}, 0, true, RowText::kThemeTextColor},
        {"own colour", {{L"textcolor", L"#FF112233"}}, 0, true, 0xFF112233},
        {"selected colour",
         {{L"textcolor", L"#FF112233"}, {L"selectedtextcolor", L"#FF00B4D8"}},
         UISTATE_SELECTED,
         true,
         0xFF00B4D8},
        {"hot without a hot colour", {{L"textcolor", L"#FF112233"}}, UISTATE_HOT, true, 0xFF112233},
        {"disabled, no colour",
         {{L"textcolor", L"#FF112233"}},
         0,
         false,
         RowText::kThemeDisabledTextColor},
        {"disabled colour", {{L"disabledtextcolor", L"#FF445566"}}, 0, false, 0xFF445566},
    };
    for (const Case& c : cases) {
        CListLabelElementUI row;
        CMenuElementUI item;
        for (CControlUI* control :
             {static_cast<CControlUI*>(&row), static_cast<CControlUI*>(&item)}) {
            for (const auto& [name, value] : c.attributes) {
                control->SetAttribute(name, value);
            }
            control->SetText(L"text");
            control->SetPos(RECT{0, 0, 100, 20});
            control->SetState(c.state);
            control->SetEnabled(c.enabled);
            CRecordingPainter painter;
            control->DoPaint(&painter, RECT{0, 0, 100, 20}, nullptr);
            auto text =
                std::find_if(painter.Commands().begin(), painter.Commands().end(),
                             [](const PaintCommand& p) { return p.kind == Kind::DrawText; });
            ASSERT_NE(text, painter.Commands().end()) << c.what;
            EXPECT_EQ(text->color, c.expected) << c.what << " " << control->GetClass().size();
        }
    }
    // A checked check item draws its mark before the text, in the text colour.
    for (bool checked : {false, true}) {
        CMenuElementUI item;
        item.SetAttribute(L"checkitem", L"true");
        item.SetAttribute(L"checked", checked ? L"true" : L"false");
        item.SetAttribute(L"textpadding", L"12,0,0,0");
        item.SetText(L"text");
        item.SetPos(RECT{0, 0, 100, 20});
        CRecordingPainter painter;
        item.DoPaint(&painter, RECT{0, 0, 100, 20}, nullptr);
        int lines = 0;
        for (const PaintCommand& c : painter.Commands()) {
            if (c.kind == Kind::DrawLine) {
                ++lines;
                EXPECT_EQ(c.color, RowText::kThemeTextColor);
                EXPECT_LT(std::max(c.rect.left, c.rect.right), 12);
            }
        }
        EXPECT_EQ(lines, checked ? 2 : 0);
    }

    // The padding of the text is kept.
    CListLabelElementUI row;
    row.SetAttribute(L"textpadding", L"8,0,8,0");
    row.SetText(L"text");
    row.SetPos(RECT{0, 0, 100, 20});
    CRecordingPainter painter;
    row.DoPaint(&painter, RECT{0, 0, 100, 20}, nullptr);
    ASSERT_EQ(painter.Commands().size(), 1u);
    EXPECT_EQ(painter.Commands()[0].rect, (RECT{8, 0, 92, 20}));
}

TEST_F(ControlDrawingTest, LayoutsChooseTheComboRowAndTheTabPageShownFirst) {
    auto* byId = Find<CComboUI>(L"combo_by_id", DUI_CTR_COMBO);
    auto* byRow = Find<CComboUI>(L"combo_by_row", DUI_CTR_COMBO);
    auto* beyond = Find<CComboUI>(L"combo_beyond", DUI_CTR_COMBO);
    ASSERT_TRUE(byId && byRow && beyond);
    EXPECT_EQ(byId->GetCurSel(), 2);
    EXPECT_EQ(byId->GetText(), L"gamma");
    EXPECT_EQ(byRow->GetCurSel(), 1);
    EXPECT_EQ(byRow->GetText(), L"two");
    EXPECT_EQ(beyond->GetCurSel(), -1) << "a row that never came selects nothing";
    // Only the chosen row of each combo is marked.
    for (int i = 0; i < 3; ++i) {
        auto* row = static_cast<IListItemUI*>(byRow->GetItemAt(i)->GetInterface(DUI_CTR_LISTITEM));
        EXPECT_EQ(row->IsSelected(), i == 1) << i;
    }
    // Applied silently, as the layout's own state.
    for (const Recorded& r : window_->notes) {
        EXPECT_NE(r.type, L"itemselect");
    }
    // The shown text keeps the padding of the box (clear of the arrow) and its colour.
    const RECT box = byId->GetPos();
    const auto texts = Within(box, Kind::DrawText);
    auto gamma = std::find_if(texts.begin(), texts.end(),
                              [](const PaintCommand& c) { return c.text == L"gamma"; });
    ASSERT_NE(gamma, texts.end());
    EXPECT_EQ(gamma->rect, (RECT{box.left + 8, box.top + 4, box.right - 32, box.bottom - 4}));
    EXPECT_EQ(gamma->color, 0xFF112233u);

    auto* tabs = Find<CTabLayoutUI>(L"tabs", DUI_CTR_TABLAYOUT);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(Find(L"page_0")->IsVisible());
    EXPECT_TRUE(Find(L"page_1")->IsVisible());
    EXPECT_FALSE(Find(L"page_2")->IsVisible());
    // Selecting from code later still works as before.
    EXPECT_TRUE(tabs->SelectItem(2, false));
    EXPECT_TRUE(Find(L"page_2")->IsVisible());
}

TEST_F(ControlDrawingTest, AClickOnAComboOpensItsListUnderItAndARowChosenThereIsSelected) {
    auto* combo = Find<CComboUI>(L"combo_by_id", DUI_CTR_COMBO);
    auto* beyond = Find<CComboUI>(L"combo_beyond", DUI_CTR_COMBO);
    ASSERT_TRUE(combo && beyond);
    window_->TakeNotes();
    ASSERT_TRUE(driver_.Click(combo));
    CComboWnd* drop = combo->GetDropWindow();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(combo->IsDropped());
    const HWND dropHwnd = drop->GetHWND();
    RECT main;
    RECT placed;
    ASSERT_TRUE(GetWindowRect(window_->GetHWND(), &main));
    ASSERT_TRUE(GetWindowRect(dropHwnd, &placed));
    EXPECT_EQ(placed.left, main.left + combo->GetPos().left);
    EXPECT_EQ(placed.top, main.top + combo->GetPos().bottom);
    EXPECT_EQ(placed.Width(), combo->GetWidth());

    // Its rows are the combo's, the selected one selected.
    auto* rows = static_cast<CListUI*>(drop->GetPaintManager().FindControl(L"combo_drop_list"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(rows->GetItemAt(1)->GetText(), L"beta");
    EXPECT_EQ(rows->GetCurSel(), 2);
    EXPECT_GE(placed.Height(), rows->GetItemAt(2)->GetPos().bottom) << "every row shows";

    // A click on a row there selects it as the user does and closes the list.
    const POINT pt = Centre(rows->GetItemAt(0)->GetPos());
    SendMessage(dropHwnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    SendMessage(dropHwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessage(dropHwnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    driver_.Pump();
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_FALSE(IsWindow(dropHwnd));
    EXPECT_EQ(combo->GetDropWindow(), nullptr);
    EXPECT_FALSE(combo->IsDropped());
    const auto notes = window_->TakeNotes();
    EXPECT_TRUE(std::find(notes.begin(), notes.end(),
                          Recorded{L"itemselect", L"combo_by_id", 0, 2}) != notes.end());

    // Losing activation closes it without a choice.
    ASSERT_TRUE(driver_.Click(combo));
    ASSERT_NE(combo->GetDropWindow(), nullptr);
    const HWND second = combo->GetDropWindow()->GetHWND();
    SendMessage(second, WM_ACTIVATE, WA_INACTIVE, 0);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(combo->GetDropWindow(), nullptr);
    EXPECT_EQ(combo->GetCurSel(), 0);

    // A row made of controls is listed with the text inside it.
    ASSERT_TRUE(driver_.Click(beyond));
    ASSERT_NE(beyond->GetDropWindow(), nullptr);
    auto* beyondRows = static_cast<CListUI*>(
        beyond->GetDropWindow()->GetPaintManager().FindControl(L"combo_drop_list"));
    ASSERT_NE(beyondRows, nullptr);
    ASSERT_EQ(beyondRows->GetCount(), 2);
    EXPECT_EQ(beyondRows->GetItemAt(1)->GetText(), L"inner");
    beyond->CloseDropList();
    driver_.Pump();

    // Typing while the list of an editable combo is open edits its text.
    auto* editable = Find<CComboExUI>(L"combo_edit", DUI_CTR_COMBOEX);
    ASSERT_NE(editable, nullptr);
    ASSERT_TRUE(driver_.Click(editable));
    ASSERT_NE(editable->GetDropWindow(), nullptr);
    SendMessage(editable->GetDropWindow()->GetHWND(), WM_CHAR, L'7', 0);
    driver_.Pump();
    EXPECT_EQ(editable->GetEditText(), L"7");
    const HWND fourth = editable->GetDropWindow()->GetHWND();
    SendMessage(fourth, WM_KEYDOWN, VK_ESCAPE, 0);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(fourth));

    // A combo removed while its list is open takes the list with it.
    ASSERT_TRUE(driver_.Click(combo));
    ASSERT_NE(combo->GetDropWindow(), nullptr);
    const HWND third = combo->GetDropWindow()->GetHWND();
    auto* parent = static_cast<CContainerUI*>(combo->GetParent()->GetInterface(DUI_CTR_CONTAINER));
    ASSERT_TRUE(parent->Remove(combo));
    driver_.Pump();
    EXPECT_FALSE(IsWindow(third));
}

TEST_F(ControlDrawingTest, RichEditRunsFollowOneAnotherAndWrap) {
    auto* log = Find<CRichEditUI>(L"log", DUI_CTR_RICHEDIT);
    ASSERT_NE(log, nullptr);
    const RECT box = log->GetPos();
    const int left = box.left + 4;
    const int top = box.top + 2;
    log->AppendText(L"abc", 0xFFFF0000);
    log->AppendText(L"de\n", 0xFF00FF00);
    log->AppendText(L"fg", 0xFF0000FF);
    // 12 px font: a character 6 wide, a line 12 high.
    auto texts = Within(box, Kind::DrawText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, L"abc");
    EXPECT_EQ(texts[0].rect.left, left);
    EXPECT_EQ(texts[0].rect.top, top);
    EXPECT_EQ(texts[1].text, L"de");
    EXPECT_EQ(texts[1].rect.left, left + 18) << "the second run goes on where the first ended";
    EXPECT_EQ(texts[1].rect.top, top);
    EXPECT_EQ(texts[1].color, 0xFF00FF00u);
    EXPECT_EQ(texts[2].text, L"fg");
    EXPECT_EQ(texts[2].rect.left, left);
    EXPECT_EQ(texts[2].rect.top, top + 12) << "a line break starts a new line";
    for (const PaintCommand& c : texts) {
        EXPECT_EQ(c.clip, (RECT{left, top, box.right - 4, box.bottom - 2}));
    }

    // Text set from the layout in resource-text mode is drawn in the language, in the colour
    // the control has when it is drawn.
    log->SetText(L"tips_text");
    log->SetResourceText(true);
    log->SetDefaultColor(0xFF445566);
    texts = Within(box, Kind::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, CResourceManager::GetInstance().GetText(L"tips_text"));
    EXPECT_NE(texts[0].text, L"tips_text");
    EXPECT_EQ(texts[0].color, 0xFF445566u);
    log->SetResourceText(false);

    // A line longer than the box wraps between words (the box holds 64 characters a line).
    log->SetText(L"");
    std::wstring words;
    for (int i = 0; i < 20; ++i) {
        words += L"word ";
    }
    log->AppendText(words, 0xFFFFFFFF);
    texts = Within(box, Kind::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rect.top, top + 12);
    EXPECT_EQ(texts[1].text.substr(0, 4), L"word");
    EXPECT_LE(texts[0].rect.left + static_cast<int>(texts[0].text.size()) * 6, box.right - 4 + 6);

    // After EndDown the last lines that fit (3 of 12 px in 36) are in view.
    log->SetText(L"");
    for (int i = 0; i < 6; ++i) {
        log->AppendText(L"line " + std::to_wstring(i) + L"\n", 0xFFFFFFFF);
    }
    log->EndDown();
    texts = Within(box, Kind::DrawText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, L"line 3");
    EXPECT_EQ(texts[2].text, L"line 5");
    // The wheel scrolls up from what is shown.
    Wheel(Centre(box), false);
    texts = Within(box, Kind::DrawText);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, L"line 2");
}

TEST_F(ControlDrawingTest, AListTooLongForItsBoxGetsADraggableScrollBar) {
    auto* list = Find<CListUI>(L"rows", DUI_CTR_LIST);
    ASSERT_NE(list, nullptr);
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    const RECT box = list->GetPos();
    // 10 rows of 20 in a view of 96: the bar (10 wide, from the window's default) sits in the
    // inset area at the right and the rows make room for it.
    EXPECT_EQ(bar->GetScrollRange(), 200 - 96);
    EXPECT_EQ(bar->GetPos(),
              (RECT{box.right - 2 - 10, box.top + 2, box.right - 2, box.bottom - 2}));
    EXPECT_EQ(list->GetItemAt(0)->GetPos().right, box.right - 2 - 10);
    // Its thumb is drawn with the skin's image, a page long.
    const RECT thumb = bar->GetThumbRect();
    EXPECT_EQ(thumb.top, bar->GetPos().top);
    EXPECT_EQ(thumb.Height(), 96 * 96 / 200);
    const auto images = Within(bar->GetPos(), Kind::DrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, thumb);
    EXPECT_EQ(images[0].image.corner, (RECT{1, 1, 1, 1}));

    // Dragging the thumb halfway down its travel scrolls half the range.
    const int travel = bar->GetPos().Height() - thumb.Height();
    const POINT grip = Centre(thumb);
    Mouse(WM_MOUSEMOVE, grip);
    Mouse(WM_LBUTTONDOWN, grip, MK_LBUTTON);
    EXPECT_EQ(Within(bar->GetPos(), Kind::DrawImage).at(0).image.source, (RECT{0, 0, 4, 4}))
        << "the pushed thumb";
    Mouse(WM_MOUSEMOVE, POINT{grip.x, grip.y + travel / 2}, MK_LBUTTON);
    EXPECT_NEAR(list->GetScrollPos().cy, 104 / 2, 2);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().top, box.top + 2 - list->GetScrollPos().cy);
    // Past the end it stops at the end; the release ends the drag.
    Mouse(WM_MOUSEMOVE, POINT{grip.x, grip.y + 500}, MK_LBUTTON);
    EXPECT_EQ(list->GetScrollPos().cy, 104);
    Mouse(WM_LBUTTONUP, POINT{grip.x, grip.y + 500});
    Mouse(WM_MOUSEMOVE, grip);
    EXPECT_EQ(list->GetScrollPos().cy, 104);

    // A press on the track above the thumb goes a page up; the wheel over a row scrolls.
    Mouse(WM_LBUTTONDOWN, POINT{grip.x, bar->GetPos().top + 1}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{grip.x, bar->GetPos().top + 1});
    EXPECT_EQ(list->GetScrollPos().cy, 104 - 96);
    Wheel(Centre(list->GetItemAt(1)->GetPos()), false);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    Wheel(Centre(box), true);
    EXPECT_GT(list->GetScrollPos().cy, 0);

    // Every row draws inside the box, and the bar is painted after (over) the rows.
    const auto& commands = Repaint();
    size_t lastRow = 0;
    size_t barImage = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        RECT overlap;
        if (!IntersectRect(&overlap, commands[i].rect, box)) {
            continue;
        }
        if (commands[i].kind == Kind::DrawText) {
            lastRow = i;
            EXPECT_TRUE(IntersectRect(&overlap, commands[i].clip, box));
            EXPECT_GE(commands[i].clip.top, box.top);
            EXPECT_LE(commands[i].clip.bottom, box.bottom);
        }
        if (commands[i].kind == Kind::DrawImage && commands[i].rect == bar->GetThumbRect()) {
            barImage = i;
        }
    }
    EXPECT_GT(barImage, lastRow);
}

TEST_F(ControlDrawingTest, ContentWiderThanItsBoxGetsAHorizontalBar) {
    auto* strip = Find<CContainerUI>(L"strip", DUI_CTR_CONTAINER);
    ASSERT_NE(strip, nullptr);
    CScrollBarUI* bar = strip->GetHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    const RECT box = strip->GetPos();
    EXPECT_EQ(bar->GetScrollRange(), 360 - box.Width());
    EXPECT_EQ(bar->GetPos(), (RECT{box.left, box.bottom - 6, box.right, box.bottom}))
        << "the style of the container sets its height";
    EXPECT_EQ(Find(L"tile_0")->GetPos().bottom, box.bottom - 6);
    // Its thumb has the colour the style gives it; no vertical bar without a vertical range.
    const auto fills = Within(bar->GetPos(), Kind::FillRect);
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const PaintCommand& c) {
        return c.color == 0xFF00FF00 && c.rect == bar->GetThumbRect();
    }));
    EXPECT_EQ(strip->GetVerticalScrollBar(), nullptr);

    // The wheel scrolls it sideways; the tiles move with it.
    Wheel(Centre(Find(L"tile_1")->GetPos()), true);
    const int moved = strip->GetScrollPos().cx;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(Find(L"tile_0")->GetPos().left, box.left - moved);
    EXPECT_EQ(bar->GetScrollPos(), moved);
}

TEST_F(ControlDrawingTest, TheSelectedAndTheHotRowAreFilled) {
    auto* list = Find<CListUI>(L"rows", DUI_CTR_LIST);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
        list->GetItemAt(i)->SetAttribute(L"hotbkcolor", L"#FF262A33");
        list->GetItemAt(i)->SetAttribute(L"selectedbkcolor", L"#FF2F343F");
    }
    list->SelectItem(1, false, false);
    ASSERT_TRUE(driver_.Hover(list->GetItemAt(0)));
    auto fillOf = [&](int row) -> DWORD {
        const RECT rc = list->GetItemAt(row)->GetPos();
        for (const PaintCommand& c : Within(rc, Kind::FillRect)) {
            if (c.rect == rc) {
                return c.color;
            }
        }
        return 0;
    };
    EXPECT_EQ(fillOf(0), 0xFF262A33u) << "hot";
    EXPECT_EQ(fillOf(1), 0xFF2F343Fu) << "selected";
    EXPECT_EQ(fillOf(2), 0u) << "neither";
}

TEST_F(ControlDrawingTest, AContentThatFitsShowsNoBar) {
    auto* list = Find<CListUI>(L"rows", DUI_CTR_LIST);
    ASSERT_NE(list, nullptr);
    while (list->GetCount() > 4) {
        list->RemoveAt(list->GetCount() - 1);
    }
    driver_.Pump();
    EXPECT_EQ(list->GetVerticalScrollBar()->GetScrollRange(), 0);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    const RECT box = list->GetPos();
    EXPECT_EQ(list->GetItemAt(0)->GetPos().right, box.right - 2) << "the rows get the room back";
    EXPECT_TRUE(Within(box, Kind::DrawImage).empty());
}

}  // namespace
}  // namespace platform::ui::test
