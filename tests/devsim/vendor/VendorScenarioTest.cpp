/*
 * Parses JSON scenarios against the catalog of built-in models and checks what comes out: product
 * ids, versions, pairing, battery and fault plans, or a refusal with a reason. No host is
 * involved: the models are never plugged, and their fault plans are driven by handing them answer
 * frames directly. Vendor fetches a model by its scenario name, and Request builds the frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/models/vendor/VendorProtocolModel.h"

namespace devsim {
namespace {

ModelCatalog Catalog() {
    ModelCatalog catalog;
    RegisterBuiltInModels(catalog);
    return catalog;
}

// Null both for a name the scenario lacks and for a model of another kind, so callers assert the
// result before using it.
std::shared_ptr<VendorProtocolModel> Vendor(const Scenario& scenario, const char* name) {
    const ScenarioDevice* device = scenario.Find(name);
    return device ? std::dynamic_pointer_cast<VendorProtocolModel>(device->model) : nullptr;
}

// Serves here as the answer given to a fault plan. Its status byte stays 0, so any other status
// must come from a fault.
VendorFrame Request(uint8_t command, uint8_t length, uint16_t offset) {
    VendorFrame f{};
    f[0] = kVendorReportId;
    f[kCommand] = command;
    f[kLength] = length;
    f[kOffsetLow] = static_cast<uint8_t>(offset);
    f[kOffsetHigh] = static_cast<uint8_t>(offset >> 8);
    SealSum(f);
    return f;
}

TEST(VendorScenario, BuildsTheProductsWithTheirOptionsFaultsAndPairing) {
    Scenario scenario;
    std::string error;
    // Ids, versions and commands are written as hex strings, small values as plain numbers.
    // "paired" takes either the name of another entry, whose mouse is then shared, or an object
    // describing a mouse of its own.
    ASSERT_TRUE(Scenario::Parse(R"({"devices": [
        {"name": "mouse", "model": "vendor-mouse", "productId": "0x225A", "firmware": "0x117",
         "battery": 40, "faults": [{"fault": "status-fe", "command": "0x06", "skip": 1}]},
        {"name": "dongle", "model": "vendor-receiver", "productId": "0x225B", "version": "0x10F",
         "paired": "mouse"},
        {"name": "lone", "model": "vendor-receiver", "productId": "0x2260", "inRange": false,
         "paired": {"productId": "0x226D", "wirelessMode": 2}},
        {"name": "kb", "model": "vendor-keyboard"},
        {"name": "pad", "model": "vendor-mousepad", "phoneType": 2, "unplugAfter": 5},
        {"name": "hs", "model": "vendor-headset", "plugged": false}]})",
                                Catalog(), scenario, error))
        << error;
    auto mouse = Vendor(scenario, "mouse");
    auto dongle = Vendor(scenario, "dongle");
    auto lone = Vendor(scenario, "lone");
    ASSERT_TRUE(mouse && dongle && lone && Vendor(scenario, "kb") && Vendor(scenario, "pad") &&
                Vendor(scenario, "hs"));
    EXPECT_EQ(mouse->Identity().productId, 0x225A);
    EXPECT_EQ(mouse->Identity().versionNumber, 0x117);  // the firmware version
    EXPECT_EQ(dongle->Identity().versionNumber, 0x10F);
    EXPECT_EQ(lone->Interfaces().front().interfaceNumber, 0);

    // The addresses are taken out of the callbacks to compare identity. They stay valid because
    // the scenario and the shared pointers above keep the models alive.
    VendorDevice* mouseDevice = nullptr;
    VendorDevice* pairedDevice = nullptr;
    mouse->WithDevice([&](VendorDevice& d) { mouseDevice = &d; });
    dongle->WithDevice([&](VendorDevice& d) { pairedDevice = &d; });
    EXPECT_EQ(mouseDevice, pairedDevice);  // one mouse, cable or radio
    EXPECT_EQ(mouseDevice->Power()[0], 40);
    // Starts true, so the check also fails if the callback never ran.
    bool loneLinked = true;
    lone->WithReceiver([&](VendorReceiver& r) { loneLinked = r.IsLinked(); });
    EXPECT_FALSE(loneLinked);

    // The fault of the entry: the second profile write answers 0xFE.
    std::vector<uint8_t> statuses;
    // With "skip" 1 and no count given, the first answer passes with status 0, the second gets
    // 0xFE, and the third passes again: the fault is used up after one hit.
    auto plan = [&](VendorFaultPlan& p) {
        const VendorFrame answer = Request(kOpWriteProfile, 1, 0);
        for (int i = 0; i < 3; ++i)
            statuses.push_back(p.Apply(kOpWriteProfile, answer, false)[0].frame[kStatus]);
    };
    mouse->WithFaultPlan(plan);
    EXPECT_EQ(statuses, (std::vector<uint8_t>{0, 0xFE, 0}));
}

TEST(VendorScenario, CutsRepliesShortAndUnplugsBeforeAReply) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(Scenario::Parse(R"({"devices": [{"name": "m", "model": "vendor-mouse", "faults": [
        {"fault": "short-reply", "command": "0x05", "shortBytes": 5},
        {"fault": "unplug-before-reply", "command": "0x06"}]}]})",
                                Catalog(), scenario, error))
        << error;
    auto mouse = Vendor(scenario, "m");
    ASSERT_TRUE(mouse);
    mouse->WithFaultPlan([](VendorFaultPlan& p) {
        // A short reply is still one entry in the result, only with fewer bytes to send. Using
        // at() turns an empty result into an exception that the test reports.
        EXPECT_EQ(p.Apply(kOpReadProfile, Request(kOpReadProfile, 1, 0), false).at(0).bytes, 5u);
        // An empty result means that no reply goes out. Apply must run before ShouldUnplug is
        // asked, since the fault takes effect when its command comes by.
        EXPECT_TRUE(p.Apply(kOpWriteProfile, Request(kOpWriteProfile, 1, 0), false).empty());
        EXPECT_TRUE(p.ShouldUnplug());
    });
}

TEST(VendorScenario, RefusesWrongEntriesWithAReason) {
    // One mistake each, in order: a receiver without a product id, pairing with a name that does
    // not exist, an unknown fault, a battery level of 300, faults given as an object instead of an
    // array, and a short reply of 64 bytes, which is as long as a whole report.
    const char* wrong[] = {
        R"({"devices": [{"name": "r", "model": "vendor-receiver"}]})",
        R"({"devices": [{"name": "r", "model": "vendor-receiver", "productId": "0x228A", "paired": "nobody"}]})",
        R"({"devices": [{"name": "m", "model": "vendor-mouse", "faults": [{"fault": "melt"}]}]})",
        R"({"devices": [{"name": "m", "model": "vendor-mouse", "battery": 300}]})",
        R"({"devices": [{"name": "m", "model": "vendor-mouse", "faults": {"fault": "no-reply"}}]})",
        R"({"devices": [{"name": "m", "model": "vendor-mouse", "faults": [{"fault": "short-reply", "shortBytes": 64}]}]})",
    };
    for (const char* json : wrong) {
        // New for every entry, so an error text left by an earlier one cannot satisfy the check.
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(Scenario::Parse(json, Catalog(), scenario, error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

}  // namespace
}  // namespace devsim
