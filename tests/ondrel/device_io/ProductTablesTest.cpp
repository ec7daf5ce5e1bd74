/*
 * Checks the built-in product tables row by row and against each other, then the parsers that read
 * ids out of a device path. The tables are tied together by row number as well as by vendor id,
 * product id and kind: pair links hold supported-row numbers, and the page table runs parallel to
 * the type table. Adding, moving or removing a row can therefore break links elsewhere, and
 * SCOPED_TRACE names the row where a walk over the supported or type table fails.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_io/DevicePageTable.h"
#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/DeviceTypeTable.h"
#include "ondrel/device_io/DriverCatalogTable.h"
#include "ondrel/device_io/SupportedDeviceTable.h"

namespace {

TEST(ProductTables, EverySupportedRowIsFoundByItsLookupAndItsLinksStayInTheTable) {
    const auto table = SupportedDeviceTable();
    ASSERT_EQ(table.size(), static_cast<size_t>(SupportedDeviceTableCount));
    for (size_t row = 0; row < table.size(); ++row) {
        const DeviceSlot& s = table[row];
        SCOPED_TRACE(row);
        // Command rows sit on the vendor collection, input rows on the consumer one.
        if (s.mode == kSlotModeCommand) {
            EXPECT_EQ(s.usagePage, 0xFF1C);
            EXPECT_EQ(s.usage, 0x92);
        } else {
            EXPECT_EQ(s.mode, kSlotModeInput);
            EXPECT_EQ(s.usagePage, 0x0C);
            EXPECT_EQ(s.usage, 1);
        }
        // Presence and path must start out empty in the table.
        EXPECT_EQ(s.present, 0);
        EXPECT_TRUE(s.devicePath.empty());
        // A product row must be the one its own lookup finds, or the device is never
        // attached to it.
        if (s.vid != 0) {
            // The lookup has to return this very row number. If two rows shared vendor id, product
            // id, kind and mode, it could return only one of them and the other would fail here.
            EXPECT_EQ(FindSupportedDeviceRow(s.vid, s.pid, s.kind, s.mode), static_cast<int>(row));
        }
        for (const auto& [flag, slot] : {std::pair{s.pairFlagA, s.pairSlotA},
                                         std::pair{s.pairFlagB, s.pairSlotB},
                                         std::pair{s.pairFlagC, s.pairSlotC}}) {
            if (flag != 0) {
                // Row 0 is a valid target, so the flag and not the slot number says whether a link
                // exists. An unused link must hold slot 0.
                EXPECT_LT(slot, table.size());
            } else {
                EXPECT_EQ(slot, 0);
            }
        }
    }
}

TEST(ProductTables, LookupsFindOneRowPerInterfaceAndNoneForPadOrHeadset) {
    // The row numbers are fixed here on purpose of the check: a row put in ahead of 14 shifts both
    // and fails the test, and pair links that hold row numbers would need the same shift.
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x2289, DEVICE_KIND_MOUSE, kSlotModeCommand), 14);
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x2289, DEVICE_KIND_MOUSE, kSlotModeInput), 15);
    EXPECT_EQ(FindSupportedDeviceRow(0x320F, 0x1004, DEVICE_KIND_MOUSEPAD, 0), -1);
    EXPECT_EQ(FindSupportedDeviceRow(0x0C76, 0x1630, DEVICE_KIND_HEADSET, 0), -1);
    // Only the 0x2260 receiver numbers its interfaces from 0 and puts commands on collection 5.
    for (const DeviceSlot& s : SupportedDeviceTable()) {
        const bool isReceiver2260 = s.pid == 0x2260;
        // Comparing two truth values checks both directions: each 0x2260 row has interface 0, and
        // no other row has it.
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
    // Goes through the identity fields by member pointer and changes one at a time. Adding 1 gives
    // a different value even at 0xFFFF, which wraps to 0, so equality must fail each time.
    for (uint16_t DeviceSlot::*field :
         {&DeviceSlot::vid, &DeviceSlot::pid, &DeviceSlot::interfaceNumber, &DeviceSlot::collection,
          &DeviceSlot::kind, &DeviceSlot::mode, &DeviceSlot::usagePage, &DeviceSlot::usage}) {
        DeviceSlot c = a;
        c.*field = static_cast<uint16_t>(c.*field + 1);
        EXPECT_FALSE(a == c);
    }
}

TEST(ProductTables, DeviceTypesAreUniqueAndReachTheirSupportedRowsAndPages) {
    const auto types = DeviceTypeTable();
    const auto pages = DevicePageTable();
    ASSERT_EQ(types.size(), static_cast<size_t>(DeviceTypeTableCount));
    // The page table is indexed by the type row.
    ASSERT_EQ(pages.size(), types.size());
    std::map<std::wstring, std::wstring> powerLayoutOfIndex;
    for (size_t i = 0; i < types.size(); ++i) {
        const DeviceTypeRow& type = types[i];
        SCOPED_TRACE(i);
        for (size_t j = i + 1; j < types.size(); ++j) {
            // The three fields together are the key, so one vendor and product id may appear again
            // under another kind.
            EXPECT_FALSE(types[j].vid == type.vid && types[j].pid == type.pid && types[j].kind == type.kind)
                << "rows " << i << " and " << j << " name one product";
        }
        // Mice on the cable and through a receiver must have their command and input rows.
        if (type.kind == DEVICE_KIND_MOUSE || type.kind == DEVICE_KIND_RECEIVER) {
            // Row 0 is a valid result and -1 means none, hence the comparison with 0.
            EXPECT_GE(FindSupportedDeviceRow(type.vid, type.pid, type.kind, kSlotModeCommand), 0);
            EXPECT_GE(FindSupportedDeviceRow(type.vid, type.pid, type.kind, kSlotModeInput), 0);
        }
        // Products that share a device index share its power page.
        const std::wstring index = std::to_wstring(type.deviceIndex) + L"/" + type.modelFolder;
        // emplace keeps an entry that is already there, so known is the layout of the first row
        // with this key and later rows are compared with it. A new key is compared with its own
        // layout and passes.
        const auto [known, added] = powerLayoutOfIndex.emplace(index, type.powerPageLayout);
        EXPECT_EQ(known->second, type.powerPageLayout);
        EXPECT_FALSE(pages[i].pageLayout.empty());
        EXPECT_GE(pages[i].ledCount, 1);
    }
}

TEST(ProductTables, DriverCatalogRowsNameAChipAndAModel) {
    for (const DriverCatalogRow& row : DriverCatalogTable()) {
        EXPECT_FALSE(row.chipKey.empty());
        EXPECT_FALSE(row.modelKey.empty());
        EXPECT_FALSE(row.displayName.empty());
    }
}

TEST(ProductTables, PathParsersReadTheNumberAfterEachMarker) {
    struct Case {
        const wchar_t* path;
        uint16_t vid, pid, interfaceNumber, collection;
    };
    // Numbers are read as hex and cut to 16 bits: 0x1320F becomes 0x320F, and col0a is 10. Markers
    // match in either case. A missing marker or number gives 0, so an interface of 0 can mean
    // either MI_00 or no marker at all.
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
