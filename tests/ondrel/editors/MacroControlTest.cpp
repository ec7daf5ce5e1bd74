// The macro editor control in a headless window: its layout, its lists kept in step with the
// files and the recorder.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>

#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/PanelLayout.h"
#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "platform/input/Capture.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "tests/platform/base/TestFolder.h"

namespace {

using namespace platform::ui;

class MacroHostWindow : public WindowImplBase {
public:
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (std::wstring(tag) == L"MacroSetControlUI") {
            auto* control = static_cast<CMacroControlUI*>(CMacroControlUI::CreateControl());
            // The children are built while the control is being created, so they are already in
            // place when the tests look them up by name.
            BuildPanelLayout(*control, kMacroControlLayout, &m_pm);
            return control;
        }
        // This host creates only the macro control itself and returns null for other tags.
        return nullptr;
    }

protected:
    std::wstring GetWindowClassName() const override { return L"MacroHost"; }
    // Returns the markup itself instead of a file name, so the window needs no layout file of its
    // own; the macro control inside still uses its real layout.
    std::wstring GetSkinFile() override {
        return L"<Window size=\"900,600\"><VerticalLayout><MacroSetControlUI name=\"MacroControlItem\"/>"
               L"</VerticalLayout></Window>";
    }
};

class MacroControlTest : public ::testing::Test {
protected:
    // The skin folder, language and DPI are set and the macro control is registered before the
    // window is created, because the layout is built during creation. The recorder filters are
    // reset through a static call, so that settings from an earlier test do not carry over.
    MacroControlTest() : clockOverride_(clock_), driver_(clock_) {
        UiTestDriver::UseSkinFolder(ONDREL_SKIN_DIR_W);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(96);
        RegisterMacroControl();
        MacroRecorder::ResetFiltersForTesting();
        window_ = std::make_unique<MacroHostWindow>();
        window_->Create(nullptr, L"macro test", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        // The cast gives null when the control is missing or of another type, so a test can check
        // control_ before using it.
        control_ = dynamic_cast<CMacroControlUI*>(Find(L"MacroControlItem"));
    }
    ~MacroControlTest() override {
        // The window goes first and its remaining messages are pumped while the driver and the
        // replaced clock still exist. Only then are the shared resources released, when no control
        // is left that could use them.
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
    }
    CControlUI* Find(const wchar_t* name) { return UiTestDriver::FindControl(window_->GetPaintManager(), name); }
    CListUI* List(const wchar_t* name) { return dynamic_cast<CListUI*>(Find(name)); }
    // Hands the event straight to the control, so no real keyboard or hook is needed. The record
    // lives on the stack and its address is valid only during the call.
    void Key(std::uint32_t code, bool pressed) {
        platform::input::KeyHookRecord record;
        const std::uint32_t message = maker_.Make(code, pressed, record);
        control_->OnKeyboardEvent(message, reinterpret_cast<LPARAM>(&record));
    }

    // Declared first because the override and the driver are constructed from it. Members are
    // destroyed in reverse order, so the clock also outlives both.
    platform::VirtualClock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    TestFolder folder_;
    std::unique_ptr<MacroHostWindow> window_;
    CMacroControlUI* control_ = nullptr;
    platform::input::KeyRecordMaker maker_;
};

TEST_F(MacroControlTest, RecordedEventsBecomeRowsAndReachTheFileOnSave) {
    ASSERT_NE(control_, nullptr);
    control_->SetMacroFolder(platform::WideFromPath(folder_.Path()) + L"\\");
    control_->LoadMacroList();
    ASSERT_EQ(control_->NewMacro(), L"macro_1");
    control_->ShowSelectedMacro();
    EXPECT_TRUE(Find(L"macro_action_layout")->IsEnabled());
    ASSERT_EQ(List(L"macro_name_list")->GetCount(), 1);

    control_->StartRecording(1);
    EXPECT_FALSE(Find(L"macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Find(L"macro_btn_stopredio")->IsVisible());
    Key(KEY_A, true);
    // The press happens at 1000 and the release at 1080, so the first row gets a delay of 80. A
    // delay belongs to the event before the pause, not to the one after it.
    clock_.Advance(80);
    Key(KEY_A, true);  // auto-repeat
    Key(KEY_A, false);
    control_->StopRecording();
    EXPECT_TRUE(Find(L"macro_btn_starredio")->IsVisible());

    CListUI* rows = List(L"macro_action_list");
    // Three key events give two rows, because the repeated press adds none.
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_EQ(rows->GetCurSel(), 1);
    auto* first = dynamic_cast<CContainerUI*>(rows->GetItemAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), L"macro_action");
    // The children of a row are, in order, the key name, the action icon and the delay.
    EXPECT_EQ(first->GetItemAt(0)->GetText(), L"A");
    EXPECT_EQ(first->GetItemAt(2)->GetName(), L"macro_delay");
    EXPECT_EQ(first->GetItemAt(2)->GetText(), L"80");
    // The press and the release of the same key tell themselves apart by their action icon.
    auto* second = dynamic_cast<CContainerUI*>(rows->GetItemAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetItemAt(0)->GetText(), L"A");
    const std::wstring pressIcon = first->GetItemAt(1)->GetBkImage();
    const std::wstring releaseIcon = second->GetItemAt(1)->GetBkImage();
    // The two style labels in the layout supply the icons, so changing an image there changes the
    // rows too.
    EXPECT_EQ(pressIcon, Find(L"macro_label_down_style")->GetBkImage());
    EXPECT_EQ(releaseIcon, Find(L"macro_label_up_style")->GetBkImage());
    // Without this check, missing images would let the two comparisons above pass as equal empty
    // strings.
    EXPECT_FALSE(pressIcon.empty());
    EXPECT_NE(pressIcon, releaseIcon);

    // A typed delay reaches the file when saved; a move shows the saved delay.
    dynamic_cast<CContainerUI*>(rows->GetItemAt(1))->GetItemAt(2)->SetText(L"007");
    control_->SaveMacro();
    // Saving stores the number but does not rewrite the text in the row, so the zeros stay until
    // the rows are shown anew.
    EXPECT_EQ(dynamic_cast<CContainerUI*>(rows->GetItemAt(1))->GetItemAt(2)->GetText(), L"007");
    // The release is still selected from the recording, so it moves from row 1 to row 0 and the
    // selection goes with it.
    control_->MoveEventToTop();
    EXPECT_EQ(rows->GetCurSel(), 0);
    EXPECT_EQ(dynamic_cast<CContainerUI*>(rows->GetItemAt(0))->GetItemAt(2)->GetText(), L"7");

    // A separate model reads the folder again, so the result comes from the file and not from the
    // control's memory. The delay of 7 is still at index 1 there, because the move came after the
    // save.
    MacroEditorModel reread;
    reread.SetMacroFolder(platform::WideFromPath(folder_.Path()) + L"\\");
    reread.LoadMacroList();
    reread.SelectMacro(0);
    reread.ShowSelectedMacro();
    ASSERT_EQ(reread.Rows().size(), 2u);
    EXPECT_EQ(reread.Rows()[1].delayText, L"7");
}

TEST_F(MacroControlTest, DeletingTheLastMacroDisablesEditing) {
    control_->SetMacroFolder(platform::WideFromPath(folder_.Path()) + L"\\");
    control_->LoadMacroList();
    control_->NewMacro();
    // Shows the macro first, which enables the editing area, so the disabled state checked below
    // must come from the deletion.
    control_->ShowSelectedMacro();
    EXPECT_EQ(control_->DeleteSelectedMacro(), 0);
    EXPECT_FALSE(Find(L"macro_action_layout")->IsEnabled());
    EXPECT_FALSE(Find(L"macro_btn_export")->IsEnabled());
    EXPECT_EQ(Find(L"macro_edit_macroname")->GetText(), L"");
    // An index of -1 means that no macro is selected.
    EXPECT_EQ(control_->GetSelectedMacroIndex(), -1);
}

TEST_F(MacroControlTest, InsertedMovesReadTheirDistanceEdit) {
    control_->SetMacroFolder(platform::WideFromPath(folder_.Path()) + L"\\");
    control_->LoadMacroList();
    control_->NewMacro();
    control_->ShowSelectedMacro();
    // The distance is taken from this edit when the move is inserted, so the text has to be set
    // before the call.
    Find(L"mouse_x_left_edit")->SetText(L"300");
    control_->InsertHorizontalMove(true);
    CListUI* rows = List(L"macro_action_list");
    ASSERT_EQ(rows->GetCount(), 1);
    auto* row = dynamic_cast<CContainerUI*>(rows->GetItemAt(0));
    EXPECT_EQ(row->GetItemAt(0)->GetText(), L"Left");
    // The row shows 44, which is 300 modulo 256 (300 - 256 = 44), and the direction appears only
    // as the name in the first column.
    EXPECT_EQ(row->GetItemAt(1)->GetText(), L"44");
    // An inserted move has no recorded pause and starts with a delay of 50.
    EXPECT_EQ(row->GetItemAt(2)->GetText(), L"50");
}

}  // namespace
