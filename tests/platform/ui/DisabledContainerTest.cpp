// A disabled container makes everything inside it inert (clicks, drags, typing, focus, keys,
// hot state) and drawn disabled, until it is enabled again; the children's own flags stay as
// they were. Driven with window messages through the paint manager of a headless window.

#include "UiFixture.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CSliderUI.h"

namespace platform::ui::test {
namespace {

// Control names here are ASCII.
std::string Ascii(std::wstring_view name) {
    return std::string(name.begin(), name.end());
}

class DisabledContainerTest : public UiFixture {
protected:
    void SetUp() override {
        OpenWindow(L"XML\\test_disabled.xml");
        window_->TakeNotes();
    }

    void SetEnabled(const wchar_t* name, bool enabled) {
        Find(name)->SetEnabled(enabled);
        driver_.Pump();
    }

    // Uses the control as the user would and tells whether that had its effect: a button
    // clicked, an option ticked, a slider dragged, an edit clicked into and typed in.
    bool Act(const wchar_t* name) {
        CControlUI* control = Find(name);
        window_->TakeNotes();
        if (auto* slider = static_cast<CSliderUI*>(control->GetInterface(DUI_CTR_SLIDER))) {
            const int before = slider->GetValue();
            driver_.DragSlider(slider, {before < 50 ? 90 : 10});
            return slider->GetValue() != before;
        }
        if (auto* edit = static_cast<CEditUI*>(control->GetInterface(DUI_CTR_EDIT))) {
            const std::wstring before = edit->GetText();
            driver_.Click(edit);
            SendMessage(window_->GetHWND(), WM_CHAR, L'7', 0);
            driver_.Pump();
            driver_.LeaveFocus(window_->GetPaintManager());
            return edit->GetText() != before;
        }
        if (auto* option = static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION))) {
            const bool before = option->IsSelected();
            driver_.Click(option);
            return option->IsSelected() != before;
        }
        driver_.Click(control);
        for (const Recorded& note : window_->TakeNotes()) {
            if (note.type == DUI_MSGTYPE_CLICK && note.sender == name) {
                return true;
            }
        }
        return false;
    }

    // The colour the control's text was drawn in by a full repaint.
    DWORD TextColour(const wchar_t* name) {
        window_->GetPaintManager().Invalidate(RECT{0, 0, 400, 300});
        driver_.Pump();
        auto* painter = static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
        const std::wstring text = Find(name)->GetText();
        for (const PaintCommand& c : painter->Commands()) {
            if (c.kind == PaintCommand::Kind::DrawText && c.text == text) {
                return c.color;
            }
        }
        ADD_FAILURE() << "no text drawn for the control";
        return 0;
    }

    bool IsHot(const wchar_t* name) { return Find(name)->IsHot(); }
};

TEST_F(DisabledContainerTest, ControlsInsideADisabledContainerAreInertUntilItIsEnabledAgain) {
    struct Case {
        const wchar_t* container;
        const wchar_t* control;
        bool inside;
    };
    const Case cases[] = {
        {L"outer", L"outer_btn", true},      // button directly in a vertical layout
        {L"outer", L"outer_edit", true},
        {L"outer", L"inner_btn", true},      // two levels down
        {L"outer", L"inner_option", true},
        {L"outer", L"inner_slider", true},
        {L"outer", L"inner_edit", true},
        {L"outer", L"free_btn", false},      // a sibling of the container
        {L"inner", L"inner_btn", true},
        {L"inner", L"outer_btn", false},     // the disabled container's parent lives on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.container) + " / " + Ascii(c.control));
        SetEnabled(c.container, false);
        EXPECT_EQ(Find(c.control)->IsEnabled(), !c.inside);
        EXPECT_EQ(Act(c.control), !c.inside);
        SetEnabled(c.container, true);
        EXPECT_TRUE(Find(c.control)->IsEnabled());
        EXPECT_TRUE(Act(c.control)) << "live again once the container is enabled";
    }
}

TEST_F(DisabledContainerTest, AChildsOwnFlagIsKeptAndOnlyCountsWhileEveryContainerIsEnabled) {
    SetEnabled(L"outer", false);
    // Enabled on its own inside the disabled container: still inert.
    SetEnabled(L"inner_btn", false);
    SetEnabled(L"inner_btn", true);
    EXPECT_FALSE(Find(L"inner_btn")->IsEnabled());
    EXPECT_FALSE(Act(L"inner_btn"));
    // Disabled on its own: stays disabled when the container comes back.
    SetEnabled(L"outer_btn", false);
    // Both levels disabled: enabling the outer one alone leaves the inner one's children out.
    SetEnabled(L"inner", false);
    SetEnabled(L"outer", true);
    EXPECT_FALSE(Act(L"inner_btn"));
    EXPECT_FALSE(Act(L"outer_btn"));
    EXPECT_TRUE(Act(L"outer_edit"));
    SetEnabled(L"inner", true);
    EXPECT_TRUE(Act(L"inner_btn"));
    EXPECT_FALSE(Act(L"outer_btn"));
}

TEST_F(DisabledContainerTest, DisablingAContainerTakesTheFocusFromInsideAndKeysReachNothing) {
    CPaintManagerUI& pm = window_->GetPaintManager();
    auto* edit = Find<CEditUI>(L"inner_edit", DUI_CTR_EDIT);
    ASSERT_TRUE(driver_.Click(edit));
    ASSERT_EQ(pm.GetFocus(), edit);
    window_->TakeNotes();

    SetEnabled(L"outer", false);
    EXPECT_EQ(pm.GetFocus(), nullptr);
    EXPECT_FALSE(edit->IsFocused());
    SendMessage(window_->GetHWND(), WM_CHAR, L'5', 0);
    driver_.Pump();
    EXPECT_EQ(edit->GetText(), L"34");
    pm.SetFocus(edit);
    EXPECT_EQ(pm.GetFocus(), nullptr) << "no focus for a control of a disabled container";
    EXPECT_EQ(window_->TakeNotes(), (std::vector<Recorded>{{L"killfocus", L"inner_edit", 0, 0}}))
        << "the edit is told it lost the focus, and never gets it back";

    // A button focused by a click loses the focus too, and Return then clicks nothing.
    SetEnabled(L"outer", true);
    ASSERT_TRUE(driver_.Click(Find(L"outer_btn")));
    ASSERT_EQ(pm.GetFocus(), Find(L"outer_btn"));
    SetEnabled(L"outer", false);
    window_->TakeNotes();
    driver_.PressKey(pm, VK_RETURN);
    EXPECT_TRUE(window_->TakeNotes().empty());

    // A focus held outside the container is left alone.
    SetEnabled(L"outer", true);
    ASSERT_TRUE(driver_.Click(Find(L"free_btn")));
    SetEnabled(L"inner", false);
    EXPECT_EQ(pm.GetFocus(), Find(L"free_btn"));

    SetEnabled(L"inner", true);
    pm.SetFocus(edit);
    EXPECT_EQ(pm.GetFocus(), edit);
}

TEST_F(DisabledContainerTest, TheHotStateAndTheLookFollowTheContainer) {
    const DWORD normal = 0xFF112233;
    const DWORD disabled = 0xFF999999;
    const DWORD hot = 0xFF00AA00;

    SetEnabled(L"outer", false);
    ASSERT_TRUE(driver_.Hover(Find(L"inner_btn")));
    EXPECT_FALSE(IsHot(L"inner_btn"));
    EXPECT_EQ(TextColour(L"inner_btn"), disabled);
    EXPECT_EQ(TextColour(L"outer_btn"), disabled);
    EXPECT_EQ(TextColour(L"free_btn"), normal);

    SetEnabled(L"outer", true);
    EXPECT_EQ(TextColour(L"outer_btn"), normal);
    ASSERT_TRUE(driver_.Hover(Find(L"free_btn")));
    ASSERT_TRUE(driver_.Hover(Find(L"inner_btn")));
    EXPECT_TRUE(IsHot(L"inner_btn"));
    EXPECT_EQ(TextColour(L"inner_btn"), hot);

    // Disabled under the pointer: no longer hot, and not hot again when it comes back.
    SetEnabled(L"inner", false);
    EXPECT_FALSE(IsHot(L"inner_btn"));
    EXPECT_EQ(TextColour(L"inner_btn"), disabled);
    SetEnabled(L"inner", true);
    EXPECT_EQ(TextColour(L"inner_btn"), normal);
}

}  // namespace
}  // namespace platform::ui::test
