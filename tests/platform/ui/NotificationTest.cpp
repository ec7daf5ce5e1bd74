/*
 * The tests send pointer, key and character input to a real window through driver_ or SendMessage,
 * then compare the notifications the window recorded with an exact expected list. SetUp opens that
 * window and clears its notes. TakeNotes hands over what has been recorded and empties the record,
 * so the position of a TakeNotes call decides which step a later check covers. Setters called from
 * code are checked to stay silent, while user actions are checked for type, sender, both
 * parameters and order. Tests for controls on other tab pages call ShowPage first, so that
 * switching pages leaves no notes behind.
 */
#include "UiFixture.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/CComboExUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CProgressUI.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"

namespace platform::ui::test {
namespace {

using R = Recorded;
// Expected lParam of an itemselect note when no row was selected before. In the combo test,
// GetCurSel is -1 just before the choice that sends it.
constexpr LPARAM kNone = -1;

class NotificationTest : public UiFixture {
protected:
    // The notes made while the window opens are dropped, so each test starts from an empty record.
    void SetUp() override {
        OpenWindow();
        window_->TakeNotes();
    }
    // Brings up a page by index without touching the option buttons. The Pump lets the window
    // settle on the new page before its controls are used, and the last TakeNotes discards
    // whatever the switch caused.
    void ShowPage(int page) {
        Find<CTabLayoutUI>(L"pages", DUI_CTR_TABLAYOUT)->SelectItem(page, false);
        driver_.Pump();
        window_->TakeNotes();
    }
};

// Without WS_VISIBLE the first Pump has nothing to paint, so windowinit must wait for the first
// show. Hiding and showing again must not send it a second time: the single note taken afterwards
// covers both shows.
TEST_F(NotificationTest, FirstPaintSendsWindowInitOnceAndResizeSendsWindowSize) {
    TestWindow hidden;
    ASSERT_NE(hidden.Create(nullptr, L"hidden", WS_POPUP, 0), nullptr);
    driver_.Pump();
    EXPECT_TRUE(hidden.notes.empty()) << "a hidden window is not painted";
    hidden.ShowWindow(true);
    driver_.Pump();
    hidden.ShowWindow(false);
    hidden.ShowWindow(true);
    driver_.Pump();
    EXPECT_EQ(hidden.TakeNotes(), (std::vector<R>{{L"windowinit", L"root", 0, 0}}));
    hidden.ResizeClient(500, 400);
    EXPECT_EQ(hidden.TakeNotes(), (std::vector<R>{{L"windowsize", L"root", 0, 0}}));
    // The root control has to follow the client size by itself, since nothing here asks for a new
    // layout.
    EXPECT_EQ(hidden.GetPaintManager().FindControl(L"root")->GetPos(), (RECT{0, 0, 500, 400}));
}

// The last argument of SendNotify queues the note instead of delivering it at once. Queued notes
// go out during Pump in the order they were sent.
TEST_F(NotificationTest, LaterNotificationsArriveInOrderAndNeverForAControlThatIsGone) {
    CPaintManagerUI& pm = window_->GetPaintManager();
    CControlUI* ok = Find(L"ok_btn");
    CControlUI* title = Find(L"title_label");
    pm.SendNotify(ok, L"later", 1, 2, true);
    pm.SendNotify(title, L"later", 3, 4, true);
    EXPECT_TRUE(window_->TakeNotes().empty()) << "sent later, not at once";
    driver_.Pump();
    EXPECT_EQ(window_->TakeNotes(),
              (std::vector<R>{{L"later", L"ok_btn", 1, 2}, {L"later", L"title_label", 3, 4}}));

    pm.SendNotify(ok, L"later", 5, 0, true);
    pm.SendNotify(title, L"later", 6, 0, true);
    // Both notes are already waiting when the button is removed. Just the one from the removed
    // control may vanish; the one queued after it must still arrive. The pointer ok is not used
    // again after this.
    ASSERT_TRUE(static_cast<CContainerUI*>(ok->GetParent())->Remove(ok));
    driver_.Pump();
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"later", L"title_label", 6, 0}}));

    // One still waiting when the window goes is dropped with it.
    pm.SendNotify(title, L"later", 7, 0, true);
    // With the window gone there is no record left to read. The check is that Pump gets through
    // without delivering the waiting note to a destroyed window.
    window_.reset();
    driver_.Pump();
}

TEST_F(NotificationTest, ThePointerMakesEnabledControlsHotAndLeavingEndsIt) {
    // Hands the event straight to the control, so no hit testing or mouse capture takes part, and
    // returns whether the hot bit is set afterwards.
    auto pointer = [](CControlUI* control, int type) {
        TEventUI event;
        event.Type = type;
        event.pSender = control;
        control->Event(event);
        return (control->GetState() & UISTATE_HOT) != 0;
    };
    for (const wchar_t* name : {L"ok_btn", L"dpi_edit", L"dpi_slider", L"mode_combo"}) {
        SCOPED_TRACE(name);
        CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(pointer(control, UIEVENT_MOUSEENTER));
        EXPECT_FALSE(pointer(control, UIEVENT_MOUSELEAVE));
        // Disabling comes last because the control stays disabled. The enter event just before it
        // was paired with a leave, so a hot bit seen here could not be left over.
        control->SetEnabled(false);
        EXPECT_FALSE(pointer(control, UIEVENT_MOUSEENTER)) << "a disabled control is never hot";
        EXPECT_TRUE(window_->TakeNotes().empty()) << "hot tracking notifies no one";
    }
}

TEST_F(NotificationTest, RichTextKeepsColouredRunsAndTakesTypingOnlyWhenWritable) {
    ShowPage(2);
    auto* log = Find<CRichEditUI>(L"log", DUI_CTR_RICHEDIT);
    log->SetText(L"a");
    // The colour that SetText gave to "a" is read before anything coloured is appended, to compare
    // with the first run later.
    const DWORD plain = log->GetDefaultColor();
    // Appending extends the last run when the colour is equal and starts a new one otherwise. The
    // plain "a", the two green pieces joined as "b\nc" and the red emoji make three runs from four
    // calls.
    log->AppendText(L"b\n", 0xFF00FF00);
    log->AppendText(L"c", 0xFF00FF00);
    log->AppendText(L"\U0001F600", 0xFFFF0000);
    EXPECT_EQ(log->GetText(), L"ab\nc\U0001F600");
    ASSERT_EQ(log->GetRuns().size(), 3u) << "text of one colour stays one run";
    EXPECT_EQ(log->GetRuns()[0].color, plain);
    EXPECT_EQ(log->GetRuns()[1].text, L"b\nc");
    EXPECT_EQ(log->GetRuns()[2].color, 0xFFFF0000u);
    // UTF-16 units, the line break counted as two.
    EXPECT_EQ(log->GetTextLength(), 7);
    EXPECT_EQ(log->GetLineCount(), 2);
    // Scrolling down stops with the last of the two lines, index 1, as the first visible one.
    // Scrolling up by five from there is clamped to 0 instead of giving a negative line.
    log->EndDown();
    EXPECT_EQ(log->GetFirstVisibleLine(), 1);
    log->LineScroll(-5);
    EXPECT_EQ(log->GetFirstVisibleLine(), 0);

    window_->GetPaintManager().SetFocus(log);
    ASSERT_EQ(window_->GetPaintManager().GetFocus(), log);
    // Drops the notes caused by taking the focus, so that the empty record below speaks for the
    // refused key alone.
    window_->TakeNotes();
    // WM_CHAR goes to the window, which passes it to the focused control. The same key is sent
    // twice, before and after SetReadOnly(false), so the difference in outcome comes from that
    // flag.
    SendMessage(*window_, WM_CHAR, L'x', 0);
    EXPECT_EQ(log->GetText(), L"ab\nc\U0001F600") << "the layout makes the log read-only";
    EXPECT_TRUE(window_->TakeNotes().empty());
    log->SetReadOnly(false);
    SendMessage(*window_, WM_CHAR, L'x', 0);
    EXPECT_EQ(log->GetText(), L"ab\nc\U0001F600x");
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"textchanged", L"log", 0, 0}}));
}

TEST_F(NotificationTest, ProgressKeepsItsValueInRangeSilently) {
    auto* progress = Find<CProgressUI>(L"progress", DUI_CTR_PROGRESS);
    EXPECT_EQ(progress->GetValue(), 50);
    // Values are clamped to 0 through 200: 120 stays, 500 becomes 200, -3 becomes 0, and the upper
    // bound itself is accepted.
    for (const auto& [value, shown] : {std::pair{120, 120}, {500, 200}, {-3, 0}, {200, 200}}) {
        progress->SetValue(value);
        EXPECT_EQ(progress->GetValue(), shown) << value;
    }
    EXPECT_TRUE(window_->TakeNotes().empty());
}

TEST_F(NotificationTest, ClickSendsClickOnlyForReachableEnabledButtons) {
    CControlUI* ok = Find(L"ok_btn");
    // The focus moves before the click is reported, so setfocus comes first in the list.
    ASSERT_TRUE(driver_.Click(ok));
    EXPECT_EQ(window_->TakeNotes(),
              (std::vector<R>{{L"setfocus", L"ok_btn", 0, 0}, {L"click", L"ok_btn", 0, 0}}));
    ok->SetEnabled(false);
    driver_.Click(ok);
    EXPECT_TRUE(window_->TakeNotes().empty());
    // For a control that is not visible the driver reports false instead of clicking.
    EXPECT_FALSE(driver_.Click(Find(L"hidden_btn")));
    // A press that leaves the button before the release is no click.
    ok->SetEnabled(true);
    // The press lands two pixels inside the button, while the move and the release are 40 pixels
    // below its bottom edge. Other notes may occur on the way, so the loop rules out click and
    // nothing else.
    const RECT rc = ok->GetPos();
    SendMessage(*window_, WM_LBUTTONDOWN, 1, MAKELPARAM(rc.left + 2, rc.top + 2));
    SendMessage(*window_, WM_MOUSEMOVE, 1, MAKELPARAM(rc.left + 2, rc.bottom + 40));
    SendMessage(*window_, WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 2, rc.bottom + 40));
    for (const R& note : window_->TakeNotes()) {
        EXPECT_NE(note.type, L"click");
    }
}

TEST_F(NotificationTest, OptionGroupKeepsOneSelectedAndSwitchesTheBoundTab) {
    auto* a = Find<COptionUI>(L"tab_a", DUI_CTR_OPTION);
    auto* b = Find<COptionUI>(L"tab_b", DUI_CTR_OPTION);
    auto* c = Find<COptionUI>(L"tab_c", DUI_CTR_OPTION);
    auto* pages = Find<CTabLayoutUI>(L"pages", DUI_CTR_TABLAYOUT);
    ASSERT_TRUE(a->IsSelected());
    ASSERT_TRUE(driver_.Click(b));
    // The order is part of the contract: the old option is cleared with wParam 0, then the bound
    // tab switches to page 1, and the new option reports itself last with wParam 1. A handler of
    // that last note therefore finds both the group and the page already changed.
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"setfocus", L"tab_b", 0, 0},
                                                    {L"click", L"tab_b", 0, 0},
                                                    {L"selectchanged", L"tab_a", 0, 0},
                                                    {L"tabselect", L"pages", 1, 0},
                                                    {L"selectchanged", L"tab_b", 1, 0}}));
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(pages->GetCurSel(), 1);
    EXPECT_TRUE(Find(L"page_b")->IsVisible());
    EXPECT_FALSE(Find(L"page_a")->IsVisible());

    // Clicking the selected member of a group changes nothing.
    driver_.Click(b);
    // No setfocus this time, because tab_b kept the focus from the first click.
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"click", L"tab_b", 0, 0}}));

    // Selecting from code without notification still keeps the group and the tab right.
    c->Selected(true, false);
    EXPECT_TRUE(window_->TakeNotes().empty());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(pages->GetCurSel(), 2);

    // An option without a group toggles.
    auto* alone = Find<COptionUI>(L"check_alone", DUI_CTR_OPTION);
    driver_.Click(alone);
    driver_.Click(alone);
    EXPECT_FALSE(alone->IsSelected());
    std::vector<R> notes = window_->TakeNotes();
    // The two clicks also send click and focus notes, so the selectchanged notes are counted
    // instead of comparing the whole list. One has wParam 1 for switching on, the other 0 for
    // switching off.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), R{L"selectchanged", L"check_alone", 1, 0}), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), R{L"selectchanged", L"check_alone", 0, 0}), 1);
}

TEST_F(NotificationTest, SliderDragSendsMoveValuesThenOneValueChangedOnRelease) {
    auto* slider = Find<CSliderUI>(L"dpi_slider", DUI_CTR_SLIDER);
    // Drags through the values 30 and 60 and then releases. Each stop gives one movevaluechanged,
    // and the release adds a single valuechanged.
    ASSERT_TRUE(driver_.DragSlider(slider, {30, 60}));
    std::vector<R> notes = window_->TakeNotes();
    std::vector<std::wstring> types;
    for (const R& note : notes) {
        // Keeps the slider's own value notes. The focus note and anything sent by other controls
        // do not matter to the order checked here.
        if (note.sender == L"dpi_slider" && note.type != L"setfocus") {
            types.push_back(note.type);
        }
    }
    EXPECT_EQ(types, (std::vector<std::wstring>{L"movevaluechanged", L"movevaluechanged",
                                                L"valuechanged"}));
    EXPECT_EQ(slider->GetValue(), 60);
    slider->SetValue(5);
    EXPECT_TRUE(window_->TakeNotes().empty());
    EXPECT_EQ(slider->GetValue(), 5);
    // 500 lies past the upper end and is clamped to 100.
    slider->SetValue(500);
    EXPECT_EQ(slider->GetValue(), 100);
}

TEST_F(NotificationTest, ComboSelectionWithAndWithoutNotification) {
    auto* combo = Find<CComboUI>(L"mode_combo", DUI_CTR_COMBO);
    // Nothing is selected at first. -1 stands for that state, both as a result here and as an
    // argument to SelectItem further down.
    EXPECT_EQ(combo->GetCurSel(), -1);
    ASSERT_TRUE(driver_.ChooseComboRow(combo, 1));
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"setfocus", L"mode_combo", 0, 0},
                                                    {L"dropdown", L"mode_combo", 0, 0},
                                                    {L"itemselect", L"mode_combo", 1, kNone}}));
    EXPECT_EQ(combo->GetText(), L"Breath");
    EXPECT_EQ(combo->GetItemAt(combo->GetCurSel())->GetUserData(), L"11");
    // The last argument decides whether itemselect is sent. With false the row and the shown text
    // change, but no note appears.
    EXPECT_TRUE(combo->SelectItem(2, false, false));
    EXPECT_TRUE(window_->TakeNotes().empty());
    EXPECT_EQ(combo->GetText(), L"Wave");
    // An index past the end is refused with false, and no note goes out although one was asked
    // for. Passing -1, in contrast, is accepted and clears the selection.
    EXPECT_FALSE(combo->SelectItem(7, false, true));
    EXPECT_TRUE(combo->SelectItem(-1, false, false));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_TRUE(window_->TakeNotes().empty());

    ShowPage(2);
    auto* editable = Find<CComboExUI>(L"dpi_combo_edit", DUI_CTR_COMBOEX);
    ASSERT_TRUE(driver_.ChooseComboRow(editable, 1));
    EXPECT_EQ(editable->GetEditText(), L"1600");
    window_->TakeNotes();
    // The choice left the focus on the editable combo, so keys sent to the window reach it.
    // Traced: "1600", backspace "160", x refused, "1605", "16050", with one note for each of the
    // three changes.
    SendMessage(*window_, WM_KEYDOWN, VK_BACK, 0);
    SendMessage(*window_, WM_CHAR, L'x', 0);
    SendMessage(*window_, WM_CHAR, L'5', 0);
    SendMessage(*window_, WM_CHAR, L'0', 0);
    EXPECT_EQ(editable->GetEditText(), L"16050");
    EXPECT_EQ(window_->TakeNotes().size(), 3u) << "backspace and two digits, not the letter";
}

TEST_F(NotificationTest, ListSelectionHotRowMultiSelectAndScrolling) {
    ShowPage(1);
    auto* list = Find<CListUI>(L"macro_list", DUI_CTR_LIST);
    ASSERT_TRUE(driver_.ClickListRow(list, 1));
    // The focus and itemclick notes come from the row, while itemselect comes from the list and
    // carries the row index. A handler for selection has to look at the list, not at the row.
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"setfocus", L"macro_1", 0, 0},
                                                    {L"itemselect", L"macro_list", 1, kNone},
                                                    {L"itemclick", L"macro_1", 0, 0}}));
    EXPECT_EQ(list->GetCurSel(), 1);
    // A click on a label inside a container row selects that row.
    ASSERT_TRUE(driver_.Click(Find(L"macro_2_label")));
    EXPECT_EQ(list->GetCurSel(), 2);
    // The driver's pointer is still over the row it clicked, so that row is the hot one as well as
    // the selected one.
    EXPECT_EQ(list->GetHotItem(), 2);
    window_->TakeNotes();

    EXPECT_TRUE(list->SelectItem(0, false, false));
    EXPECT_TRUE(window_->TakeNotes().empty());
    EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{0}));

    // Row 4 lies below the 60-pixel view: selecting it scrolls it in.
    ASSERT_TRUE(driver_.ClickListRow(list, 4));
    // Row 4 ends 100 pixels into the content, and 100 - 60 = 40. The list scrolls just far enough
    // for the row's bottom to meet its own.
    EXPECT_EQ(list->GetScrollPos().cy, 40);
    EXPECT_EQ(Find(L"macro_4")->GetPos().bottom, list->GetPos().bottom);

    list->SetMultiSelect(true);
    // The third argument makes the click add to the selection. Row 4 is still selected from
    // before, so adding 3 and then 2 gives three rows, returned in index order and not in click
    // order. A plain click on row 0 then drops them all.
    ASSERT_TRUE(driver_.ClickListRow(list, 3, true));
    ASSERT_TRUE(driver_.ClickListRow(list, 2, true));
    EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{2, 3, 4}));
    ASSERT_TRUE(driver_.ClickListRow(list, 0));
    EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{0}));
}

TEST_F(NotificationTest, EditTypingAndLeaving) {
    auto* edit = Find<CEditUI>(L"dpi_edit", DUI_CTR_EDIT);
    // Type clicks the edit first and then sends the characters one by one. A refused character
    // changes nothing and sends no note, which is why four characters give two textchanged notes.
    ASSERT_TRUE(driver_.Type(edit, L"3a45"));
    // Digits only, four characters at most: "12" + "3" + "4"; "a" and "5" are refused.
    EXPECT_EQ(edit->GetText(), L"1234");
    // The click that gives the edit the focus is a click of the edit.
    EXPECT_EQ(window_->TakeNotes(), (std::vector<R>{{L"setfocus", L"dpi_edit", 0, 0},
                                                    {L"click", L"dpi_edit", 0, 0},
                                                    {L"textchanged", L"dpi_edit", 0, 0},
                                                    {L"textchanged", L"dpi_edit", 0, 0}}));
    // Return is reported as a note of its own and leaves the focus in the edit, so killfocus does
    // not come until LeaveFocus.
    driver_.PressKey(window_->GetPaintManager(), VK_RETURN);
    driver_.LeaveFocus(window_->GetPaintManager());
    EXPECT_EQ(window_->TakeNotes(),
              (std::vector<R>{{L"return", L"dpi_edit", 0, 0}, {L"killfocus", L"dpi_edit", 0, 0}}));
    // Clicking another control leaves the edit too.
    driver_.Type(edit, L"");
    window_->TakeNotes();
    driver_.Click(Find(L"ok_btn"));
    // The edit's killfocus has to come ahead of anything the button sends, so that the edit can be
    // dealt with before the click is.
    EXPECT_EQ(window_->TakeNotes().front(), (R{L"killfocus", L"dpi_edit", 0, 0}));
    // Typing reaches only the focused edit.
    SendMessage(*window_, WM_CHAR, L'9', 0);
    EXPECT_EQ(edit->GetText(), L"1234");
}

TEST_F(NotificationTest, PalettePicksAColourAndSetSelectColorIsSilent) {
    ShowPage(1);
    auto* palette = Find<CColorPaletteUI>(L"palette", DUI_CTR_COLORPALETTE);
    palette->SetSelectColor(0xFF00FF00);
    EXPECT_EQ(palette->GetSelectColor(), 0xFF00FF00u);
    EXPECT_TRUE(window_->TakeNotes().empty());
    const RECT rc = palette->GetPos();
    // Top-left of the palette: hue 0 at full saturation, full brightness: red.
    SendMessage(*window_, WM_LBUTTONDOWN, 1, MAKELPARAM(rc.left, rc.top));
    SendMessage(*window_, WM_LBUTTONUP, 0, MAKELPARAM(rc.left, rc.top));
    std::vector<R> notes = window_->TakeNotes();
    ASSERT_FALSE(notes.empty());
    // The colour travels in wParam with alpha in the top byte. Just the last note is compared,
    // since a press may send others, such as a focus note, before it.
    EXPECT_EQ(notes.back(), (R{L"colorchanged", L"palette", 0xFFFF0000u, 0}));
}

}  // namespace
}  // namespace platform::ui::test
