#pragma once
// The one JSON reader of the project. The JSON library reports some faults (a document nested
// past the depth limit among them) by throwing; every caller here reads outside input, so all
// parsing goes through this function, which turns every such fault into a refusal.

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

struct JsonReadRules {
    // Strict: no comments, the root must be an object or an array, nothing may follow the
    // document, duplicate member names are refused. Lenient: comments allowed, any root, text
    // after the document ignored.
    bool strict = false;
    // Keeps comments on the values so a writer can put them back (lenient reading only).
    bool keepComments = false;
    // Nesting depth (arrays and objects) past which the text is refused.
    int maxDepth = 1000;
};

// Parses the whole text into out. Never throws. On failure returns false, leaves out null and
// sets error to the parser's reason (one line, no trailing line end).
[[nodiscard]] bool ReadJsonText(std::string_view text, const JsonReadRules& rules, Json::Value& out,
                                std::string& error);

// How JsonInteger reads a value: the range the integer must fall in, and what besides whole
// numbers it accepts.
struct JsonIntegerRules {
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // true and false read as 1 and 0.
    bool booleans = false;
    // A number with a fraction is cut toward zero (2.75 reads as 2, -2.75 as -2); without this
    // it holds no integer.
    bool fractions = false;
};

// The one road from a number of a JSON document to an integer of the program. The JSON
// library's own conversions (asInt, asUInt, asLargestInt, ...) throw on a number they cannot
// hold, and a file from outside may hold any number (2^63, 1e19, -1e300), so every number read
// from a file goes through here. Gives the integer the value holds when it is a number (or a
// boolean, when the rules allow) within [min, max]; nothing for text, null, arrays, objects,
// numbers outside the range, and fractions unless the rules allow them. Never throws.
[[nodiscard]] std::optional<std::int64_t> JsonInteger(const Json::Value& value,
                                                      const JsonIntegerRules& rules = {});

// The same within the whole range of T (an integer type no wider than 64 bits; an unsigned
// 64-bit type reads up to 2^63 - 1).
template <typename T>
[[nodiscard]] std::optional<T> JsonIntegerOf(const Json::Value& value) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8);
    JsonIntegerRules rules;
    rules.min = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    if constexpr (sizeof(T) < 8 || std::is_signed_v<T>) {
        rules.max = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    }
    const std::optional<std::int64_t> number = JsonInteger(value, rules);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<T>(*number);
}

// A number as a double (integers included, which may round); nothing for any other type.
[[nodiscard]] std::optional<double> JsonNumber(const Json::Value& value);

// The integer within [min, max], or fallback when the value holds none.
[[nodiscard]] std::int64_t JsonIntegerOr(const Json::Value& value, std::int64_t min,
                                         std::int64_t max, std::int64_t fallback);

}  // namespace platform
