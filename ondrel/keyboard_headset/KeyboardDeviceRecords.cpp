/*
 * Reads a keyboard's information, tables, settings and colours over a command channel, and builds
 * and writes the blocks sent back. ReadDeviceInfo loads the tables, from which BuildKeyMaps
 * derives where each drawn key sits in the device's key table and colour block. The key-table and
 * colour builders rely on these maps, so until tables are set they find no place for a key.
 * Builders only compute a block; separate write methods send it, and for settings, key tables and
 * macros they do so inside a session.
 */
#include "ondrel/keyboard_headset/KeyboardDeviceRecords.h"

#include <algorithm>
#include <string>

#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/MacroBlock.h"
#include "ondrel/keyboard_headset/KeyLayoutTable.h"
#include "platform/base/DebugOutput.h"

namespace {

constexpr uint8_t kMacroRun = 0x70;
constexpr uint8_t kMacroRepeat = 0x71;

// For these two types value 1 is a macro number, which is why the key-table code treats them
// apart.
bool IsMacro(uint8_t type) { return type == kMacroRun || type == kMacroRepeat; }

void Trace(const std::string& step, int result) {
    platform::DebugOutput("keyboard: " + step + ": " + VendorResultText(result) + "\n");
}

}  // namespace

CKeyboardDeviceRecords::CKeyboardDeviceRecords(CHidCommandChannel& channel, DeviceInfo& info)
    : channel_(channel), info_(info) {
    // Starting from kNoEntry makes a lookup before the tables are known mean "no place", not
    // position 0.
    keyPositions_.fill(kNoEntry);
    lightPositions_.fill(kNoEntry);
}

// The cap keeps loops over key positions inside the fixed-size table, whatever count the device
// reports.
int CKeyboardDeviceRecords::KeyPositionCount() const {
    return std::min<int>(info_.keyCount, kMaxKeyPositions);
}

// The write's own result decides the outcome. A session that fails to begin or end is only traced,
// and the write is tried even after a failed begin.
template <typename Write>
int CKeyboardDeviceRecords::WriteInSession(Write write) {
    if (!channel_.IsOpen()) {
        return kVendorResultNothingDone;
    }
    const int begun = channel_.BeginSession();
    if (begun != kVendorResultSuccess) {
        Trace("begin session", begun);
    }
    const int written = write();
    // The session is closed whatever the write gave, so the keyboard is never left in one.
    const int ended = channel_.EndSession(1);
    if (ended != kVendorResultSuccess) {
        Trace("end session", ended);
    }
    if (written != kVendorResultSuccess) {
        Trace("write", written);
        // "Nothing done" is reserved for a closed channel, so a write that gives it on an open one
        // is reported as failed.
        return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
    }
    return kVendorResultSuccess;
}

// True only when the information, the block size and both tables went through; the maps are then
// rebuilt. On failure tables and maps stay as they were, but info_ may already be the new one,
// because it is stored before the size check.
bool CKeyboardDeviceRecords::ReadDeviceInfo() {
    if (!channel_.IsOpen()) {
        return false;
    }
    (void)channel_.BeginSession();
    // Reading into a copy keeps info_ whole if the transfer fails part-way.
    DeviceInfo fresh = info_;
    const int read = channel_.ReadDeviceInfo(fresh.Bytes());
    bool ok = read == kVendorResultSuccess;
    if (!ok) {
        Trace("read device information", read);
    } else {
        // The key count must come from the fresh information, since the block size is set from it
        // at three bytes a key: 126 keys give 378 bytes.
        info_ = fresh;
        // A keyboard with more key positions than a 512-byte table holds is refused: its
        // tables are not read and the maps keep what they had.
        ok = info_.keyCount <= kMaxKeyPositions &&
             channel_.SetBlockSize(static_cast<uint16_t>(3 * info_.keyCount)) == 1;
        if (!ok) {
            platform::DebugOutput("keyboard: " + std::to_string(info_.keyCount) +
                                  " key positions do not fit a key table; tables not read\n");
        }
    }
    Block defaults{};
    Block positions{};
    if (ok) {
        const int table = channel_.ReadDefaultKeyTable(defaults);
        // The second read is skipped when the first failed, and the first result is carried over.
        const int codes = table == kVendorResultSuccess ? channel_.ReadKeyCodes(positions) : table;
        ok = table == kVendorResultSuccess && codes == kVendorResultSuccess;
        if (!ok) {
            Trace("read key tables", table == kVendorResultSuccess ? codes : table);
        }
    }
    (void)channel_.EndSession(1);
    if (!ok) {
        return false;
    }
    SetTables(defaults, positions);
    return true;
}

// Both tables are replaced before the maps are built, because a light position is looked up with
// an index found in the key table.
void CKeyboardDeviceRecords::SetTables(const Block& defaults, const Block& lightPositions) {
    defaultKeyTable_ = defaults;
    keyLightPositions_ = lightPositions;
    BuildKeyMaps();
}

// Each drawn key is searched in the default table by its three bytes, and the first match wins. If
// the triple of key 5 is found at bytes 36 to 38, its key position is 12 and its light position is
// entry 12 of the light table. Keys without a match keep kNoEntry.
void CKeyboardDeviceRecords::BuildKeyMaps() {
    keyPositions_.fill(kNoEntry);
    lightPositions_.fill(kNoEntry);
    const int count = KeyPositionCount();
    for (int led = 0; led < kLedCount; ++led) {
        for (int k = 0; k < count; ++k) {
            const uint8_t* triple = &defaultKeyTable_[static_cast<size_t>(3 * k)];
            if (std::equal(triple, triple + 3, KeyLayoutTable[led])) {
                keyPositions_[static_cast<size_t>(led)] = static_cast<uint8_t>(k);
                lightPositions_[static_cast<size_t>(led)] = keyLightPositions_[static_cast<size_t>(k)];
                break;
            }
        }
    }
}

// An index outside the drawn range gives kNoEntry, so callers need only that one test.
uint8_t CKeyboardDeviceRecords::KeyPosition(int led) const {
    return led >= 0 && led < kLedCount ? keyPositions_[static_cast<size_t>(led)] : kNoEntry;
}

uint8_t CKeyboardDeviceRecords::LightPosition(int led) const {
    return led >= 0 && led < kLedCount ? lightPositions_[static_cast<size_t>(led)] : kNoEntry;
}

// Settings.

bool CKeyboardDeviceRecords::ReadSettingsWindow(int& activeProfile, SettingsWindow& window) {
    if (!channel_.IsOpen()) {
        return false;
    }
    // The first byte of the profile area names the active profile, and that number selects the
    // record read next.
    uint8_t active = 0;
    const int first = channel_.ReadProfile(std::span<uint8_t>(&active, 1), 1, 0);
    if (first != kVendorResultSuccess) {
        Trace("read the active profile", first);
        return false;
    }
    // The caller's profile and window are assigned only after both reads succeeded, so a failure
    // leaves them untouched.
    SettingsWindow read{};
    const int second = channel_.ReadProfile(read, kSettingsWindowBytes,
                                            static_cast<uint32_t>(kSettingsStride * active));
    if (second != kVendorResultSuccess) {
        Trace("read the settings record", second);
        return false;
    }
    // Byte 0 carries the active profile number whichever record was read.
    read[0] = active;
    activeProfile = active;
    window = read;
    return true;
}

CKeyboardDeviceRecords::SettingsWindow CKeyboardDeviceRecords::BuildSettingsWindow(
    const SettingsWindow& kept, const KeyboardSystemSettings& stages, const LightInfo& light,
    const std::vector<int>& codes, uint8_t byte0) {
    // Starting from the kept window preserves the bytes not set below, such as 9 to 15, 17, 23 and
    // 24.
    SettingsWindow window = kept;
    window[19] = static_cast<uint8_t>(stages.wFlag);
    window[20] = static_cast<uint8_t>(stages.key6Flag);
    window[21] = static_cast<uint8_t>(stages.winFlag);
    window[22] = static_cast<uint8_t>(stages.pollingRate);
    // The mode is an index into the codes: with codes {5, 6, 7}, mode 2 is sent as 7, while mode 3
    // is past the end and is sent as 3.
    window[1] = light.mode < codes.size() ? static_cast<uint8_t>(codes[light.mode]) : light.mode;
    window[2] = light.brightness;
    // The device's scale runs the other way: speed 0 is sent as 4 and speed 4 as 0. The speed must
    // not exceed 4, since 5 would give -1, stored as 255.
    window[3] = static_cast<uint8_t>(4 - light.speed);
    window[4] = light.direction;
    window[5] = light.multiColor;
    window[6] = light.red;
    window[7] = light.green;
    window[8] = light.blue;
    window[16] = 0;
    window[18] = light.zzccMode;
    window[25] = light.customGroup;
    window[0] = byte0;
    // This tests the translated code, so it has to come after byte 1 was set.
    if (window[1] == kMusicMode || window[1] == kLevelMode) {
        window[1] = kHostModeCode;
    }
    return window;
}

// The record starts at the stride times the profile number; the number is not checked here, so the
// caller must pass an existing profile.
int CKeyboardDeviceRecords::WriteSettingsWindow(int profile, const SettingsWindow& window) {
    return WriteInSession([&] {
        return channel_.WriteProfile(window, kSettingsWindowBytes,
                                     static_cast<uint32_t>(kSettingsStride * profile));
    });
}

// Key tables and macros.

std::vector<int> CKeyboardDeviceRecords::MacroReferences(const std::vector<KeyListEntry>& list,
                                                         int macroCount) const {
    // Collects each macro once, in the order the keys first use it. BuildKeyTable numbers macros
    // in the same order, so the two walks must stay alike: keys using macros 4, 2 and 4 give the
    // list {4, 2} here and the numbers 0, 1 and 0 there.
    std::vector<int> macros;
    for (int key = 0; key < kKeyLayoutKeys && key < static_cast<int>(list.size()); ++key) {
        if (KeyPosition(key) == kNoEntry) {
            continue;
        }
        const KeyAssignment& current = list[static_cast<size_t>(key)].current;
        if (IsMacro(current.type) && current.value1 < macroCount &&
            std::find(macros.begin(), macros.end(), current.value1) == macros.end()) {
            macros.push_back(current.value1);
        }
    }
    return macros;
}

std::vector<uint8_t> CKeyboardDeviceRecords::BuildKeyTable(const std::vector<KeyListEntry>& list,
                                                           int macroCount) const {
    std::vector<uint8_t> table(kBlockBytes, 0);
    const int bytes = BlockBytes();
    // Positions that no drawn key maps to keep the keyboard's default assignment.
    std::copy_n(defaultKeyTable_.begin(), bytes, table.begin());
    std::vector<int> macros;
    for (int key = 0; key < kKeyLayoutKeys && key < static_cast<int>(list.size()); ++key) {
        const int position = KeyPosition(key);
        if (position == kNoEntry || 3 * position + 3 > bytes) {
            continue;
        }
        const KeyListEntry& entry = list[static_cast<size_t>(key)];
        KeyAssignment assignment = entry.current;
        if (IsMacro(assignment.type)) {
            if (assignment.value1 < macroCount) {
                auto found = std::find(macros.begin(), macros.end(), assignment.value1);
                if (found == macros.end()) {
                    macros.push_back(assignment.value1);
                    // Adding to the vector can move its storage, so the iterator has to be taken
                    // anew.
                    found = macros.end() - 1;
                }
                // The key refers to the macro's place among those sent, not to its place in the
                // user's macro list.
                assignment.value1 = static_cast<uint8_t>(found - macros.begin());
            } else {
                // A macro number at or past the count, for example one left from a longer list,
                // puts the key back to its default assignment.
                assignment = entry.defaults;
            }
        }
        uint8_t* row = &table[static_cast<size_t>(3 * position)];
        row[0] = assignment.type;
        row[1] = assignment.value1;
        row[2] = assignment.value2;
    }
    return table;
}

// Begins with the stored second table instead of the defaults and copies assignments as they are;
// macro numbers are not renumbered here.
std::vector<uint8_t> CKeyboardDeviceRecords::BuildSecondKeyTable(
    const std::vector<KeyListEntry>& list) const {
    std::vector<uint8_t> table(kBlockBytes, 0);
    const int bytes = BlockBytes();
    std::copy_n(secondKeyTable_.begin(), bytes, table.begin());
    for (int key = 0; key < kKeyLayoutKeys && key < static_cast<int>(list.size()); ++key) {
        const int position = KeyPosition(key);
        if (position == kNoEntry || 3 * position + 3 > bytes) {
            continue;
        }
        const KeyAssignment& current = list[static_cast<size_t>(key)].current;
        uint8_t* row = &table[static_cast<size_t>(3 * position)];
        row[0] = current.type;
        row[1] = current.value1;
        row[2] = current.value2;
    }
    return table;
}

int CKeyboardDeviceRecords::WriteKeyTable(int profile, const std::vector<uint8_t>& table,
                                          bool second) {
    if (!channel_.IsOpen()) {
        return kVendorResultNothingDone;
    }
    // The information is refreshed before the session starts. A failed refresh is ignored and the
    // write goes on with what was known.
    DeviceInfo fresh = info_;
    if (channel_.ReadDeviceInfo(fresh.Bytes()) == kVendorResultSuccess) {
        info_ = fresh;
    }
    return WriteInSession([&] {
        const auto block = static_cast<uint32_t>(profile);
        return second ? channel_.WriteSecondaryKeyTable(table, block)
                      : channel_.WriteKeyTable(table, block);
    });
}

// A missing or differently shaped file gives an empty array, so callers need only test for
// emptiness.
Json::Value CKeyboardDeviceRecords::ReadMacroInfo(const std::wstring& userDataFolder) {
    CJsonFile json;
    const Json::Value config = json.ReadJsonFile(userDataFolder + L"macro.config");
    if (!config.isObject() || !config["MacroInfo"].isArray()) {
        return Json::Value(Json::arrayValue);
    }
    return config["MacroInfo"];
}

// A non-zero result means the macros do not fit or no block could be built, both found before
// anything is sent. Zero also covers an empty list and a closed channel, and a refused write shows
// only in writeFailed.
int CKeyboardDeviceRecords::SendMacros(const std::vector<int>& macros,
                                       const std::wstring& userDataFolder, bool* writeFailed) {
    if (writeFailed) {
        *writeFailed = false;
    }
    if (channel_.IsOpen()) {
        DeviceInfo fresh = info_;
        if (channel_.ReadDeviceInfo(fresh.Bytes()) == kVendorResultSuccess) {
            info_ = fresh;
        }
    }
    const Json::Value macroInfo = ReadMacroInfo(userDataFolder);
    if (macroInfo.empty() || macros.empty()) {
        return 0;
    }
    CJsonFile json;
    std::vector<MacroEvents> entries;
    for (int index : macros) {
        // Every requested index gets an entry, even one without events. Dropping the second of
        // three would shift the third from place 2 to 1, and keys numbered by BuildKeyTable would
        // run the wrong macro.
        MacroEvents events;
        if (index >= 0 && index < static_cast<int>(macroInfo.size())) {
            const std::wstring path = MacroFilePath(userDataFolder, macroInfo[index]);
            if (path.empty()) {
                platform::DebugOutput("keyboard: a macro whose Guid is not a time id goes without events\n");
            } else if (auto read = ReadEventList(json.ReadJsonFile(path))) {
                events = std::move(*read);
            } else {
                platform::DebugOutput("keyboard: a macro whose file holds values the keyboard cannot take goes "
                                      "without events\n");
            }
        }
        entries.push_back(std::move(events));
    }
    // The size is compared with the capacity refreshed above, before the block is built, and this
    // happens even with the channel closed.
    const uint32_t length = MacroBlockLength(entries);
    if (const int overrun = MacroBlockOverrun(length, info_.MacroCapacityBytes())) {
        return overrun;
    }
    const std::vector<uint8_t> block = BuildMacroBlock(entries);
    if (block.empty()) {
        return -1;
    }
    if (!channel_.IsOpen()) {
        return 0;
    }
    const int written = WriteInSession([&] {
        return channel_.WriteMacroData(block, static_cast<uint32_t>(block.size()));
    });
    // A refused write is the caller's to show; its callers go on with the key list and the
    // profile only on 0, so the user's choice is kept.
    if (written != kVendorResultSuccess && writeFailed) {
        *writeFailed = true;
    }
    return 0;
}

// Colours and frames.

CKeyboardDeviceRecords::Block CKeyboardDeviceRecords::BuildColourBlock(const LightEngine& light,
                                                                      bool scaled) const {
    // Light positions that no LED maps to stay 0. With scaled set, the level is worked into each
    // component; otherwise the level is dropped and the plain colour is stored.
    Block block{};
    const int leds = std::min(light.GetLedCount(), kLedCount);
    for (int led = 0; led < leds; ++led) {
        const int q = LightPosition(led);
        // The position comes from the keyboard's own table, so it is checked before use: in 512
        // bytes, 169 ends at byte 509 and fits, while 170 would end at 512 and is skipped.
        if (q == kNoEntry || 3 * q + 2 >= kBlockBytes) {
            continue;
        }
        const uint32_t entry = light.GetLedColor(led);
        const auto red = static_cast<uint8_t>(entry & 0xFF);
        const auto green = static_cast<uint8_t>((entry >> 8) & 0xFF);
        const auto blue = static_cast<uint8_t>((entry >> 16) & 0xFF);
        const auto level = static_cast<uint8_t>(entry >> 24);
        uint8_t* at = &block[static_cast<size_t>(3 * q)];
        at[0] = scaled ? LightEngine::Scale(red, level) : red;
        at[1] = scaled ? LightEngine::Scale(green, level) : green;
        at[2] = scaled ? LightEngine::Scale(blue, level) : blue;
    }
    return block;
}

// Unlike the settings and key-table writes, this opens no session of its own and returns the
// channel's result unchanged.
int CKeyboardDeviceRecords::WriteKeyColours(int group, const Block& block) {
    if (!channel_.IsOpen()) {
        return kVendorResultNothingDone;
    }
    return channel_.WriteKeyColors(block, static_cast<uint32_t>(BlockBytes()),
                                   static_cast<uint32_t>(group), kBlockBytes);
}

bool CKeyboardDeviceRecords::ReadKeyColours(int group, Block& block) {
    if (!channel_.IsOpen()) {
        return false;
    }
    // The caller's block is replaced only after a successful read, so a failed one keeps the
    // colours it had.
    Block read{};
    const int result = channel_.ReadKeyColors(read, static_cast<uint32_t>(BlockBytes()),
                                              static_cast<uint32_t>(group), kBlockBytes);
    if (result != kVendorResultSuccess) {
        Trace("read the key colours", result);
        return false;
    }
    block = read;
    return true;
}

// Sends only the used part of the frame, without a session or a trace; the caller sees a failure
// in the result alone.
int CKeyboardDeviceRecords::WriteLightFrame(const Block& frame) {
    if (!channel_.IsOpen()) {
        return kVendorResultNothingDone;
    }
    return channel_.WriteLightFrame(frame, static_cast<uint32_t>(BlockBytes()));
}
