// The command channel over the whole road other programs take: devsim serving a scenario's
// vendor products on a private socket, the emulator backend of the HID layer, the endpoint and
// the channel. Real time (the traffic crosses a socket), so only a few exchanges.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "tests/devsim/ServedDevsim.h"
#include "tests/ondrel/device_io/ChannelAttach.h"

namespace {

class ChannelOverEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(served_.IsServing()) << served_.Error();
        std::string error;
        devsim::ModelCatalog catalog;
        devsim::RegisterBuiltInModels(catalog);
        ASSERT_TRUE(devsim::Scenario::Parse(R"({"devices": [
            {"name": "mouse", "model": "vendor-mouse", "productId": "0x2289", "wirelessMode": 4},
            {"name": "dongle", "model": "vendor-receiver", "productId": "0x228A",
             "paired": "mouse",
             "faults": [{"fault": "status-fe", "command": "0x06", "skip": 1}]}]})",
                                            catalog, scenario_, error))
            << error;
        for (const auto& device : scenario_.Devices())
            ASSERT_NE(served_.Host()->Plug(device.model), 0u);
    }
    ServedDevsim served_;
    devsim::Scenario scenario_;
    std::unique_ptr<CHidCommandChannel> channel_ = std::make_unique<CHidCommandChannel>();
};

TEST_F(ChannelOverEmulator, TheReceiverReachesTheScenariosMouseAndItsFaults) {
    const std::wstring path = FindCollectionPath(0x228A);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(AttachChannel(*channel_, path, true));
    EXPECT_EQ(channel_->ReceiverEndpoint().Attributes().versionNumber, 0x110);
    EXPECT_TRUE(channel_->QueryLinkState());
    std::array<uint8_t, 36> info{};
    ASSERT_EQ(channel_->ReadDeviceInfo(info), 1);
    EXPECT_EQ(info[7], 4);  // the paired mouse's wireless mode
    const std::vector<uint8_t> settings = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    ASSERT_EQ(channel_->WriteProfile(settings, 12, 96), 1);
    std::vector<uint8_t> back(12);
    ASSERT_EQ(channel_->ReadProfile(back, 12, 96), 1);
    EXPECT_EQ(back, settings);
    EXPECT_EQ(channel_->WriteProfile(settings, 12, 96), -103);  // the scenario's fault
}

}  // namespace
