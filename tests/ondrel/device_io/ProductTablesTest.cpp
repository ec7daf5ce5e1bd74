#include <gtest/gtest.h>

#include <string>

#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_io/DevicePageTable.h"
#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/DeviceTypeTable.h"
#include "ondrel/device_io/DriverCatalogTable.h"
#include "ondrel/device_io/SupportedDeviceTable.h"

namespace {

// The rows exactly as the product list gives them; -1 marks a missing partner link.
struct SupportedRow {
    int vid, pid, interfaceNumber, collection, kind, mode, usagePage, usage, a, b, c;
};
const SupportedRow kSupported[] = {
    {0, 0, 1, 4, 1, 0, 0xFF1C, 0x92, 2, -1, -1},
    {0, 0, 1, 3, 1, 255, 0x0C, 1, 3, -1, -1},
    {0, 0, 1, 4, 9, 0, 0xFF1C, 0x92, 0, -1, -1},
    {0, 0, 1, 3, 9, 255, 0x0C, 1, 1, -1, -1},
    {0x320F, 0x225A, 1, 4, 2, 0, 0xFF1C, 0x92, 6, 10, 6},
    {0x320F, 0x225A, 1, 3, 2, 255, 0x0C, 1, 7, 11, 7},
    {0x320F, 0x225B, 1, 4, 10, 0, 0xFF1C, 0x92, 4, 8, 12},
    {0x320F, 0x225B, 1, 3, 10, 255, 0x0C, 1, 5, 9, 13},
    {0x320F, 0x226D, 1, 4, 2, 0, 0xFF1C, 0x92, 6, 10, 6},
    {0x320F, 0x226D, 1, 3, 2, 255, 0x0C, 1, 7, 11, 7},
    {0x320F, 0x2260, 0, 5, 10, 0, 0xFF1C, 0x92, 4, 8, 12},
    {0x320F, 0x2260, 0, 4, 10, 255, 0x0C, 1, 5, 9, 13},
    {0x320F, 0x2271, 1, 4, 2, 0, 0xFF1C, 0x92, 6, 10, 6},
    {0x320F, 0x2271, 1, 3, 2, 255, 0x0C, 1, 7, 11, 7},
    {0x320F, 0x2289, 1, 4, 2, 0, 0xFF1C, 0x92, 16, 16, 16},
    {0x320F, 0x2289, 1, 3, 2, 255, 0x0C, 1, 17, 17, 17},
    {0x320F, 0x228A, 1, 4, 10, 0, 0xFF1C, 0x92, 14, 14, 14},
    {0x320F, 0x228A, 1, 3, 10, 255, 0x0C, 1, 15, 15, 15},
};

void ExpectLink(uint16_t flag, uint16_t slot, int expected, int row, const char* name) {
    EXPECT_EQ(flag, expected >= 0 ? 1 : 0) << "row " << row << " link " << name;
    EXPECT_EQ(slot, expected >= 0 ? expected : 0) << "row " << row << " link " << name;
}

TEST(ProductTables, SupportedDeviceTableHoldsTheEighteenRows) {
    const auto table = SupportedDeviceTable();
    ASSERT_EQ(SupportedDeviceTableCount, 18);
    ASSERT_EQ(table.size(), 18u);
    for (int row = 0; row < 18; ++row) {
        const SupportedRow& e = kSupported[row];
        const DeviceSlot& s = table[row];
        EXPECT_EQ(s.vid, e.vid) << row;
        EXPECT_EQ(s.pid, e.pid) << row;
        EXPECT_EQ(s.interfaceNumber, e.interfaceNumber) << row;
        EXPECT_EQ(s.collection, e.collection) << row;
        EXPECT_EQ(s.kind, e.kind) << row;
        EXPECT_EQ(s.mode, e.mode) << row;
        EXPECT_EQ(s.usagePage, e.usagePage) << row;
        EXPECT_EQ(s.usage, e.usage) << row;
        EXPECT_EQ(s.present, 0) << row;
        EXPECT_TRUE(s.devicePath.empty()) << row;
        ExpectLink(s.pairFlagA, s.pairSlotA, e.a, row, "A");
        ExpectLink(s.pairFlagB, s.pairSlotB, e.b, row, "B");
        ExpectLink(s.pairFlagC, s.pairSlotC, e.c, row, "C");
    }
}

TEST(ProductTables, LookupsFindOneRowPerInterfaceAndNoneForPadOrHeadset) {
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x2289, DEVICE_KIND_MOUSE, kSlotModeCommand), 14);
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x2289, DEVICE_KIND_MOUSE, kSlotModeInput), 15);
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x1004, DEVICE_KIND_MOUSEPAD, 0), -1);
    EXPECT_EQ(FindSupportedDeviceRow(0x0C76, 0x1630, DEVICE_KIND_HEADSET, 0), -1);
    // Only the 0x2260 receiver numbers its interfaces from 0 and puts commands on collection 5.
    for (const DeviceSlot& s : SupportedDeviceTable()) {
        const bool isReceiver2260 = s.pid == 0x2260;
        EXPECT_EQ(s.interfaceNumber == 0, isReceiver2260);
        EXPECT_EQ(s.collection == 5, isReceiver2260 && s.mode == 0);
    }
}

TEST(ProductTables, SlotEqualityComparesIdentityOnly) {
    DeviceSlot a = SupportedDeviceTable()[4];
    DeviceSlot b = a;
    b.present = 1;
    b.pairFlagA = 0;
    b.pairSlotC = 3;
    b.devicePath = L"/dev/hidraw3";
    EXPECT_TRUE(a == b);
    for (uint16_t DeviceSlot::*field :
         {&DeviceSlot::vid, &DeviceSlot::pid, &DeviceSlot::interfaceNumber, &DeviceSlot::collection,
          &DeviceSlot::kind, &DeviceSlot::mode, &DeviceSlot::usagePage, &DeviceSlot::usage}) {
        DeviceSlot c = a;
        c.*field = static_cast<uint16_t>(c.*field + 1);
        EXPECT_FALSE(a == c);
    }
}

TEST(ProductTables, DeviceTypeTableHoldsTheTenRows) {
    struct Row {
        const wchar_t* layout;
        const wchar_t* folder;
        int index, vid, pid, kind;
    };
    const Row expected[] = {
        {L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"keyboard", 4, 0, 0, 1},
        {L"XML\\DeviceXml\\DevicePower_Rastel.xml", L"mouse", 0, 0x320F, 0x225A, 2},
        {L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"mouse", 1, 0x320F, 0x226D, 2},
        {L"XML\\DeviceXml\\DevicePower_Sorvin.xml", L"mouse", 2, 0x320F, 0x2271, 2},
        {L"XML\\DeviceXml\\DevicePower_Quenta.xml", L"mouse", 3, 0x320F, 0x2289, 2},
        {L"XML\\DeviceXml\\DevicePower_Rastel.xml", L"mouse", 0, 0x320F, 0x225B, 10},
        {L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"mouse", 1, 0x320F, 0x2260, 10},
        {L"XML\\DeviceXml\\DevicePower_Quenta.xml", L"mouse", 3, 0x320F, 0x228A, 10},
        {L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"MousePad", 5, 0x320F, 0x1004, 3},
        {L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"HD", 6, 0x0C76, 0x1630, 7},
    };
    const auto table = DeviceTypeTable();
    ASSERT_EQ(DeviceTypeTableCount, 10);
    ASSERT_EQ(table.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table[i].powerPageLayout, expected[i].layout) << i;
        EXPECT_EQ(table[i].deviceOptionLayout, L"XML\\CustomControlXML\\DeviceOption.xml") << i;
        EXPECT_EQ(table[i].optionGroup, L"tab_header_device") << i;
        EXPECT_EQ(table[i].powerTabLayout, L"device_power_switch") << i;
        EXPECT_EQ(table[i].modelFolder, expected[i].folder) << i;
        EXPECT_EQ(table[i].deviceIndex, expected[i].index) << i;
        EXPECT_EQ(table[i].vid, expected[i].vid) << i;
        EXPECT_EQ(table[i].pid, expected[i].pid) << i;
        EXPECT_EQ(table[i].kind, expected[i].kind) << i;
        EXPECT_EQ(table[i].mode, 0) << i;
    }
}

TEST(ProductTables, DevicePageTableHoldsTheTenRows) {
    struct Row {
        int leds, keys, powerView, logo;
        const wchar_t* layout;
    };
    const Row expected[] = {
        {170, 170, 0, -1, L"XML\\DeviceXml\\keyboarddevice.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Pelta.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Sorvin.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Quenta.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice1.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Pelta.xml"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Quenta.xml"},
        {15, 0, 0, -1, L"XML\\DeviceXml\\mousepaddevice.xml"},
        {13, 0, 0, -1, L"XML\\DeviceXml\\hs6533device.xml"},
    };
    const auto table = DevicePageTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(DeviceTypeTableCount));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table[i].ledCount, expected[i].leds) << i;
        EXPECT_EQ(table[i].keyCount, expected[i].keys) << i;
        EXPECT_EQ(table[i].powerViewType, expected[i].powerView) << i;
        EXPECT_EQ(table[i].logoLedIndex, expected[i].logo) << i;
        EXPECT_EQ(table[i].pageLayout, expected[i].layout) << i;
        EXPECT_EQ(table[i].lightConfig, L"ulmor_light") << i;
    }
}

TEST(ProductTables, DriverCatalogTableHoldsTheEightRows) {
    struct Row {
        int family, classId, version;
        const wchar_t *brand, *chip, *model, *display, *text;
    };
    const Row expected[] = {
        {1, 1, 1, L"ULMOR", L"52840", L"Driver", L"Mouse Driver", L""},
        {1, 1, 1, L"ULMOR", L"52840", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {2, 1, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {2, 1, 0, L"ULMOR", L"Wexfold_1", L"Tamber", L"Tamber", L""},
        {0, 1, 0, L"ULMOR", L"AP", L"AP", L"AP", L"V0111"},
    };
    const auto table = DriverCatalogTable();
    ASSERT_EQ(DriverCatalogTableCount, 8);
    ASSERT_EQ(table.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table[i].family, expected[i].family) << i;
        EXPECT_EQ(table[i].classId, expected[i].classId) << i;
        EXPECT_EQ(table[i].versionNumber, expected[i].version) << i;
        EXPECT_EQ(table[i].brand, expected[i].brand) << i;
        EXPECT_EQ(table[i].chipKey, expected[i].chip) << i;
        EXPECT_EQ(table[i].modelKey, expected[i].model) << i;
        EXPECT_EQ(table[i].displayName, expected[i].display) << i;
        EXPECT_EQ(table[i].version, expected[i].text) << i;
    }
}

TEST(ProductTables, PathParsersReadTheNumberAfterEachMarker) {
    struct Case {
        const wchar_t* path;
        uint16_t vid, pid, interfaceNumber, collection;
    };
    const Case cases[] = {
        {L"\\\\?\\hid#vid_320f&pid_2289&mi_01&col04#7&2a1b&0&0003#{4d1e55b2}", 0x320F, 0x2289, 1,
         4},
        {L"\\\\?\\HID#VID_320F&PID_2260&MI_00&COL05#8&1", 0x320F, 0x2260, 0, 5},
        {L"hid#vid_0c76&pid_1630#6&3", 0x0C76, 0x1630, 0, 0},  // no interface, no collection
        {L"no markers at all", 0, 0, 0, 0},
        {L"vid_&pid_zz&mi_&col", 0, 0, 0, 0},             // markers without a number
        {L"vid_1320f&pid_0x2289", 0x320F, 0x2289, 0, 0},  // low 16 bits; "%x" takes "0x"
        {L"&col0a&mi_1f", 0, 0, 0x1F, 0x0A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseVidFromPath(c.path), c.vid) << c.path;
        EXPECT_EQ(ParsePidFromPath(c.path), c.pid) << c.path;
        EXPECT_EQ(ParseInterfaceFromPath(c.path), c.interfaceNumber) << c.path;
        EXPECT_EQ(ParseCollectionFromPath(c.path), c.collection) << c.path;
    }
}

}  // namespace
