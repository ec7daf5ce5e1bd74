/*
 * Checks time ids and counts them forward until a free one is found. IsTimeIdShape is the gate:
 * ParseTimeId relies on it before reading numbers, and NextTimeId applies it again to its own
 * result. UniqueTimeId drives the search through the caller's isTaken, and an empty text stands
 * for failure throughout.
 */
#include "ondrel/device_model/TimeId.h"

#include <chrono>
#include <cstdio>

namespace {

// The seven numbers of a time id; false when the text does not have the shape.
bool ParseTimeId(std::string_view text, int (&fields)[7]) {
    // The shape guarantees six underscores and at most six digits in a row, so the array index
    // stays within 0 to 6 and value cannot overflow.
    if (!IsTimeIdShape(text)) {
        return false;
    }
    int field = 0;
    int value = 0;
    for (char c : text) {
        if (c == '_') {
            fields[field++] = value;
            value = 0;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    // No underscore follows the milliseconds, so the last number is stored after the loop.
    fields[field] = value;
    return field == 6;
}

}  // namespace

bool IsTimeIdShape(std::string_view text) {
    size_t pos = 0;
    auto digits = [&](size_t min, size_t max) {
        size_t n = 0;
        // Stops at max digits; a longer group then fails because the next character is not the
        // expected underscore.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && n < max) {
            ++pos;
            ++n;
        }
        return n >= min;
    };
    if (!digits(1, 6)) {
        return false;
    }
    for (size_t width : {2, 2, 2, 2, 2, 3}) {
        if (pos >= text.size() || text[pos] != '_') {
            return false;
        }
        ++pos;
        if (!digits(width, width)) {
            return false;
        }
    }
    return pos == text.size();
}

std::string NextTimeId(std::string_view id) {
    using namespace std::chrono;
    int f[7] = {};
    if (!ParseTimeId(id, f)) {
        return {};
    }
    // A well-shaped id may still hold an impossible date (month 13); the calendar arithmetic
    // below normalises it, and the result only has to be a new, well-shaped id.
    const sys_days day = sys_days(year_month_day(year(f[0]), month(static_cast<unsigned>(f[1])),
                                                 std::chrono::day(static_cast<unsigned>(f[2]))));
    const auto stamp = day + hours(f[3]) + minutes(f[4]) + seconds(f[5]) + milliseconds(f[6]) +
                       milliseconds(1);
    // Splits the moment into a date and a time of day. "2024_12_31_23_59_59_999" plus one
    // millisecond falls on the next day and gives "2025_01_01_00_00_00_000".
    const sys_days nextDay = floor<days>(stamp);
    const year_month_day ymd(nextDay);
    const hh_mm_ss<milliseconds> time(duration_cast<milliseconds>(stamp - nextDay));
    char buffer[200] = {};
    std::snprintf(buffer, sizeof(buffer), "%d_%02u_%02u_%02d_%02d_%02d_%03d",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    const std::string next = buffer;
    return IsTimeIdShape(next) ? next : std::string();
}

std::string UniqueTimeId(std::string first,
                         const std::function<bool(const std::string&)>& isTaken) {
    std::string id = std::move(first);
    for (int tries = 0; tries < 100000 && !id.empty(); ++tries) {
        // A free first id is returned as it is, without a shape check. If it is taken and
        // misshapen, NextTimeId returns an empty text and the loop ends.
        if (!isTaken(id)) {
            return id;
        }
        id = NextTimeId(id);
    }
    return {};
}
