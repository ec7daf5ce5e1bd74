#pragma once
// A parsed report descriptor: its top-level collections, numbered from 1 in descriptor order,
// each with its collection nodes, the reports that belong to it and its main items with their
// bit offsets (HID 1.11 sections 5 and 6.2.2).

#include <cstdint>
#include <vector>

#include "platform/hid/HidTypes.h"

namespace platform::hid {

// One Input, Output or Feature main item (HID 1.11 6.2.2.4 and 6.2.2.5).
struct HidMainItem {
    static constexpr uint16_t kConstant = 0x01;
    static constexpr uint16_t kVariable = 0x02;
    static constexpr uint16_t kRelative = 0x04;
    static constexpr uint16_t kNullState = 0x40;

    HidReportType reportType = HidReportType::Input;
    uint8_t reportId = 0;      // 0 when the descriptor declares no report ids
    uint32_t bitOffset = 0;    // from the first data bit, i.e. after the report-id byte
    uint16_t reportSize = 0;   // bits per field
    uint16_t reportCount = 0;  // number of fields
    uint16_t flags = 0;
    // Usages as 32-bit extended usages (page << 16 | usage), in declaration order. A range
    // declared with Usage Minimum/Maximum is kept apart from the single usages.
    std::vector<uint32_t> usages;
    bool hasUsageRange = false;
    uint32_t usageMin = 0;
    uint32_t usageMax = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    uint32_t unit = 0;
    uint32_t unitExponent = 0;
    uint16_t linkCollection = 0;  // node index in its top-level collection; 0 = the collection

    bool IsConstant() const { return (flags & kConstant) != 0; }
    bool IsVariable() const { return (flags & kVariable) != 0; }
    bool IsRelative() const { return (flags & kRelative) != 0; }
    bool HasNullState() const { return (flags & kNullState) != 0; }
};

// A collection node; node 0 of a top-level collection is the collection itself.
struct HidCollectionNode {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t parent = 0;
    uint8_t collectionType = 0;  // 0 physical, 1 application, 2 logical, ...
};

// One report (a report type and id) and its length in data bits, without the id byte.
struct HidReportLayout {
    HidReportType type = HidReportType::Input;
    uint8_t reportId = 0;
    uint32_t bitLength = 0;
};

struct HidTopLevelCollection {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::vector<HidCollectionNode> nodes;
    std::vector<HidMainItem> items;        // in descriptor order
    std::vector<HidReportLayout> reports;  // in order of first appearance

    const HidReportLayout* FindReport(HidReportType type, uint8_t reportId) const;
};

struct HidReportDescriptor {
    bool usesReportIds = false;
    std::vector<HidTopLevelCollection> collections;
};

}  // namespace platform::hid
