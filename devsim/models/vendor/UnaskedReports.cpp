/*
 * Turns short report texts into the 16-bit codes a product sends by itself, and reads a scenario's
 * timed list of them. A text is split at its colons, matched by its first word and number of
 * parts, and its numbers are range-checked before they are packed into a code. ConsumerReport then
 * wraps one code as the bytes to send.
 */
#include "devsim/models/vendor/UnaskedReports.h"

#include <charconv>

#include "platform/base/JsonText.h"

namespace devsim {

namespace {

bool ReadNumber(std::string_view text, uint32_t max, uint32_t& value) {
    int base = 10;
    // std::from_chars does not accept a "0x" prefix, so it is cut off here. A bare "0x" is too
    // short for this branch and fails below as a decimal number with a stray letter.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12a" is refused, as is a number too large for 32 bits.
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// Gives at least one part, even for an empty text, so parts[0] exists for the caller. "press:"
// gives "press" and an empty part, which ReadNumber refuses. The parts are views into `text` and
// must not outlive it.
std::vector<std::string_view> SplitColons(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

}  // namespace

bool ParseUnaskedReport(std::string_view text, std::vector<uint16_t>& codes, std::string& error) {
    codes.clear();
    const std::vector<std::string_view> parts = SplitColons(text);
    const std::string_view head = parts[0];
    uint32_t a = 0;
    uint32_t b = 0;
    if (parts.size() == 1 && head == "sync") {
        codes = {0x401};
    } else if (parts.size() == 1 && head == "sync2") {
        codes = {0x402};
    } else if (parts.size() == 1 && head == "fade") {
        codes = {0x403};
    } else if (parts.size() == 1 && head == "release") {
        codes = {0};
    } else if (head == "profile" && parts.size() == 2 && ReadNumber(parts[1], 15, a)) {
        codes = {static_cast<uint16_t>(0x1000 | a)};
    } else if (head == "profile" && parts.size() == 4 && parts[2] == "stage" &&
               ReadNumber(parts[1], 15, a) && ReadNumber(parts[3], 15, b)) {
        // Both numbers are at most 15, so each stays within its own four bits: "profile:2:stage:3"
        // gives 0x1100 | 0x30 | 2 = 0x1132.
        codes = {static_cast<uint16_t>(0x1100 | b << 4 | a)};
    } else if (head == "press" && parts.size() == 2 && ReadNumber(parts[1], kConsumerUsageMax, a)) {
        codes = {static_cast<uint16_t>(a)};
    } else if (head == "key" && parts.size() == 2 && ReadNumber(parts[1], kConsumerUsageMax, a)) {
        codes = {static_cast<uint16_t>(a), 0};
    } else if (head == "code" && parts.size() == 2 && ReadNumber(parts[1], kConsumerUsageMax, a)) {
        codes = {static_cast<uint16_t>(a)};
    } else {
        error = "unknown report \"" + std::string(text) +
                "\" (sync, sync2, fade, profile:P, profile:P:stage:S, press:U, release, key:U, "
                "code:C)";
        return false;
    }
    return true;
}

std::vector<uint8_t> ConsumerReport(uint16_t code) {
    // Low byte first: code 0x1132 becomes 03 32 11.
    return {kConsumerReportId, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
}

bool ReadUnaskedSchedule(const Json::Value& entry, std::vector<ScheduledUnaskedReport>& schedule,
                         std::string& error) {
    schedule.clear();
    const Json::Value& list = entry["unasked"];
    if (list.isNull()) {
        return true;
    }
    if (!list.isArray()) {
        error = "\"unasked\" must be a list";
        return false;
    }
    for (const Json::Value& item : list) {
        if (!item.isObject() || !item["report"].isString()) {
            error = "each \"unasked\" item needs a \"report\" text";
            return false;
        }
        ScheduledUnaskedReport report;
        const Json::Value& after = item["afterMs"];
        if (!after.isNull()) {
            // The fallback -1 lies outside the accepted range of 0 to 86400000 ms (24 hours), so
            // the one test below catches an invalid value.
            const std::int64_t afterMs = platform::JsonIntegerOr(after, 0, 86400000, -1);
            if (afterMs < 0) {
                error = "\"afterMs\" must be a number of milliseconds";
                return false;
            }
            report.afterMs = static_cast<uint32_t>(afterMs);
        }
        if (!ParseUnaskedReport(item["report"].asString(), report.codes, error)) {
            return false;
        }
        schedule.push_back(std::move(report));
    }
    return true;
}

}  // namespace devsim
