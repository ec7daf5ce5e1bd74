#pragma once
// Type-safe access to the members of a profile document. A profile comes from outside: any
// member may be missing, null or of another JSON type than the one we expect. Reading never
// throws and never adds a member (a member of the wrong type reads as missing); writing first
// turns a value of the wrong type into the object or array it must be.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace profile_member {

// The member, or a null value when the object is not an object or lacks it.
const Json::Value& Member(const Json::Value& object, const char* key);
// The element, or a null value when the value is not an array or the index is outside it.
const Json::Value& Element(const Json::Value& array, std::int64_t index);

// An integer member as the profile means it (platform::JsonInteger): integers as they are,
// booleans as 0 or 1, numbers with a fraction truncated. Texts, arrays, objects, null and
// numbers outside the signed 64-bit range read as missing.
std::optional<std::int64_t> ReadInteger(const Json::Value& value);
std::int64_t IntegerOrZero(const Json::Value& value);
std::int32_t Low32(const Json::Value& value);
// A flag member: 1 for true or any non-zero number, 0 otherwise (missing or wrong type too).
std::uint8_t ReadFlag(const Json::Value& value);

// The member for writing; a parent that is not an object becomes an empty object first.
Json::Value& WritableMember(Json::Value& object, const char* key);
// The element for writing (the array grows with nulls); a parent that is not an array becomes
// an empty array first.
Json::Value& WritableElement(Json::Value& array, Json::ArrayIndex index);

// How a field of a packed record is read from its member: the low 8, 16 or 32 bits of an
// integer (ReadInteger), or a flag (ReadFlag) in an 8- or 16-bit field. Every kind is written
// back as the integer the field holds.
enum class FieldKind { Byte, Flag, Bits16, Flag16, Bits32 };

// One member of an object that fills one field of a packed record (little-endian).
struct RecordField {
    const char* key;
    std::size_t offset;
    FieldKind kind;
};

// Fills the listed fields of the record from the object's members (a missing member or one of
// the wrong type gives 0); fields not listed keep their bytes.
void ReadFields(const Json::Value& object, std::span<const RecordField> fields,
                std::span<std::byte> record);
// Writes each listed field into the object as an integer member; other members stay.
void WriteFields(Json::Value& object, std::span<const RecordField> fields,
                 std::span<const std::byte> record);

template <typename Record>
void ReadFields(const Json::Value& object, std::span<const RecordField> fields, Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    ReadFields(object, fields, std::as_writable_bytes(std::span(&record, 1)));
}

template <typename Record>
void WriteFields(Json::Value& object, std::span<const RecordField> fields, const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    WriteFields(object, fields, std::as_bytes(std::span(&record, 1)));
}

}  // namespace profile_member
