#pragma once
// The device filter file ("DeviceInfo.txt"): five lines, each a number written as hexadecimal
// with a lower-case "0x" prefix or as decimal, ended by CR LF: vendor id, product id, usage,
// usage page (16 bits each) and the MI flag (8 bits).
//
// The reader refuses a file that is not exactly that (a line that is not a number, a value out
// of its range, fewer or more lines) instead of reading the bad lines as 0, so an update never
// looks for a device with made-up ids; the writer refuses texts the reader would refuse.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovelin {

struct DeviceFilterValues {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint8_t miFlag = 0;
};

// The five lines in file order: vendor id, product id, usage, usage page, MI flag.
using DeviceFilterLines = std::array<std::string, 5>;

// One number as the file writes it, at most `maximum`: "0x" and 1 to 8 hexadecimal digits, or
// 1 to 10 decimal digits; nothing else (no sign, blank or other prefix).
std::optional<uint32_t> ParseDeviceFilterNumber(std::string_view text, uint32_t maximum);

// The values and the lines as read (line breaks removed), or nullopt for a malformed file. The
// last line may lack its line break; LF alone is taken as a line break too.
std::optional<DeviceFilterValues> ParseDeviceFilterFile(std::string_view bytes,
                                                        DeviceFilterLines* lines = nullptr);

// The file's bytes for these texts (each followed by CR LF), or nullopt when one of them is not
// a number in its range.
std::optional<std::string> FormatDeviceFilterFile(const DeviceFilterLines& lines);

}  // namespace tovelin
