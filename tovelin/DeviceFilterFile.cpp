/*
 * Reads and writes the five-line device filter text, refusing it as a whole when one line is
 * wrong. ParseDeviceFilterFile splits the bytes into lines and FormatDeviceFilterFile joins texts
 * again; both pass the lines through ValuesOf, so reader and writer share one set of ranges.
 */
#include "tovelin/DeviceFilterFile.h"

#include <vector>

namespace tovelin {
namespace {

// Indexed like DeviceFilterLines, so the 8-bit limit must stay at index 4.
constexpr uint32_t kLineMaximum[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF};

// Takes digits of both cases, although the number's prefix must be a lower-case "0x"; -1 marks any
// other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<DeviceFilterValues> ValuesOf(const DeviceFilterLines& lines) {
    uint32_t values[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        const std::optional<uint32_t> value = ParseDeviceFilterNumber(lines[i], kLineMaximum[i]);
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    DeviceFilterValues filter;
    // The limits in kLineMaximum were checked above, so these casts drop no bits.
    filter.vendorId = static_cast<uint16_t>(values[0]);
    filter.productId = static_cast<uint16_t>(values[1]);
    filter.usage = static_cast<uint16_t>(values[2]);
    filter.usagePage = static_cast<uint16_t>(values[3]);
    filter.miFlag = static_cast<uint8_t>(values[4]);
    return filter;
}

}  // namespace

// The value is gathered in 64 bits because ten decimal digits can reach 9999999999, beyond 32
// bits; it is narrowed after the check against the maximum. "0x1F" gives 1 * 16 + 15 = 31. A bare
// "0x" is too short for the first branch and fails as decimal at the 'x'.
std::optional<uint32_t> ParseDeviceFilterNumber(std::string_view text, uint32_t maximum) {
    uint64_t value = 0;
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x') {
        const std::string_view digits = text.substr(2);
        if (digits.size() > 8) {
            return std::nullopt;
        }
        for (char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<uint64_t>(digit);
        }
    } else {
        if (text.empty() || text.size() > 10) {
            return std::nullopt;
        }
        for (char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
    }
    if (value > maximum) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<DeviceFilterValues> ParseDeviceFilterFile(std::string_view bytes,
                                                        DeviceFilterLines* lines) {
    std::vector<std::string> read;
    size_t from = 0;
    // A line break at the very end starts no further line, but a blank line after the fifth counts
    // as a sixth and is refused.
    while (from < bytes.size()) {
        size_t end = bytes.find('\n', from);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (read.size() == 5) {
            return std::nullopt;  // a sixth line
        }
        read.emplace_back(line);
        from = next;
    }
    if (read.size() != 5) {
        return std::nullopt;
    }
    DeviceFilterLines all;
    for (size_t i = 0; i < 5; ++i) {
        all[i] = read[i];
    }
    std::optional<DeviceFilterValues> values = ValuesOf(all);
    // The caller's lines are written on success alone, so a refused file leaves them as they were.
    if (values && lines) {
        *lines = all;
    }
    return values;
}

std::optional<std::string> FormatDeviceFilterFile(const DeviceFilterLines& lines) {
    // The values serve only as a check; the texts go out as given, so "0x1F" is not rewritten as
    // 31.
    if (!ValuesOf(lines)) {
        return std::nullopt;
    }
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace tovelin
