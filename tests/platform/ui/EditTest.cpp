/*
 * Drives one CEditUI through window messages and checks its text, caret, selection and clipboard
 * traffic. Setup opens the fixture's window, limits the edit to 8 characters and types "hello", so
 * each test starts with the caret at 5. Keys then go to the window rather than to the control,
 * which means they arrive through the focus that the typing left behind. The clipboard host
 * outlives a test, so it is emptied when the fixture is destroyed. The last test reads the
 * painter's recorded commands instead of the control's state.
 */
#include "UiFixture.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/ClipboardHost.h"

namespace platform::ui::test {
namespace {

class EditTest : public UiFixture {
protected:
    // The limits are set before the typing, because the edit applies them while the characters
    // arrive. The old text is cleared so that exactly "hello" remains.
    void SetUp() override {
        OpenWindow();
        edit_ = Find<CEditUI>(L"dpi_edit", DUI_CTR_EDIT);
        ASSERT_NE(edit_, nullptr);
        edit_->SetNumberOnly(false);
        edit_->SetMaxChar(8);
        edit_->SetText(L"");
        ASSERT_TRUE(driver_.Type(edit_, L"hello"));
    }
    ~EditTest() override { GetClipboardHost().SetText(L""); }

    // Sends the modifiers down before the key and up after it, so the edit handles vk while they
    // are held. Each send returns after it is handled; the final pump lets work that the key
    // posted finish before the test looks at the edit.
    void Key(WPARAM vk, bool shift = false, bool control = false) {
        const HWND hwnd = *window_;
        if (shift) {
            SendMessage(hwnd, WM_KEYDOWN, VK_SHIFT, 0);
        }
        if (control) {
            SendMessage(hwnd, WM_KEYDOWN, VK_CONTROL, 0);
        }
        SendMessage(hwnd, WM_KEYDOWN, vk, 0);
        SendMessage(hwnd, WM_KEYUP, vk, 0);
        if (control) {
            SendMessage(hwnd, WM_KEYUP, VK_CONTROL, 0);
        }
        if (shift) {
            SendMessage(hwnd, WM_KEYUP, VK_SHIFT, 0);
        }
        driver_.Pump();
    }

    CEditUI* edit_ = nullptr;
};

TEST_F(EditTest, TypingGoesInAtTheCaretAndReplacesTheSelection) {
    EXPECT_EQ(edit_->GetCaret(), 5);
    Key(VK_HOME);
    Key(VK_RIGHT);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    EXPECT_EQ(edit_->GetSelText(), L"el");
    SendMessage(*window_, WM_CHAR, L'E', 0);
    driver_.Pump();
    EXPECT_EQ(edit_->GetText(), L"hElo");
    EXPECT_EQ(edit_->GetCaret(), 2);
    // In "hElo" with the caret at 2, Delete takes the "l" after it and gives "hEo"; Backspace
    // takes the "E" before it and gives "ho".
    Key(VK_DELETE);
    Key(VK_BACK);
    EXPECT_EQ(edit_->GetText(), L"ho");
    // Three Backspaces meet two characters, so the last one finds an empty edit and must change
    // nothing.
    Key(VK_END);
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(edit_->GetText(), L"");
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboardWithinTheLimits) {
    Key('A', false, true);
    Key('C', false, true);
    EXPECT_EQ(GetClipboardHost().GetText(), L"hello");
    // End drops the selection, so the paste appends: 5 characters are there, 3 places are free,
    // and "hel" is what fits.
    Key(VK_END);
    Key('V', false, true);
    EXPECT_EQ(edit_->GetText(), L"hellohel") << "the paste stops at the maximum of 8";

    // A selection is replaced by the pasted text; line breaks never enter.
    GetClipboardHost().SetText(L"x\r\ny");
    // Replacing "he" leaves the 6 characters "llohel". The clipboard text without its line break
    // is "xy", which brings the edit to exactly 8.
    Key(VK_HOME);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    Key('V', false, true);
    EXPECT_EQ(edit_->GetText(), L"xyllohel");

    Key(VK_HOME);
    Key(VK_RIGHT, true);
    Key('X', false, true);
    EXPECT_EQ(GetClipboardHost().GetText(), L"x");
    EXPECT_EQ(edit_->GetText(), L"yllohel");

    // Nothing is copied out of a password edit.
    edit_->SetPasswordMode(true);
    // The clipboard still holds the "x" of the cut above, so any copy or cut that got through
    // would show as a different text.
    Key('A', false, true);
    Key('C', false, true);
    Key('X', false, true);
    EXPECT_EQ(GetClipboardHost().GetText(), L"x");
    EXPECT_EQ(edit_->GetText(), L"yllohel");

    // A read-only edit copies but never changes.
    edit_->SetPasswordMode(false);
    edit_->SetReadOnly(true);
    Key('A', false, true);
    Key('C', false, true);
    Key('V', false, true);
    Key(VK_BACK);
    EXPECT_EQ(GetClipboardHost().GetText(), L"yllohel");
    EXPECT_EQ(edit_->GetText(), L"yllohel");
}

TEST_F(EditTest, TheCaretAndSelectionAreDrawnWhileFocused) {
    // Selecting from the start puts the left edge of the selection at the edit's own left edge,
    // which the search below relies on.
    Key(VK_HOME);
    Key(VK_RIGHT, true);
    driver_.Pump();
    // The cast is unchecked: it holds as long as the fixture's windows paint into a
    // CRecordingPainter.
    auto* painter = static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
    const RECT box = edit_->GetPos();
    bool selection = false;
    bool caret = false;
    for (const PaintCommand& c : painter->Commands()) {
        // The selection is a fill that begins at the edit's left edge, ends before its right edge
        // and has 0x40 in the top byte of its colour, which tells it from a background across the
        // whole box.
        if (c.kind == PaintCommand::Kind::FillRect && c.rect.left == box.left &&
            c.rect.Width() > 0 && c.rect.right < box.right && (c.color >> 24) == 0x40) {
            selection = true;
        }
        // The caret is a vertical line, equal left and right, beyond the left edge because one
        // character was stepped over.
        if (c.kind == PaintCommand::Kind::DrawLine && c.rect.left == c.rect.right &&
            c.rect.left > box.left) {
            caret = true;
        }
    }
    EXPECT_TRUE(selection);
    EXPECT_TRUE(caret);
}

}  // namespace
}  // namespace platform::ui::test
