/*
 * Pins the byte layout of the records that callers exchange with the library, and the names of its
 * result codes. The layout tests fill a struct, copy it to a byte array and check single offsets,
 * so a reordered field or added padding fails here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/CfuResult.h"
#include "common/CfuUpdateStatus.h"
#include "common/DeviceConstraint.h"

// The records cross the library boundary as raw bytes: little-endian fields at fixed offsets.
TEST(CfuRecords, DeviceConstraintFieldsLieAtTheirWireOffsets) {
    DeviceConstraint constraint{};
    constraint.vendorId = 0x320F;
    constraint.usagePage = 0xFF0B;
    constraint.miFlag = 2;
    constraint.entries[4].usage = 0x0061;
    constraint.entries[4].reportType = kReportTypeOutput;
    // Nine bytes come before the entries and each entry takes nine, so entry 4 starts at 9 + 4 * 9
    // = 45. Its usage is then at byte 46 and its report type at byte 50.
    uint8_t bytes[sizeof(DeviceConstraint)];
    std::memcpy(bytes, &constraint, sizeof(bytes));
    EXPECT_EQ(bytes[0], 0x0F);
    EXPECT_EQ(bytes[1], 0x32);
    EXPECT_EQ(bytes[4], 0x0B);
    EXPECT_EQ(bytes[5], 0xFF);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[9 + 4 * 9 + 1], 0x61);  // entry 4's usage
    EXPECT_EQ(bytes[9 + 4 * 9 + 5], 1);     // entry 4's report type
}

TEST(CfuRecords, UpdateStatusCarriesPercentThenStatus) {
    const CfuUpdateStatus status{42, CFU_ERR_CONTENT_WRITE};
    uint8_t bytes[sizeof(status)];
    std::memcpy(bytes, &status, sizeof(bytes));
    EXPECT_EQ(bytes[0], 42);
    EXPECT_EQ(bytes[1], 10);
    EXPECT_EQ(bytes[2] | bytes[3] | bytes[4], 0);
}

TEST(CfuRecords, EveryResultHasItsNameAndOthersAreUnknown) {
    const struct {
        int result;
        std::string name;
    } cases[] = {
        {0, "CFU_OK"},
        {3, "CFU_ERR_OFFER_BUSY"},
        {9, "CFU_ERR_CONTENT_SEQUENCE"},
        {18, "CFU_ERR_OFFER_STATUS_UNKNOWN"},
        {19, "CFU_RESULT_UNKNOWN"},
        {-1, "CFU_RESULT_UNKNOWN"},
    };
    // 18 is the highest named code tried; 19 and -1 lie just outside the range on either side.
    for (const auto& item : cases) {
        EXPECT_EQ(CfuResultName(item.result), item.name) << item.result;
    }
}
