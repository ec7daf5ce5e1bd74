#pragma once
// One HID interface as the update library's listing export describes it. Text is UTF-16 units
// (char16_t) so the record has the same size on every platform.

#include <cstddef>
#include <cstdint>

constexpr int kHIDDeviceInfoPathUnits = 260;
constexpr int kHIDDeviceInfoReportIdLists = 6;
constexpr int kHIDDeviceInfoReportIdsPerList = 255;

#pragma pack(push, 1)
struct HIDReportIdList {
    uint32_t reportType;  // 0 input, 1 output, 2 feature
    uint16_t idCount;     // at most 255
    uint8_t reportIds[kHIDDeviceInfoReportIdsPerList];
};

struct HIDDeviceInfo {
    char16_t path[kHIDDeviceInfoPathUnits];  // NUL-terminated when shorter, cut when longer
    uint16_t usage;
    uint16_t usagePage;
    uint16_t reportIdListCount;  // 0 to 6
    uint16_t inputReportLength;  // bytes, report id included
    uint16_t outputReportLength;
    uint16_t featureReportLength;
    HIDReportIdList reportIdLists[kHIDDeviceInfoReportIdLists];
};
#pragma pack(pop)

static_assert(sizeof(HIDReportIdList) == 261, "a report-id list is 261 packed bytes");
static_assert(sizeof(HIDDeviceInfo) == 2098, "HIDDeviceInfo is 2098 packed bytes");
static_assert(offsetof(HIDDeviceInfo, usage) == 520);
static_assert(offsetof(HIDDeviceInfo, reportIdLists) == 532);
