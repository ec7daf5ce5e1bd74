#pragma once
// Type-safe access to the members of a profile document. A profile comes from outside: any
// member may be missing, null or of another JSON type than the one we expect. Reading never
// throws and never adds a member (a member of the wrong type reads as missing); writing first
// turns a value of the wrong type into the object or array it must be.

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace profile_member {

// The member, or a null value when the object is not an object or lacks it.
const Json::Value& Member(const Json::Value& object, const char* key);
// The element, or a null value when the value is not an array or the index is outside it.
const Json::Value& Element(const Json::Value& array, std::int64_t index);

// An integer member as the profile means it: integers as they are (unsigned ones above the
// signed range keep their low bits), booleans as 0 or 1, finite numbers with a fraction
// truncated. Texts, arrays, objects, null and numbers beyond 64 bits read as missing.
std::optional<std::int64_t> ReadInteger(const Json::Value& value);
std::int64_t IntegerOrZero(const Json::Value& value);
std::uint8_t LowByte(const Json::Value& value);
std::uint16_t Low16(const Json::Value& value);
std::int32_t Low32(const Json::Value& value);
// A flag member: 1 for true or any non-zero number, 0 otherwise (missing or wrong type too).
std::uint8_t ReadFlag(const Json::Value& value);

// The member for writing; a parent that is not an object becomes an empty object first.
Json::Value& WritableMember(Json::Value& object, const char* key);
// The element for writing (the array grows with nulls); a parent that is not an array becomes
// an empty array first.
Json::Value& WritableElement(Json::Value& array, Json::ArrayIndex index);

}  // namespace profile_member
