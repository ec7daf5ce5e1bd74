// The power view, headless on its shipped layout: every battery, charge, link and phone state,
// short records, and a layout that lacks the view's controls.

#include <array>
#include <string>

#include "EditorPanelFixture.h"
#include "platform/ui/CProgressUI.h"

namespace editors_test {
namespace {

// Feeds the power view six-byte records and reads the result back from its named child controls:
// visibility, background image, text and progress value. A call sets the device class first and
// the record second, because the logo and the phone image depend on the class. In the record, byte
// 0 is the level, byte 1 the charge state, byte 3 the link and byte 5 the phone type. Tests on
// MpDevicePowerTest share one window layout with two views, one found as power and one as bare.
constexpr const wchar_t* kPowerWindow =
    L"<Window size=\"480,80\"><VerticalLayout><MpDevicePower name=\"power\"/>"
    L"<BarePower name=\"bare\"/></VerticalLayout></Window>";

class BarePowerWindow : public PanelHostWindow {
public:
    using PanelHostWindow::PanelHostWindow;
    CControlUI* CreateControl(const wchar_t* tag) override {
        // BarePower is created directly here and other tags go to the base class. The last test
        // needs this second view, which has none of the child controls that the shipped layout
        // provides.
        if (IEquals(tag, L"BarePower")) {
            return new CMpDevicePowerUI();
        }
        return PanelHostWindow::CreateControl(tag);
    }
};

class MpDevicePowerTest : public EditorPanelFixture {
protected:
    void SetUp() override {
        window_ = std::make_unique<BarePowerWindow>(kPowerWindow);
        window_->Create(nullptr, L"power", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        view_ = static_cast<CMpDevicePowerUI*>(FindControl(L"power"));
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // view_.
        ASSERT_NE(view_, nullptr);
    }

    // The array is a by-value parameter, so its data pointer holds only until Show returns.
    void Show(int deviceClass, std::array<std::uint8_t, 6> record) {
        view_->SetDeviceClass(deviceClass, 0);
        view_->SetPowerStatus(record.data(), record.size());
    }
    // The lookup result is used without a null check, so the name must exist in the window.
    bool Shown(std::wstring_view name) { return FindControl(name)->IsVisible(); }
    std::wstring Image(std::wstring_view name) { return FindControl(name)->GetBkImage(); }
    int Progress() { return Find<CProgressUI>(L"device_Power_progress", DUI_CTR_PROGRESS)->GetValue(); }

    CMpDevicePowerUI* view_ = nullptr;
};

TEST_F(MpDevicePowerTest, ChargeStates) {
    struct Case {
        std::uint8_t charge;
        bool levelShown;
        const wchar_t* batteryImage;
        const wchar_t* chargeImage;
    };
    // Only state 1 hides the level text and the progress bar and shows the status text in their
    // place. States 0 and 2 both show the level and differ in the charge image alone.
    const Case cases[] = {
        {0, true, L"file='power/power.png'", L"file='power/light.png'"},
        {1, false, L"file='power/powering_down.png'", L"file='power/powering_down.png'"},
        {2, true, L"file='power/power.png'", L"file='power/power.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charge);
        Show(2, {57, c.charge, 0, 0, 0, 0});
        // Level and text are set even while hidden: state 1 expects 57 and 57% as well.
        EXPECT_EQ(Progress(), 57);
        EXPECT_EQ(FindControl(L"device_power_value")->GetText(), L"57%");
        EXPECT_EQ(Shown(L"device_power_value"), c.levelShown);
        EXPECT_EQ(Shown(L"device_Power_progress"), c.levelShown);
        EXPECT_EQ(Shown(L"device_powering_status_text"), !c.levelShown);
        EXPECT_EQ(Image(L"device_power_status"), c.batteryImage);
        EXPECT_EQ(Image(L"device_powering_status"), c.chargeImage);
    }
    // An unknown charge state leaves the charge images as the link set them.
    Show(2, {40, 7, 0, 1, 0, 0});
    // No row above expects powering.png, so this image cannot be a leftover of the loop, whose
    // last case set power.png.
    EXPECT_EQ(Image(L"device_powering_status"), L"file='power/powering.png'");
    EXPECT_EQ(Image(L"device_power_status"), L"file='power/power.png'");
}

TEST_F(MpDevicePowerTest, LinkStates) {
    struct Case {
        int deviceClass;
        std::uint8_t wireless;
        const wchar_t* logo;
    };
    const Case cases[] = {
        {2, 1, L"file='power/WIFI_down.png'"},
        {2, 0, L"file='power/WIFI_normal.png'"},
        {10, 1, L"file='power/WIFI_down.png'"},
        {1, 1, L"file='power/WIFI_down.png'"},
        {1, 0, L"file='power/WIFI_normal.png'"},
    };
    for (const Case& c : cases) {
        // Packs both values into one number for the failure message: class 10 with link 1 gives
        // 101, class 2 with link 0 gives 20.
        SCOPED_TRACE(c.deviceClass * 10 + c.wireless);
        Show(c.deviceClass, {100, 2, 0, c.wireless, 0, 0});
        EXPECT_EQ(Shown(L"device_wuxian_logo_text"), c.wireless != 0);
        EXPECT_EQ(Shown(L"device_youxian_logo_text"), c.wireless == 0);
        EXPECT_EQ(Image(L"device_wuxian_logo"), c.logo);
    }
    // Only keyboards and mice change the logo; a headset shows the wireless text alone.
    FindControl(L"device_wuxian_logo")->SetBkImage(L"kept.png");
    // For class 2 a link byte of 1 sets WIFI_down.png. Finding the kept.png marker afterwards
    // shows that class 7 never wrote the image.
    Show(7, {50, 0, 0, 1, 0, 0});
    EXPECT_TRUE(Shown(L"device_wuxian_logo_text"));
    EXPECT_EQ(Image(L"device_wuxian_logo"), L"kept.png");
}

TEST_F(MpDevicePowerTest, ClassTenIsAMouse) {
    view_->SetDeviceClass(10, 4);
    // Class 10 is stored as 2, while the second argument is kept as given.
    EXPECT_EQ(view_->GetDeviceClass(), 2);
    EXPECT_EQ(view_->GetDeviceClassValue(), 4);
    EXPECT_EQ(view_->SetDeviceClass(3, 0), view_);
}

TEST_F(MpDevicePowerTest, PhoneTypesShowOnTheMousePadOnly) {
    struct Case {
        std::uint8_t phone;
        const wchar_t* tooltip;
    };
    // Bytes 1 to 3 have their own image; 9 and 0 both fall back to the no-device one.
    const Case cases[] = {{1, L"Phone_type_iphone"},
                          {2, L"Phone_type_samsung"},
                          {3, L"Phone_type_other"},
                          {9, L"Phone_type_no_device"},
                          {0, L"Phone_type_no_device"}};
    for (const Case& c : cases) {
        Show(3, {80, 0, 0, 0, 0, c.phone});
        CControlUI* phone = FindControl(L"device_phone_type");
        // The tooltip key is also the stem of the image file, so phone byte 1 expects
        // power/Phone_type_iphone.png.
        EXPECT_EQ(phone->GetBkImage(), L"file='power/" + std::wstring(c.tooltip) + L".png'");
    }
    FindControl(L"device_phone_type")->SetBkImage(L"kept.png");
    // The same phone byte that gave the iphone image on class 3 must leave the marker alone on
    // class 2.
    Show(2, {80, 0, 0, 0, 0, 1});
    EXPECT_EQ(Image(L"device_phone_type"), L"kept.png");
}

TEST_F(MpDevicePowerTest, AShortRecordReadsAsZerosWhereItEnds) {
    const std::uint8_t level[] = {33};
    view_->SetDeviceClass(2, 0);
    // The size is 1, so bytes 1 to 5 lie past the end and must count as 0 without being read from
    // memory.
    view_->SetPowerStatus(level, sizeof level);
    EXPECT_EQ(Progress(), 33);
    EXPECT_TRUE(Shown(L"device_youxian_logo_text")) << "byte 3 read as 0: cable";
    EXPECT_EQ(Image(L"device_powering_status"), L"file='power/light.png'") << "byte 1 read as 0";
    // A null pointer reads as an empty record even with a length of 6, so the level drops from 33
    // to 0.
    view_->SetPowerStatus(nullptr, 6);
    EXPECT_EQ(Progress(), 0);
}

TEST_F(MpDevicePowerTest, TheLayoutIsShownAndHidden) {
    view_->ShowPowerLayout(false);
    EXPECT_FALSE(Shown(L"device_power_Layout"));
    view_->ShowPowerLayout(true);
    EXPECT_TRUE(Shown(L"device_power_Layout"));
}

// The power view of a model with editions shows the one the mouse reports.
TEST_F(EditorPanelFixture, AModelsPowerViewShowsTheEditionTheMouseReports) {
    window_ = std::make_unique<PanelHostWindow>(
        L"<Window size=\"480,80\"><VerticalLayout><Include source=\"XML\\DeviceXml\\DevicePower_Quenta.xml\"/>"
        L"</VerticalLayout></Window>");
    window_->Create(nullptr, L"power", WS_POPUP | WS_VISIBLE, 0);
    driver_.Pump();
    // The cast gives null for a missing control and for one of another type, so the assertion
    // covers both.
    auto* view = dynamic_cast<CMpDevicePowerUI*>(FindControl(L"MpDevicePowerUI"));
    ASSERT_NE(view, nullptr);
    for (bool pro : {false, true}) {
        view->ShowModelVariant(pro);
        EXPECT_EQ(FindControl(L"device_powering_Pro")->IsVisible(), pro);
        EXPECT_EQ(FindControl(L"device_powering_Ultra")->IsVisible(), !pro);
    }
}

TEST_F(MpDevicePowerTest, ActivationReportsTheView) {
    // Drops the notes sent during set-up, so the comparison sees only what Activate sends.
    window_->notes.clear();
    EXPECT_TRUE(view_->Activate());
    EXPECT_EQ(window_->notes, std::vector<std::wstring>{L"selectchanged:power"});
}

TEST_F(MpDevicePowerTest, AViewWithoutItsControlsDoesNothing) {
    auto* bare = static_cast<CMpDevicePowerUI*>(FindControl(L"bare"));
    ASSERT_NE(bare, nullptr);
    // Charge state 1, link 1 and phone type 2 on class 3 ask for a change in each group of
    // controls, and none of them is there.
    const std::uint8_t record[] = {50, 1, 0, 1, 0, 2};
    bare->SetDeviceClass(3, 0);
    bare->SetPowerStatus(record, sizeof record);
    bare->ShowPowerLayout(false);
    bare->ShowModelVariant(false);
    // Reaching this line is the main check. It also shows that hiding the layout does not hide the
    // view itself.
    EXPECT_TRUE(bare->IsVisible());
}

}  // namespace
}  // namespace editors_test
