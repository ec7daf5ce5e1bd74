// The main window's own state in the real window: the update rows the settings window lists
// and the version labels of a page of kind 4, and the pointer resting over a window that is
// not active.

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/hid/HidBackend.h"
#include "tests/ondrel/shell/MainWndOnXvfb.h"
#include "tests/platform/ui/display/ForeignXWindow.h"

namespace shell_display_test {
namespace {

using platform::ui::test::ForeignXWindow;

class WindowStateOnXvfbTest : public MainWndOnXvfb {
protected:
    // Makes the page of a mouse current by a click on its device-bar entry.
    void ChooseMouse(const std::function<bool(CTessaronMouseDevice&)>& which) {
        CTessaronMouseDevice* page = nullptr;
        ASSERT_TRUE(Pump([&] {
            for (CTessaronUSBDevice* device : window_->MouseDevices()) {
                auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device);
                int entry = -1;
                if (mouse && which(*mouse) && window_->DeviceManager()->EntryOf(mouse, &entry) &&
                    window_->DeviceManager()->EntryAt(entry)->IsShown()) {
                    page = mouse;
                }
            }
            return page != nullptr;
        })) << "no such mouse came up";
        int entry = -1;
        ASSERT_TRUE(Click(window_->DeviceManager()->EntryOf(page, &entry)));
        ASSERT_TRUE(Pump([&] { return window_->GetCurrentDevice() == page; }));
    }

    // Opens the settings window with its button, reads the old revision of each update row it
    // lists, in row order, and closes it.
    void ReadListedRevisions(std::vector<std::wstring>& revisions) {
        WhenShown(L"SetWnd", [&](HWND shown, CPaintManagerUI& manager) {
            auto* list = dynamic_cast<CListUI*>(manager.FindControl(L"device_update_list_info"));
            for (int i = 0; list && i < list->GetCount(); ++i) {
                auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
                CControlUI* old = row ? manager.FindSubControlByName(row, L"OldRev") : nullptr;
                revisions.push_back(old ? old->GetText() : L"?");
            }
            ClickIn(shown, manager.FindControl(L"closebtn"));
        });
        ASSERT_TRUE(Click(Manager().FindControl(L"setbtn")));
        ASSERT_TRUE(Pump([&] { return !revisions.empty() && window_->m_hSettingsWnd == nullptr; }))
            << "the settings window did not come up and close";
    }
};

TEST_F(WindowStateOnXvfbTest, TheUpdateRowsListAMouseWithoutAUsableVersionAndAKind4PageShowsItsVersion) {
    // The model with a page of kind 4, and a mouse that reports the version number kept for
    // "no usable version".
    mice_ = {MouseToPlug{}, MouseToPlug{0x225A, 0xCE54, 0x3950}};
    ASSERT_NO_FATAL_FAILURE(Start());
    // The language applied at start builds the rows, one per catalogue row.
    EXPECT_EQ(window_->UpdateRows().size(), 8u);
    ASSERT_NO_FATAL_FAILURE(ChooseMouse([](CTessaronMouseDevice& mouse) { return mouse.GetPageKind() == 4; }));

    // The settings window lists the rows it is given.
    std::vector<std::wstring> revisions;
    ASSERT_NO_FATAL_FAILURE(ReadListedRevisions(revisions));
    EXPECT_NE(std::find(revisions.begin(), revisions.end(), L"V0209"), revisions.end());
    EXPECT_NE(std::find(revisions.begin(), revisions.end(), L"V0000"), revisions.end())
        << "the mouse without a usable version was left out";
    // The page of kind 4 names its version as the rows have it.
    EXPECT_EQ(Find(L"version_id")->GetText(), L"V0209");
}

TEST_F(WindowStateOnXvfbTest, EachUpdateRowShowsTheVersionOfTheDeviceOfItsBarEntry) {
    // Every entry of the bar has a catalogue row: the keyboard's entry comes first, the mouse's
    // further on; each row must show the version of its own entry's device.
    keyboard_ = std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0));
    keyboard_->DeviceInfo()[18] = 0x31;  // firmware 0x0131, the keyboard's HID version number
    keyboard_->DeviceInfo()[19] = 0x01;
    ASSERT_NO_FATAL_FAILURE(Start());
    CDeviceManager& devices = *window_->DeviceManager();
    // The entry of a shown device of the list, or -1.
    const auto shownEntry = [&](const std::vector<CTessaronUSBDevice*>& pages) {
        for (CTessaronUSBDevice* page : pages) {
            int entry = -1;
            if (devices.EntryOf(page, &entry) && devices.EntryAt(entry)->IsShown()) {
                return entry;
            }
        }
        return -1;
    };
    int keyboardEntry = -1, mouseEntry = -1;
    ASSERT_TRUE(Pump([&] {
        keyboardEntry = shownEntry(window_->KeyboardDevices());
        mouseEntry = shownEntry(window_->MouseDevices());
        return keyboardEntry >= 0 && mouseEntry >= 0;
    })) << "the keyboard and the mouse never both had an entry";
    EXPECT_EQ(devices.EntryCount(), 8);
    EXPECT_EQ(keyboardEntry, 0) << "the device table puts the keyboard first";

    std::vector<std::wstring> revisions;
    ASSERT_NO_FATAL_FAILURE(ReadListedRevisions(revisions));
    // Row k holds the version of entry k's device; rows of entries without a device hold none
    // (the last row is the program's own, with the version installed).
    const std::vector<DriverCatalogEntry>& rows = window_->UpdateRows();
    ASSERT_EQ(rows.size(), 8u);
    std::vector<int32_t> versions;
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        versions.push_back(rows[k].versionNumber);
    }
    std::vector<int32_t> expected(7, 0);
    expected[static_cast<size_t>(keyboardEntry)] = 0x131;
    expected[static_cast<size_t>(mouseEntry)] = 0x209;
    EXPECT_EQ(versions, expected);
    // The window lists the rows with a version, in row order.
    ASSERT_GE(revisions.size(), 2u);
    EXPECT_EQ(std::vector<std::wstring>(revisions.begin(), revisions.begin() + 2),
              (std::vector<std::wstring>{L"V0131", L"V0209"}));
}

TEST_F(WindowStateOnXvfbTest, ThePointerRestingOverTheWindowWhileAnotherHasTheFocusTellsThePages) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Another program's window, beside ours, has the focus.
    RECT place{};
    GetWindowRect(window_->GetHWND(), &place);
    ForeignXWindow other(server_->DisplayName(), 0, 0, 100, 100);
    ASSERT_TRUE(other.IsOpen());
    ASSERT_TRUE(Pump([&] { return other.IsMapped(); }));
    ASSERT_TRUE(platform::ui::test::PointAt(*server_, other));
    other.Focus();
    ASSERT_TRUE(Pump([&] { return window_->GetWindowActiveFlag() == 0 && window_->GetActiveOrHoveredFlag() == 0; }));

    // The pointer comes to rest over our window: it counts as in use.
    ASSERT_TRUE(MoveTo(window_->GetHWND(), POINT{place.Width() / 2, place.Height() - 12}));
    EXPECT_TRUE(Pump([&] { return window_->GetActiveOrHoveredFlag() == 1; }));
    EXPECT_EQ(window_->GetWindowActiveFlag(), 0);
    // And no longer once it has left.
    ASSERT_TRUE(platform::ui::test::PointAt(*server_, other));
    EXPECT_TRUE(Pump([&] { return window_->GetActiveOrHoveredFlag() == 0; }));
}

// A HID backend whose listing holds its caller until the test lets it go: a capture pass
// that outlasts the window's stop bound.
class HeldListingBackend final : public platform::hid::IHidBackend {
public:
    platform::Event entered{platform::Event::Reset::Manual};
    platform::Event release{platform::Event::Reset::Manual};
    std::string_view Name() const override { return "held listing"; }
    bool ListInterfaces(std::vector<platform::hid::HidInterfaceRecord>& out) override {
        entered.Set();
        release.Wait(platform::kInfinite);
        out.clear();
        return true;
    }
    bool DescribeInterface(std::string_view, platform::hid::HidInterfaceRecord&) override { return false; }
    std::unique_ptr<platform::hid::IHidTransport> OpenInterface(const platform::hid::HidInterfaceRecord&,
                                                                platform::hid::HidAccess, bool) override {
        return nullptr;
    }
};

TEST_F(WindowStateOnXvfbTest, AWorkerPastItsStopBoundEndsOnWhatTheWindowKeptForIt) {
    auto backend = std::make_shared<HeldListingBackend>();
    platform::hid::ScopedHidBackendOverride hid(backend);
    platform::ScopedDebugCapture debug;
    ASSERT_NO_FATAL_FAILURE(CreateWindow());
    ASSERT_TRUE(Pump([&] { return backend->entered.IsSet(); })) << "the capture thread never listed";
    // The window goes while its capture thread is held in the listing past the 1 s bound.
    window_.reset();
    EXPECT_NE(debug.Joined().find("所有对象处于非激发状态，超时"), std::string::npos);
    // Let go, the thread finishes its pass (the slot vector, its own object) and ends.
    backend->release.Set();
    EXPECT_TRUE(platform::ui::test::WaitFor(
        [&] { return debug.Joined().find("抓取设备线程设定退出") != std::string::npos; }, 30000))
        << "the capture thread did not end";
}

}  // namespace
}  // namespace shell_display_test
