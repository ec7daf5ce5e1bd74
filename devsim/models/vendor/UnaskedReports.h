#pragma once
// Reports a vendor product sends without being asked, on the consumer collection of its
// configuration interface (report id 3, one 16-bit usage, little-endian): the sync requests
// 0x401 and 0x402, the random-fade restart 0x403, profile switches (0x10pp: profile p; 0x11sp:
// profile p at DPI stage s) and key presses (the key's usage) and releases (usage 0).
//
// Written as short texts, so scenarios, the command line and tests name them alike:
//   "sync" 0x401   "sync2" 0x402   "fade" 0x403
//   "profile:P"            0x1000 | P          (P 0-15)
//   "profile:P:stage:S"    0x1100 | S<<4 | P   (P, S 0-15)
//   "press:U"   usage U    "release"   usage 0    "key:U"   usage U, then 0
//   "code:C"    any code C (0-0x1FFF)
// Numbers are decimal or "0x" hexadecimal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <json/json.h>

namespace devsim {

constexpr uint8_t kConsumerReportId = 3;
// The highest usage the vendor products' consumer collection declares.
constexpr uint16_t kConsumerUsageMax = 0x1FFF;

// The codes a text stands for, in sending order; false with `error` for anything else.
bool ParseUnaskedReport(std::string_view text, std::vector<uint16_t>& codes, std::string& error);
// The consumer input report carrying one code.
std::vector<uint8_t> ConsumerReport(uint16_t code);

// One report a scenario entry sends by itself, `afterMs` after the device is plugged in (on
// the clock in force).
struct ScheduledUnaskedReport {
    uint32_t afterMs = 0;
    std::vector<uint16_t> codes;
};
// The entry's "unasked" list: [{"afterMs": 500, "report": "sync"}, ...]; absent: none.
bool ReadUnaskedSchedule(const Json::Value& entry, std::vector<ScheduledUnaskedReport>& schedule,
                         std::string& error);

}  // namespace devsim
