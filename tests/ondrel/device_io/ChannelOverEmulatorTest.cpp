// The command channel over the whole road other programs take: devsim serving a scenario's
// vendor products on a private socket, the emulator backend of the HID layer, the endpoint and
// the channel. Real time (the traffic crosses a socket), so only a few exchanges.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/SocketServer.h"
#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "platform/hid/EmulatorBackend.h"

namespace fs = std::filesystem;

namespace {

class ChannelOverEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "devsim-channel-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        host_ = std::make_shared<devsim::DeviceHost>();
        server_ = std::make_unique<devsim::SocketServer>(host_);
        std::string error;
        ASSERT_TRUE(server_->Start(folder_ / "devsim.sock", error)) << error;
        installed_ = std::make_unique<platform::hid::ScopedHidBackendOverride>(
            std::make_shared<platform::hid::EmulatorBackend>(folder_ / "devsim.sock"));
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
            ASSERT_NE(host_->Plug(device.model), 0u);
    }
    void TearDown() override {
        channel_.reset();
        installed_.reset();
        server_->Stop();
        host_->UnplugAll();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::wstring VendorPath(uint16_t pid) {
        CHidEndpoint lister;
        std::wstring found;
        if (lister.BeginEnumeration()) {
            while (const wchar_t* path = lister.NextInterfacePath()) {
                if (ParsePidFromPath(path) == pid && ParseCollectionFromPath(path) == 4 &&
                    ParseInterfaceFromPath(path) == 1) {
                    found = path;
                }
            }
        }
        return found;
    }

    fs::path folder_;
    std::shared_ptr<devsim::DeviceHost> host_;
    std::unique_ptr<devsim::SocketServer> server_;
    std::unique_ptr<platform::hid::ScopedHidBackendOverride> installed_;
    devsim::Scenario scenario_;
    std::unique_ptr<CHidCommandChannel> channel_ = std::make_unique<CHidCommandChannel>();
};

TEST_F(ChannelOverEmulator, TheReceiverReachesTheScenariosMouseAndItsFaults) {
    const std::wstring path = VendorPath(0x228A);
    ASSERT_FALSE(path.empty());
    {
        platform::ScopedLock transport(channel_->TransportLock());
        ASSERT_EQ(channel_->ReceiverEndpoint().Open(path.c_str(), 1, 1, 1, 0), 1);
    }
    EXPECT_EQ(channel_->ReceiverEndpoint().Attributes().versionNumber, 0x110);
    channel_->SetOpen(1);
    channel_->SetLinkMode(2);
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
