#pragma once
// The block in which a mouse or keyboard takes its macros (command 0x15) and the mouse takes
// its recoil patterns (command 0x17). All numbers little-endian:
//   0   16-bit 0x55AA
//   2   16-bit total length of the block
//   4   16-bit entry count n
//   6   10 reserved zero bytes
//   16  n 16-bit offsets, from the start of the block, of each entry
//   then per entry: 16-bit event count m, 2 reserved zero bytes, m 4-byte MacroEventRecords
// Length = 16 + 6n + 4 x (all events).

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/TextConversions.h"

constexpr uint32_t kMacroBlockHeaderBytes = 16;
// The recoil area of the mouse; the device refuses a block that does not fit it.
constexpr uint32_t kShootBlockCapacityBytes = 2048;
constexpr int kShootEntryCount = 4;

using MacroEvents = std::vector<MacroEventRecord>;

// The block's length for these entries; above 0xFFFF the block cannot be built.
uint32_t MacroBlockLength(const std::vector<MacroEvents>& entries);
// The block, or an empty vector when its length or an entry's event count does not fit 16 bits.
std::vector<uint8_t> BuildMacroBlock(const std::vector<MacroEvents>& entries);
// How far a block of `length` bytes overruns `capacity`, as the configurator reports it: the
// overrun in 4-byte events, plus one. 0 when it fits.
int MacroBlockOverrun(uint32_t length, uint32_t capacity);

// The events of a macro or recoil file's "Events" array, each converted with ReadMacroEvent
// (a null item, a gap the editors leave, gives a zero record); none when the document or its
// "Events" is not of that shape. Nothing at all when an event does not fit its record: such a
// file is refused whole, never sent cut down.
std::optional<MacroEvents> ReadEventList(const Json::Value& document,
                                         PressSpelling spelling = PressSpelling::ExactDown);

// "Guid" + ".mac" in the folder, for a Guid that is a time id; empty for any other Guid.
std::wstring MacroFilePath(const std::wstring& folder, const Json::Value& macroInfo);
