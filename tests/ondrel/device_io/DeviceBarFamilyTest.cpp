// The device bar on devsim's family scenario, the devices the program is tried on: the
// keyboard, two wired mice, one of them paired with its receiver. Run with and without a keyboard page in the skin,
// since without it every entry sits one place before its table row.
#include <gtest/gtest.h>

#include "DeviceManagerFixture.h"
#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"

namespace device_manager_test {
namespace {

constexpr int kKeyboardCommandRow = 0;
constexpr int kMouse225ACommandRow = 4;
constexpr int kMouse2289CommandRow = 14;
constexpr int kReceiver228ACommandRow = 16;

class DeviceBarFamilyTest : public DeviceManagerFixture,
                            public ::testing::WithParamInterface<bool> {
protected:
    DeviceBarFamilyTest() : DeviceManagerFixture(GetParam()) {
        devsim::ModelCatalog catalog;
        devsim::RegisterBuiltInModels(catalog);
        std::string error;
        loaded_ = devsim::Scenario::Load(std::filesystem::path(DEVSIM_SCENARIO_DIR) / "family.json",
                                         catalog, family_, error);
        EXPECT_TRUE(loaded_) << error;
    }

    // Plugs the scenario's devices as devsim starts them, lets the capture thread list them
    // and the receiver poll and the entries' checks settle.
    void Start() {
        for (const devsim::ScenarioDevice& device : family_.Devices()) {
            if (device.pluggedAtStart) {
                host_.Plug(device.model);
            }
        }
        Settle();
    }
    void Settle() {
        Pass();
        Advance(CDeviceOptionUI::kLinkPollFirstMs + CDeviceOptionUI::kLinkPollMs);
    }
    devsim::DeviceModel& Named(const char* name) { return *family_.Find(name)->model; }

    // The entry whose device stands for the interface row (-1: none).
    int EntryOfRow(int row) {
        for (int i = 0; i < manager_->EntryCount(); ++i) {
            if (Device(i) && Device(i)->GetDeviceSlot() == slots_.Get(row)) {
                return i;
            }
        }
        return -1;
    }

    bool loaded_ = false;
    devsim::Scenario family_;
};

TEST_P(DeviceBarFamilyTest, CableUnpluggedAndBackKeepsOneEntryForThePairedMouse) {
    ASSERT_TRUE(loaded_);
    const int mouse = EntryOfRow(kMouse2289CommandRow);
    const int other = EntryOfRow(kMouse225ACommandRow);
    const int receiverOwn = EntryOfRow(kReceiver228ACommandRow);
    ASSERT_GE(mouse, 0);
    ASSERT_GE(other, 0);
    ASSERT_GE(receiverOwn, 0);
    // Table order: the keyboard (when the skin has its page), then 0x225A before 0x2289.
    std::vector<int> bar{other, mouse};
    const int keyboard = EntryOfRow(kKeyboardCommandRow);
    if (GetParam()) {
        ASSERT_GE(keyboard, 0);
        bar.insert(bar.begin(), keyboard);
    } else {
        EXPECT_EQ(keyboard, -1);
    }
    CHidCommandChannel& channel = Device(mouse)->CommandChannel();

    Start();
    EXPECT_EQ(ShownEntries(), bar);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.IsReceiverMode());
    manager_->ShowDeviceEntry(mouse, true, true);
    ASSERT_EQ(SelectedEntry(), mouse);

    // The cable goes: the receiver carries the same mouse, in the same entry.
    host_.Unplug(Named("mouse"));
    Settle();
    EXPECT_EQ(ShownEntries(), bar) << "the receiver's own entry stays hidden";
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(channel.IsReceiverMode());
    EXPECT_EQ(SelectedEntry(), mouse);
    EXPECT_EQ(manager_->GetCurrentDevice(), Device(mouse));

    // The cable comes back and takes over again, and says so for the mouse's own entry.
    window_->linkMessages.clear();
    host_.Plug(family_.Find("mouse")->model);
    Settle();
    ASSERT_FALSE(window_->linkMessages.empty());
    EXPECT_EQ(window_->linkMessages.front(),
              (std::pair<WPARAM, LPARAM>{static_cast<WPARAM>(mouse), 1}));
    EXPECT_EQ(ShownEntries(), bar);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.IsReceiverMode());
    EXPECT_EQ(SelectedEntry(), mouse);
    EXPECT_FALSE(Device(receiverOwn)->CommandChannel().IsOpen());

    // Without the receiver nothing changes for the wired mouse; without the cable too, it goes.
    host_.Unplug(Named("receiver"));
    Settle();
    EXPECT_EQ(ShownEntries(), bar);
    host_.Unplug(Named("mouse"));
    Settle();
    std::vector<int> rest{other};
    if (GetParam()) {
        rest.insert(rest.begin(), keyboard);
    }
    EXPECT_EQ(ShownEntries(), rest);
    EXPECT_EQ(SelectedEntry(), rest.front());
}

INSTANTIATE_TEST_SUITE_P(KeyboardPage, DeviceBarFamilyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shipped" : "Missing";
                         });

}  // namespace
}  // namespace device_manager_test
