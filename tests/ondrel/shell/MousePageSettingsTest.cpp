// The settings the main window edits itself, on the shipped mouse pages.
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "platform/ui/CSliderUI.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

// The main window with the shipped device layouts: real mouse pages.
class MousePageSettingsTest : public ::testing::Test {
protected:
    // The clock override is in place before the body creates the window, so the window starts on
    // the virtual clock. The pump then lets the messages left by the creation run before a test
    // looks at the pages.
    MousePageSettingsTest() : clockOverride_(clock_), driver_(clock_) {
        window_ = std::make_unique<CMainWnd>();
        EXPECT_TRUE(window_->Create(nullptr, kApplicationName, 0x96CA0000, 0, 0, 0, 800, 572));
        driver_.Pump();
    }
    ~MousePageSettingsTest() override {
        // The window goes first, then the messages its destruction left are run, and only then are
        // the resources and shared fonts it drew with released.
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
    }

    // Takes an index into the mouse pages, but the device manager shows pages by entry number, so
    // EntryOf translates between the two.
    CTessaronMouseDevice& ShowMouse(int which) {
        auto* mouse = dynamic_cast<CTessaronMouseDevice*>(window_->MouseDevices().at(which));
        EXPECT_NE(mouse, nullptr);
        int entry = -1;
        window_->DeviceManager()->EntryOf(mouse, &entry);
        window_->DeviceManager()->ShowDeviceEntry(entry, true, true);
        driver_.Pump();
        return *mouse;
    }
    CControlUI* OnPage(CTessaronMouseDevice& mouse, const std::wstring& name) {
        // The search starts at the given page, so a control of the same name on another mouse page
        // is not found by mistake.
        return window_->GetPaintManager().FindSubControlByName(&mouse, name);
    }
    // The low byte comes first: 12000 is stored as 224 and 46, and 224 + 46 * 256 gives 12000
    // again.
    static int StageDpi(const DpiStage& stage) { return stage.dpiX[0] | (stage.dpiX[1] << 8); }

    // Members are built in this order and destroyed in reverse: the environment outlives
    // everything else, and the clock outlives the override and the driver made from it.
    ShippedPagesEnvironment environment_;
    platform::VirtualClock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(MousePageSettingsTest, ClickOnAStageEditSelectsItOnEveryMouseAndTakesEverySlider) {
    // With a single mouse the last loop could not show that the choice reaches the other pages.
    ASSERT_GE(window_->MouseDevices().size(), 2u);
    CTessaronMouseDevice& mouse = ShowMouse(0);
    const int values[] = {400, 800, 1600, 3200, 6400, 12000};
    for (int i = 0; i < 6; ++i) {
        auto* slider = static_cast<CSliderUI*>(OnPage(mouse, L"DPI_slider_" + std::to_wstring(i))
                                                   ->GetInterface(DUI_CTR_SLIDER));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(values[i]);
    }
    // One notification about edit 3 has to store the values of all six sliders, not just that of
    // its own stage.
    window_->GetPaintManager().SendNotify(OnPage(mouse, L"DPI_edit_3"), DUI_MSGTYPE_CLICK);
    const std::vector<DpiStage> stages = mouse.GetDPIStages();
    ASSERT_GE(stages.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(StageDpi(stages[i]), values[i]) << i;
    }
    for (CTessaronUSBDevice* other : window_->MouseDevices()) {
        EXPECT_EQ(dynamic_cast<CTessaronMouseDevice*>(other)->ProfileData().GetActiveStage(), 3);
    }
}

TEST_F(MousePageSettingsTest, SystemOptionsGoToTheirFields) {
    CTessaronMouseDevice& mouse = ShowMouse(0);
    struct Case {
        const wchar_t* option;
        std::vector<int> fields;
    };
    // The polling rate is the one option here that is written to several fields; the others go to
    // one each.
    const Case cases[] = {
        {L"polling_rate_option_2", {5, 17, 18}},
        {L"Silent_Altitude_option_1", {9}},
        {L"motion_sync_option_1", {11}},
        {L"sensor_lif_option_1", {10}},
        {L"receiver_power_option_1", {19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option, c.option + std::wcslen(c.option)));
        CControlUI* option = OnPage(mouse, c.option);
        ASSERT_NE(option, nullptr);
        const std::wstring name = c.option;
        // The value is the digit that ends the option's name, so "polling_rate_option_2" expects
        // 2. This works for one-digit endings only.
        const int n = name.back() - L'0';
        const MouseSystemSettings before = mouse.GetSystemStages();
        window_->GetPaintManager().SendNotify(option, DUI_MSGTYPE_SELECTCHANGED);
        const MouseSystemSettings after = mouse.GetSystemStages();
        // Goes over all 20 fields, so a value written to a field the case does not name fails as
        // well.
        for (int field = 0; field < 20; ++field) {
            const bool named = std::find(c.fields.begin(), c.fields.end(), field) != c.fields.end();
            EXPECT_EQ(after.field[field], named ? n : before.field[field]) << field;
        }
    }
}

TEST_F(MousePageSettingsTest, KeyDelayIsKeptWithinWhatTheEditShows) {
    CTessaronMouseDevice& mouse = ShowMouse(0);
    CControlUI* edit = OnPage(mouse, L"Key_Delay_edit_timeSet");
    ASSERT_NE(edit, nullptr);
    // 70 is cut to the upper limit 50, 1 is raised to the lower limit 2, and 12 lies between them
    // and is kept. The value is stored when the edit loses the focus.
    for (auto [typed, stored] : {std::pair{L"70", 50}, std::pair{L"1", 2}, std::pair{L"12", 12}}) {
        edit->SetText(typed);
        window_->GetPaintManager().SendNotify(edit, DUI_MSGTYPE_KILLFOCUS);
        EXPECT_EQ(mouse.GetSystemStages().field[13], stored);
    }
}

TEST_F(MousePageSettingsTest, ASecondPaletteRequestWhileItIsOpenDoesNothing) {
    CTessaronMouseDevice& mouse = ShowMouse(0);
    const uint32_t colourBefore = mouse.GetDpiColor(1);
    const SecondRequest second =
        OpenTwice(*window_, L"ColorSelectWnd", [&] { window_->OpenColorWindow(1); }, &CMainWnd::m_hColorWnd);
    EXPECT_NE(second.first, nullptr);
    EXPECT_EQ(second.nestedWindows, 0);
    // The request made while the palette is open adds no window and leaves the first one's handle
    // in place; the handle is null again once the palette has closed.
    EXPECT_EQ(second.kept, second.first);
    EXPECT_EQ(window_->m_hColorWnd, nullptr);
    // Closed without OK: the stage keeps its colour.
    EXPECT_EQ(mouse.GetDpiColor(1), colourBefore);
}

}  // namespace
}  // namespace shell_test
