// The report-descriptor parser and the capabilities built from it, with reports decoded
// against them. Input: a 2-byte descriptor length, the descriptor, then one report.
#include <vector>

#include "FuzzSupport.h"
#include "platform/hid/HidPreparsedData.h"
#include "platform/hid/ReportDescriptorParser.h"

using namespace platform::hid;

// Splits the input into a descriptor and a report, and ends early when the parser refuses the
// descriptor. For each parsed collection it builds the capabilities, then asks them about input,
// output and feature reports in turn. The button and value capabilities found there supply the
// arguments for decoding the report, which need not match the descriptor at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The length is little-endian and capped at what is left. With 10 bytes of input, a prefix of
    // 05 00 gives 5 descriptor bytes and 3 report bytes; FF FF gives 8 and an empty report.
    const size_t descriptorBytes = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    const std::span<const uint8_t> descriptor(data + 2, descriptorBytes);
    const std::span<const uint8_t> report(data + 2 + descriptorBytes, size - 2 - descriptorBytes);
    HidReportDescriptor parsed;
    std::string error;
    if (!ParseReportDescriptor(descriptor, parsed, &error)) {
        return 0;
    }
    for (const HidTopLevelCollection& collection : parsed.collections) {
        const HidPreparsedData caps(collection, parsed.usesReportIds);
        for (HidReportType type : {HidReportType::Input, HidReportType::Output, HidReportType::Feature}) {
            (void)caps.ReportByteLength(type);
            (void)caps.MaxUsageListLength(type, 0);
            // The first byte serves as the report id, so an empty report must not get here.
            if (!report.empty()) {
                (void)caps.ReportByteLength(type, report[0]);
            }
            std::vector<HidButtonCaps> buttons;
            (void)caps.GetSpecificButtonCaps(type, 0, 0, 0, buttons);
            for (const HidButtonCaps& button : buttons) {
                uint16_t usages[64];
                // Must not exceed the number of elements in usages.
                uint32_t length = 64;
                (void)caps.GetUsages(type, button.usagePage, button.linkCollection, usages, length,
                                     report);
            }
            std::vector<HidValueCaps> values;
            (void)caps.GetSpecificValueCaps(type, 0, 0, 0, values);
            for (const HidValueCaps& value : values) {
                uint32_t raw = 0;
                int32_t scaled = 0;
                (void)caps.GetUsageValue(type, value.usagePage, value.linkCollection,
                                         value.usageMin, raw, report);
                (void)caps.GetScaledUsageValue(type, value.usagePage, value.linkCollection,
                                               value.usageMax, scaled, report);
            }
        }
    }
    return 0;
}
