// Each mouse's power view in the device bar is built from the power layout its row of the
// device-type table names, so a plugged mouse shows its own model's variant, on its cable and
// through its receiver: the shipped power layouts, the device manager and devsim mice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ondrel/device_io/DeviceTypeTable.h"
#include "tests/ondrel/device_io/DeviceManagerFixture.h"

namespace device_manager_test {
namespace {

// Only the Quenta's power layout adds a control of its own (the model's edition label).
constexpr const wchar_t* kModelLabel = L"device_powering_model_layout";

class PowerViewVariantTest : public DeviceManagerFixture {
protected:
    PowerViewVariantTest() {
        // The objects are made again with the shipped power layouts in place of the fixture's
        // plain ones.
        manager_->DestroyAllDevices();
        const std::filesystem::path shipped = std::filesystem::path(ONDREL_SKIN_DIR) / "XML" / "DeviceXml";
        for (const char* name : {"DevicePower_Pelta.xml", "DevicePower_Rastel.xml", "DevicePower_Sorvin.xml",
                                 "DevicePower_Quenta.xml"}) {
            std::filesystem::copy_file(shipped / name, skin_ / "XML" / "DeviceXml" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        manager_->CreateAllDevices();
    }

    CControlUI* PowerView(int entry) {
        return Tab(L"device_power_switch")->GetItemAt(Entry(entry)->GetPowerPageIndex());
    }
    static bool HasModelLabel(CControlUI* view) {
        return view && view->GetManager()->FindSubControlByName(view, kModelLabel) != nullptr;
    }
    // The power view the bar shows now.
    CControlUI* ShownPowerView() {
        CTabLayoutUI* tab = Tab(L"device_power_switch");
        return tab->GetItemAt(tab->GetCurSel());
    }
};

TEST_F(PowerViewVariantTest, EveryMouseRowGetsThePowerLayoutItsRowNames) {
    ASSERT_EQ(manager_->EntryCount(), 8);
    int quentaRows = 0;
    for (int entry = 1; entry < 8; ++entry) {  // entry n is the object of table row n
        const std::wstring layout = DeviceTypeTable()[static_cast<size_t>(entry)].powerPageLayout;
        const bool quenta = layout.find(L"DevicePower_Quenta.xml") != std::wstring::npos;
        quentaRows += quenta;
        EXPECT_EQ(HasModelLabel(PowerView(entry)), quenta) << "row " << entry;
    }
    EXPECT_EQ(quentaRows, 2) << "the wired 0x2289 and its 0x228A receiver";
    EXPECT_FALSE(HasModelLabel(PowerView(0))) << "the keyboard has the shared power view";
}

TEST_F(PowerViewVariantTest, APluggedMouseShowsItsModelsPowerView) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<devsim::DeviceModel>()> make;
        bool receiver;
        int entry;
        bool modelLabel;
    };
    const Case cases[] = {
        {"wired 0x2289", [] { return devsim::MakeWiredMouseModel(Mouse(0x2289)); }, false, 4, true},
        {"wired 0x225A", [] { return devsim::MakeWiredMouseModel(Mouse(0x225A)); }, false, 1, false},
        {"0x2289 through its 0x228A receiver",
         [] { return devsim::MakeReceiverModel(0x228A, 0x0100, Mouse(0x2289, 0)); }, true, 4, true},
        {"0x225A through its 0x225B receiver",
         [] { return devsim::MakeReceiverModel(0x225B, 0x0100, Mouse(0x225A, 0)); }, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = c.make();
        host_.Plug(model);
        Pass();
        if (c.receiver) {
            Advance(CDeviceManager::kReceiverPollFirstMs);  // the poll attaches
            Advance(CDeviceOptionUI::kConnectFirstMs);      // the link check shows the entry
        }
        ASSERT_EQ(ShownEntries(), std::vector<int>{c.entry});
        EXPECT_EQ(Entry(c.entry)->GetDevice()->CommandChannel().IsReceiverMode(), c.receiver);
        EXPECT_EQ(Tab(L"device_power_switch")->GetCurSel(), Entry(c.entry)->GetPowerPageIndex());
        EXPECT_EQ(HasModelLabel(ShownPowerView()), c.modelLabel);
        host_.Unplug(*model);
        Pass();
        EXPECT_TRUE(ShownEntries().empty());
    }
}

}  // namespace
}  // namespace device_manager_test
