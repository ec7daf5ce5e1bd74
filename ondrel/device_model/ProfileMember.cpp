/*
 * Reads and writes profile members through small helpers that tolerate missing or mistyped values,
 * then builds table-driven record copying on top of them. ReadFields goes from JSON through Member
 * and the integer or flag readers into bytes; WriteFields goes back through WritableMember. Both
 * skip a table entry that does not fit the record.
 */
#include "ondrel/device_model/ProfileMember.h"

#include <bit>
#include <cstring>

#include "platform/base/JsonText.h"

namespace profile_member {
namespace {
// The readers return references, so a failed lookup needs a null value that outlives the call.
const Json::Value kNull;

// The records are little-endian, as the devices and the pages read them.
static_assert(std::endian::native == std::endian::little);

std::size_t WidthOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bits16:
        case FieldKind::Flag16:
            return 2;
        case FieldKind::Bits32:
            return 4;
        case FieldKind::Byte:
        case FieldKind::Flag:
            break;
    }
    return 1;
}
}  // namespace

const Json::Value& Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return kNull;
    }
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : kNull;
}

// The index is compared as a signed 64-bit number before it is narrowed, so neither a negative nor
// an oversized one can land on a real element.
const Json::Value& Element(const Json::Value& array, std::int64_t index) {
    if (!array.isArray() || index < 0 || index >= static_cast<std::int64_t>(array.size())) {
        return kNull;
    }
    return array[static_cast<Json::ArrayIndex>(index)];
}

std::optional<std::int64_t> ReadInteger(const Json::Value& value) {
    platform::JsonIntegerRules rules;
    rules.booleans = true;
    rules.fractions = true;
    return platform::JsonInteger(value, rules);
}

std::int64_t IntegerOrZero(const Json::Value& value) {
    return ReadInteger(value).value_or(0);
}

// Keeps the low 32 bits and reads them as signed: 4294967295 gives -1, and 4294967301 gives 5.
std::int32_t Low32(const Json::Value& value) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(IntegerOrZero(value))));
}

// A fraction counts as set: 0.5 gives 1 here, while ReadInteger would truncate it to 0.
std::uint8_t ReadFlag(const Json::Value& value) {
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    const std::optional<double> number = platform::JsonNumber(value);
    return number && *number != 0.0 ? 1 : 0;
}

// A value of another type is discarded here, and a key that is absent is added as null for the
// caller to fill.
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

void ReadFields(const Json::Value& object, std::span<const RecordField> fields,
                std::span<std::byte> record) {
    for (const RecordField& field : fields) {
        const std::size_t width = WidthOf(field.kind);
        if (field.offset + width > record.size()) {
            continue;
        }
        const Json::Value& value = Member(object, field.key);
        const bool isFlag = field.kind == FieldKind::Flag || field.kind == FieldKind::Flag16;
        const std::uint32_t bits =
            isFlag ? ReadFlag(value) : static_cast<std::uint32_t>(IntegerOrZero(value));
        // Copying the first bytes takes the low bits because the machine is little-endian: 70000
        // in a 16-bit field is stored as 4464, and -1 in a byte as 255.
        std::memcpy(record.data() + field.offset, &bits, width);
    }
}

void WriteFields(Json::Value& object, std::span<const RecordField> fields,
                 std::span<const std::byte> record) {
    for (const RecordField& field : fields) {
        const std::size_t width = WidthOf(field.kind);
        if (field.offset + width > record.size()) {
            continue;
        }
        // Zeroed first, since a one- or two-byte field fills only the low part and the rest must
        // read as 0.
        std::uint32_t bits = 0;
        std::memcpy(&bits, record.data() + field.offset, width);
        // Fields up to 16 bits are unsigned; a 32-bit field is the signed integer it holds.
        WritableMember(object, field.key) = field.kind == FieldKind::Bits32
                                                ? Json::Value(static_cast<std::int32_t>(bits))
                                                : Json::Value(static_cast<int>(bits));
    }
}

}  // namespace profile_member
