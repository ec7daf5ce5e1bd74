/*
 * Moves key tables, settings records, macro blocks and recoil blocks between a mouse and its page
 * over one command channel. ReadDeviceInfo comes first: it fills m_DefaultKeyTable, m_PageKind and
 * m_KeyIndexMap, on which the later key and settings calls build. ReadDeviceSettings then leaves
 * its record in m_LastRecord, the base of the next settings write. Writes go through
 * WriteInSession, which checks the link and brackets the command in a session. GetMacroList,
 * SendMacros and SendKeyList belong together, since the order of the macros in the block must
 * match the numbers put into the key table.
 */
#include "ondrel/device_model/MouseDeviceRecords.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/MouseProfiledata.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr uint16_t kVendorId = 0x320F;
constexpr uint16_t kSensor3950 = 0x3950;
constexpr uint16_t kSensor3395 = 0x3395;
constexpr uint8_t kMacroRun = 0x70;
constexpr uint8_t kMacroRepeat = 0x71;

// The factory function (type, value 1, value 2) of each of the twelve keys, by which the key is
// found in the device's factory key table. Key 8 differs on page kind 2.
struct KeyDefault {
    uint8_t type, value1, value2;
};
// The array index is the key index used in m_KeyIndexMap and in the page's key list. The triples
// must stay distinct, including kKind2Key8, or two keys would be mapped to the same row of the
// device table.
constexpr KeyDefault kKeyDefaults[CMouseDeviceRecords::kMappedKeys] = {
    {0x10, 0x10, 0}, {0x10, 0x01, 0}, {0x10, 0x04, 0}, {0x10, 0x02, 0},
    {0x10, 0x08, 0}, {0x13, 0x01, 0}, {0x13, 0x02, 0}, {0x13, 0x03, 0},
    {0x15, 0x03, 0}, {0xA0, 0x1B, 0}, {0x16, 0x90, 1}, {0x14, 0x78, 2}};
constexpr KeyDefault kKind2Key8 = {0xA0, 0x22, 0};

// For these two types value1 is a macro number: in the key list a position in "macro.config", in
// the table sent to the device a position in the macro block. SendKeyList translates the first
// into the second.
bool IsMacro(uint8_t type) { return type == kMacroRun || type == kMacroRepeat; }

void Trace(const wchar_t* text) { platform::DebugOutputW(text); }

void TraceResult(const wchar_t* step, int result) {
    wchar_t line[160];
    std::swprintf(line, sizeof(line) / sizeof(line[0]), L"mouse: %ls: %s\n", step,
                  VendorResultText(result));
    platform::DebugOutputW(line);
}

}  // namespace

CMouseDeviceRecords::CMouseDeviceRecords(CHidCommandChannel& channel, DeviceInfo& deviceInfo,
                                         CMouseProfiledata& profile)
    : m_Channel(channel), m_DeviceInfo(deviceInfo), m_Profile(profile) {}

// The order matters: a closed channel ends the test before the link is queried.
bool CMouseDeviceRecords::LinkGate() {
    return m_Channel.IsOpen() && m_Channel.QueryLinkState();
}

// Bytes of the table that this device's keys occupy, three per key and never past the buffer: 20
// keys give 60, while 171 or more give 512.
int CMouseDeviceRecords::KeyTableBytes() const {
    return std::min(3 * static_cast<int>(m_DeviceInfo.keyCount), kKeyTableBytes);
}

// Runs one write command between begin and end. kVendorResultNothingDone leaves here only when the
// gate failed, so a caller can tell a lost link from a refused write. A failed begin or end is
// traced but does not change the result; the write's own result decides.
template <typename Write>
int CMouseDeviceRecords::WriteInSession(Write write) {
    if (!LinkGate()) {
        return kVendorResultNothingDone;
    }
    const int begun = m_Channel.BeginSession();
    if (begun != kVendorResultSuccess) {
        TraceResult(L"begin session", begun);
    }
    const int written = write();
    // The session is closed whatever the write gave, so the device is never left in one.
    const int ended = m_Channel.EndSession(1);
    if (written != kVendorResultSuccess) {
        TraceResult(L"write", written);
        // A write that itself reports kVendorResultNothingDone is turned into a failure here.
        // SendMacros relies on this when it reads that value as a lost link.
        return written == kVendorResultNothingDone ? kVendorResultWriteFailed : written;
    }
    if (ended != kVendorResultSuccess) {
        TraceResult(L"end session", ended);
    }
    return kVendorResultSuccess;
}

// Searches the factory table rather than the current one, because a reassigned key no longer shows
// its factory function there. With {0x10, 0x04, 0} in row 5 of the table, key 2 is mapped to
// position 5.
std::map<int, int> CMouseDeviceRecords::BuildKeyIndexMap(const KeyTable& defaultTable,
                                                         int keyCount, int pageKind) {
    std::map<int, int> map;
    // At most 170 rows fit the 512 bytes, so valid positions run from 0 to 169 and kNoKeyPosition,
    // 170, can never be a real one.
    const int rows = std::clamp(keyCount, 0, kKeyTableBytes / 3);
    // Every row index starts as a key without a position. The search below then fills in the
    // mapped keys it finds, so the callers have to skip kNoKeyPosition.
    for (int k = 0; k < rows; ++k) {
        map[k] = kNoKeyPosition;
    }
    for (int k = 0; k < kMappedKeys; ++k) {
        const KeyDefault wanted = (k == 8 && pageKind == 2) ? kKind2Key8 : kKeyDefaults[k];
        for (int position = 0; position < rows; ++position) {
            const uint8_t* row = &defaultTable[static_cast<size_t>(position) * 3];
            if (row[0] == wanted.type && row[1] == wanted.value1 && row[2] == wanted.value2) {
                map[k] = position;
                // The first matching row wins when the factory table holds the same function
                // twice.
                break;
            }
        }
    }
    return map;
}

// The steps depend on each other: the information block gives the key count, the key count gives
// the block size for the table reads, and the page kind must be known before the key-index map is
// built. An early return leaves `complete` false and the former tables, page kind and map in
// place.
CMouseDeviceRecords::InfoReadResult CMouseDeviceRecords::ReadDeviceInfo(
    uint32_t blockIndex, platform::ui::HWND mainWindow) {
    InfoReadResult result;
    if (!LinkGate()) {
        return result;
    }
    const int begun = m_Channel.BeginSession();
    if (begun != kVendorResultSuccess) {
        TraceResult(L"begin session", begun);
    }
    // Every way out of the reads below ends the session, so a failed read never leaves the
    // device waiting in one.
    auto endSession = [&] {
        const int ended = m_Channel.EndSession(1);
        if (ended != kVendorResultSuccess) {
            TraceResult(L"end session", ended);
        }
    };
    const int read = m_Channel.ReadDeviceInfo(m_DeviceInfo.Bytes());
    if (read != kVendorResultSuccess) {
        TraceResult(L"read device information", read);
        endSession();
        return result;
    }
    // Each key takes three bytes, so 20 keys ask for blocks of 60 bytes. This has to follow the
    // read of the information block, which supplies the count.
    if (m_Channel.SetBlockSize(static_cast<uint16_t>(3 * m_DeviceInfo.keyCount)) != 1) {
        Trace(L"mouse: key count too large for a key table; key tables not read\n");
        endSession();
        return result;
    }

    const bool receiverMode = m_Channel.IsReceiverMode() != 0;
    const platform::hid::HidAttributes& wired = m_Channel.WiredEndpoint().Attributes();
    const platform::hid::HidAttributes& receiver = m_Channel.ReceiverEndpoint().Attributes();
    result.firmwareMessages = m_FirmwareCheck.Check(wired, receiver, receiverMode,
                                                    m_DeviceInfo.SensorSubId(), mainWindow);

    // The factory table is read into a local first, so a failed read does not disturb the stored
    // one. The same buffer then takes the current table.
    KeyTable table{};
    const int defaults = m_Channel.ReadDefaultKeyTable(table);
    if (defaults != kVendorResultSuccess) {
        TraceResult(L"read default key table", defaults);
        endSession();
        return result;
    }
    m_DefaultKeyTable = table;
    const int keys = m_Channel.ReadKeyTable(table, blockIndex);
    if (keys != kVendorResultSuccess) {
        // What did arrive is kept over the factory table, as the device sent it.
        TraceResult(L"read key table", keys);
    }
    m_CurrentKeyTable = table;
    m_Profile.SetDeviceKeyTable(m_CurrentKeyTable.data());
    endSession();

    // Through the receiver the page kind comes from the information block, over the cable from the
    // product id. A value not listed in either branch leaves the kind as it was.
    if (receiverMode) {
        const uint8_t mode = m_DeviceInfo.wirelessMode;
        if (mode == 0 || mode == 2 || mode == 3 || mode == 4) {
            m_PageKind = mode;
        }
    } else {
        switch (wired.productId) {
            case 0x226D: m_PageKind = 2; break;
            case 0x2271: m_PageKind = 3; break;
            case 0x225B: m_PageKind = 0; break;
            case 0x2289: m_PageKind = 4; break;
            default: break;
        }
    }
    // Built only now because key 8 is searched by another factory function on page kind 2.
    m_KeyIndexMap = BuildKeyIndexMap(m_DefaultKeyTable, m_DeviceInfo.keyCount, m_PageKind);

    // A device that matches neither branch leaves showRoot empty, which differs from false: the
    // result then says nothing about the panel. A firmware version of 0x105 gives the text
    // "V0105".
    if (receiverMode && receiver.vendorId == kVendorId && receiver.productId == 0x228A) {
        result.showRoot = true;
        wchar_t text[16];
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"V0%x",
                      static_cast<unsigned>(m_DeviceInfo.FirmwareVersion()));
        result.versionText = text;
    } else if (wired.vendorId == kVendorId && wired.productId == 0x2289) {
        result.showRoot = false;
    }
    if (m_PageKind == 4) {
        if (m_DeviceInfo.SensorSubId() == kSensor3395) {
            result.logoImage = L"file='main/QuenPro.png'";
            result.modelVariant = true;
        } else if (m_DeviceInfo.SensorSubId() == kSensor3950) {
            result.logoImage = L"file='main/QuenUltra.png'";
            result.modelVariant = false;
        }
    }
    m_Profile.SetKeyIndexMap(m_KeyIndexMap);
    result.dpiSliderMax = m_DeviceInfo.SensorSubId() == kSensor3950 ? 30000 : 26000;
    result.complete = true;
    return result;
}

// Works in two reads without a session: one byte for the active index, then the record that index
// points to. The caller's values, the profile data and m_LastRecord are touched only after both
// have succeeded.
int CMouseDeviceRecords::ReadDeviceSettings(int& activeProfileIndex,
                                            const std::vector<int>& lightModeCodes,
                                            MouseRecordSettings& values) {
    // A settings read ends any synchronised lighting the device was part of.
    m_Channel.SetLightSync(0);
    if (!LinkGate()) {
        return 0;
    }
    // The first byte of the record area holds the active profile's index. Records lie one after
    // another, so index 2 is read from twice the record length.
    uint8_t index = 0;
    const int readIndex = m_Channel.ReadProfile({&index, 1}, 1, 0);
    if (readIndex != kVendorResultSuccess) {
        TraceResult(L"read active profile", readIndex);
        return 0;
    }
    MouseProfileRecord record{};
    const int readRecord =
        m_Channel.ReadProfile(record, kMouseProfileRecordBytes, index * kMouseProfileRecordBytes);
    if (readRecord != kVendorResultSuccess) {
        TraceResult(L"read settings record", readRecord);
        return 0;
    }
    activeProfileIndex = index;
    // Decoding also rearranges the record itself to one layout for all page kinds, and it is this
    // rearranged form that m_LastRecord keeps. The page kind must therefore already be set when
    // this runs.
    DecodeMouseProfileRecord(record, m_PageKind, lightModeCodes, values);
    m_LastRecord = record;

    m_Profile.SetDPIStages(std::vector<DpiStage>(values.stages.begin(), values.stages.end()));
    m_Profile.SetSystemStages(values.settings);
    m_Profile.SetActiveStage(values.activeStage);
    // The light is merged rather than replaced, so the fields the record does not supply, such as
    // the direction, stay as the profile has them.
    m_Profile.SetLightInfo(WithRecordLight(m_Profile.GetLightInfo(), values.light));
    m_Profile.SaveProfile();
    return 1;
}

std::optional<MouseProfileRecord> CMouseDeviceRecords::BuildSettingsRecord(
    uint8_t byte0Value, const std::vector<int>& lightModeCodes) const {
    MouseRecordSettings values;
    values.light = m_Profile.GetLightInfo();
    values.settings = m_Profile.GetSystemStages();
    // The count is capped at what a record can hold. With fewer stages, the encoder leaves the
    // remaining stage bytes as they were in m_LastRecord.
    const std::vector<DpiStage> stages = m_Profile.GetDPIStages();
    const int stageCount = std::min<int>(static_cast<int>(stages.size()), kMouseDpiStageCount);
    std::copy_n(stages.begin(), stageCount, values.stages.begin());
    values.activeStage = m_Profile.GetActiveStage();
    const MouseProfileRecord record = EncodeMouseProfileRecord(
        m_LastRecord, m_PageKind, lightModeCodes, values, stageCount, byte0Value);
    // The rule goes by the record built: page kinds 3 and 4 always carry a delay there.
    if (record[68] == 0 && record[69] == 0) {
        return std::nullopt;
    }
    return record;
}

int CMouseDeviceRecords::WriteSettingsRecord(int slot, const MouseProfileRecord& record) {
    // Keeps the byte offset of the slot within 16 bits; a negative or larger slot is turned away
    // before anything is sent.
    if (slot < 0 || slot > 0xFFFF / static_cast<int>(kMouseProfileRecordBytes)) {
        return 0;
    }
    return WriteInSession([&] {
        return m_Channel.WriteProfile(record, kMouseProfileRecordBytes,
                                      static_cast<uint32_t>(slot) * kMouseProfileRecordBytes);
    });
}

int CMouseDeviceRecords::SendDeviceSettings(int slot, uint8_t byte0Value,
                                            const std::vector<int>& lightModeCodes) {
    const std::optional<MouseProfileRecord> record = BuildSettingsRecord(byte0Value, lightModeCodes);
    return record ? WriteSettingsRecord(slot, *record) : 0;
}

// Gives an empty array when the file has no usable list, so callers can take size() without a
// further check. The object test comes first because looking up a member by name is valid only on
// an object or null.
Json::Value CMouseDeviceRecords::ReadMacroInfo(const std::wstring& userDataFolder) const {
    CJsonFile json;
    const Json::Value config = json.ReadJsonFile(userDataFolder + L"macro.config");
    if (!config.isObject() || !config["MacroInfo"].isArray()) {
        return Json::Value(Json::arrayValue);
    }
    return config["MacroInfo"];
}

// Collects the macros for SendMacros. Keys using macros 5, 2 and 5 in map order give {5, 2}, so
// macro 5 becomes number 0 on the device and macro 2 number 1. A macro number past the end of
// "macro.config" is left out. SendKeyList repeats this numbering, so a change to the order or the
// filter has to be made in both.
std::vector<int> CMouseDeviceRecords::GetMacroList(const std::vector<KeyListEntry>& keyList,
                                                   const std::wstring& userDataFolder) const {
    std::vector<int> macros;
    const int macroCount = static_cast<int>(ReadMacroInfo(userDataFolder).size());
    for (const auto& [key, position] : m_KeyIndexMap) {
        if (position == kNoKeyPosition || key < 0 || key >= static_cast<int>(keyList.size())) {
            continue;
        }
        const KeyAssignment& current = keyList[static_cast<size_t>(key)].current;
        if (IsMacro(current.type) && current.value1 < macroCount &&
            std::find(macros.begin(), macros.end(), current.value1) == macros.end()) {
            macros.push_back(current.value1);
        }
    }
    return macros;
}

int CMouseDeviceRecords::SendKeyList(int profileIndex, const std::vector<KeyListEntry>& keyList,
                                     const std::wstring& userDataFolder) {
    if (!LinkGate()) {
        return 0;
    }
    const int read = m_Channel.ReadDeviceInfo(m_DeviceInfo.Bytes());
    if (read != kVendorResultSuccess) {
        TraceResult(L"read device information", read);
        return 0;
    }
    KeyTable table{};
    const int tableBytes = KeyTableBytes();
    // Starting from the factory table gives each row that no listed key claims its factory
    // function.
    std::copy_n(m_DefaultKeyTable.begin(), tableBytes, table.begin());
    const int macroCount = static_cast<int>(ReadMacroInfo(userDataFolder).size());
    std::vector<int> macros;
    for (const auto& [key, position] : m_KeyIndexMap) {
        // The last test needs the whole three-byte row to lie inside the table. The key count was
        // just read again, so a position from the older map could otherwise fall beyond it.
        if (position == kNoKeyPosition || key < 0 || key >= static_cast<int>(keyList.size()) ||
            position < 0 || 3 * position + 3 > tableBytes) {
            continue;
        }
        KeyAssignment assignment = keyList[static_cast<size_t>(key)].current;
        if (IsMacro(assignment.type)) {
            if (assignment.value1 < macroCount) {
                auto found = std::find(macros.begin(), macros.end(), assignment.value1);
                if (found == macros.end()) {
                    macros.push_back(assignment.value1);
                    // Adding to the vector may move its storage, so the iterator is taken anew
                    // before the position is computed from it.
                    found = macros.end() - 1;
                }
                assignment.value1 = static_cast<uint8_t>(found - macros.begin());
            } else {
                // The key names a macro that "macro.config" no longer holds, so it goes back to
                // its default function instead of pointing at a wrong block entry.
                assignment = keyList[static_cast<size_t>(key)].defaults;
            }
        }
        uint8_t* row = &table[static_cast<size_t>(position) * 3];
        row[0] = assignment.type;
        row[1] = assignment.value1;
        row[2] = assignment.value2;
    }
    return WriteInSession([&] {
        return m_Channel.WriteKeyTable(table, static_cast<uint32_t>(profileIndex));
    });
}

// Builds the block even when the channel is closed, so that a macro set too large for the last
// known capacity is still reported. A failed read of the information block is only traced, and the
// capacity already held then applies.
int CMouseDeviceRecords::SendMacros(const std::vector<int>& macroList,
                                    const std::wstring& userDataFolder, bool* refused) {
    if (refused) {
        *refused = false;
    }
    if (m_Channel.IsOpen()) {
        // A receiver link that is down takes no block: told as a block the mouse did not take
        // (the page shows it; the keys and the profile still go on), never as one written.
        if (!LinkGate()) {
            if (refused) {
                *refused = true;
            }
            return 0;
        }
        const int read = m_Channel.ReadDeviceInfo(m_DeviceInfo.Bytes());
        if (read != kVendorResultSuccess) {
            TraceResult(L"read device information", read);
        }
    }
    const Json::Value macroInfo = ReadMacroInfo(userDataFolder);
    if (macroInfo.empty() || macroList.empty()) {
        return 0;
    }
    CJsonFile json;
    std::vector<MacroEvents> entries;
    // Each index adds exactly one entry, with or without events. Dropping one would shift the
    // later macros away from the numbers SendKeyList writes into the key table.
    for (int index : macroList) {
        MacroEvents events;
        if (index >= 0 && index < static_cast<int>(macroInfo.size())) {
            const std::wstring path = MacroFilePath(userDataFolder, macroInfo[index]);
            if (path.empty()) {
                Trace(L"mouse: a macro whose Guid is not a time id goes without events\n");
            } else if (auto read = ReadEventList(json.ReadJsonFile(path))) {
                events = std::move(*read);
            } else {
                Trace(L"mouse: a macro whose file holds values the device cannot take goes "
                      L"without events\n");
            }
        }
        entries.push_back(std::move(events));
    }
    // Two macros of 10 and 20 events take 16 + 12 + 120 = 148 bytes. The capacity is checked
    // before the block is built, so an overrun is reported as a count and not as the plain -1
    // below.
    const uint32_t length = MacroBlockLength(entries);
    if (const int overrun = MacroBlockOverrun(length, m_DeviceInfo.MacroCapacityBytes())) {
        return overrun;
    }
    const std::vector<uint8_t> block = BuildMacroBlock(entries);
    if (block.empty()) {
        return -1;
    }
    if (!m_Channel.IsOpen()) {
        return 0;  // nothing to send to; the keys and the profile go on as usual
    }
    const int written = WriteInSession([&] {
        return m_Channel.WriteMacroData(block, static_cast<uint32_t>(block.size()));
    });
    if (written == kVendorResultNothingDone) {
        return -1;  // the receiver's link went while the block was built
    }
    if (written != kVendorResultSuccess && refused) {
        *refused = true;
    }
    return 0;
}

// Sends the four patterns as one block whose entry number is the file number. A document without
// an event list still adds an empty entry, so the patterns after it keep their numbers.
int CMouseDeviceRecords::SendShootData(const std::wstring& userDataFolder) {
    if (m_Channel.IsOpen()) {
        if (!LinkGate()) {
            return -1;
        }
        const int read = m_Channel.ReadDeviceInfo(m_DeviceInfo.Bytes());
        if (read != kVendorResultSuccess) {
            TraceResult(L"read device information", read);
        }
    }
    CJsonFile json;
    std::vector<MacroEvents> entries;
    for (int i = 0; i < kShootEntryCount; ++i) {
        // A press is "down" in any letter case here, as the recoil editor shows it.
        std::optional<MacroEvents> events = ReadEventList(
            json.ReadJsonFile(userDataFolder + L"ShootData_" + std::to_wstring(i) + L".Shoot"),
            PressSpelling::DownAnyCase);
        if (!events) {
            // Sending the others would leave that gun empty on the device: nothing is sent.
            Trace(L"mouse: a recoil file holds values the device cannot take; not sent\n");
            return -1;
        }
        entries.push_back(std::move(*events));
    }
    // The block goes whatever its size: the mouse has room for any block the 16-bit length
    // field can state, and only such a block can be built.
    const std::vector<uint8_t> block = BuildMacroBlock(entries);
    if (block.empty()) {
        Trace(L"mouse: the recoil patterns are longer than one block can state; not sent\n");
        return -1;
    }
    if (!m_Channel.IsOpen()) {
        return -1;
    }
    const int written = WriteInSession([&] {
        return m_Channel.WriteShootData(block, static_cast<uint32_t>(block.size()));
    });
    return written == kVendorResultSuccess ? 0 : -1;
}

// Reads into a local record, so `power` keeps its old content when the gate or the read fails.
int CMouseDeviceRecords::ReadPowerState(std::array<uint8_t, 6>& power,
                                        platform::ui::HWND mainWindow) {
    if (!LinkGate()) {
        return 0;
    }
    std::array<uint8_t, 6> record{};
    const int read = m_Channel.ReadPowerState(record, 6, 0);
    if (read != kVendorResultSuccess) {
        return read;
    }
    record[3] = m_Channel.IsReceiverMode() ? 1 : 0;
    // Set before the message goes out, so a handler that runs during the send finds the new
    // record.
    power = record;
    if (mainWindow) {
        platform::ui::SendMessage(mainWindow, WM_DEVICE_POWER_MSG, record[4], 0);
    }
    return 1;
}
