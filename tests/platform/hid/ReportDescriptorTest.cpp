/*
 * Checks the report descriptor parser and the decoding built on its result. ParseReportDescriptor
 * turns bytes into a HidReportDescriptor, and a HidPreparsedData made from one of its collections
 * then answers questions about caps, usages and values. The table in Cases() takes several devices
 * down that whole path, while the other tests look at list lengths, error codes, refused input and
 * bit offsets. Reports carry their id in byte 0, or a zero if the descriptor uses no ids, so
 * report lengths count that byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devsim/ReportDescriptors.h"
#include "platform/hid/HidPreparsedData.h"
#include "platform/hid/ReportDescriptorParser.h"

using namespace platform::hid;

namespace {

// What one top-level collection must report as its caps. Cases() fills the fields by position, so
// their order must not change. Lengths are in bytes, and 0 means that the collection has no report
// of that type.
struct CollectionExpectation {
    uint16_t usagePage, usage;
    uint16_t inputLength, outputLength, featureLength;
    uint16_t inputButtonCaps, inputValueCaps, outputButtonCaps, outputValueCaps;
};

// An input report and the usages of one page that are on in it.
struct UsageSample {
    size_t collection;  // index into the parsed collections
    std::vector<uint8_t> report;
    uint16_t usagePage;
    // Compared as a list, so the order counts: for the keyboard the modifier bits come before the
    // keys of the array.
    std::vector<uint16_t> usagesOn;
};

// One input value read in both ways. The raw form is the field's bits as they stand, the scaled
// form takes the sign into account: 0xF0 in an 8-bit signed field is 240 raw and -16 scaled.
struct ValueSample {
    size_t collection;
    std::vector<uint8_t> report;
    uint16_t usagePage, usage;
    uint32_t raw;
    int32_t scaled;
};

// One row of the table. `usages` and `values` may be empty, which skips that part of the test.
struct DescriptorCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<CollectionExpectation> collections;
    std::vector<UsageSample> usages;
    std::vector<ValueSample> values;
};

// Pads the head with zeros up to `length`: Report({4, 0xAB}, 64) is the id 4, the byte 0xAB and 62
// zeros. A head longer than `length` would be cut.
std::vector<uint8_t> Report(std::initializer_list<uint8_t> head, size_t length) {
    std::vector<uint8_t> report(head);
    report.resize(length, 0);
    return report;
}

std::vector<DescriptorCase> Cases() {
    // Mouse: button byte 0x05 is binary 101, so buttons 1 and 3 are on. Keyboard: modifier byte
    // 0x02 has bit 1 set, which is usage 0xE0 + 1 = 0xE1; a reserved byte follows, then the six
    // key slots, where zeros count as no key. Consumer control: the usage is 16 bits with the low
    // byte first, so E9 00 is 0xE9.
    return {
        {"boot mouse",
         devsim::BootMouseDescriptor(),
         {{0x01, 0x02, 5, 0, 0, 1, 3, 0, 0}},
         {{0, {0, 0x05, 0x10, 0xF0, 0x01}, 0x09, {1, 3}}},
         {{0, {0, 0x05, 0x10, 0xF0, 0x01}, 0x01, 0x30, 0x10, 16},
          {0, {0, 0x05, 0x10, 0xF0, 0x01}, 0x01, 0x31, 0xF0, -16},
          {0, {0, 0x05, 0x10, 0xF0, 0x01}, 0x01, 0x38, 0x01, 1}}},
        {"keyboard with LED output",
         devsim::BootKeyboardDescriptor(),
         {{0x01, 0x06, 9, 2, 0, 2, 0, 1, 0}},
         {{0, {0, 0x02, 0, 0x04, 0x05, 0, 0, 0, 0}, 0x07, {0xE1, 0x04, 0x05}}},
         {}},
        {"consumer-control array",
         devsim::ConsumerControlDescriptor(3),
         {{0x0C, 0x01, 3, 0, 0, 1, 0, 0, 0}},
         {{0, {3, 0xE9, 0x00}, 0x0C, {0xE9}}, {0, {3, 0xCD, 0x00}, 0x0C, {0xCD}}},
         {}},
        {"vendor collection beside a consumer collection",
         devsim::Concat(
             {devsim::ConsumerControlDescriptor(3), devsim::VendorCollectionDescriptor(4)}),
         {{0x0C, 0x01, 3, 0, 0, 1, 0, 0, 0}, {0xFF1C, 0x92, 64, 64, 0, 0, 1, 0, 1}},
         {{0, {3, 0xEA, 0x00}, 0x0C, {0xEA}}},
         {{1, Report({4, 0xAB}, 64), 0xFF1C, 0x01, 0xAB, 0xAB}}},
    };
}

}  // namespace

TEST(ReportDescriptor, TableOfDescriptorsGivesCollectionsLengthsCapsAndDecodedReports) {
    for (const DescriptorCase& test : Cases()) {
        SCOPED_TRACE(test.name);
        HidReportDescriptor descriptor;
        std::string error;
        ASSERT_TRUE(ParseReportDescriptor(test.bytes, descriptor, &error)) << error;
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(descriptor.collections.size(), test.collections.size());
        std::vector<HidPreparsedData> parsed;
        for (size_t i = 0; i < test.collections.size(); ++i) {
            parsed.emplace_back(descriptor.collections[i], descriptor.usesReportIds);
            // Points into `parsed` and is good only until the next emplace_back, which may move
            // the elements; hence it is taken anew in each round.
            const HidCaps& caps = parsed.back().Caps();
            const CollectionExpectation& expected = test.collections[i];
            EXPECT_EQ(caps.usagePage, expected.usagePage) << "collection " << i + 1;
            EXPECT_EQ(caps.usage, expected.usage);
            EXPECT_EQ(caps.inputReportByteLength, expected.inputLength);
            EXPECT_EQ(caps.outputReportByteLength, expected.outputLength);
            EXPECT_EQ(caps.featureReportByteLength, expected.featureLength);
            EXPECT_EQ(caps.numberInputButtonCaps, expected.inputButtonCaps);
            EXPECT_EQ(caps.numberInputValueCaps, expected.inputValueCaps);
            EXPECT_EQ(caps.numberOutputButtonCaps, expected.outputButtonCaps);
            EXPECT_EQ(caps.numberOutputValueCaps, expected.outputValueCaps);
        }
        for (const UsageSample& sample : test.usages) {
            const HidPreparsedData& data = parsed.at(sample.collection);
            // Sized for the most usages a report can hold, so GetUsages cannot run out of room.
            std::vector<uint16_t> list(
                data.MaxUsageListLength(HidReportType::Input, sample.usagePage));
            // Goes in as the room in the list and comes back as the number of usages found; the
            // list is cut to that before the comparison.
            uint32_t length = static_cast<uint32_t>(list.size());
            ASSERT_EQ(data.GetUsages(HidReportType::Input, sample.usagePage, 0, list.data(), length,
                                     sample.report),
                      HidPStatus::Success);
            list.resize(length);
            EXPECT_EQ(list, sample.usagesOn);
        }
        for (const ValueSample& sample : test.values) {
            const HidPreparsedData& data = parsed.at(sample.collection);
            uint32_t raw = 0;
            int32_t scaled = 0;
            ASSERT_EQ(data.GetUsageValue(HidReportType::Input, sample.usagePage, 0, sample.usage,
                                         raw, sample.report),
                      HidPStatus::Success);
            ASSERT_EQ(data.GetScaledUsageValue(HidReportType::Input, sample.usagePage, 0,
                                               sample.usage, scaled, sample.report),
                      HidPStatus::Success);
            EXPECT_EQ(raw, sample.raw) << "usage " << sample.usage;
            EXPECT_EQ(scaled, sample.scaled) << "usage " << sample.usage;
        }
    }
}

// The bound counts what one report can carry at once: one for each bit of a bit field and one for
// each slot of an array, however many usages a slot may choose from.
TEST(ReportDescriptor, LongestUsageListCountsArrayFieldsAndBitsPerPage) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(ParseReportDescriptor(devsim::BootKeyboardDescriptor(), descriptor));
    HidPreparsedData keyboard(descriptor.collections[0], descriptor.usesReportIds);
    EXPECT_EQ(keyboard.MaxUsageListLength(HidReportType::Input, 0x07), 14u);  // 8 bits + 6 keys
    EXPECT_EQ(keyboard.MaxUsageListLength(HidReportType::Output, 0x08), 5u);  // LEDs
    // A page that the keyboard does not have gives 0.
    EXPECT_EQ(keyboard.MaxUsageListLength(HidReportType::Input, 0x0C), 0u);
}

// Each call is wrong in one chosen way, and the status must tell which. Where two things are
// wrong, the expected status also fixes the order of the checks.
TEST(ReportDescriptor, DecodingFailuresNameTheirCause) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(ParseReportDescriptor(devsim::Concat({devsim::ConsumerControlDescriptor(3),
                                                      devsim::VendorCollectionDescriptor(4)}),
                                      descriptor));
    HidPreparsedData consumer(descriptor.collections[0], true);
    HidPreparsedData vendor(descriptor.collections[1], true);
    uint16_t list[4];
    // GetUsages writes to `length`, so it is set again before each call.
    uint32_t length = 4;
    const std::vector<uint8_t> shortReport = {3, 0xE9};
    EXPECT_EQ(consumer.GetUsages(HidReportType::Input, 0x0C, 0, list, length, shortReport),
              HidPStatus::InvalidReportLength);
    // The length of 3 is right, but the consumer collection knows only report 3, not 5.
    const std::vector<uint8_t> otherId = {5, 0xE9, 0};
    length = 4;
    EXPECT_EQ(consumer.GetUsages(HidReportType::Input, 0x0C, 0, list, length, otherId),
              HidPStatus::IncompatibleReportId);
    length = 4;
    // The same report with the foreign id, but now the page is unknown too: the missing page is
    // reported ahead of the id.
    EXPECT_EQ(consumer.GetUsages(HidReportType::Input, 0x09, 0, list, length, otherId),
              HidPStatus::UsageNotFound);
    // No room at all. The call fails but still says how much it needs, which is 1 for the single
    // usage that is on.
    length = 0;
    const std::vector<uint8_t> volume = {3, 0xE9, 0};
    EXPECT_EQ(consumer.GetUsages(HidReportType::Input, 0x0C, 0, list, length, volume),
              HidPStatus::BufferTooSmall);
    EXPECT_EQ(length, 1u);
    uint32_t raw = 0;
    EXPECT_EQ(vendor.GetUsageValue(HidReportType::Input, 0xFF1C, 0, 0x02, raw, Report({4}, 64)),
              HidPStatus::UsageNotFound);
    // The collection has no feature report, so its feature length is 0 and 64 bytes cannot match;
    // the length is checked before the usage is looked up.
    EXPECT_EQ(vendor.GetUsageValue(HidReportType::Feature, 0xFF1C, 0, 0x01, raw, Report({4}, 64)),
              HidPStatus::InvalidReportLength);
}

TEST(ReportDescriptor, MalformedDescriptorsAreRefusedWithAReason) {
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // In the last case 0x75 0x20 sets 32 bits and 0x96 0x00 0x10 a count of 0x1000 = 4096. That
    // makes 16384 bytes for an input item, and the item stands there twice, so the report grows to
    // 32768 bytes.
    const std::vector<Bad> cases = {
        {"item data cut short", {0x05, 0x01, 0x09}},
        {"collection never closed", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}},
        {"end without collection", {0xC0}},
        {"main item outside a collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"report id 0", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        {"pop without push", {0xB4}},
        {"report size 0", {0x75, 0x00}},
        {"report beyond the size bound",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x20, 0x96, 0x00, 0x10, 0x81, 0x02, 0x81, 0x02,
          0xC0}},
    };
    for (const Bad& bad : cases) {
        HidReportDescriptor descriptor;
        std::string error;
        EXPECT_FALSE(ParseReportDescriptor(bad.bytes, descriptor, &error)) << bad.name;
        EXPECT_FALSE(error.empty()) << bad.name;
        // Holds even where a collection had been opened before the error, as in the one that is
        // never closed: a refused descriptor leaves no partial result.
        EXPECT_TRUE(descriptor.collections.empty()) << bad.name;
    }
}

TEST(ReportDescriptor, MainItemsKeepTheirBitOffsetsPerReport) {
    HidReportDescriptor descriptor;
    ASSERT_TRUE(ParseReportDescriptor(devsim::BootMouseDescriptor(), descriptor));
    const auto& items = descriptor.collections[0].items;
    // One entry per main item, not per usage: X, Y and the wheel share the third one.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].bitOffset, 0u);  // three buttons
    // Padding stays in the list as an item. Its 5 bits take the next one from bit 3 to bit 8.
    // Offsets do not count the id byte.
    EXPECT_EQ(items[1].bitOffset, 3u);  // padding
    EXPECT_TRUE(items[1].IsConstant());
    EXPECT_EQ(items[2].bitOffset, 8u);  // X, Y, wheel
    EXPECT_EQ(items[2].linkCollection, 1u);
    // The application collection and the one nested in it; the X, Y and wheel item belongs to the
    // nested one, index 1.
    EXPECT_EQ(descriptor.collections[0].nodes.size(), 2u);
}

TEST(ReportDescriptor, DelimitedAliasesTakeNoFieldOfTheirOwnAndWideFieldsParse) {
    // Generic desktop: a delimiter set {X, Rx}, then Y, over two 8-bit values; then one
    // 64-bit constant field, as some devices pad.
    const std::vector<uint8_t> bytes = {
        0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,              // Joystick, Application
        0xA9, 0x01, 0x09, 0x30, 0x09, 0x33, 0xA9, 0x00,  // delimiter set X / Rx
        0x09, 0x31,                                      // Y
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02,
        0x81, 0x02, 0x75, 0x40, 0x95, 0x01, 0x81, 0x01,  // 64 bits of padding
        0xC0};
    HidReportDescriptor descriptor;
    std::string error;
    ASSERT_TRUE(ParseReportDescriptor(bytes, descriptor, &error)) << error;
    HidPreparsedData data(descriptor.collections[0], descriptor.usesReportIds);
    EXPECT_EQ(data.Caps().inputReportByteLength, 11);  // 2 + 8 data bytes, the id byte
    // Three usages are named, but X and Rx are aliases for one field, and the constant padding
    // gives no value cap.
    ASSERT_EQ(data.Caps().numberInputValueCaps, 2);
    EXPECT_EQ(data.ValueCaps(HidReportType::Input)[0].usageMin, 0x30);
    EXPECT_EQ(data.ValueCaps(HidReportType::Input)[1].usageMin, 0x31);
    // Id 0, X 7, Y 9. If Rx took a field of its own, the second byte would be Rx and not Y.
    const std::vector<uint8_t> report = Report({0, 7, 9}, 11);
    uint32_t y = 0;
    ASSERT_EQ(data.GetUsageValue(HidReportType::Input, 0x01, 0, 0x31, y, report),
              HidPStatus::Success);
    EXPECT_EQ(y, 9u);
}
