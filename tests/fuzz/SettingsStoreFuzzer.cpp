// The settings file that stands for the registry (the language choice, the installed version).
// Input: the file.
//
// Checked: every read answers without a crash in bounded time (a read allocates what the file
// holds); a write into a file that is not a settings document keeps its bytes aside rather
// than losing them; what is written reads back, and writing it again gives the same bytes.
#include <filesystem>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/base/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kKey = L"SOFTWARE\\BRENVO Gaming Mouse Driver";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = fuzz::Folder() / "settings";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path file = fuzz::WriteFile("settings/settings.json", fuzz::Text(data, size));
    platform::SettingsStore store(file);

    uint32_t language = 0;
    std::wstring version;
    const bool keyExists = store.KeyExists(kKey);
    const platform::SettingsResult read = store.ReadDword(kKey, L"LANGUAGE", language);
    (void)store.ReadString(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BRENVO Gaming Mouse Driver",
                           L"DisplayVersion", version);
    if (!keyExists && read != platform::SettingsResult::KeyNotFound) {
        fuzz::Fail("a value was read from a key that does not exist");
    }

    const std::string before = ReadBytes(file);
    if (store.CreateKey(kKey) != platform::SettingsResult::Success ||
        store.WriteDword(kKey, L"LANGUAGE", 1033) != platform::SettingsResult::Success) {
        fuzz::Fail("a write into the settings folder failed");
    }
    const fs::path aside = file.string() + ".corrupt";
    if (fs::exists(aside) && ReadBytes(aside) != before) {
        fuzz::Fail("the file kept aside is not the file that was there");
    }
    if (store.ReadDword(kKey, L"LANGUAGE", language) != platform::SettingsResult::Success ||
        language != 1033) {
        fuzz::Fail("a written value does not read back");
    }
    const std::string written = ReadBytes(file);
    if (store.WriteDword(kKey, L"LANGUAGE", 1033) != platform::SettingsResult::Success ||
        ReadBytes(file) != written) {
        fuzz::Fail("writing the same value again changed the file");
    }
    return 0;
}
