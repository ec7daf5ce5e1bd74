// The DPI edit (a value box that reports a click instead of taking typing) and the
// combination-edit row (its own layout, selection on press, "itemclick" on release, the Ctrl
// toggle, and the changed mark that only its own choice and delay edit set).

#include <gtest/gtest.h>

#include <algorithm>

#include "EditorsUiFixture.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"

namespace editors_test {
namespace {

constexpr WPARAM kControlKey = 0x0008;

constexpr const wchar_t* kLayout =
    L"<Window size=\"600,400\"><VerticalLayout>"
    L"<DPIEdit name=\"dpi_edit\" height=\"28\" text=\"800\"/>"
    L"<DPIEdit name=\"dpi_disabled\" height=\"28\" text=\"1600\" enabled=\"false\"/>"
    L"<DPIEdit name=\"dpi_hidden\" height=\"28\" visible=\"false\"/>"
    L"<Option name=\"elsewhere\" height=\"28\" text=\"x\"/>"
    L"<List name=\"rows\" multiselect=\"true\" height=\"200\">"
    L"<ComboEditContainerElement name=\"row_0\" height=\"32\" normalimage=\"a.png\"/>"
    L"<ComboEditContainerElement name=\"row_1\" height=\"32\"/>"
    L"<ComboEditContainerElement name=\"row_2\" height=\"32\"/>"
    L"</List>"
    L"</VerticalLayout></Window>";

class DpiEditAndComboRowTest : public EditorsUiFixture {
protected:
    void SetUp() override { OpenWindow(kLayout); }

    CComboEditContainerElementUI* Row(int index) {
        return Find<CComboEditContainerElementUI>(L"row_" + std::to_wstring(index),
                                                  L"ComboEditContainerElement");
    }
    std::vector<Note> Take() {
        std::vector<Note> taken;
        taken.swap(window_->notes);
        return taken;
    }
    static bool Has(const std::vector<Note>& notes, const Note& note) {
        return std::find(notes.begin(), notes.end(), note) != notes.end();
    }
    std::vector<int> Selected() { return Find<CListUI>(L"rows", DUI_CTR_LIST)->GetSelectedItems(); }
};

TEST_F(DpiEditAndComboRowTest, DpiEditReportsAClickAndTakesNoTyping) {
    auto* edit = Find<CDPIEditUI>(L"dpi_edit", DUI_CTR_EDIT);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetClass(), L"CDPIEditUI");
    Take();
    ASSERT_TRUE(driver_.Click(edit));
    EXPECT_TRUE(Has(Take(), Note{L"click", L"dpi_edit"}));
    // Focused, yet typing changes nothing: the text entry never opened.
    EXPECT_EQ(window_->Manager().GetFocus(), edit);
    SendMessage(window_->GetHWND(), WM_CHAR, L'5', 0);
    driver_.PressKey(window_->Manager(), VK_BACK);
    EXPECT_EQ(edit->GetText(), L"800");
    EXPECT_FALSE(Has(Take(), Note{L"textchanged", L"dpi_edit"}));

    // Disabled or hidden: no click.
    auto* disabled = Find<CDPIEditUI>(L"dpi_disabled", DUI_CTR_EDIT);
    Mouse(WM_LBUTTONDOWN, Centre(disabled));
    Mouse(WM_LBUTTONUP, Centre(disabled));
    auto* hidden = Find<CDPIEditUI>(L"dpi_hidden", DUI_CTR_EDIT);
    EXPECT_FALSE(hidden->Activate());
    const std::vector<Note> notes = Take();
    EXPECT_FALSE(Has(notes, Note{L"click", L"dpi_disabled"}));
    EXPECT_FALSE(Has(notes, Note{L"click", L"dpi_hidden"}));
}

TEST_F(DpiEditAndComboRowTest, RowBuildsItsOwnContent) {
    for (int i = 0; i < 3; ++i) {
        CComboEditContainerElementUI* row = Row(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetClass(), L"ComboEditContainerElement");
        ASSERT_NE(row->GetText1(), nullptr);
        ASSERT_NE(row->GetText2(), nullptr);
        ASSERT_NE(row->GetDelayEdit(), nullptr);
        EXPECT_EQ(row->GetCount(), 1);
        EXPECT_FALSE(row->IsChanged());
    }
    // Each row has its own children.
    EXPECT_NE(Row(0)->GetDelayEdit(), Row(1)->GetDelayEdit());
}

TEST_F(DpiEditAndComboRowTest, PressSelectsAndReleaseSendsItemClick) {
    CComboEditContainerElementUI* row = Row(1);
    Take();
    Mouse(WM_LBUTTONDOWN, Centre(row->GetText2()));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    std::vector<Note> notes = Take();
    EXPECT_FALSE(Has(notes, Note{L"itemclick", L"row_1"}));
    EXPECT_TRUE(Has(notes, Note{L"itemselect", L"rows", 1, static_cast<LPARAM>(-1)}));
    Mouse(WM_LBUTTONUP, Centre(row->GetText2()));
    EXPECT_TRUE(Has(Take(), Note{L"itemclick", L"row_1"}));

    // Enter on the row activates it and sends "return" about the row.
    driver_.PressKey(window_->Manager(), VK_RETURN);
    notes = Take();
    EXPECT_TRUE(Has(notes, Note{L"return", L"row_1"}));
    EXPECT_TRUE(Has(notes, Note{L"itemactivate", L"row_1"}));
    EXPECT_FALSE(row->IsChanged());
}

TEST_F(DpiEditAndComboRowTest, CtrlTogglesOneRowAndAPlainClickSelectsOnlyItsRow) {
    auto click = [this](int index, WPARAM keys) {
        const POINT at = Centre(Row(index)->GetText2());
        Mouse(WM_LBUTTONDOWN, at, keys);
        Mouse(WM_LBUTTONUP, at, keys);
    };
    click(0, 0);
    click(2, kControlKey);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    click(1, kControlKey);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    click(0, kControlKey);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    click(0, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));

    // A disabled row takes no press and sends no click.
    Row(2)->SetEnabled(false);
    Take();
    click(2, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    EXPECT_FALSE(Has(Take(), Note{L"itemclick", L"row_2"}));
}

TEST_F(DpiEditAndComboRowTest, OnlyTheRowsOwnChoiceAndDelayEditMarkItChanged) {
    // Return in row 1's delay edit marks row 1 only.
    ASSERT_TRUE(driver_.Type(Row(1)->GetDelayEdit(), L"25"));
    driver_.PressKey(window_->Manager(), VK_RETURN);
    EXPECT_TRUE(Row(1)->IsChanged());
    EXPECT_FALSE(Row(0)->IsChanged());
    EXPECT_FALSE(Row(2)->IsChanged());

    // A choice elsewhere in the window marks no row.
    ASSERT_TRUE(driver_.Click(Find(L"elsewhere")));
    EXPECT_TRUE(Has(Take(), Note{L"selectchanged", L"elsewhere", 1}));
    EXPECT_FALSE(Row(0)->IsChanged());
    EXPECT_FALSE(Row(2)->IsChanged());

    // Row 2's own choice marks row 2.
    CControlUI* choice = window_->Manager().FindSubControlByName(Row(2), L"combo_edit_choice");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(driver_.Click(choice));
    EXPECT_TRUE(Row(2)->IsChanged());
    EXPECT_FALSE(Row(0)->IsChanged());
}

}  // namespace
}  // namespace editors_test
