#include <gtest/gtest.h>

#include "DeviceManagerFixture.h"
#include "devsim/models/vendor/VendorReceiver.h"

namespace device_manager_test {
namespace {

class DeviceManagerTest : public DeviceManagerFixture {};

TEST_F(DeviceManagerTest, StartMakesOneHiddenEntryPerDeviceTypeWithAnInterfaceRow) {
    // The keyboard, the four wired mice and the three receivers' mice; the pad and the
    // headset have no interface row and so no object.
    ASSERT_EQ(manager_->EntryCount(), 8);
    EXPECT_EQ(manager_->Keyboards().size(), 1u);
    EXPECT_EQ(manager_->Mice().size(), 7u);
    EXPECT_TRUE(manager_->Pads().empty());
    EXPECT_TRUE(manager_->Headsets().empty());
    EXPECT_EQ(Tab(L"device_switch")->GetCount(), 8);
    EXPECT_EQ(Tab(L"device_power_switch")->GetCount(), 8);
    EXPECT_TRUE(ShownEntries().empty());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Entry(i)->GetDevicePageIndex(), i);
        EXPECT_EQ(Entry(i)->GetPowerPageIndex(), i);
        EXPECT_EQ(Entry(i)->GetDevice()->GetTableIndex(), i) << "table index is the entry index";
    }
    EXPECT_EQ(Entry(0)->GetDeviceKind(), 1);
    EXPECT_EQ(Entry(5)->GetDeviceKind(), 2) << "a receiver's mouse is shown as a mouse";
    // With nothing shown the current device is the last entry's, as the shell expects.
    EXPECT_EQ(manager_->GetCurrentDevice(), Entry(7)->GetDevice());
}

TEST_F(DeviceManagerTest, EachWiredProductShowsItsOwnEntryWhilePluggedIn) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<devsim::DeviceModel>()> make;
        int entry;
        int commandSlot;
    };
    const Case cases[] = {
        {"keyboard", [] { return devsim::MakeKeyboardModel(std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0))); }, 0, 0},
        {"mouse 225A", [] { return devsim::MakeWiredMouseModel(Mouse(0x225A)); }, 1, 4},
        {"mouse 226D", [] { return devsim::MakeWiredMouseModel(Mouse(0x226D)); }, 2, 8},
        {"mouse 2271", [] { return devsim::MakeWiredMouseModel(Mouse(0x2271)); }, 3, 12},
        {"mouse 2289", [] { return devsim::MakeWiredMouseModel(Mouse(0x2289)); }, 4, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = c.make();
        host_.Plug(model);
        Pass();
        EXPECT_EQ(ShownEntries(), std::vector<int>{c.entry});
        EXPECT_EQ(SelectedEntry(), c.entry) << "the first shown entry is selected";
        EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), c.entry);
        EXPECT_FALSE(NoDeviceShown());
        CTessaronUSBDevice* device = Entry(c.entry)->GetDevice();
        EXPECT_EQ(manager_->GetCurrentDevice(), device);
        EXPECT_TRUE(device->CommandChannel().IsOpen());
        EXPECT_FALSE(device->CommandChannel().IsReceiverMode());
        EXPECT_TRUE(device->InputChannel().IsOpen()) << "the input interface is opened too";
        EXPECT_EQ(device->GetDeviceSlot(), slots_.Get(c.commandSlot));

        host_.Unplug(*model);
        Pass();
        EXPECT_TRUE(ShownEntries().empty());
        EXPECT_FALSE(device->CommandChannel().IsOpen());
        EXPECT_FALSE(device->InputChannel().IsOpen());
        EXPECT_TRUE(NoDeviceShown());
        EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 0);
        EXPECT_EQ(Tab(L"device_power_switch")->GetCurSel(), 0);
    }
    EXPECT_EQ(manager_->EntryCount(), 8) << "objects stay for the life of the window";
}

}  // namespace
}  // namespace device_manager_test
