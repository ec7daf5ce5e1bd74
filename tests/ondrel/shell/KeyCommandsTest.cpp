// Key capture into the key-set panel (shipped layout, headless), the last-left-button rule
// and the macros-too-large notice.

#include "../editors/EditorPanelFixture.h"
#include "ondrel/shell/KeyCommands.h"

namespace editors_test {
namespace {

// Checks four helpers behind the key-set panel by calling them directly with scan codes, key lists
// and text. A captured key first goes through the table lookup, and the row found is then applied
// to a panel opened from this layout. The tests then read back the panel's modifier index and
// current record. The last two tests need no panel and work on literal lists and strings.
constexpr const wchar_t* kKeySetWindow =
    L"<Window size=\"400,520\"><VerticalLayout><KeySetControl name=\"KeySetControlItem\"/>"
    L"</VerticalLayout></Window>";

class KeyCaptureTest : public EditorPanelFixture {
protected:
    // The cast from the found control is unchecked, so the name in the layout must stay on a
    // KeySetControl element.
    void SetUp() override {
        Open(kKeySetWindow);
        panel_ = static_cast<CKeySetControlUI*>(FindControl(L"KeySetControlItem"));
        ASSERT_NE(panel_, nullptr);
        panel_->InitControls();
        panel_->SetFunctionFilter(2);
        panel_->ResetInputs();
    }

    // A failed assertion leaves just this helper: for a key outside the table the panel stays as
    // it was and the calling test goes on.
    void Capture(std::uint32_t scanCode, std::uint32_t flags) {
        const std::optional<CapturedKey> key = FindCapturedKey(scanCode, flags);
        ASSERT_TRUE(key.has_value());
        ApplyCapturedKey(*panel_, *key);
    }

    CKeySetControlUI* panel_ = nullptr;
};

TEST(CapturedKeys, ScanCodeAndExtendedBitFindTheRow) {
    struct Case {
        std::uint32_t scanCode;
        std::uint32_t flags;
        int row;  // -1: ignored
    } cases[] = {
        {0x1D, 0, 0},       // LCtrl
        {0x1D, 1, 4},       // RCtrl: the same scan code with the extended bit
        {0x1D, 0x81, 4},    // other flag bits do not matter
        {0x1E, 0, 8},       // A
        {0x1E, 1, -1},      // no extended A
        {0xFF, 0, -1},      // not in the table
    };
    for (const Case& c : cases) {
        const std::optional<CapturedKey> key = FindCapturedKey(c.scanCode, c.flags);
        EXPECT_EQ(key ? key->row : -1, c.row) << std::hex << c.scanCode << " " << c.flags;
    }
    EXPECT_STREQ(FindCapturedKey(0x1E, 0)->nameId, L"keyboard_key_A");
}

TEST_F(KeyCaptureTest, EitherCtrlSelectsTheCtrlModifier) {
    Capture(0x1D, 1);
    EXPECT_EQ(panel_->GetModifierIndex(), 1);
    // The index is shared by both Ctrl keys, while the record holds the bit of the right one,
    // 0x10.
    EXPECT_EQ(panel_->GetCurrentRecord().value1, 0x10);
    Capture(0x1D, 0);
    EXPECT_EQ(panel_->GetModifierIndex(), 1);
    Capture(0x5C, 1);  // RWin
    EXPECT_EQ(panel_->GetModifierIndex(), 4);
}

TEST_F(KeyCaptureTest, APlainKeyKeepsTheChosenModifierBits) {
    panel_->SetModifierIndex(-1);
    Capture(0x1E, 0);
    EXPECT_EQ(panel_->GetModifierIndex(), 0);
    EXPECT_EQ(panel_->GetCurrentRecord().type, 0x20);
    EXPECT_EQ(panel_->GetCurrentRecord().value2, 0x04);

    Capture(0x2A, 0);  // LShift: modifier bits 0x02
    Capture(0x30, 0);  // B keeps them
    EXPECT_EQ(panel_->GetModifierIndex(), 2);
    EXPECT_EQ(panel_->GetCurrentRecord().value1, 0x02);
    EXPECT_EQ(panel_->GetCurrentRecord().value2, 0x05);
}

KeyListEntry Key(std::uint8_t type, std::uint8_t v1, std::uint8_t v2 = 0) {
    KeyListEntry e;
    e.current = KeyAssignment{0, type, v1, v2, 0};
    return e;
}

TEST(LeftButtonRule, OnlyTheLastLeftButtonKeyIsKept) {
    const std::vector<KeyListEntry> one = {Key(0x10, 1), Key(0x10, 2), Key(0x20, 0, 4)};
    EXPECT_TRUE(IsOnlyLeftButtonKey(one, 0));
    EXPECT_FALSE(IsOnlyLeftButtonKey(one, 1));
    // Positions past the end or below zero answer false instead of reading the list.
    EXPECT_FALSE(IsOnlyLeftButtonKey(one, 7));
    EXPECT_FALSE(IsOnlyLeftButtonKey(one, -1));
    const std::vector<KeyListEntry> two = {Key(0x10, 1), Key(0x10, 1)};
    EXPECT_FALSE(IsOnlyLeftButtonKey(two, 0));
    // The same type and value1 with a nonzero value2 does not count as the left button.
    const std::vector<KeyListEntry> withValue2 = {Key(0x10, 1, 3)};
    EXPECT_FALSE(IsOnlyLeftButtonKey(withValue2, 0));
}

TEST(MacroOverflowText, OnlyTheFirstNumberPlaceIsFilled) {
    EXPECT_EQ(FormatMacroOverflowText(L"%d bytes too large", 3), L"3 bytes too large");
    // The text is not run as a printf format, where %s and %n would ask for arguments nobody
    // passed.
    EXPECT_EQ(FormatMacroOverflowText(L"%s %n %d %d", 7), L"%s %n 7 %d");
    EXPECT_EQ(FormatMacroOverflowText(L"no number", 7), L"no number");
}

}  // namespace
}  // namespace editors_test
