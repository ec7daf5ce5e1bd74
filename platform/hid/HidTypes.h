#pragma once
// Records and status codes of HID decoding as our device code reads them: the attributes of
// an interface, the capabilities of one top-level collection, its button and value
// capabilities, and the statuses of report decoding. Field meanings follow HID 1.11 (section
// 6.2.2) and the Windows HID class services our device code is shaped by; the layouts are our
// own.

#include <cstdint>
#include <string_view>

namespace platform::hid {

enum class HidReportType : uint8_t { Input = 0, Output = 1, Feature = 2 };

// Statuses of the report parser services. The numbers are the ones the system stores and
// compares (it keeps Success, 0x110000, in its usage records), so they are kept.
enum class HidPStatus : uint32_t {
    Success = 0x00110000,
    Null = 0x80110001,
    InvalidPreparsedData = 0xC0110001,
    InvalidReportType = 0xC0110002,
    InvalidReportLength = 0xC0110003,
    UsageNotFound = 0xC0110004,
    ValueOutOfRange = 0xC0110005,
    BadLogPhyValues = 0xC0110006,
    BufferTooSmall = 0xC0110007,
    IncompatibleReportId = 0xC0110010,
};
std::string_view ToText(HidPStatus status);

// Vendor id, product id and version number (bcdDevice) of the device an interface belongs to.
struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

// Capabilities of one top-level collection. Report byte lengths count the report-id byte,
// also when the device sends no report ids (the byte is then 0), and are 0 when the
// collection has no report of that type.
struct HidCaps {
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    uint16_t numberLinkCollectionNodes = 0;
    uint16_t numberInputButtonCaps = 0;
    uint16_t numberInputValueCaps = 0;
    uint16_t numberInputDataIndices = 0;
    uint16_t numberOutputButtonCaps = 0;
    uint16_t numberOutputValueCaps = 0;
    uint16_t numberOutputDataIndices = 0;
    uint16_t numberFeatureButtonCaps = 0;
    uint16_t numberFeatureValueCaps = 0;
    uint16_t numberFeatureDataIndices = 0;
};

// What button and value capabilities share. A capability describes the usages of one main
// item (or, for a list of single usages, one of them). When isRange is set, usageMin..usageMax
// holds the usages; otherwise usageMin == usageMax == the single usage.
struct HidCapsCommon {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isAlias = false;
    uint16_t bitField = 0;        // the main item's data flags (HID 1.11 6.2.2.5)
    uint16_t linkCollection = 0;  // index of the collection node that holds it; 0 = top level
    uint16_t linkUsage = 0;
    uint16_t linkUsagePage = 0;
    bool isRange = false;
    bool isAbsolute = true;
    uint16_t reportCount = 0;  // fields of the main item this capability covers
    uint16_t usageMin = 0;
    uint16_t usageMax = 0;
    uint16_t dataIndexMin = 0;
    uint16_t dataIndexMax = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
};

struct HidButtonCaps : HidCapsCommon {
    bool isArray = false;  // an array field: each field holds the index of a usage
};

struct HidValueCaps : HidCapsCommon {
    bool hasNull = false;
    uint16_t bitSize = 0;
    uint32_t unitsExp = 0;
    uint32_t units = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
};

// Results of a transfer on an opened collection.
enum class HidTransferStatus {
    Success,
    TimedOut,         // the time-out passed first
    Stopped,          // the caller's stop event was set
    Closed,           // the handle was closed (or is closing) under the transfer
    Disconnected,     // the device is gone
    InvalidArgument,  // buffer too short, unknown report id, no access for this transfer
    Failed,           // the device or the backend refused it
};
std::string_view ToText(HidTransferStatus status);

// Access asked for when opening a collection. None still answers attributes and
// capabilities, and tells whether the path is present (as an open without access rights does).
enum class HidAccess : uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
inline bool HasAccess(HidAccess granted, HidAccess wanted) {
    return (static_cast<uint8_t>(granted) & static_cast<uint8_t>(wanted)) ==
           static_cast<uint8_t>(wanted);
}

// Why an open failed, as the system's last-error value tells after a failed open.
enum class HidOpenFailure : uint8_t {
    None,          // the last open succeeded
    NotFound,      // the path is malformed, or names no present interface
    AccessDenied,  // the interface is there but the system refuses this user (node permissions)
    Failed,        // anything else (unreadable descriptor, a backend error)
};
std::string_view ToText(HidOpenFailure failure);

}  // namespace platform::hid
