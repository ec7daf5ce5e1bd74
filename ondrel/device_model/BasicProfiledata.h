#pragma once
// The persisted settings of one device page: this device's section of the selected profile
// file (element "Device"[device index]), decoded into the records the pages and editors use,
// the device's light configuration and custom light-effect files, and the write back.
//
// Setters change the section in memory; only SaveProfile (or SaveOtherSection) writes a file,
// and it rewrites the whole file through an atomic replace after reading it again, so sections
// of other devices written meanwhile survive. Everything read from a file is checked: a member
// of the wrong JSON type reads as missing, and every index or count taken from a profile is
// checked against the table it addresses before use.
//
// Owned by its device page and called on the UI thread; the keyboard's light thread may call
// GetLightInfo concurrently, so every operation on the sections holds the object's lock.

#include <json/value.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/editors/KeyAssignment.h"
#include "platform/base/RecursiveLock.h"

class CBasicProfiledata {
public:
    // Limits of the tables that profile counts and indexes address.
    static constexpr int kMaxDeviceIndex = 63;        // elements of "Device" we address
    static constexpr int kMaxLedCount = 170;          // LEDs of the largest device
    static constexpr int kMaxKeyPositions = 170;      // key positions of the largest device
    static constexpr int kDeviceKeyTableBytes = 512;  // 3 bytes per key position
    static constexpr int kDeviceKeyTableRows = kDeviceKeyTableBytes / 3;

    CBasicProfiledata() = default;
    CBasicProfiledata(const CBasicProfiledata&) = delete;
    CBasicProfiledata& operator=(const CBasicProfiledata&) = delete;

    // Paths are the system's wide paths. An empty profile or default path is ignored; an empty
    // configuration path clears it.
    void SetProfilePath(std::wstring path);
    std::wstring GetProfilePath() const;
    void SetDefaultProfilePath(std::wstring path);
    void SetConfigPath(std::wstring path);
    std::wstring GetConfigPath() const;
    // 0 to kMaxDeviceIndex; another value is refused (kept index unchanged, debug line).
    void SetDeviceIndex(int deviceIndex);

    // Makes the file's section the current (other) section. A missing section, or one that is
    // not an object, is taken from the default profile and written into the file at once
    // (a missing file is created) unless the file holds something that is not a profile
    // document: that file is never replaced, and the default section is only kept in memory.
    Json::Value LoadDeviceSection(std::wstring profilePath);
    Json::Value LoadOtherSection(std::wstring profilePath);
    // The parsed light configuration; null for a missing or broken file.
    Json::Value LoadConfig(std::wstring path);

    LightInfo GetLightInfo();
    void SetLightInfo(LightInfo info);
    AudioLightInfo GetAudioLightInfo();
    void SetAudioLightInfo(AudioLightInfo info);
    // At most kMaxLedCount per-LED records of "LightList".
    std::vector<LightInfo> GetLightList();
    // The steps of the custom light item selected by the light mode. The item's file lies in
    // the folder of the light configuration and is named by its "Guid", which must be a time
    // id; any other Guid is refused (empty list), so a profile cannot point outside the folder.
    std::vector<LedEffect> GetCustomLightEffects();

    // At most kMaxKeyPositions entries of "KeyList"; key codes hold the positions.
    std::vector<KeyListEntry> GetKeyList();
    void SetKeyList(std::vector<KeyListEntry> list);
    std::vector<KeyListEntry> GetOtherKeyList();
    void SetOtherKeyList(std::vector<KeyListEntry> list);

    // Copies kDeviceKeyTableBytes bytes (null is ignored).
    void SetDeviceKeyTable(const std::uint8_t* table);
    std::map<int, int> SetKeyIndexMap(std::map<int, int> keyIndexMap);
    // "KeyList" with the current assignment of each mapped position taken from the device key
    // table; map rows outside the table are skipped.
    std::vector<KeyListEntry> GetDeviceKeyList();

    // True when the file now holds the section. False when nothing was written: the section
    // has no "KeyList", the file is there but is not a profile document (both leave the file
    // as it is) or the write failed (a debug line says which).
    virtual bool SaveProfile();
    virtual bool SaveDeviceSection(Json::Value section, std::wstring path);
    virtual bool SaveOtherSection(std::wstring path);
    // CJsonFile::WriteJsonFile's result: 0 when written.
    virtual int WriteJson(Json::Value document, std::wstring path);

protected:
    // The subclasses work on the current section under this lock.
    platform::RecursiveLock& SectionLock() const { return m_Lock; }
    Json::Value& CurrentSection() { return m_CurrentSection; }

private:
    Json::Value LoadSection(const std::wstring& profilePath);
    std::vector<KeyListEntry> DecodeKeyList(const Json::Value& section) const;
    static void EncodeKeyList(Json::Value& section, const std::vector<KeyListEntry>& list);

    std::wstring m_ProfilePath;
    std::wstring m_DefaultProfilePath;
    LightInfo m_LightInfo{};
    AudioLightInfo m_AudioLightInfo{};
    std::vector<LightInfo> m_LightList;
    Json::Value m_CurrentSection;
    CJsonFile m_JsonFile;
    Json::Value m_OtherSection;
    std::wstring m_ConfigPath;
    std::vector<LedEffect> m_CustomLightEffects;
    Json::Value m_LightConfig;
    std::vector<KeyListEntry> m_KeyList;
    std::vector<KeyListEntry> m_OtherKeyList;
    std::vector<KeyListEntry> m_DeviceKeyList;
    std::map<int, int> m_KeyIndexMap;
    std::array<std::uint8_t, kDeviceKeyTableBytes> m_DeviceKeyTable{};
    int m_DeviceIndex = 0;
    mutable platform::RecursiveLock m_Lock;
};
