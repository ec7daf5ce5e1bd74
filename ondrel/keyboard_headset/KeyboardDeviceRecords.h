#pragma once
// The keyboard's device side: the key tables read at connection and the two LED maps derived
// from them, the 34-byte settings window, the key tables and the macro block written from the
// key lists, the per-key colour blocks of the custom groups and the live light frame. Every
// transfer goes through the page's command channel; the blocks are built by plain functions
// so each byte can be checked against the layouts below.
//
// Layouts (offsets in bytes):
// - key tables: one triple (type, value 1, value 2) per device key position k at 3k; N = byte 5
//   of the device information, at most 170 (3N fits the 512-byte block);
// - key light positions: byte k = the light position of device key k;
// - colour blocks and light frame: red, green, blue of the key at light position q at 3q;
// - settings window: the 34 bytes at 33p of the settings area (the byte before profile p's
//   record, then the record): 1 mode code, 2 brightness, 3 4 - speed, 4 direction, 5 multicolour,
//   6-8 colour, 16 cleared, 18 ZZCC mode, 19 WFlag, 20 Key6Flag, 21 WinFlag, 22 polling rate,
//   25 custom group; the other bytes are the keyboard's and go back as they were read.
//
// UI thread, except WriteLightFrame (the light-output timer, also the UI thread) and the colour
// writes, which take the channel's light lock.

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_model/DeviceInfo.h"
#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/LightEngine.h"
#include "ondrel/device_model/ProfileRecords.h"
#include "ondrel/editors/KeyAssignment.h"

class CKeyboardDeviceRecords {
public:
    static constexpr int kLedCount = 170;
    static constexpr uint8_t kNoEntry = 255;
    static constexpr int kBlockBytes = 512;
    static constexpr int kMaxKeyPositions = kBlockBytes / 3;  // 170
    static constexpr int kSettingsWindowBytes = 34;
    static constexpr int kSettingsStride = 33;
    static constexpr uint8_t kHostModeCode = 0xFE;  // the keyboard shows frames sent by the PC
    static constexpr int kMusicMode = 29;
    static constexpr int kLevelMode = 30;

    using Block = std::array<uint8_t, kBlockBytes>;
    using SettingsWindow = std::array<uint8_t, kSettingsWindowBytes>;
    using LedMap = std::array<uint8_t, kLedCount>;

    CKeyboardDeviceRecords(CHidCommandChannel& channel, DeviceInfo& info);

    // Device information, default key table and light positions, then the maps. False (tables
    // and maps unchanged) when the channel is closed, the keyboard reports more key positions
    // than a block holds, or a table read fails.
    bool ReadDeviceInfo();
    // Both LED maps from the layout table and the two tables (255 = none).
    void BuildKeyMaps();
    // The maps, by LED / key-button index; 255 outside 0 to 169 or without a key.
    uint8_t KeyPosition(int led) const;
    uint8_t LightPosition(int led) const;
    const LedMap& KeyPositions() const { return keyPositions_; }
    const LedMap& LightPositions() const { return lightPositions_; }
    // Device key positions (device information byte 5, at most 170).
    int KeyPositionCount() const;
    const Block& DefaultKeyTable() const { return defaultKeyTable_; }
    const Block& KeyLightPositions() const { return keyLightPositions_; }
    // Tests and the page may give tables directly (they are otherwise read at connection).
    void SetTables(const Block& defaults, const Block& lightPositions);

    // Reads the active-profile byte and the window of that profile; false (nothing changed) when
    // the channel is closed or a read fails.
    bool ReadSettingsWindow(int& activeProfile, SettingsWindow& window);
    // The window a settings write sends (see the layout above); `codes` turns the mode index into
    // the keyboard's code (a mode without a code sends its index).
    static SettingsWindow BuildSettingsWindow(const SettingsWindow& kept,
                                              const KeyboardSystemSettings& stages,
                                              const LightInfo& light, const std::vector<int>& codes,
                                              uint8_t byte0);
    // One session with the window written at 33p: the write's result (0 channel closed).
    int WriteSettingsWindow(int profile, const SettingsWindow& window);
    const SettingsWindow& SettingsRecord() const { return settingsRecord_; }
    SettingsWindow& SettingsRecord() { return settingsRecord_; }

    // The key table for a key list: factory triples, then each listed key's current function
    // at its position. Macro references are renumbered densely in the order of first reference;
    // a reference to a macro at or beyond `macroCount` sends the key's default function.
    std::vector<uint8_t> BuildKeyTable(const std::vector<KeyListEntry>& list, int macroCount) const;
    // The second table: as above from the second table's start, without macro handling.
    std::vector<uint8_t> BuildSecondKeyTable(const std::vector<KeyListEntry>& list) const;
    // The macro positions the list refers to, each once, in order of first reference.
    std::vector<int> MacroReferences(const std::vector<KeyListEntry>& list, int macroCount) const;
    // Refreshes the device information, then one session with the table; 0 when the channel is
    // closed, else the write's result.
    int WriteKeyTable(int profile, const std::vector<uint8_t>& table, bool second);
    // 0 written, nothing to write or a write the keyboard did not take (writeFailed says which),
    // -1 the block cannot be built, or the overrun (in 4-byte events, plus one) when it does not
    // fit the keyboard's capacity.
    int SendMacros(const std::vector<int>& macros, const std::wstring& userDataFolder,
                   bool* writeFailed = nullptr);

    // The colours of every LED with a light position at 3q (scaled by each LED's level when
    // asked); positions without a key stay 0.
    Block BuildColourBlock(const LightEngine& light, bool scaled) const;
    int WriteKeyColours(int group, const Block& block);
    // False, and the block untouched, when the channel is closed or the read fails.
    bool ReadKeyColours(int group, Block& block);
    // The live frame (colours scaled by level) in 3N bytes, outside a session.
    int WriteLightFrame(const Block& frame);

    // "macro.config"'s "MacroInfo" array (empty when missing or not that shape).
    static Json::Value ReadMacroInfo(const std::wstring& userDataFolder);

private:
    int BlockBytes() const { return 3 * KeyPositionCount(); }
    template <typename Write>
    int WriteInSession(Write write);

    CHidCommandChannel& channel_;
    DeviceInfo& info_;
    Block defaultKeyTable_{};
    Block secondKeyTable_{};
    Block keyLightPositions_{};
    LedMap keyPositions_;
    LedMap lightPositions_;
    SettingsWindow settingsRecord_{};
};
