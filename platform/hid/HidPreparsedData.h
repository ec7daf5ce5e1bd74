#pragma once
// The capabilities of one top-level collection and the decoding of its reports: what the
// system's code asks of the HID class services' preparsed data (caps, button and value
// capabilities, the longest usage list, the usages that are on, raw and scaled values).
// Immutable once built, so one object may be shared by every thread that decodes reports.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/hid/HidReportDescriptor.h"
#include "platform/hid/HidTypes.h"

namespace platform::hid {

class HidPreparsedData {
public:
    HidPreparsedData(HidTopLevelCollection collection, bool usesReportIds);

    const HidCaps& Caps() const { return caps_; }
    bool UsesReportIds() const { return usesReportIds_; }
    const HidTopLevelCollection& Collection() const { return collection_; }

    // All capabilities of a report type, in descriptor order.
    const std::vector<HidButtonCaps>& ButtonCaps(HidReportType type) const;
    const std::vector<HidValueCaps>& ValueCaps(HidReportType type) const;

    // The capabilities whose usage page, link collection and usage match; 0 in any of the
    // three matches every value. UsageNotFound when none matches.
    [[nodiscard]] HidPStatus GetSpecificButtonCaps(HidReportType type, uint16_t usagePage,
                                                   uint16_t linkCollection, uint16_t usage,
                                                   std::vector<HidButtonCaps>& out) const;
    [[nodiscard]] HidPStatus GetSpecificValueCaps(HidReportType type, uint16_t usagePage,
                                                  uint16_t linkCollection, uint16_t usage,
                                                  std::vector<HidValueCaps>& out) const;

    // The most usages of one page (0: any page) that one report of the type can have on.
    uint32_t MaxUsageListLength(HidReportType type, uint16_t usagePage) const;

    // Byte length of a report type counting the id byte (as in Caps()), and of one report id;
    // 0 when the collection has no such report.
    uint16_t ReportByteLength(HidReportType type) const;
    uint16_t ReportByteLength(HidReportType type, uint8_t reportId) const;
    bool HasReport(HidReportType type, uint8_t reportId) const {
        return ReportByteLength(type, reportId) != 0;
    }

    // The usages of a page that are on in `report` (byte 0 is the report id, 0 without ids):
    // set bits of one-bit variable fields and the usages named by array fields, in field
    // order. `length` holds the room of `usages` on entry and the count on return (the count
    // needed with BufferTooSmall). linkCollection 0 matches every collection.
    [[nodiscard]] HidPStatus GetUsages(HidReportType type, uint16_t usagePage,
                                       uint16_t linkCollection, uint16_t* usages, uint32_t& length,
                                       std::span<const uint8_t> report) const;
    // The raw bits of a value usage, unsigned.
    [[nodiscard]] HidPStatus GetUsageValue(HidReportType type, uint16_t usagePage,
                                           uint16_t linkCollection, uint16_t usage, uint32_t& value,
                                           std::span<const uint8_t> report) const;
    // The value scaled from its logical to its physical range (HID 1.11 6.2.2.7; without a
    // physical range the logical value itself). Null when the field holds its null value,
    // ValueOutOfRange when outside the logical range, BadLogPhyValues for an empty range.
    [[nodiscard]] HidPStatus GetScaledUsageValue(HidReportType type, uint16_t usagePage,
                                                 uint16_t linkCollection, uint16_t usage,
                                                 int32_t& value,
                                                 std::span<const uint8_t> report) const;

private:
    // Where a value capability's fields lie in its main item.
    struct ValueField {
        size_t itemIndex = 0;
        uint16_t firstField = 0;
    };
    struct PerType {
        std::vector<HidButtonCaps> buttons;
        std::vector<HidValueCaps> values;
        std::vector<ValueField> valueFields;  // parallel to values
        uint16_t byteLength = 0;
        uint16_t dataIndices = 0;
    };

    void BuildCaps();
    const PerType& Of(HidReportType type) const { return types_[static_cast<size_t>(type)]; }
    HidPStatus CheckReport(HidReportType type, std::span<const uint8_t> report) const;
    HidPStatus FindValue(HidReportType type, uint16_t usagePage, uint16_t linkCollection,
                         uint16_t usage, std::span<const uint8_t> report, size_t& capIndex) const;
    // The raw bits of `usage` in a capability FindValue found.
    uint32_t ReadValueBits(HidReportType type, size_t capIndex, uint16_t usage,
                           std::span<const uint8_t> report) const;

    HidTopLevelCollection collection_;
    bool usesReportIds_;
    HidCaps caps_;
    PerType types_[3];
};

}  // namespace platform::hid
