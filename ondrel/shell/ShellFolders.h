#pragma once
// The folders the shell's windows keep their files in, as wide system paths ending in "\":
// the user-data folder (local application data + the application name, created when missing)
// and the "DefaultData" folder beside the program.

#include <string>

#include "ondrel/shell/ShellMessages.h"

// Local application data + "\" + application name + "\"; created when missing.
std::wstring ShellUserDataFolder();
// The toolkit's instance path + "DefaultData\".
std::wstring ShellDefaultDataFolder();
