/*
 * Checks that device paths are built from their parts and parsed back to the same parts, and that
 * malformed text is refused. The first test runs one table through both directions, and the second
 * feeds the parser upper case, broken and overlong paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hid/HidDevicePath.h"

using namespace platform::hid;

TEST(HidDevicePath, BuildsTheWindowsLikeFormAndReadsItBack) {
    struct Case {
        HidPathParts parts;
        const char* path;
    };
    // An interface number of -1 leaves out the mi part, while 0 is written as mi_00. A collection
    // number of 0 leaves out the col part, which is why col00 is refused in the next test.
    const std::vector<Case> cases = {
        {{0x320F, 0x2289, 1, 4, "hidraw3&000a"},
         "\\\\?\\hid#vid_320f&pid_2289&mi_01&col04#hidraw3&000a"},
        {{0x320F, 0x2260, 0, 0, "devsim&00000002&00"},
         "\\\\?\\hid#vid_320f&pid_2260&mi_00#devsim&00000002&00"},
        {{0x046D, 0xB01A, -1, 0, "hidraw12&1f4"}, "\\\\?\\hid#vid_046d&pid_b01a#hidraw12&1f4"},
        {{0x0C76, 0x1630, -1, 2, "x"}, "\\\\?\\hid#vid_0c76&pid_1630&col02#x"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BuildDevicePath(test.parts), test.path);
        HidPathParts read;
        ASSERT_TRUE(ParseDevicePath(test.path, read)) << test.path;
        EXPECT_EQ(read.vendorId, test.parts.vendorId);
        EXPECT_EQ(read.productId, test.parts.productId);
        EXPECT_EQ(read.interfaceNumber, test.parts.interfaceNumber);
        EXPECT_EQ(read.collectionNumber, test.parts.collectionNumber);
        EXPECT_EQ(read.instanceId, test.parts.instanceId);
    }
}

TEST(HidDevicePath, ReadsUpperCaseAndRefusesEverythingElse) {
    HidPathParts parts;
    EXPECT_TRUE(ParseDevicePath("\\\\?\\HID#VID_320F&PID_2289&MI_01&COL04#HIDRAW3&000A", parts));
    EXPECT_EQ(parts.instanceId, "hidraw3&000a");

    // The prefix has 26 characters, so the path has 266; the check after the loop makes sure that
    // this is past the limit.
    const std::string tooLong = "\\\\?\\hid#vid_320f&pid_2289#" + std::string(240, 'a');
    const std::vector<std::string> refused = {
        "",
        "hid#vid_320f&pid_2289#x",
        "\\\\?\\hid#vid_320f&pid_2289",
        "\\\\?\\hid#vid_320f&pid_2289#",
        "\\\\?\\hid#vid_32g0&pid_2289#x",
        "\\\\?\\hid#vid_320f&pid_2289&col00#x",
        "\\\\?\\hid#vid_320f&pid_2289&mi_1#x",
        "\\\\?\\hid#vid_320f&pid_2289&rev_01#x",
        "\\\\?\\hid#vid_320f&pid_2289#a/b",
        "\\\\?\\hid#vid_320f&pid_2289#a b",
        tooLong,
    };
    for (const std::string& path : refused) {
        EXPECT_FALSE(ParseDevicePath(path, parts)) << path;
    }
    EXPECT_GT(tooLong.size(), kMaxDevicePathChars);
    // The builder returns an empty string for an instance id with a slash, which the parser would
    // refuse too.
    EXPECT_EQ(BuildDevicePath({1, 2, -1, 0, "bad/instance"}), "");
}
