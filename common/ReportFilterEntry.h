#pragma once
// One report description of a device constraint: which report of the interface carries one of
// the update's roles. The caller gives the usage and the report type; the library fills the
// report id and the whole report length (report-id byte included) when it resolves reports.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ReportFilterEntry {
    uint8_t reportId;       // filled by the library; callers pass 0
    uint16_t usage;         // given by the caller
    uint16_t reportLength;  // bytes, report id included; filled by the library; callers pass 0
    uint32_t reportType;    // 0 input, 1 output, 2 feature
};
#pragma pack(pop)

static_assert(sizeof(ReportFilterEntry) == 9, "ReportFilterEntry is 9 packed bytes");
static_assert(offsetof(ReportFilterEntry, usage) == 1);
static_assert(offsetof(ReportFilterEntry, reportLength) == 3);
static_assert(offsetof(ReportFilterEntry, reportType) == 5);

// The report types of ReportFilterEntry::reportType (the HID report types' numbering).
enum ReportFilterType : uint32_t {
    kReportTypeInput = 0,
    kReportTypeOutput = 1,
    kReportTypeFeature = 2,
};
