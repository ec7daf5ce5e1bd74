// Control notifications of the main window with the pages that exist: the base page with its
// light panel, the window's own controls, the DPI edits of the key-light pages.
#include <filesystem>

#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/PanelLayout.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CButtonUI.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

// Sends the main window the notifications its controls would raise, then reads back what changed:
// the page's stored light settings, the text and state of controls, and the window's own flags.
// Each test opens the main window first, and those that work on a device page show it before
// looking up controls on it. The probe page records its saves, applies and sends, so a test can
// check their order as well as the result. The later fixtures swap in a page layout holding one
// panel or a few buttons. In them a row picked or a button clicked takes the full path from the
// control to the window, with the message queue pumped where delivery needs it.
class NotifyTest : public ShellFixture {
protected:
    // Only announces the event and leaves the control's own state alone, so a test sets the text
    // or slider position first. A missing control ends this helper, not the calling test.
    void Notify(const wchar_t* name, const wchar_t* type) {
        CControlUI* control = FindOnPage(name);
        ASSERT_NE(control, nullptr) << std::string(name, name + std::wcslen(name));
        Manager().SendNotify(control, type);
    }
    // For controls of the window frame, which are looked up in the whole window and not on the
    // device page.
    void NotifyWindowControl(const wchar_t* name, const wchar_t* type) {
        Manager().SendNotify(Find(name), type);
    }
    // The text goes in before the focus loss is announced, because that notification is what makes
    // the window read and clamp it.
    void LeaveEdit(const wchar_t* name, const wchar_t* text) {
        FindOnPage(name)->SetText(text);
        Notify(name, DUI_MSGTYPE_KILLFOCUS);
    }
};

// The rows run in order on one page and each changes one channel, so every expected colour carries
// the earlier edits. Red 255 from the first row is still there when green becomes 17, and green 17
// stays when the emptied red edit turns to 0.
TEST_F(NotifyTest, ColourEditsClampToAByteAndShowWhatWasTaken) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    struct Case {
        const wchar_t* edit;
        const wchar_t* typed;
        const wchar_t* shown;
        int red, green, blue;
    };
    // The twenty-digit entry is too large for a 64-bit integer, so it shows that an overflowing
    // number ends at 255 and does not wrap. An empty edit counts as 0.
    const Case cases[] = {
        {L"deng_edit_R", L"300", L"255", 255, 0, 0},
        {L"deng_edit_G", L"17", L"17", 255, 17, 0},
        {L"deng_edit_R", L"", L"0", 0, 17, 0},
        {L"deng_edit_B", L"99999999999999999999", L"255", 0, 17, 255},
    };
    for (const Case& c : cases) {
        // Emptied on each round, so the list compared below holds the calls of this edit alone.
        page.calls.clear();
        page.CommandChannel().SetLightSync(1);
        LightInfo info = page.GetLightSettings();
        // Switched on beforehand so that the 0 expected below can only come from the edit, which
        // makes the light a single colour again.
        info.multiColor = 1;
        page.SetLightSettings(info);
        LeaveEdit(c.edit, c.typed);
        const LightInfo stored = page.GetLightSettings();
        EXPECT_EQ(FindOnPage(c.edit)->GetText(), c.shown);
        EXPECT_EQ(stored.red, c.red);
        EXPECT_EQ(stored.green, c.green);
        EXPECT_EQ(stored.blue, c.blue);
        EXPECT_EQ(stored.multiColor, 0);
        EXPECT_EQ(page.CommandChannel().IsLightSync(), 0);  // the page takes its lighting back
        EXPECT_EQ(page.calls, (std::vector<std::string>{"save", "apply", "send"}));
        // The palette colour is opaque alpha, then red, green and blue, a byte each: after the
        // second row 255, 17, 0 gives 0xFFFF1100.
        EXPECT_EQ(page.GetLightControl()->GetPaletteColor(),
                  0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue);
    }
}

// Both halves start with synchronised lighting on. Moving the brightness slider turns it off,
// while choosing a preset colour stores and sends the colour but leaves it on.
TEST_F(NotifyTest, SlidersPauseSynchronisedLightingPresetsDoNot) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    CLightControlUI* light = page.GetLightControl();

    page.CommandChannel().SetLightSync(1);
    light->SetBrightness(3);
    Notify(L"deng_light_slider", DUI_MSGTYPE_VALUECHANGED);
    EXPECT_EQ(page.GetLightSettings().brightness, 3);
    EXPECT_EQ(page.CommandChannel().IsLightSync(), 0);

    // The slider has just switched this off, so it is set again for the preset to have something
    // to leave alone.
    page.CommandChannel().SetLightSync(1);
    page.calls.clear();
    Notify(L"color_option_2", DUI_MSGTYPE_CLICK);
    // The option's number is also its index in the light control. The colour is unpacked from
    // 0xRRGGBB, so 0x102030 would be red 16, green 32, blue 48.
    const DWORD preset = light->GetColorOption(2);
    const LightInfo stored = page.GetLightSettings();
    EXPECT_EQ(stored.red, (preset >> 16) & 0xFF);
    EXPECT_EQ(stored.green, (preset >> 8) & 0xFF);
    EXPECT_EQ(stored.blue, preset & 0xFF);
    EXPECT_EQ(page.CommandChannel().IsLightSync(), 1);
    EXPECT_EQ(light->GetRedText(), std::to_wstring(stored.red));
    EXPECT_EQ(page.calls, (std::vector<std::string>{"save", "apply", "send"}));
}

TEST_F(NotifyTest, SynchronisingFromAModeWithoutAnEffectChangesNothing) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    LightInfo info = page.GetLightSettings();
    info.mode = 5;  // no shared effect
    page.SetLightSettings(info);
    Notify(L"deng_same_mode", DUI_MSGTYPE_CLICK);
    // Effect 0 is the untouched value and also the one breathing maps to, so the effect alone
    // cannot tell the two apart. The red level does: 0 here, 40 once breathing is taken over.
    EXPECT_EQ(window.GetSyncLightSettings().effectType, 0);
    EXPECT_EQ(window.GetSyncLightSettings().red, 0);

    // Breathing (mouse mode 2) becomes effect 0 with the page's colour; a page whose channel
    // is closed is passed over.
    info.mode = 2;
    info.red = 40;
    info.speed = 3;
    page.SetLightSettings(info);
    page.calls.clear();
    Notify(L"deng_same_mode", DUI_MSGTYPE_CLICK);
    EXPECT_EQ(window.GetSyncLightSettings().effectType, 0);
    EXPECT_EQ(window.GetSyncLightSettings().red, 40);
    EXPECT_EQ(window.GetSyncLightSettings().speed, 3);
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(page.CommandChannel().IsLightSync(), 0);

    // Blink (mouse mode 4) is effect 2.
    info.mode = 4;
    page.SetLightSettings(info);
    Notify(L"deng_same_mode", DUI_MSGTYPE_CLICK);
    EXPECT_EQ(window.GetSyncLightSettings().effectType, 2);
}

// The edit accepts 200 to 6500. Values outside go to the nearer limit, text that is no number
// gives 200, and the slider follows the corrected value.
TEST_F(NotifyTest, UlmorDpiEditClampsAndMovesItsSlider) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    auto* edit = new CEditUI();
    edit->SetName(L"ulmor_DPI_edit_1");
    auto* slider = new CSliderUI();
    slider->SetName(L"ulmor_DPI_slider_1");
    // Set far above 6500, so the limit seen in the checks comes from the handling of the edit and
    // not from the slider's own range.
    slider->SetMaxValue(26000);
    page.Add(edit);
    page.Add(slider);
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
        int slider;
    };
    for (const Case& c : {Case{L"7000", L"6500", 6500}, Case{L"abc", L"200", 200},
                          Case{L"1600", L"1600", 1600}, Case{L"-5", L"200", 200},
                          Case{L"123456789012345678901234", L"6500", 6500}}) {
        LeaveEdit(L"ulmor_DPI_edit_1", c.typed);
        EXPECT_EQ(edit->GetText(), c.shown);
        EXPECT_EQ(slider->GetValue(), c.slider);
    }
    // Dragging the slider shows its value in the edit as it moves.
    slider->SetValue(4200);
    // Setting the value does not stand for a drag, so the notification of a moving slider is sent
    // by hand.
    Notify(L"ulmor_DPI_slider_1", DUI_MSGTYPE_MOVEVALUECHANGED);
    EXPECT_EQ(edit->GetText(), L"4200");
}

TEST_F(NotifyTest, CloseButtonHidesToTheTrayAndPausesThePages) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    // The window is hidden at first and this message shows it. It is posted, so nothing happens
    // until the pump runs.
    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    ASSERT_TRUE(IsWindowVisible(window.GetHWND()));
    ASSERT_TRUE(driver_.Click(Find(L"closebtn")));
    driver_.Pump();
    // Three separate facts make up hiding to the tray: the window is no longer visible, it still
    // exists, and no quit is waiting in the queue.
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
    EXPECT_TRUE(IsWindow(window.GetHWND()));
    EXPECT_FALSE(MessageQueue::Instance().IsQuitPending());
    EXPECT_EQ(page.GetPowerValue(), 1);
}

TEST_F(NotifyTest, LightStatusButtonTogglesWhetherWeDriveTheLights) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    // Turned on first, so that finding it off after the click proves the click did it.
    page.SetLightOutput(true);
    NotifyWindowControl(L"control_light_status", DUI_MSGTYPE_CLICK);
    EXPECT_EQ(window.GetLightControlFlag(), 0);
    EXPECT_FALSE(page.IsLightOutputOn());
    // The label names the state now in force, here that the lights are not controlled, and not
    // what the next click would do.
    EXPECT_EQ(Find(L"control_light_status")->GetText(), L"不控制灯光");
    NotifyWindowControl(L"control_light_status", DUI_MSGTYPE_CLICK);
    EXPECT_EQ(window.GetLightControlFlag(), 1);
    EXPECT_TRUE(page.IsLightOutputOn());
    EXPECT_EQ(Find(L"control_light_status")->GetText(), L"控制灯光");
}

TEST_F(NotifyTest, FunctionTabsSelectThePageOnEveryMouse) {
    CMainWnd& window = OpenMainWindow();
    const auto mice = window.MouseDevices();
    // With a single mouse the test could not show that the choice reaches mice other than the one
    // holding the tab.
    ASSERT_GE(mice.size(), 2u);
    auto* tab = new COptionUI();
    tab->SetName(L"macro_Op_tab");
    // The tab sits on the first mouse only, yet page 3 is expected on all of them.
    mice[0]->Add(tab);
    Manager().SendNotify(tab, DUI_MSGTYPE_SELECTCHANGED);
    for (CTessaronUSBDevice* mouse : mice) {
        EXPECT_EQ(mouse->GetFunctionPage(), 3);
    }
    for (CTessaronUSBDevice* keyboard : window.KeyboardDevices()) {
        EXPECT_NE(keyboard->GetFunctionPage(), 3);  // mice only
    }
}

// A mouse page with the key-set panel: the panel's own combos and options reach the main window.
class KeySetNotifyTest : public ShellFixture {
protected:
    // The whole device page is the key-set panel, so lookups on the page find the panel's
    // controls.
    KeySetNotifyTest() : ShellFixture("<VerticalLayout><KeySetControl/></VerticalLayout>") {}

    // Call it after the main window is open. The null check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    CKeySetControlUI& ShowKeySetPanel() {
        ShowMousePage();
        auto* keys = FindIn<CKeySetControlUI>(window_->GetCurrentDevice());
        EXPECT_NE(keys, nullptr);
        keys->InitControls();
        return *keys;
    }
    // Picks a row as a user does: the combo notifies the change.
    void PickRow(const wchar_t* combo, int row) {
        auto* control = static_cast<CComboUI*>(FindOnPage(combo)->GetInterface(DUI_CTR_COMBO));
        ASSERT_NE(control, nullptr);
        // The last argument asks for the notification; without it the row would change silently
        // and the window would never hear of it.
        ASSERT_TRUE(control->SelectItem(row, false, true));
        driver_.Pump();
    }
};

TEST_F(KeySetNotifyTest, AChosenFunctionShowsItsWidgets) {
    OpenMainWindow();
    CKeySetControlUI& keys = ShowKeySetPanel();
    // The tab layout's selected index is compared with the function id itself, whereas the combo's
    // row has to be looked up from the id.
    auto* tabs = static_cast<CTabLayoutUI*>(FindOnPage(L"function_switch_tablayout")->GetInterface(DUI_CTR_TABLAYOUT));
    ASSERT_NE(tabs, nullptr);
    for (int id : {KEYSET_FUNCTION_MOUSE_BUTTON, KEYSET_FUNCTION_MACRO, KEYSET_FUNCTION_DEFAULT}) {
        PickRow(L"keyset_function_combo", keys.FindFunctionRow(id));
        EXPECT_EQ(tabs->GetCurSel(), id);
    }
    // The keyboard key starts empty, with no modifier chosen.
    keys.SetModifierIndex(2);
    PickRow(L"keyset_function_combo", keys.FindFunctionRow(KEYSET_FUNCTION_KEYBOARD));
    EXPECT_EQ(tabs->GetCurSel(), KEYSET_FUNCTION_KEYBOARD);
    EXPECT_EQ(keys.GetModifierIndex(), -1);
}

TEST_F(KeySetNotifyTest, AFunctionChosenAfterAnApplyBringsTheSaveButtonsBack) {
    OpenMainWindow();
    CKeySetControlUI& keys = ShowKeySetPanel();
    CControlUI* ok = FindOnPage(L"key_butt_keysave");
    ASSERT_NE(ok, nullptr);
    window_->SendKeysAndMacros();  // an Apply: nothing pending, OK and Apply off
    ASSERT_FALSE(ok->IsEnabled());
    // The device bar is enabled only while no key edit is pending, so these tests read it as the
    // sign of a pending edit.
    ASSERT_TRUE(window_->IsDeviceSelectEnabled());
    PickRow(L"keyset_function_combo", keys.FindFunctionRow(KEYSET_FUNCTION_MACRO));
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_FALSE(window_->IsDeviceSelectEnabled());

    // A second Apply clears the pending state again. The macro function stays chosen, so the next
    // pick changes only a detail of it.
    window_->SendKeysAndMacros();
    ASSERT_FALSE(ok->IsEnabled());
    PickRow(L"keyset_macro_over_combo", 2);  // a detail of the function shown
    EXPECT_TRUE(ok->IsEnabled());
}

TEST_F(KeySetNotifyTest, TheRepeatCountShowsOnlyForTheRepeatingRunMode) {
    OpenMainWindow();
    CKeySetControlUI& keys = ShowKeySetPanel();
    PickRow(L"keyset_function_combo", keys.FindFunctionRow(KEYSET_FUNCTION_MACRO));
    CControlUI* count = FindOnPage(L"keyset_macro_cycle_layout");
    ASSERT_NE(count, nullptr);
    PickRow(L"keyset_macro_over_combo", kKeySetMacroRepeatRow);
    EXPECT_TRUE(count->IsVisible());
    // Going back to another row checks that the count is hidden again, not just shown once.
    PickRow(L"keyset_macro_over_combo", 1);
    EXPECT_FALSE(count->IsVisible());
}

TEST_F(KeySetNotifyTest, AModifierOptionOrAKeyCombinationIsAppliedAtOnce) {
    OpenMainWindow();
    CKeySetControlUI& keys = ShowKeySetPanel();
    auto* shift = static_cast<COptionUI*>(FindOnPage(L"key_ComBox_check_2")->GetInterface(DUI_CTR_OPTION));
    ASSERT_NE(shift, nullptr);
    shift->Selected(true, true);
    driver_.Pump();
    EXPECT_EQ(keys.GetModifierIndex(), 2);
    EXPECT_FALSE(window_->IsDeviceSelectEnabled());  // an edit is pending: the bar waits

    // Drops the edit made by the modifier, so the bar going off again can be credited to the key
    // combination alone.
    window_->CancelKeyFunction();
    ASSERT_TRUE(window_->IsDeviceSelectEnabled());
    PickRow(L"keyset_combokey_combo", 3);
    EXPECT_FALSE(window_->IsDeviceSelectEnabled());
}

TEST_F(KeySetNotifyTest, AConfirmedDeviceResetHidesTheRepeatCountADeclinedOneKeepsIt) {
    OpenMainWindow();
    CKeySetControlUI& keys = ShowKeySetPanel();
    PickRow(L"keyset_function_combo", keys.FindFunctionRow(KEYSET_FUNCTION_MACRO));
    PickRow(L"keyset_macro_over_combo", kKeySetMacroRepeatRow);
    CControlUI* count = FindOnPage(L"keyset_macro_cycle_layout");
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(count->IsVisible());
    // This button belongs to no page. The handler is called directly with it as the sender, and
    // its name is what selects the command.
    CButtonUI resetButton;
    resetButton.SetName(L"device_reset_btn");
    TNotifyUI click;
    click.sType = DUI_MSGTYPE_CLICK;
    click.pSender = &resetButton;

    // The answer is arranged before the click because the question is asked while the click is
    // handled. Declining comes first, since confirming hides the count that the declined case must
    // find still visible.
    AnswerBoxes(L"cancel_btn");
    window_->HandleCommandClick(click);
    EXPECT_TRUE(count->IsVisible());

    AnswerBoxes(L"confirm_btn");
    window_->HandleCommandClick(click);
    EXPECT_FALSE(count->IsVisible());
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

class MacroNotifyTest : public ShellFixture {
protected:
    MacroNotifyTest() : ShellFixture("<VerticalLayout><MacroControl/></VerticalLayout>") {}
};

// The macro panel's editing controls are disabled while no macro is chosen, and everything in
// them is then out of reach; choosing a macro in the list brings them back.
TEST_F(MacroNotifyTest, ChoosingAMacroInTheListEnablesItsEditingControls) {
    OpenMainWindow();
    ShowMousePage();
    auto* panel = FindIn<CMacroControlUI>(window_->GetCurrentDevice());
    ASSERT_NE(panel, nullptr);
    // The panel's controls come from this layout, so it is built before the record button is
    // looked up.
    ASSERT_TRUE(BuildPanelLayout(*panel, kMacroControlLayout, &Manager()));
    // A new, empty folder, so the list loads without a macro and the record button starts
    // disabled.
    std::filesystem::create_directories(folder_.Path() / "macro");
    panel->SetMacroFolder(platform::WideFromPath(folder_.Path() / "macro") + L"/");
    panel->LoadMacroList();
    CControlUI* record = FindOnPage(L"macro_btn_starredio");
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->IsEnabled()) << "no macro yet: the record button is out of reach";
    ASSERT_FALSE(panel->NewMacro().empty());
    driver_.Pump();

    auto* list = static_cast<CListUI*>(FindOnPage(L"macro_name_list")->GetInterface(DUI_CTR_LIST));
    ASSERT_NE(list, nullptr);
    // Row 0 is the macro just made, the only one in the folder. The selection must notify, as that
    // is what enables the controls.
    ASSERT_TRUE(list->SelectItem(0, false, true));
    driver_.Pump();
    EXPECT_TRUE(FindOnPage(L"macro_action_layout")->IsEnabled());
    EXPECT_TRUE(record->IsEnabled());
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// Control names in other letter case: the commands of the page's buttons are found without
// case, except the few the window compares exactly.
class NamedInCapitalsTest : public ShellFixture {
protected:
    NamedInCapitalsTest()
        : ShellFixture("<VerticalLayout><Button name=\"DEVICE_ADD_BTN\"/><Button name=\"Macro_Btn_Up\"/>"
                       "<Button name=\"MACRO_INSET_MOVELEFTKEY_BTN\"/></VerticalLayout>") {}
};

// The order matters: the ignored button is clicked before the step is moved, because that move
// disables the device bar and would hide whether the ignored click had changed it.
TEST_F(NamedInCapitalsTest, CommandButtonsAreFoundWithoutCaseAndTheExactOnesAreNot) {
    OpenMainWindow();
    ShowMousePage();
    Send(WM_APP_INSTANCE_MSG, 0, 0);  // shown, as after the first listing
    // The question is declined, so only the fact that it was asked counts and no profile is added.
    AnswerBoxes(L"cancel_btn");
    ASSERT_TRUE(driver_.Click(FindOnPage(L"DEVICE_ADD_BTN")));
    EXPECT_EQ(asked_.size(), 1u) << "the new-profile question was not asked";
    // A step inserted by a move button named in capitals is not one of ours: nothing changes.
    ASSERT_TRUE(driver_.Click(FindOnPage(L"MACRO_INSET_MOVELEFTKEY_BTN")));
    EXPECT_TRUE(window_->IsDeviceSelectEnabled());
    // A step moved offers the send of the edited macro.
    ASSERT_TRUE(driver_.Click(FindOnPage(L"Macro_Btn_Up")));
    EXPECT_FALSE(window_->IsDeviceSelectEnabled());
}

// The factory is asked by the name with a leading C, while the control reports its class without
// it. The test owns each row created, so it is freed at the end of its round.
TEST_F(ShellFixture, TheListRowClassesOfTheLayoutsAreRegistered) {
    OpenMainWindow();
    for (const auto& [name, className] : {std::pair{L"CCloudShareListItemUI", L"CloudShareListItemUI"},
                                          std::pair{L"CUpdateInfoListItemUI", L"UpdateInfoListItemUI"}}) {
        std::unique_ptr<CControlUI> row(CControlFactory::GetInstance().CreateControl(name));
        ASSERT_NE(row, nullptr) << platform::Utf8FromWide(name);
        EXPECT_EQ(row->GetClass(), className);
    }
}

}  // namespace
}  // namespace shell_test
