/*
 * Packs macro event lists into one little-endian byte block, and reads event lists and macro file
 * paths out of JSON. The block holds a header, a table of 16-bit entry offsets, then each entry's
 * event count and events. MacroBlockLength sizes the block that BuildMacroBlock then fills.
 */
#include "ondrel/device_model/MacroBlock.h"

#include "ondrel/device_model/TextConversions.h"
#include "ondrel/device_model/TimeId.h"

namespace {

constexpr uint16_t kMacroBlockMagic = 0x55AA;
constexpr uint32_t kEntryHeaderBytes = 4;  // event count, 2 reserved bytes

void PutU16(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

uint32_t MacroBlockLength(const std::vector<MacroEvents>& entries) {
    uint64_t length = kMacroBlockHeaderBytes;
    for (const MacroEvents& events : entries) {
        // An entry of 3 events adds 2 offset bytes, 4 header bytes and 12 event bytes, 18 in all.
        // The record size must stay equal to the 4 bytes BuildMacroBlock writes per event, or the
        // writes and the length disagree.
        length += 2 + kEntryHeaderBytes + sizeof(MacroEventRecord) * events.size();
    }
    return length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
}

std::vector<uint8_t> BuildMacroBlock(const std::vector<MacroEvents>& entries) {
    const uint32_t length = MacroBlockLength(entries);
    // The length and the offsets are stored in 16 bits, so a longer block is refused with an empty
    // vector.
    if (length > 0xFFFF || entries.size() > 0xFFFF) {
        return {};
    }
    std::vector<uint8_t> block(length, 0);
    PutU16(block, 0, kMacroBlockMagic);
    PutU16(block, 2, length);
    PutU16(block, 4, static_cast<uint32_t>(entries.size()));
    size_t at = kMacroBlockHeaderBytes + 2 * entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        PutU16(block, kMacroBlockHeaderBytes + 2 * i, static_cast<uint32_t>(at));
        PutU16(block, at, static_cast<uint32_t>(entries[i].size()));
        at += kEntryHeaderBytes;
        for (const MacroEventRecord& event : entries[i]) {
            block[at++] = event.delayLow;
            block[at++] = event.delayHigh;
            block[at++] = event.type;
            block[at++] = event.button;
        }
    }
    return block;
}

int MacroBlockOverrun(uint32_t length, uint32_t capacity) {
    if (length <= capacity) {
        return 0;
    }
    // 3 bytes over gives 1, 10 bytes over gives 3.
    return static_cast<int>((length - capacity) / 4) + 1;
}

std::optional<MacroEvents> ReadEventList(const Json::Value& document, PressSpelling spelling) {
    MacroEvents events;
    if (!document.isObject() || !document["Events"].isArray()) {
        return events;
    }
    for (const Json::Value& item : document["Events"]) {
        MacroEventRecord record{};
        // A null item is kept as a zeroed record, so later events keep their positions; one
        // unreadable item rejects the whole list.
        if (!item.isNull() && !ReadMacroEvent(item, record, spelling)) {
            return std::nullopt;
        }
        events.push_back(record);
    }
    return events;
}

std::wstring MacroFilePath(const std::wstring& folder, const Json::Value& macroInfo) {
    if (!macroInfo.isObject() || !macroInfo["Guid"].isString()) {
        return {};
    }
    const std::string guid = macroInfo["Guid"].asString();
    if (!IsTimeIdShape(guid)) {
        return {};
    }
    // No separator is inserted, so the folder must already end with one.
    return folder + Utf8ToUi(guid) + L".mac";
}
