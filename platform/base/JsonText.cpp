/*
 * Parses JSON text into a value tree and reads numbers out of such a tree without letting the
 * library convert a value it cannot hold. ReadJsonText turns the reader's failures and exceptions
 * into one line of text. JsonInteger sorts a value by its stored type, brings it to a signed
 * 64-bit integer and only then applies the caller's range; JsonIntegerOr builds on it.
 */
#include "platform/base/JsonText.h"

#include <json/reader.h>

#include <cmath>
#include <exception>
#include <memory>

namespace platform {

bool ReadJsonText(std::string_view text, const JsonReadRules& rules, Json::Value& out,
                  std::string& error) {
    out = Json::Value();
    error.clear();
    try {
        Json::CharReaderBuilder builder;
        if (rules.strict) {
            Json::CharReaderBuilder::strictMode(&builder.settings_);
        } else {
            builder["collectComments"] = rules.keepComments;
            builder["allowComments"] = true;
            builder["allowTrailingCommas"] = false;
            builder["strictRoot"] = false;
            builder["allowDroppedNullPlaceholders"] = false;
            builder["allowNumericKeys"] = false;
            builder["allowSingleQuotes"] = false;
            builder["failIfExtra"] = false;
            builder["rejectDupKeys"] = false;
            builder["allowSpecialFloats"] = false;
        }
        // Set after the branch because strictMode writes a stack limit of its own, which would
        // otherwise replace maxDepth.
        builder["stackLimit"] = rules.maxDepth;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // Parsed into a local value, so a tree half built before a fault never reaches out.
        Json::Value document;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) {
            // The result is taken from error being empty, so a failure without a message still
            // needs some text.
            error = errors.empty() ? std::string("not JSON") : errors;
        } else {
            out = std::move(document);
        }
    } catch (const std::exception& fault) {
        error = fault.what();
    } catch (...) {
        error = "not JSON";
    }
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) {
        error.pop_back();
    }
    for (char& c : error) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return error.empty();
}

std::optional<std::int64_t> JsonInteger(const Json::Value& value, const JsonIntegerRules& rules) {
    // 2^63 as a double: the first number past the signed 64-bit range, and exact.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    std::int64_t number = 0;
    switch (value.type()) {
        case Json::intValue:
            number = value.asInt64();
            break;
        case Json::uintValue: {
            const Json::UInt64 unsignedNumber = value.asUInt64();
            // An unsigned value above 2^63 - 1 would turn negative in the cast below.
            if (unsignedNumber > static_cast<Json::UInt64>(std::numeric_limits<std::int64_t>::max())) {
                return std::nullopt;
            }
            number = static_cast<std::int64_t>(unsignedNumber);
            break;
        }
        case Json::realValue: {
            const double real = value.asDouble();
            if (!std::isfinite(real)) {
                return std::nullopt;
            }
            const double whole = std::trunc(real);
            if (whole != real && !rules.fractions) {
                return std::nullopt;
            }
            // The bounds differ because -2^63 fits in 64 signed bits and 2^63 does not. The
            // largest int64 would round up to 2^63 as a double, so a test against it with ">"
            // would let 2^63 through to a cast that is undefined.
            if (whole < -kTwoTo63 || whole >= kTwoTo63) {
                return std::nullopt;
            }
            number = static_cast<std::int64_t>(whole);
            break;
        }
        case Json::booleanValue:
            if (!rules.booleans) {
                return std::nullopt;
            }
            number = value.asBool() ? 1 : 0;
            break;
        default:
            return std::nullopt;
    }
    if (number < rules.min || number > rules.max) {
        return std::nullopt;
    }
    return number;
}

// The type is checked first because asDouble also turns null and booleans into numbers and throws
// on text.
std::optional<double> JsonNumber(const Json::Value& value) {
    switch (value.type()) {
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return value.asDouble();
        default:
            return std::nullopt;
    }
}

// A number outside the range gives fallback and is not clamped: with 1 to 10 and fallback 5, 12
// gives 5. Booleans and 2.5 give it too, and fallback itself is not checked against the range.
std::int64_t JsonIntegerOr(const Json::Value& value, std::int64_t min, std::int64_t max,
                           std::int64_t fallback) {
    JsonIntegerRules rules;
    rules.min = min;
    rules.max = max;
    return JsonInteger(value, rules).value_or(fallback);
}

}  // namespace platform
