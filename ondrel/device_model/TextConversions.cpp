/*
 * Turns loosely typed input, such as control names, JSON members and text in several encodings,
 * into checked fixed-width values. The JSON readers fetch members through Member, which gives a
 * null value instead of failing, so each reader decides what "missing" means. ReadMacroEvent
 * combines the event readers and refuses an event that does not fit, while ReadLedEffectList
 * replaces unusable members by 0. ReadDecimal serves both control names and textual delays; it
 * clamps and reports overflow, and the caller chooses whether that matters.
 */
#include "ondrel/device_model/TextConversions.h"

#include <climits>
#include <cstring>

#include "platform/base/JsonText.h"
#include "platform/base/TextCase.h"
#include "platform/base/Utf.h"

namespace {

bool IsWhiteSpace(wchar_t c) {
    switch (c) {
        case L' ':
        case L'\t':
        case L'\n':
        case L'\v':
        case L'\f':
        case L'\r':
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // Covers the run of typographic spaces; the zero-width space U+200B lies just outside
            // and does not count as blank.
            return c >= 0x2000 && c <= 0x200A;
    }
}

// A decimal number as the C library's atoi/_wtoi read it: leading white space, an optional
// sign, then digits up to the first non-digit; no digits give 0. `overflow` tells whether the
// value left the int range; the result is then clamped to it, as _wtoi does.
template <typename Char>
int ReadDecimal(std::basic_string_view<Char> text, bool& overflow) {
    overflow = false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once overflow is set, further digits are passed over without being added, so even a very
        // long number cannot overflow the long long.
        if (!overflow) {
            value = value * 10 + (text[i] - '0');
            // The limit is one above INT_MAX because the sign is applied later: "-2147483648" must
            // pass here. The same digits without the minus are caught by the range test after the
            // loop.
            if (value > static_cast<long long>(INT_MAX) + 1) {
                overflow = true;
            }
        }
    }
    if (negative) {
        value = -value;
    }
    if (overflow || value > INT_MAX || value < INT_MIN) {
        overflow = true;
        return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(value);
}

// The member of an object, or null when the value is not an object or has no such member.
const Json::Value& Member(const Json::Value& object, const char* key) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const Json::Value kNull;
    if (!object.isObject()) {
        return kNull;
    }
    const Json::Value* found = object.find(key, key + std::strlen(key));
    return found ? *found : kNull;
}

// An integer member of the profile's light list: booleans as 0 or 1, fractions cut; a value
// outside the int range or of another type reads as missing.
int IntOrZero(const Json::Value& value) {
    platform::JsonIntegerRules rules;
    rules.min = INT_MIN;
    rules.max = INT_MAX;
    rules.booleans = true;
    rules.fractions = true;
    return static_cast<int>(platform::JsonInteger(value, rules).value_or(0));
}

bool BoolOrFalse(const Json::Value& value) {
    // Texts, arrays and objects are kept away from asBool, which cannot convert them and would
    // raise an error. Any number other than 0 counts as true.
    if (value.isBool() || value.isNull() || value.isNumeric()) {
        return value.asBool();
    }
    return false;
}

}  // namespace

bool SplitNameIndex(std::wstring name, std::wstring& prefix, int& index) {
    const size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos) {
        return false;
    }
    bool overflow = false;
    const int value =
        ReadDecimal<wchar_t>(std::wstring_view(name).substr(underscore + 1), overflow);
    // Both outputs are written after this test, so a refused name such as "key_-1" leaves the
    // caller's values alone.
    if (overflow || value < 0) {
        return false;
    }
    prefix = name.substr(0, underscore + 1);
    index = value;
    return true;
}

bool IsPressAction(const Json::Value& event, PressSpelling spelling) {
    const Json::Value& action = Member(event, "Action");
    if (!action.isString()) {
        return false;
    }
    const std::string text = action.asString();
    // "Down" is a press for DownAnyCase but not for ExactDown.
    return spelling == PressSpelling::ExactDown ? text == "down"
                                                : platform::EqualsIgnoringCase(text, "down");
}

std::optional<int> ReadEventDelay(const Json::Value& event) {
    const Json::Value& delay = Member(event, "Delay");
    // Member returns null both for an absent "Delay" and for an explicit null, so one test covers
    // both.
    if (delay.isNull()) {
        return 0;
    }
    if (delay.isString()) {
        bool overflow = false;
        // The overflow flag is deliberately unused: the clamped value is the result. "99999999999"
        // gives INT_MAX, which ReadMacroEvent then refuses as above 0xFFFF.
        return ReadDecimal<char>(delay.asString(), overflow);
    }
    if (delay.isBool()) {
        return std::nullopt;
    }
    const std::optional<double> number = platform::JsonNumber(delay);
    if (!number) {
        return std::nullopt;
    }
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined behaviour. Within the range the cast cuts towards zero, so 12.9 becomes 12.
    if (*number >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (*number <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(*number);
}

std::optional<int> ReadEventNumber(const Json::Value& event, const char* key) {
    const Json::Value& value = Member(event, key);
    if (value.isNull()) {
        return 0;
    }
    // A number out of range is refused here, whereas ReadEventDelay clamps it.
    platform::JsonIntegerRules rules;
    rules.min = INT_MIN;
    rules.max = INT_MAX;
    rules.fractions = true;
    const std::optional<std::int64_t> number = platform::JsonInteger(value, rules);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

bool ReadMacroEvent(const Json::Value& event, MacroEventRecord& record, PressSpelling spelling) {
    // Cleared before any test, so that each failing return leaves a zero record.
    record = MacroEventRecord{};
    if (!event.isObject()) {
        return false;
    }
    const Json::Value& action = Member(event, "Action");
    const std::optional<int> button = ReadEventNumber(event, "Button");
    const std::optional<int> type = ReadEventNumber(event, "Type");
    const std::optional<int> delay = ReadEventDelay(event);
    // All values are checked before the first field is written. The empty optionals are tested
    // ahead of their ranges, since reading an empty one is undefined. A missing "Action" is
    // accepted and gives a record without the press bit.
    if ((!action.isNull() && !action.isString()) || !button || *button < 0 || *button > 0xFF ||
        !type || *type < 0 || *type >= kMacroPressBit || !delay || *delay < 0 ||
        *delay > 0xFFFF) {
        return false;
    }
    record.button = static_cast<uint8_t>(*button);
    // The delay is split into two bytes: 1000 is 0x03E8, so delayLow is 0xE8 and delayHigh 0x03.
    record.delayLow = static_cast<uint8_t>(*delay & 0xFF);
    record.delayHigh = static_cast<uint8_t>((*delay >> 8) & 0xFF);
    record.type = static_cast<uint8_t>(*type);
    if (IsPressAction(event, spelling)) {
        // The bit is free because types from kMacroPressBit upwards were refused above.
        record.type |= kMacroPressBit;
    }
    return true;
}

bool ReadLedEffectList(const Json::Value& list, std::vector<LightInfo>& records, int count) {
    // Anything but an array counts as an empty list, so the loop clears the requested records
    // instead of leaving old effects in them.
    const Json::ArrayIndex listSize = list.isArray() ? list.size() : 0;
    for (int i = 0; i < count && static_cast<size_t>(i) < records.size(); ++i) {
        LightInfo& record = records[static_cast<size_t>(i)];
        const auto position = static_cast<Json::ArrayIndex>(i);
        // An item that is not an object (null, or of a wrong type) counts as missing.
        const bool present = position < listSize && list[position].isObject();
        if (!present) {
            record.mode = record.brightness = record.speed = record.direction = 0;
            record.multiColor = record.red = record.green = record.blue = 0;
            record.setFlag = 0;
            continue;
        }
        const Json::Value& item = list[position];
        record.setFlag = 1;
        record.mode = static_cast<uint8_t>(IntOrZero(Member(item, "LEDREGMode")));
        record.brightness = static_cast<uint8_t>(IntOrZero(Member(item, "LEDBrightness")));
        record.speed = static_cast<uint8_t>(IntOrZero(Member(item, "LEDSpeed")));
        record.multiColor = BoolOrFalse(Member(item, "LEDMultiColor")) ? 1 : 0;
        record.direction = BoolOrFalse(Member(item, "LEDDirection")) ? 1 : 0;
        record.blue = static_cast<uint8_t>(IntOrZero(Member(item, "blue")));
        record.green = static_cast<uint8_t>(IntOrZero(Member(item, "green")));
        record.red = static_cast<uint8_t>(IntOrZero(Member(item, "red")));
    }
    return true;
}

std::wstring Utf8ToUi(std::string utf8) {
    return Utf8ToCString(utf8);
}

std::wstring Utf8ToCString(std::string_view utf8) {
    // Without a zero byte find returns npos, and substr then takes the whole text.
    return platform::WideFromUtf8(utf8.substr(0, utf8.find('\0')));
}

std::string WideToUtf8(std::wstring_view wide) {
    return platform::Utf8FromWide(wide.substr(0, wide.find(L'\0')));
}

std::unique_ptr<char[]> WideToAnsi(const wchar_t* wide) {
    if (wide == nullptr) {
        return nullptr;
    }
    const std::string text = platform::Utf8FromWide(wide);
    // The copy below fills text.size() bytes, so the two extra ones stay zero and end the text.
    auto buffer = std::make_unique<char[]>(text.size() + 2);  // zero-filled
    std::memcpy(buffer.get(), text.data(), text.size());
    return buffer;
}

std::string FormatHex8(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int position = 0; position < 8; ++position) {
        // Position 0 takes the top four bits (shift 28) and position 7 the lowest (shift 0). For
        // 0x1A2B, position 4 shifts by 12 and gives '1'.
        text[static_cast<size_t>(position)] = kDigits[(value >> (28 - 4 * position)) & 0xF];
    }
    return text;
}

char* RemoveChar(char* text, char c) {
    if (text == nullptr) {
        return nullptr;
    }
    // The write position never gets ahead of the read position, so no unread character is
    // overwritten.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != c) {
            *out++ = *in;
        }
    }
    *out = '\0';
    // Subtracting the start of the text from this pointer gives the new length, 4 for "1230".
    return out;
}

bool IsBlank(std::wstring text) {
    for (wchar_t c : text) {
        if (!IsWhiteSpace(c)) {
            return false;
        }
    }
    return true;
}
