/*
 * Checks the reports a vendor device sends without being asked, from their text form to the bytes
 * a HID reader gets. ParseUnaskedReport turns a text into 16-bit codes, and the model sends each
 * code as an input report on its consumer collection, as report id 3, low byte, high byte. The
 * tests trigger this in three ways: by a direct call on the model, by a schedule in the scenario
 * that runs on a virtual clock, and by a request over the control socket. A device must be plugged
 * in before it can send.
 */
#include "devsim/models/vendor/UnaskedReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/ScenarioControl.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/SocketServer.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "platform/base/Clock.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/EmulatorProtocol.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"

using namespace platform::hid;

namespace {

TEST(UnaskedReports, TextsStandForTheirCodes) {
    struct Case {
        const char* text;
        // A list, because "key" makes two reports: the code for the press and 0 for the release.
        std::vector<uint16_t> codes;
    };
    // A profile code is 0x1000 plus the profile in the low four bits. A stage adds 0x100 and sits
    // in the next four bits: profile 2 with stage 5 gives 0x1000 + 0x100 + 0x50 + 2 = 0x1152.
    const Case cases[] = {{"sync", {0x401}},
                          {"sync2", {0x402}},
                          {"fade", {0x403}},
                          {"profile:3", {0x1003}},
                          {"profile:2:stage:5", {0x1152}},
                          {"press:0xE9", {0xE9}},
                          {"release", {0}},
                          {"key:233", {0xE9, 0}},
                          {"code:0x1FFF", {0x1FFF}}};
    for (const Case& c : cases) {
        std::vector<uint16_t> codes;
        std::string error;
        EXPECT_TRUE(devsim::ParseUnaskedReport(c.text, codes, error)) << c.text << ": " << error;
        EXPECT_EQ(codes, c.codes) << c.text;
    }
    // The texts are case-sensitive and must match to their end. Profile 16 does not fit in four
    // bits, and 0x2000 is one above the highest code accepted in the table above.
    for (const char* bad : {"", "Sync", "profile:16", "profile:1:stage", "key:0x2000", "code:",
                            "press:12x", "sync:1", "profile:1:level:2"}) {
        std::vector<uint16_t> codes;
        std::string error;
        EXPECT_FALSE(devsim::ParseUnaskedReport(bad, codes, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// The path of the consumer collection (usage page 0x0C) of the listed interfaces.
std::string ConsumerPath() {
    std::vector<HidInterfaceInfo> infos;
    if (!ListHidInterfaces(infos)) {
        return {};
    }
    for (const HidInterfaceInfo& info : infos) {
        // The first match wins, so a test should plug in just one device with a consumer
        // collection.
        if (info.usagePage == 0x0C) {
            return info.path;
        }
    }
    // A failed listing and a listing without such a collection both end in an empty path.
    return {};
}

// Reads one input report, cut to the bytes that arrived. A timeout and any other failure both give
// an empty vector, which lets a test use a timeout of 0 to check that nothing is waiting.
std::vector<uint8_t> ReadReport(HidDevice& device, int timeoutMs) {
    std::vector<uint8_t> buffer(device.Caps().inputReportByteLength);
    size_t read = 0;
    if (device.Read(buffer, read, timeoutMs) != HidTransferStatus::Success) {
        return {};
    }
    buffer.resize(read);
    return buffer;
}

TEST(UnaskedReports, TheMouseSendsThemOnItsConsumerCollection) {
    devsim::ScopedInProcessHost host;
    auto model = devsim::MakeWiredMouseModel(
        std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950)));
    std::string error;
    EXPECT_FALSE(model->SendUnaskedReport("sync", error));  // not plugged in yet
    host.Plug(model);
    auto consumer = HidDevice::Open(ConsumerPath(), HidAccess::ReadWrite);
    ASSERT_TRUE(consumer);
    ASSERT_TRUE(model->SendUnaskedReport("key:0xE9", error)) << error;
    ASSERT_TRUE(model->SendUnaskedReport("profile:1:stage:2", error)) << error;
    // Both sends are done before the first read, so three reports are queued and must come out in
    // the order sent: press, release, profile.
    EXPECT_EQ(ReadReport(*consumer, 1000), (std::vector<uint8_t>{3, 0xE9, 0}));
    EXPECT_EQ(ReadReport(*consumer, 1000), (std::vector<uint8_t>{3, 0, 0}));
    // Profile 1 with stage 2 is 0x1121, sent low byte first.
    EXPECT_EQ(ReadReport(*consumer, 1000), (std::vector<uint8_t>{3, 0x21, 0x11}));
    // The descriptor declares every code we send, so the HID layer decodes them.
    uint16_t usages[4] = {};
    // Goes in as the room in the array and comes back as the number of usages found.
    uint32_t count = 4;
    const std::vector<uint8_t> report = {3, 0x02, 0x04};
    EXPECT_EQ(consumer->PreparsedData()->GetUsages(HidReportType::Input, 0x0C, 0, usages, count,
                                                    report),
              HidPStatus::Success);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(usages[0], 0x402);
}

TEST(UnaskedReports, AScenarioEntrySendsItsScheduleAfterEachPlugIn) {
    // The override is in place before the plug-in, so the schedule runs on this clock. The host is
    // declared later and therefore goes away first, while the clock still exists.
    platform::VirtualClock clock(5000);
    platform::ScopedClockOverride useClock(clock);
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    // The entries are listed out of time order on purpose: "fade" at 200 ms must arrive before
    // "sync2" at 500 ms.
    ASSERT_TRUE(devsim::Scenario::Parse(
        R"({"devices": [{"name": "mouse", "model": "vendor-mouse",
             "unasked": [{"afterMs": 500, "report": "sync2"}, {"afterMs": 200, "report": "fade"}]}]})",
        catalog, scenario, error))
        << error;
    devsim::ScopedInProcessHost host;
    host.Plug(scenario.Devices()[0].model);
    auto consumer = HidDevice::Open(ConsumerPath(), HidAccess::ReadWrite);
    ASSERT_TRUE(consumer);
    // Time may move only once the sender waits on the clock; advancing earlier would race with it.
    while (clock.WaiterCount() == 0) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(ReadReport(*consumer, 0).empty());
    // The clock goes from 5000 to 5200, which makes the 200 ms entry due but not the 500 ms one.
    clock.Advance(200);
    EXPECT_EQ(ReadReport(*consumer, platform::kInfinite), (std::vector<uint8_t>{3, 0x03, 0x04}));
    while (clock.WaiterCount() == 0) {
        std::this_thread::yield();
    }
    // 200 + 300 reaches the 500 ms entry, so delays count from the plug-in and not from the
    // previous report.
    clock.Advance(300);
    EXPECT_EQ(ReadReport(*consumer, platform::kInfinite), (std::vector<uint8_t>{3, 0x02, 0x04}));

    for (const char* bad :
         {R"({"devices": [{"name": "m", "model": "vendor-mouse", "unasked": {}}]})",
          R"({"devices": [{"name": "m", "model": "vendor-mouse", "unasked": [{"afterMs": 1}]}]})",
          R"({"devices": [{"name": "m", "model": "vendor-mouse", "unasked": [{"report": "x"}]}]})"}) {
        devsim::Scenario refused;
        EXPECT_FALSE(devsim::Scenario::Parse(bad, catalog, refused, error)) << bad;
    }
}

// What "devsim report NAME REPORT" sends, answered by a served scenario.
TEST(UnaskedReports, TheControlSocketTriggersAReportByDeviceName) {
    // mkdtemp replaces the X characters in place, so from the next line on the string holds the
    // real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "devsim-report-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path socket = std::filesystem::path(pattern) / "devsim.sock";
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Parse(
        R"({"devices": [{"name": "mouse", "model": "vendor-mouse"}, {"name": "gen", "model": "generic", "vendorId": 1, "productId": 2}]})",
        catalog, scenario, error))
        << error;
    auto host = std::make_shared<devsim::DeviceHost>();
    {
        // The scenario is moved in and must not be used afterwards. The server keeps a pointer to
        // this object, so it is declared first and outlives the server.
        devsim::ScenarioControl control(host, std::move(scenario));
        control.PlugAtStart();
        devsim::SocketServer server(host, &control);
        ASSERT_TRUE(server.Start(socket, error)) << error;
        ScopedHidBackendOverride backend(std::make_shared<EmulatorBackend>(socket));
        auto consumer = HidDevice::Open(ConsumerPath(), HidAccess::ReadWrite);
        ASSERT_TRUE(consumer);

        // Sends one request on a new connection. The text is the device name, a line feed and the
        // report. In the reply, a first byte of 0 means success and the rest is the message; no
        // answer counts as false.
        auto ask = [&](const std::string& text, std::string& message) {
            const int fd = emulator::ConnectSocket(socket.string());
            EXPECT_GE(fd, 0);
            emulator::Frame reply;
            EXPECT_TRUE(emulator::SendFrame(
                fd, emulator::FrameType::ReportRequest, 1,
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
            const bool answered =
                emulator::ReceiveFrame(fd, reply, emulator::kRequestTimeoutMs) ==
                    emulator::ReceiveResult::Frame &&
                !reply.payload.empty();
            close(fd);
            message.assign(reply.payload.begin() + (answered ? 1 : 0), reply.payload.end());
            return answered && reply.payload[0] == 0;
        };
        std::string message;
        EXPECT_TRUE(ask("mouse\nsync", message)) << message;
        EXPECT_EQ(ReadReport(*consumer, 2000), (std::vector<uint8_t>{3, 0x01, 0x04}));
        // The refusals in turn: an unknown report text, an unknown device name, a model without
        // unasked reports, and a request without the line feed.
        EXPECT_FALSE(ask("mouse\nnonsense", message));
        EXPECT_FALSE(ask("nobody\nsync", message));
        EXPECT_FALSE(ask("gen\nsync", message));
        EXPECT_FALSE(ask("mouse sync", message));
        // The handle is closed while the server it talks through is still running.
        consumer.reset();
        server.Stop();
    }
    host->UnplugAll();
    std::filesystem::remove_all(pattern);
}

}  // namespace
