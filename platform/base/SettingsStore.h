#pragma once
// The registry values the system reads and writes under HKEY_CURRENT_USER, kept in one small
// file of this user (by default ConfigFolder()/ondrel/settings.json). Key paths are written as
// the registry writes them ("SOFTWARE\\BRENVO Gaming Mouse Driver") and, like value names, match
// without regard to ASCII case. A key exists when it was created or when a key below it exists,
// as in the registry. A missing, unreadable or corrupt file reads as an empty store: every key
// is then missing. Each call reads the file afresh and every change rewrites it whole through
// WriteFileAtomically, so another program of the system sees the change at once and a reader
// never sees half a file. Calls may come from any thread; two processes changing the store at
// the same instant may lose one of the two changes (the system changes one value at a time).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class SettingsResult {
    Success,
    KeyNotFound,    // the registry's ERROR_FILE_NOT_FOUND on opening the key
    ValueNotFound,  // the registry's ERROR_FILE_NOT_FOUND on querying the value
    WrongType,      // the value exists with the other type
    WriteFailed,    // the settings file could not be written; the old file is unchanged
};

const char* SettingsResultText(SettingsResult result);

class SettingsStore {
public:
    // The store of this user at DefaultFile().
    SettingsStore();
    explicit SettingsStore(std::filesystem::path file);

    static std::filesystem::path DefaultFile();
    const std::filesystem::path& File() const { return file_; }

    bool KeyExists(std::wstring_view keyPath) const;
    // Creates the key (Success when it exists already).
    [[nodiscard]] SettingsResult CreateKey(std::wstring_view keyPath);

    [[nodiscard]] SettingsResult ReadDword(std::wstring_view keyPath, std::wstring_view valueName,
                                           uint32_t& value) const;
    [[nodiscard]] SettingsResult ReadString(std::wstring_view keyPath, std::wstring_view valueName,
                                            std::wstring& value) const;

    // Writes into an existing key only (KeyNotFound otherwise), creating or replacing the value
    // whatever type it had, as RegSetValueExW on an opened key does.
    [[nodiscard]] SettingsResult WriteDword(std::wstring_view keyPath, std::wstring_view valueName,
                                            uint32_t value);
    [[nodiscard]] SettingsResult WriteString(std::wstring_view keyPath, std::wstring_view valueName,
                                             std::wstring_view value);

private:
    std::filesystem::path file_;
};

}  // namespace platform
