#pragma once
// The mouse page's side of the vendor protocol: what the page reads from a mouse when it
// connects (the information block, the firmware check, the key tables, the settings record)
// and what it writes after a change (the settings record, the key table, the macro block, the
// recoil block), plus the power poll. The mouse page owns one of these and forwards its
// virtual operations to it; the page keeps only what is UI (its controls, light state, the
// profile list). Every exchange goes through the page's command channel.
//
// Link gate: every operation needs the channel open and, through the receiver, the device
// linked (CHidCommandChannel::QueryLinkState); a failing gate ends it with the stated result.
// Every write reports its result, and an operation that began a session ends it, also when a
// read or write in it failed.
//
// UI thread only. The channel, the information block and the profile data are the page's and
// outlive this object.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/device_model/DeviceInfo.h"
#include "ondrel/device_model/FirmwareCheck.h"
#include "ondrel/device_model/MacroBlock.h"
#include "ondrel/device_model/MouseProfileRecord.h"
#include "ondrel/editors/KeyAssignment.h"
#include "platform/ui/UiTypes.h"

class CHidCommandChannel;
class CMouseProfiledata;

class CMouseDeviceRecords {
public:
    static constexpr int kKeyTableBytes = 512;
    static constexpr int kNoKeyPosition = 170;
    static constexpr int kMappedKeys = 12;
    using KeyTable = std::array<uint8_t, kKeyTableBytes>;

    // What ReadDeviceInfo found, for the page to show (it applies these only when complete).
    struct InfoReadResult {
        bool complete = false;  // every read succeeded and the key tables are the device's
        std::vector<FirmwareCheckMessage> firmwareMessages;
        // Receiver 0x228A: the root panel shown with the version text; cable 0x2289: hidden.
        std::optional<bool> showRoot;
        std::wstring versionText;  // "V0%x" of the firmware version, with showRoot true
        // Page kind 4: the logo image and the power view's model variant.
        std::optional<std::wstring> logoImage;
        bool modelVariant = false;
        int dpiSliderMin = 50;
        int dpiSliderMax = 26000;  // 30000 for the 0x3950 sensor
    };

    CMouseDeviceRecords(CHidCommandChannel& channel, DeviceInfo& deviceInfo,
                        CMouseProfiledata& profile);

    // The device-side part of the page's ReadDeviceInfo (block index: callers pass 0). Reads
    // the information block and the key tables in one session, applies the firmware rules
    // (messages to mainWindow), sets the page kind, rebuilds the key-index map and hands the
    // key table and the map to the profile data.
    InfoReadResult ReadDeviceInfo(uint32_t blockIndex, platform::ui::HWND mainWindow);

    // Clears the channel's light-sync flag, reads the active record and decodes it into `values` (the page's values on entry) and the
    // profile data (stages, settings, active stage, light), then saves the profile. 1 on
    // success, 0 when the gate failed or nothing was read (then nothing changes).
    int ReadDeviceSettings(int& activeProfileIndex, const std::vector<int>& lightModeCodes,
                           MouseRecordSettings& values);

    // The settings record from the profile data with byte 0 = byte0Value, built on the record
    // last read; none when the record built carries a sleep delay of 0 (bytes 68-69), which
    // means nothing is to be written.
    std::optional<MouseProfileRecord> BuildSettingsRecord(
        uint8_t byte0Value, const std::vector<int>& lightModeCodes) const;
    // Writes a settings record to `slot`: 1 written; 0 when nothing was sent (channel closed or
    // a failing gate); a negative vendor result when the device refused the write.
    int WriteSettingsRecord(int slot, const MouseProfileRecord& record);
    // Both of the above: 0 also when there was nothing to write.
    int SendDeviceSettings(int slot, uint8_t byte0Value, const std::vector<int>& lightModeCodes);

    // Macro indexes (positions in the folder's "macro.config") the key list uses, each once,
    // in the order of the key-index map; the i-th macro of the block is macro i on the device.
    std::vector<int> GetMacroList(const std::vector<KeyListEntry>& keyList,
                                  const std::wstring& userDataFolder) const;
    // The key table from the key list (macros renumbered as GetMacroList numbers them); 1
    // written, 0 when not sent, a negative vendor result when the write failed.
    int SendKeyList(int profileIndex, const std::vector<KeyListEntry>& keyList,
                    const std::wstring& userDataFolder);
    // 0 when the block went out, when there was nothing to write, over a closed channel, and
    // also when the mouse refused the block or the receiver's link was down before it (then
    // *refused is set, so the page can say so: the keys and the profile still go on); -1 when
    // the block cannot be built or the receiver's link was lost while it was built; a positive
    // overrun when the block does not fit the device's macro capacity (nothing is written).
    int SendMacros(const std::vector<int>& macroList, const std::wstring& userDataFolder,
                   bool* refused = nullptr);
    // The recoil block from "ShootData_0.Shoot" to "ShootData_3.Shoot", whatever its size: 0
    // written; -1 not written (channel closed, link lost, a failed write, or patterns longer
    // than the block's 16-bit length can state).
    int SendShootData(const std::wstring& userDataFolder);
    // Polls the 6-byte power record; byte 3 becomes the link flag. Sends WM_DEVICE_POWER_MSG
    // (byte 4) to mainWindow when set. 1 when read, else 0 or the failing vendor result.
    int ReadPowerState(std::array<uint8_t, 6>& power, platform::ui::HWND mainWindow);

    int GetPageKind() const { return m_PageKind; }
    void SetPageKind(int kind) { m_PageKind = kind; }
    const std::map<int, int>& GetKeyIndexMap() const { return m_KeyIndexMap; }
    const KeyTable& GetDefaultKeyTable() const { return m_DefaultKeyTable; }
    const KeyTable& GetCurrentKeyTable() const { return m_CurrentKeyTable; }
    const MouseProfileRecord& GetLastRecord() const { return m_LastRecord; }
    const CFirmwareCheck& GetFirmwareCheck() const { return m_FirmwareCheck; }

    // The map from key index (0-11) to the key's position in a device key table of keyCount
    // rows, found by each key's factory function; kNoKeyPosition for a key the device lacks.
    static std::map<int, int> BuildKeyIndexMap(const KeyTable& defaultTable, int keyCount,
                                               int pageKind);

private:
    bool LinkGate();
    int KeyTableBytes() const;
    // Number of "MacroInfo" entries of the folder's "macro.config" and the entries themselves.
    Json::Value ReadMacroInfo(const std::wstring& userDataFolder) const;
    // Begins a session, runs the write, ends the session (also after a failed write).
    template <typename Write>
    int WriteInSession(Write write);

    CHidCommandChannel& m_Channel;
    DeviceInfo& m_DeviceInfo;
    CMouseProfiledata& m_Profile;
    CFirmwareCheck m_FirmwareCheck;
    int m_PageKind = 0;
    std::map<int, int> m_KeyIndexMap;
    KeyTable m_DefaultKeyTable{};
    KeyTable m_CurrentKeyTable{};
    MouseProfileRecord m_LastRecord{};
};
