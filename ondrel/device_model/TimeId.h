#pragma once
// Time ids ("2024_01_31_09_05_07_042") name every profile file and macro file in a device
// folder. A name read from a file is used as a file name only when it has this shape, so a
// tampered list or macro index cannot point outside its folder ("..", slashes, absolute paths).

#include <functional>
#include <string>
#include <string_view>

// Year (1 to 6 digits), then month, day, hour, minute, second (2 digits each) and
// milliseconds (3 digits), joined by underscores, nothing else.
bool IsTimeIdShape(std::string_view text);

// The time id that follows `id` by one millisecond (carrying into seconds, days, months and
// years as a calendar does). An id without the time-id shape gives an empty text.
std::string NextTimeId(std::string_view id);

// `first` when `isTaken` refuses it, else the first later id (one millisecond at a time) that
// it does not refuse. Two profiles made within one reading of the clock so get different ids.
// Gives up (empty text) after 100000 tries, which only a folder full of ids could cause.
std::string UniqueTimeId(std::string first, const std::function<bool(const std::string&)>& isTaken);
