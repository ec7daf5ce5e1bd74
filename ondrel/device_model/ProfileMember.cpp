#include "ondrel/device_model/ProfileMember.h"

#include <cmath>

namespace profile_member {
namespace {
const Json::Value kNull;
}  // namespace

const Json::Value& Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return kNull;
    }
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : kNull;
}

const Json::Value& Element(const Json::Value& array, std::int64_t index) {
    if (!array.isArray() || index < 0 || index >= static_cast<std::int64_t>(array.size())) {
        return kNull;
    }
    return array[static_cast<Json::ArrayIndex>(index)];
}

std::optional<std::int64_t> ReadInteger(const Json::Value& value) {
    if (value.isInt64()) {
        return value.asInt64();
    }
    if (value.isUInt64()) {
        return static_cast<std::int64_t>(value.asUInt64());
    }
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isDouble()) {
        const double number = value.asDouble();
        // Within the signed 64-bit range the truncation is exact enough; beyond it, or for a
        // non-finite number, there is no integer to take.
        if (std::isfinite(number) && number > -9.2e18 && number < 9.2e18) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

std::int64_t IntegerOrZero(const Json::Value& value) {
    return ReadInteger(value).value_or(0);
}

std::uint8_t LowByte(const Json::Value& value) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(IntegerOrZero(value)) & 0xFF);
}

std::uint16_t Low16(const Json::Value& value) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(IntegerOrZero(value)) & 0xFFFF);
}

std::int32_t Low32(const Json::Value& value) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(IntegerOrZero(value))));
}

std::uint8_t ReadFlag(const Json::Value& value) {
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isNumeric()) {
        return value.asDouble() != 0.0 ? 1 : 0;
    }
    return 0;
}

Json::Value& WritableMember(Json::Value& object, const char* key) {
    if (!object.isObject()) {
        object = Json::Value(Json::objectValue);
    }
    return object[key];
}

Json::Value& WritableElement(Json::Value& array, Json::ArrayIndex index) {
    if (!array.isArray()) {
        array = Json::Value(Json::arrayValue);
    }
    return array[index];
}

}  // namespace profile_member
