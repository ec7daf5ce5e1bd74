// The key assignment panel, headless on its shipped layout: showing a record and building it
// back, the function filter of the keyboard, the edits' limits and defaults, and a layout that
// lacks the panel's controls.

#include <vector>

#include "EditorPanelFixture.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CTabLayoutUI.h"

namespace editors_test {
namespace {

// Two panels in one window: the first is built from its shipped layout, while the BareKeySet tag
// is known only to the host window below and yields a panel with no widgets inside.
constexpr const wchar_t* kKeySetWindow =
    L"<Window size=\"400,520\"><VerticalLayout><KeySetControl name=\"KeySetControlItem\"/>"
    L"<BareKeySet name=\"bare\"/></VerticalLayout></Window>";

// The key code defaults to 7 rather than 0, so a build that lost it would be noticed.
KeyAssignment Record(std::uint8_t type, std::uint8_t value1, std::uint8_t value2,
                     std::uint16_t keyCode = 7) {
    return KeyAssignment{keyCode, type, value1, value2, 0};
}

// Adds one tag to the panel host. A control made by its constructor alone has none of the child
// widgets the panel looks up, which is the state the last test needs; other tags go to the base
// class.
class BareHostWindow : public PanelHostWindow {
public:
    using PanelHostWindow::PanelHostWindow;
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"BareKeySet")) {
            return new CKeySetControlUI();
        }
        return PanelHostWindow::CreateControl(tag);
    }
};

class KeySetControlTest : public EditorPanelFixture {
protected:
    // Creates the window here because the tests need the host class above. They all start with
    // device kind 2, which hides no function, and with three macros.
    void SetUp() override {
        window_ = std::make_unique<BareHostWindow>(kKeySetWindow);
        window_->Create(nullptr, L"key set", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        panel_ = static_cast<CKeySetControlUI*>(FindControl(L"KeySetControlItem"));
        ASSERT_NE(panel_, nullptr);
        panel_->InitControls();
        panel_->SetFunctionFilter(2);
        panel_->SetMacroList({L"macro_1", L"macro_2", L"macro_3"});
        // Comes after the macro list because SetMacroList leaves no macro selected, and the reset
        // then puts that combo on its first row.
        panel_->ResetInputs();
    }

    CComboUI* Combo(std::wstring_view name) { return Find<CComboUI>(name, DUI_CTR_COMBO); }
    CEditUI* Edit(std::wstring_view name) { return Find<CEditUI>(name, DUI_CTR_EDIT); }
    // Goes through the row, because the function combo knows rows while the tests compare function
    // ids.
    int ShownFunction() { return panel_->GetFunctionIdAt(panel_->GetFunctionSel()); }
    int ShownPage() { return Find<CTabLayoutUI>(L"function_switch_tablayout", DUI_CTR_TABLAYOUT)->GetCurSel(); }

    CKeySetControlUI* panel_ = nullptr;
};

// The expected function id serves for the tab page too, since pages are numbered by function. The
// text only labels a failing case.
struct RoundTripCase {
    const char* what;
    KeyAssignment record;
    int function;
};

TEST_F(KeySetControlTest, EveryFunctionShowsOnItsPageAndBuildsBackTheSameRecord) {
    // Differs from each case but the last. A record equal to its defaults shows as the default
    // function, even though its type alone would make it a mouse button.
    const KeyAssignment defaults = Record(0x10, 0x01, 0x00);
    // Swing and wheel keep the delay in the high nibble of value 1 and the speed in the low one.
    // For swing the second choice is the top bit of value 2, so 0x83 is a count of 3; for the
    // wheel it is a negative count, so 0xFD is -3. Macros and gun keys count from 0, so macro 2 is
    // stored as 1. Ctrl+S has the keyboard's type 0x20, but its right-hand Ctrl bit 0x10 sends it
    // to the combination page.
    const RoundTripCase cases[] = {
        {"mouse button right", Record(0x10, 0x02, 0), KEYSET_FUNCTION_MOUSE_BUTTON},
        {"swing, second choice", Record(0x11, 0x35, 0x83), KEYSET_FUNCTION_SWING},
        {"swing, first choice", Record(0x11, 0xF0, 0x05), KEYSET_FUNCTION_SWING},
        {"wheel, second choice", Record(0x12, 0x21, 0xFD), KEYSET_FUNCTION_WHEEL},
        {"wheel, first choice", Record(0x12, 0x0F, 0x03), KEYSET_FUNCTION_WHEEL},
        {"DPI cycle", Record(0x13, 3, 0), KEYSET_FUNCTION_DPI},
        {"fire", Record(0x14, 80, 4), KEYSET_FUNCTION_FIRE},
        {"keyboard A", Record(0x20, 0, 0x04), KEYSET_FUNCTION_KEYBOARD},
        {"keyboard Shift+F5", Record(0x20, 0x02, 0x3E), KEYSET_FUNCTION_KEYBOARD},
        {"media play/pause", Record(0x30, 0xCD, 0x00), KEYSET_FUNCTION_MEDIA},
        {"system sleep", Record(0x40, 2, 0), KEYSET_FUNCTION_SYSTEM},
        {"macro 2, run mode 3", Record(0x70, 1, 3), KEYSET_FUNCTION_MACRO},
        {"macro 3, repeated 9 times", Record(0x71, 2, 9), KEYSET_FUNCTION_MACRO},
        {"gun key 4", Record(0x72, 3, 0), KEYSET_FUNCTION_GUN_KEY},
        {"combination Ctrl+S", Record(0x20, 0x10, 0x16), KEYSET_FUNCTION_COMBO_KEY},
        {"the default", defaults, KEYSET_FUNCTION_DEFAULT},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same panel shows one record after another, so a widget left over from an earlier
        // case would spoil the record built from a later one.
        panel_->SetKeyFunction(KeyListEntry{c.record, defaults});
        EXPECT_EQ(ShownFunction(), c.function);
        EXPECT_EQ(ShownPage(), c.function);
        EXPECT_TRUE(FindControl(L"keyset_layout")->IsVisible());

        const KeyListEntry built = panel_->GetKeyFunction();
        EXPECT_EQ(built.current.type, c.record.type);
        EXPECT_EQ(built.current.value1, c.record.value1);
        EXPECT_EQ(built.current.value2, c.record.value2);
        EXPECT_EQ(built.current.keyCode, c.record.keyCode);
        EXPECT_EQ(built.defaults.type, defaults.type);
        EXPECT_EQ(built.defaults.value1, defaults.value1);
    }
}

TEST_F(KeySetControlTest, ShowsTheValuesOfARecordInItsWidgets) {
    // 0x21 splits into delay 2 and speed 1; 0xFD read as a signed byte is -3, shown as the count 3
    // with the second choice.
    panel_->SetKeyFunction({Record(0x12, 0x21, 0xFD), Record(0x10, 1, 0)});
    EXPECT_EQ(Edit(L"keyset_mousewheel_num_edit")->GetText(), L"3");
    EXPECT_EQ(Edit(L"keyset_mousewheel_delay_edit")->GetText(), L"2");
    EXPECT_EQ(Edit(L"keyset_mousewheel_speed_edit")->GetText(), L"1");
    EXPECT_EQ(Combo(L"keyset_mousewheel_combo")->GetCurSel(), 1);

    // The options do not tell left from right, so the right Shift bit 0x20 comes back as the left
    // one, 0x02.
    panel_->SetKeyFunction({Record(0x20, 0x20, 0x04), Record(0x10, 1, 0)});
    EXPECT_EQ(panel_->GetModifierIndex(), 2) << "right Shift shows as Shift";
    EXPECT_EQ(Edit(L"keyset_keyboard_text_edit")->GetText(), L"A");
    EXPECT_EQ(panel_->GetKeyFunction().current.value1, 0x02) << "built with the left-hand bit";

    // 0x03 is left Ctrl and left Shift together. One option cannot stand for both, so both are
    // dropped and the key is built without a modifier.
    panel_->SetKeyFunction({Record(0x20, 0x03, 0x04), Record(0x10, 1, 0)});
    EXPECT_EQ(panel_->GetModifierIndex(), 0) << "two modifier bits show as none";
    EXPECT_EQ(panel_->GetKeyFunction().current.value1, 0);

    // Usage 0x04 is A, so 0x16, 18 further on, is S.
    panel_->SetKeyFunction({Record(0x20, 0x10, 0x16), Record(0x10, 1, 0)});
    EXPECT_EQ(Combo(L"keyset_combokey_combo")->GetCurSel(), 3) << "S";
}

TEST_F(KeySetControlTest, AKeyboardUsageNoTableNamesShowsNothingAndIsForgotten) {
    panel_->SetKeyFunction({Record(0x20, 0, 0xEE), Record(0x10, 1, 0)});
    EXPECT_EQ(ShownFunction(), KEYSET_FUNCTION_KEYBOARD);
    // No option at all is chosen here, unlike index 0, which stands for no modifier.
    EXPECT_EQ(panel_->GetModifierIndex(), -1);
    EXPECT_EQ(Edit(L"keyset_keyboard_text_edit")->GetText(), L"");
    // The panel clears the usage in its own copy of the record, so building cannot give 0xEE back.
    EXPECT_EQ(panel_->GetCurrentRecord().value2, 0);
}

TEST_F(KeySetControlTest, AMouseButtonNoRowHoldsKeepsTheComboRow) {
    // Starts on a row other than 0, so that keeping the row can be told from resetting it.
    Combo(L"keyset_mousekey_combo")->SelectItem(4, false, false);
    panel_->SetKeyFunction({Record(0x10, 0x40, 0), Record(0x10, 1, 0)});
    EXPECT_EQ(ShownFunction(), KEYSET_FUNCTION_MOUSE_BUTTON);
    EXPECT_EQ(Combo(L"keyset_mousekey_combo")->GetCurSel(), 4);
}

TEST_F(KeySetControlTest, ChoosingTheMacroFunctionStartsTheRunModeAtRunOnce) {
    // As a page builds the panel: nothing has reset the inputs yet.
    Combo(L"keyset_macro_over_combo")->SelectItem(-1, false, false);
    // Showing a mouse button record leaves the run mode combo alone, so it still has no selection.
    panel_->SetKeyFunction({Record(0x10, 1, 0), Record(0x10, 1, 0)});
    ASSERT_EQ(Combo(L"keyset_macro_over_combo")->GetCurSel(), -1);
    panel_->SelectFunctionTab(KEYSET_FUNCTION_MACRO);
    EXPECT_EQ(Combo(L"keyset_macro_over_combo")->GetCurSel(), 0);
    // Building goes by the selected function row and not by the visible page, so the row has to be
    // chosen as well as the tab.
    Combo(L"keyset_function_combo")->SelectItem(panel_->FindFunctionRow(KEYSET_FUNCTION_MACRO), false, false);
    Combo(L"keyset_macro_combo")->SelectItem(1, false, false);
    // Macro row 1 becomes value 1, and run mode row 0 gives type 0x70 with value 2 at 0.
    EXPECT_EQ(panel_->GetKeyFunction().current, Record(0x70, 1, 0));
    // A run mode already chosen is kept.
    Combo(L"keyset_macro_over_combo")->SelectItem(2, false, false);
    panel_->SelectFunctionTab(KEYSET_FUNCTION_MACRO);
    EXPECT_EQ(Combo(L"keyset_macro_over_combo")->GetCurSel(), 2);
}

TEST_F(KeySetControlTest, AMacroBeyondTheListSelectsNothingAndBuildsTheCurrentRecord) {
    // Index 3 means a fourth macro, while the list holds three.
    const KeyAssignment beyond = Record(0x70, 3, 1);
    panel_->SetKeyFunction({beyond, Record(0x10, 1, 0)});
    EXPECT_EQ(ShownFunction(), KEYSET_FUNCTION_MACRO);
    EXPECT_EQ(Combo(L"keyset_macro_combo")->GetCurSel(), -1);
    EXPECT_EQ(Combo(L"keyset_macro_over_combo")->GetCurSel(), -1);
    // With nothing selected in the macro combo, the panel returns the record it was given instead
    // of building one from row -1, so an assignment to an unlisted macro is not lost.
    EXPECT_EQ(panel_->GetKeyFunction().current, beyond);
}

TEST_F(KeySetControlTest, ARecordWithoutAPageHidesThePanelContent) {
    panel_->SetKeyFunction({Record(0x15, 0, 4), Record(0x10, 1, 0)});
    EXPECT_FALSE(FindControl(L"keyset_layout")->IsVisible());
    // The hiding is not permanent: the next record that has a page brings the content back.
    panel_->SetKeyFunction({Record(0x10, 2, 0), Record(0x10, 1, 0)});
    EXPECT_TRUE(FindControl(L"keyset_layout")->IsVisible());
}

TEST_F(KeySetControlTest, TheKeyboardHidesTheDpiAndGunKeyFunctionsButStillShowsTheirRecords) {
    panel_->SetFunctionFilter(1);
    auto* functions = Combo(L"keyset_function_combo");
    for (int row = 0; row < functions->GetCount(); ++row) {
        const int id = panel_->GetFunctionIdAt(row);
        SCOPED_TRACE(id);
        // The rows are hidden, not removed, so row numbers and function ids still match. Ids 4 and
        // 10 are the DPI and gun key functions.
        EXPECT_EQ(functions->GetItemAt(row)->IsVisible(), id != 4 && id != 10);
    }
    // A hidden row can still be selected by a record, so an existing assignment remains visible
    // even though the user is not offered that function.
    panel_->SetKeyFunction({Record(0x72, 1, 0), Record(0x20, 0, 4)});
    EXPECT_EQ(ShownFunction(), KEYSET_FUNCTION_GUN_KEY);
    EXPECT_EQ(panel_->GetDeviceKind(), 1);
}

TEST_F(KeySetControlTest, OtherDevicesKeepEveryFunction) {
    auto* functions = Combo(L"keyset_function_combo");
    ASSERT_EQ(functions->GetCount(), 12);
    for (int row = 0; row < functions->GetCount(); ++row) {
        EXPECT_TRUE(functions->GetItemAt(row)->IsVisible()) << row;
        EXPECT_EQ(panel_->GetFunctionIdAt(row), row);
    }
    // Lookups fail with -1 in both directions: row 12 is one past the end, and no row has id 99.
    EXPECT_EQ(panel_->GetFunctionIdAt(12), -1);
    EXPECT_EQ(panel_->FindFunctionRow(99), -1);
}

TEST_F(KeySetControlTest, ResetGivesTheDefaultInputs) {
    // Moves two inputs away from their defaults first, so the checks below cannot pass on the
    // values SetUp left.
    Edit(L"keyset_mousefire_interval_edit")->SetText(L"7");
    Combo(L"keyset_media_combo")->SelectItem(5, false, false);
    panel_->ResetInputs();
    EXPECT_EQ(Edit(L"keyset_mousefire_interval_edit")->GetText(), L"50");
    EXPECT_EQ(Edit(L"keyset_mousefire_num_edit")->GetText(), L"2");
    EXPECT_EQ(Edit(L"keyset_macro_cycle_edit")->GetText(), L"1");
    // The macro combo can be at row 0 only because SetUp filled its list before the reset.
    for (const wchar_t* name :
         {L"keyset_mousekey_combo", L"keyset_mousedpi_combo", L"keyset_media_combo",
          L"keyset_system_combo", L"keyset_macro_combo", L"keyset_macro_over_combo",
          L"keyset_gunkey_combo", L"keyset_combokey_combo"}) {
        // Narrows the name one character at a time for the message, which works because the
        // control names are plain ASCII.
        EXPECT_EQ(Combo(name)->GetCurSel(), 0) << std::string(name, name + wcslen(name));
    }
}

TEST_F(KeySetControlTest, EditValuesAreKeptToTheirFields) {
    // In the first case 17 is 0x11, so its low nibble 1 becomes the high half of 0x13, and the
    // count 3 with the choice bit gives 0x83. In the second, 200 is 0xC8; without its top bit it
    // is 0x48, so a large count cannot switch the choice on.
    struct Case {
        const wchar_t* delay;
        const wchar_t* speed;
        const wchar_t* count;
        int choice;
        std::uint8_t value1;
        std::uint8_t value2;
    };
    // Delay and speed are nibbles, the count keeps 7 bits beside the choice bit, and text that
    // is not a number reads 0.
    const Case cases[] = {
        {L"17", L"3", L"3", 1, 0x13, 0x83},
        {L"15", L"15", L"200", 0, 0xFF, 200 & 0x7F},
        {L"abc", L"", L"x", 0, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        // Loads a swing record again for each case, so that the build reads the swing page.
        panel_->SetKeyFunction({Record(0x11, 0, 1), Record(0x10, 1, 0)});
        Edit(L"keyset_mouseswing_delay_edit")->SetText(c.delay);
        Edit(L"keyset_mouseswing_speed_edit")->SetText(c.speed);
        Edit(L"keyset_mouseswing_num_edit")->SetText(c.count);
        Combo(L"keyset_mouseswing_combo")->SelectItem(c.choice, false, false);
        const KeyAssignment built = panel_->GetKeyFunction().current;
        EXPECT_EQ(built.value1, c.value1);
        EXPECT_EQ(built.value2, c.value2);
    }
    panel_->SetKeyFunction({Record(0x14, 1, 1), Record(0x10, 1, 0)});
    Edit(L"keyset_mousefire_interval_edit")->SetText(L"300");
    // 300 is 0x12C, of which 0x2C, or 44, remains.
    EXPECT_EQ(panel_->GetKeyFunction().current.value1, 300 & 0xFF) << "the low byte is stored";

    // The layout keeps typed values to three digits.
    for (const wchar_t* name : {L"keyset_mouseswing_num_edit", L"keyset_mousefire_interval_edit",
                                L"keyset_mousefire_num_edit", L"keyset_macro_cycle_edit"}) {
        // Three digits still allow 999, more than a byte holds, so the limits in the layout do not
        // replace the masking done when the record is built.
        EXPECT_TRUE(Edit(name)->IsNumberOnly());
        EXPECT_EQ(Edit(name)->GetMaxChar(), 3);
    }
}

TEST_F(KeySetControlTest, MacroListOperations) {
    auto* macros = Combo(L"keyset_macro_combo");
    EXPECT_EQ(macros->GetCount(), 3);
    // The list grows to four, and row 0 is renamed. An empty text and an index of -1 change
    // nothing, and removing row 2 takes out macro_3, so macro_4 moves up into its place.
    panel_->AddMacroItem(L"macro_4");
    panel_->SetMacroItemText(0, L"renamed");
    panel_->SetMacroItemText(1, L"");
    panel_->SetMacroItemText(-1, L"ignored");
    panel_->RemoveMacroItem(-1);
    panel_->RemoveMacroItem(2);
    ASSERT_EQ(macros->GetCount(), 3);
    EXPECT_EQ(macros->GetItemAt(0)->GetText(), L"renamed");
    EXPECT_EQ(macros->GetItemAt(1)->GetText(), L"macro_2");
    EXPECT_EQ(macros->GetItemAt(2)->GetText(), L"macro_4");
    // Replaces the whole list and leaves nothing selected, so a caller has to choose a row again.
    panel_->SetMacroList({L"only"});
    EXPECT_EQ(macros->GetCount(), 1);
    EXPECT_EQ(macros->GetCurSel(), -1);
}

TEST_F(KeySetControlTest, SaveButtonsAndModifierOptions) {
    panel_->EnableSaveButtons(false);
    EXPECT_FALSE(FindControl(L"key_butt_keysave")->IsEnabled());
    EXPECT_FALSE(FindControl(L"key_butt_keycancel")->IsEnabled());
    EXPECT_FALSE(FindControl(L"key_butt_prosave")->IsEnabled());
    // The button for the default key stays usable while the three for saving and cancelling are
    // disabled.
    EXPECT_TRUE(FindControl(L"key_butt_keydefalut")->IsEnabled());
    panel_->SetModifierIndex(4);
    EXPECT_EQ(panel_->GetModifierIndex(), 4);
    panel_->SetModifierIndex(-1);
    EXPECT_EQ(panel_->GetModifierIndex(), -1);
    // Takes a text id, and the edit shows the text found for it.
    panel_->SetKeyboardKeyText(L"keyboard_key_Space");
    EXPECT_EQ(Edit(L"keyset_keyboard_text_edit")->GetText(), L"Space");
}

TEST_F(KeySetControlTest, APanelWithoutItsControlsDoesNothing) {
    auto* bare = static_cast<CKeySetControlUI*>(FindControl(L"bare"));
    ASSERT_NE(bare, nullptr);
    // Cleared so that the last check sees only what the calls on the bare panel raise.
    window_->notes.clear();
    bare->InitControls();
    bare->SetFunctionFilter(1);
    bare->SetMacroList({L"a"});
    bare->AddMacroItem(L"b");
    bare->RemoveMacroItem(0);
    bare->SetMacroItemText(0, L"c");
    // The current record is a swing that differs from its defaults, so the result at the end shows
    // which of the two was built.
    const KeyListEntry entry{Record(0x11, 0x12, 0x83), Record(0x10, 1, 0)};
    bare->SetKeyFunction(entry);
    bare->ResetInputs();
    bare->ShowKeySetLayout(true);
    bare->ShowMacroCycleLayout(true);
    bare->SelectFunctionTab(3);
    bare->SetKeyboardKeyText(L"keyboard_key_A");
    bare->SetModifierIndex(2);
    bare->EnableSaveButtons(false);
    // Getters whose widget is absent answer -1, the same as for no selection, so callers need
    // handle only one case.
    EXPECT_EQ(bare->GetFunctionSel(), -1);
    EXPECT_EQ(bare->GetMacroModeSel(), -1);
    EXPECT_EQ(bare->GetModifierIndex(), -1);
    // No function row: building gives the default record.
    EXPECT_EQ(bare->GetKeyFunction().current, entry.defaults);
    driver_.Pump();
    EXPECT_TRUE(window_->notes.empty());
}

}  // namespace
}  // namespace editors_test
