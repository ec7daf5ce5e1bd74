#pragma once
// What an installer of the program would leave in the user's settings store, done by the
// program itself at every start (there is no installer run per user on Linux):
//   - the program's settings key, so that the language chosen in the settings window is kept;
//   - the uninstall entry's "DisplayVersion", the version the update list shows for the
//     program itself.
// A value the user changed is never overwritten: "DisplayVersion" is written when it is
// missing, or when it still holds the version this function wrote last (kept beside it as
// "WrittenDisplayVersion") and the program is newer or older than that; LANGUAGE and any other
// value are never touched. UI thread, before the main window reads the store.

#include <string_view>

#include "platform/base/SettingsStore.h"

// The version of this build ("1.1.1"), as the update list reads it.
std::wstring_view ProgramVersion();

// Returns false when a step could not be written (the store keeps everything it held; the
// step is tried again at the next start).
bool PrepareUserSettings(platform::SettingsStore& store, std::wstring_view version);
