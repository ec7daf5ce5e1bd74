/*
 * Feeds JSON texts to Scenario::Parse and checks both ways out: a filled scenario, or a refusal
 * with a message. Each call gets a newly built catalog from Catalog(), because a device entry
 * names its model and the parser looks that name up there. The good text is read back through the
 * device list, the models and Find(). The bad ones sit in a table that pairs each text with a
 * piece of the expected message.
 */
#include <gtest/gtest.h>

#include <string>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"

namespace {

// Registration has to come before the parse: a model name that the catalog does not hold is
// refused as "unknown model".
devsim::ModelCatalog Catalog() {
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    return catalog;
}

}  // namespace

TEST(Scenario, ReadsIdsDescriptorsAndPluggedFlags) {
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Parse(R"({"devices": [
        {"name": "a", "model": "generic", "vendorId": "0x320F", "productId": 8841,
         "version": "0x0102", "interfaces": [{"number": 1, "descriptor": ["consumer:3", "vendor:4"]},
                                             {"number": "0x02", "descriptor": "hex:05 01 09 02 A1 01 C0"}]},
        {"name": "b", "model": "generic", "vendorId": 1, "productId": 2, "plugged": false}]})",
                                        Catalog(), scenario, error))
        << error;
    ASSERT_EQ(scenario.Devices().size(), 2u);
    const devsim::ScenarioDevice& a = scenario.Devices()[0];
    EXPECT_TRUE(a.pluggedAtStart);
    // Ids may be JSON numbers or hexadecimal strings: "0x320F" and 8841 both arrive as plain
    // integers.
    EXPECT_EQ(a.model->Identity().vendorId, 0x320F);
    EXPECT_EQ(a.model->Identity().productId, 8841);
    EXPECT_EQ(a.model->Identity().versionNumber, 0x0102);
    ASSERT_EQ(a.model->Interfaces().size(), 2u);
    EXPECT_EQ(a.model->Interfaces()[1].interfaceNumber, 2);
    EXPECT_EQ(a.model->Interfaces()[1].reportDescriptor.size(), 7u);
    // "plugged" may be left out, as for "a", and then counts as true; "b" sets it to false.
    EXPECT_FALSE(scenario.Devices()[1].pluggedAtStart);
    EXPECT_NE(scenario.Find("b"), nullptr);
    EXPECT_EQ(scenario.Find("c"), nullptr);
}

TEST(Scenario, BadScenariosAreRefusedWithTheirCause) {
    struct Bad {
        std::string json;
        const char* cause;
    };
    // The limits show in the values: 0x1FFFF is 131071, above the 65535 that 16 bits hold, and 0
    // is not accepted as a report id.
    const Bad cases[] = {
        {"not json", "not JSON"},
        // Nested past the reader's depth limit: refused, not thrown out of devsim.
        {"{\"devices\": " + std::string(1000, '[') + std::string(1000, ']') + "}", "not JSON"},
        {std::string(5000, '{'), "not JSON"},
        {R"({"devices": {}})", "\"devices\" list"},
        {R"([{"name": "a", "model": "generic"}])", "\"devices\" list"},
        {"7", "\"devices\" list"},
        {R"({"devices": [{"model": "generic"}]})", "\"name\""},
        {R"({"devices": [{"name": "a", "model": "robot"}]})", "unknown model"},
        {R"({"devices": [{"name": "a", "model": "generic", "vendorId": "0x1FFFF", "productId": 1}]})",
         "16-bit"},
        {R"({"devices": [{"name": "a", "model": "generic", "vendorId": 1, "productId": 1,
             "interfaces": [{"number": 0, "descriptor": "vendor:0"}]}]})",
         "report id"},
        {R"({"devices": [{"name": "a", "model": "generic", "vendorId": 1, "productId": 1,
             "interfaces": [{"number": 0, "descriptor": "hex:0G"}]}]})",
         "hexadecimal"},
        {R"({"devices": [{"name": "a", "model": "generic", "vendorId": 1, "productId": 1},
                         {"name": "a", "model": "generic", "vendorId": 1, "productId": 1}]})",
         "used twice"},
        {R"({"devices": [{"name": "a", "model": "generic", "vendorId": 1, "productId": 1,
             "plugged": "yes"}]})",
         "\"plugged\""},
    };
    for (const Bad& bad : cases) {
        devsim::Scenario scenario;
        std::string error;
        EXPECT_FALSE(devsim::Scenario::Parse(bad.json, Catalog(), scenario, error)) << bad.json;
        // A match anywhere in the message is enough, so the wording around the cause can change.
        EXPECT_NE(error.find(bad.cause), std::string::npos) << error;
    }
}
