/*
 * Converts between the parts that identify a HID collection and its textual device path.
 * BuildDevicePath writes the prefix, the ids, the optional interface and collection numbers, then
 * '#' and the instance id. ParseDevicePath consumes the same pieces in the same order and refuses
 * anything left over. Both check the instance id against one character set, which excludes '#', so
 * the separator stays unambiguous.
 */
#include "platform/hid/HidDevicePath.h"

#include <cctype>
#include <cstdio>

namespace platform::hid {

namespace {

constexpr std::string_view kPrefix = "\\\\?\\hid#";

bool IsInstanceChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&' || c == '_' || c == '.';
}

// Needs exactly the given number of digits, so a piece cut short by the end of the path fails.
// Only lower case is accepted; the parser lowers the path first.
bool ReadHex(std::string_view text, size_t digits, uint32_t& value) {
    if (text.size() != digits) {
        return false;
    }
    value = 0;
    for (char c : text) {
        int nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else {
            return false;
        }
        value = value * 16 + static_cast<uint32_t>(nibble);
    }
    return true;
}

}  // namespace

std::string BuildDevicePath(const HidPathParts& parts) {
    if (parts.instanceId.empty()) {
        return {};
    }
    for (char c : parts.instanceId) {
        if (!IsInstanceChar(c)) {
            return {};
        }
    }
    char ids[64];
    int used = std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", parts.vendorId, parts.productId);
    std::string path(kPrefix);
    path.append(ids, static_cast<size_t>(used));
    // Interface 0 is a real number and gets its part; only a negative one is left out. Collections
    // count from 1, so 0 leaves that part out.
    if (parts.interfaceNumber >= 0) {
        used = std::snprintf(ids, sizeof ids, "&mi_%02x", parts.interfaceNumber & 0xFF);
        path.append(ids, static_cast<size_t>(used));
    }
    if (parts.collectionNumber > 0) {
        used = std::snprintf(ids, sizeof ids, "&col%02x", parts.collectionNumber & 0xFF);
        path.append(ids, static_cast<size_t>(used));
    }
    path += '#';
    path += parts.instanceId;
    return path;
}

bool ParseDevicePath(std::string_view path, HidPathParts& out) {
    if (path.size() > kMaxDevicePathChars || path.size() <= kPrefix.size()) {
        return false;
    }
    std::string lower(path);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest(lower);
    if (rest.substr(0, kPrefix.size()) != kPrefix) {
        return false;
    }
    rest.remove_prefix(kPrefix.size());
    const size_t hash = rest.find('#');
    if (hash == std::string_view::npos) {
        return false;
    }
    std::string_view ids = rest.substr(0, hash);
    const std::string_view instance = rest.substr(hash + 1);
    if (instance.empty()) {
        return false;
    }
    for (char c : instance) {
        if (!IsInstanceChar(c)) {
            return false;
        }
    }
    HidPathParts parts;
    uint32_t value = 0;
    // A text too short for the tag fails the first comparison, so the second substr is not reached
    // with a start past the end.
    if (ids.substr(0, 4) != "vid_" || !ReadHex(ids.substr(4, 4), 4, value)) {
        return false;
    }
    parts.vendorId = static_cast<uint16_t>(value);
    // Each step drops what it has read: 8 characters for "vid_320f", 9 for "&pid_2289", 6 each for
    // "&mi_01" and "&col04".
    ids.remove_prefix(8);
    if (ids.substr(0, 5) != "&pid_" || !ReadHex(ids.substr(5, 4), 4, value)) {
        return false;
    }
    parts.productId = static_cast<uint16_t>(value);
    ids.remove_prefix(9);
    if (ids.substr(0, 4) == "&mi_") {
        if (!ReadHex(ids.substr(4, 2), 2, value)) {
            return false;
        }
        parts.interfaceNumber = static_cast<int>(value);
        ids.remove_prefix(6);
    }
    if (ids.substr(0, 4) == "&col") {
        // Collection 00 is refused because 0 already stands for a path without this part.
        if (!ReadHex(ids.substr(4, 2), 2, value) || value == 0) {
            return false;
        }
        parts.collectionNumber = static_cast<int>(value);
        ids.remove_prefix(6);
    }
    if (!ids.empty()) {
        return false;
    }
    parts.instanceId = std::string(instance);
    // Written only after every check has passed, so a failed parse leaves out unchanged.
    out = std::move(parts);
    return true;
}

}  // namespace platform::hid
