/*
 * Checks the shared library from outside in two ways. The first test lists its dynamic symbols
 * with nm and compares them with a fixed set of names, so adding or removing an export means
 * changing that set too. The second calls some of the exports and checks their return codes with
 * no device present.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "Selvrin.h"

namespace {

// The library's whole public face, names as the updater binds them (misspellings included).
const std::set<std::string> kExports = {
    "ZTQHIDSetDeviceConstraint",
    "ZTQCFUInit",
    "ZTQHIDGetDeviceEPPathListSize",
    "ZTQHIDGetDeviceEPPathList",
    "ZTQCFUSetDeviceConfig",
    "ZTQCFUSetUpdateConfig",
    "ZTQCFUAddImageStart",
    "ZTQCFUAddImage",
    "ZTQCFUAddImageStop",
    "ZTQCFUOpenEndPoint",
    "ZTQCFUGetDeivceDescription",
    "ZTQCFURegisterUpdateStatusCallback",
    "ZTQCFUStartUpdate",
    "ZTQCFUUnRegisterUpdateStatusCallback",
    "ZTQCFUCloseEndPoint",
    "ZTQCFUDeInit",
    "ZTQCFUGetImageVersion",
    "HIDGetAllDeviceNumber",
    "HIDGetAllDeviceInfo",
};

}  // namespace

TEST(SelvrinExports, TheLibraryDefinesExactlyItsExportsWithCLinkage) {
    // The -D option reads the dynamic symbol table and --defined-only drops the symbols the
    // library merely imports. A function without C linkage would show up under its mangled name
    // and fail the comparison.
    const std::string command = std::string("nm -D --defined-only '") + SELVRIN_LIBRARY_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");  // check-rules: allow (the test reads nm's output)
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        output.append(chunk, got);
    }
    // pclose gives the command's exit status, so an nm that is absent or cannot read the library
    // fails here and not as a puzzling difference between the sets.
    ASSERT_EQ(pclose(pipe), 0) << output;
    std::set<std::string> defined;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"
        const size_t last = line.rfind(' ');
        if (last != std::string::npos) {
            defined.insert(line.substr(last + 1));
        }
    }
    EXPECT_EQ(defined, kExports);
}

// The order of the calls matters: the first Stop expects a list that nothing in this process has
// opened, and the second Start expects the one before it to be still open.
TEST(SelvrinExports, TheSharedLibraryAnswersThroughItsHeader) {
    // Linked against libselvrin.so itself: the list's state lives in the library.
    EXPECT_EQ(ZTQCFUAddImageStop(), CFU_ERR_IMAGE_ADD_NOT_OPEN);
    EXPECT_EQ(ZTQCFUAddImageStart(), CFU_OK);
    EXPECT_EQ(ZTQCFUAddImageStart(), CFU_ERR_IMAGE_ADD_OPEN);
    EXPECT_EQ(ZTQCFUAddImageStop(), CFU_OK);
    EXPECT_EQ(ZTQCFUInit(4096), 4096);
    // The first value lands in the lowest byte: 1, 0, 1, 0 becomes 0x00010001.
    EXPECT_EQ(ZTQCFUSetUpdateConfig({1, 0, 1, 0}), 0x00010001);
    // No open returned 77, so this pins the answer for an unknown handle.
    EXPECT_EQ(ZTQCFUCloseEndPoint(77), 1);
    int version[4] = {};
    EXPECT_EQ(ZTQCFUGetImageVersion(u"/nonexistent/offer.bin", version), -1);
}
