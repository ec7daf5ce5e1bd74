#pragma once
// The device constraint the updater hands to the update library by value: which HID interface
// to update, and which reports carry the CFU roles. Little-endian, packed; its size and offsets
// are part of the library's interface.

#include <cstddef>
#include <cstdint>

#include "common/ReportFilterEntry.h"

constexpr int kDeviceConstraintEntryCount = 20;

// The fixed roles of the first five entries in an update.
enum DeviceConstraintEntry : int {
    kEntryVersionReport = 0,    // feature report, usage 0x62 from the updater
    kEntryOfferResponse = 1,    // input report, usage 0x8A
    kEntryContentResponse = 2,  // input report, usage 0x66
    kEntryOffer = 3,            // output report, usage 0x8E
    kEntryContent = 4,          // output report, usage 0x61
    kEntryRoleCount = 5,        // entries 5 to 19 are carried and not used
};

#pragma pack(push, 1)
struct DeviceConstraint {
    uint16_t vendorId;   // matched in the interface path
    uint16_t productId;  // matched in the interface path; 0 matches any product of the vendor
    uint16_t usagePage;  // of the interface's top-level collection
    uint16_t usage;      // of the interface's top-level collection
    // Non-zero: with report resolution on, an interface passes only if it has a value of
    // entry 0's usage in entry 0's report type.
    uint8_t miFlag;
    ReportFilterEntry entries[kDeviceConstraintEntryCount];
};
#pragma pack(pop)

static_assert(sizeof(DeviceConstraint) == 189, "DeviceConstraint is 189 packed bytes");
static_assert(offsetof(DeviceConstraint, usagePage) == 4);
static_assert(offsetof(DeviceConstraint, miFlag) == 8);
static_assert(offsetof(DeviceConstraint, entries) == 9);
