#include "ondrel/shell/FirstRunSettings.h"

#include <string>

#include "ondrel/shell/ShellMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"

#ifndef ONDREL_VERSION
#error "ONDREL_VERSION is set by the build (the project's version)"
#endif

namespace {

constexpr wchar_t kDisplayVersion[] = L"DisplayVersion";
// What this program wrote as "DisplayVersion" last: tells an upgrade from a user's own value.
constexpr wchar_t kWrittenDisplayVersion[] = L"WrittenDisplayVersion";

bool Report(platform::SettingsResult result, const char* step) {
    if (result == platform::SettingsResult::Success) {
        return true;
    }
    platform::DebugOutput(std::string("first run: ") + step + ": " +
                          platform::SettingsResultText(result) + "\n");
    return false;
}

}  // namespace

std::wstring_view ProgramVersion() {
    static const std::wstring version = platform::WideFromUtf8(ONDREL_VERSION);
    return version;
}

bool PrepareUserSettings(platform::SettingsStore& store, std::wstring_view version) {
    if (!Report(store.CreateKey(kApplicationKey), "create the settings key") ||
        !Report(store.CreateKey(kUninstallKey), "create the uninstall entry")) {
        return false;
    }
    std::wstring shown;
    const platform::SettingsResult read = store.ReadString(kUninstallKey, kDisplayVersion, shown);
    if (read == platform::SettingsResult::Success) {
        std::wstring written;
        const bool ours =
            store.ReadString(kUninstallKey, kWrittenDisplayVersion, written) ==
                platform::SettingsResult::Success &&
            written == shown;
        if (!ours || shown == version) {
            return true;  // the user's own value, or ours and current
        }
    } else if (read != platform::SettingsResult::ValueNotFound) {
        return true;  // a value of another type: the user's, left as it is
    }
    // The value first: should the record then fail, the version shown is still right, and a
    // later start takes it for the user's and leaves it.
    return Report(store.WriteString(kUninstallKey, kDisplayVersion, version),
                  "write DisplayVersion") &&
           Report(store.WriteString(kUninstallKey, kWrittenDisplayVersion, version),
                  "record the written version");
}
