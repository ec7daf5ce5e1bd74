#pragma once
// The folders the system works in. Paths inside the system are wide texts written with "\" as
// on Windows; PathFromWide is the one place that turns them into file-system paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The "program folder", where the running program finds its data files: the folder of its
// executable, or, when the executable lies in an installed tree's bin/ folder, the program
// folder the build installs beside it (PLATFORM_PROGRAM_DIR_FROM_BIN, relative to the
// executable's folder, used when that folder exists). Symbolic links to the executable are
// followed, so a link elsewhere finds the same folder. ONDREL_PROGRAM_DIR overrides it, so tests
// and scripts/run can point at the source tree's data.
std::filesystem::path ProgramFolder();

// "Local application data": $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path LocalAppDataFolder();

// Where the settings store keeps its file: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigFolder();

// A private temporary folder of this user: $TMPDIR (else /tmp) + "/ondrel-<uid>", created with
// mode 0700 and refused (empty path) when it exists but is not a folder owned by this user
// with that mode, so no other user can plant or read files there.
std::filesystem::path PrivateTempFolder();

// A wide system path ("skin\\XML\\Main.xml", "C:\\a\\b.json") as a file-system path: UTF-8,
// every backslash turned into "/", and the stand-ins WideFromPath writes turned back into the
// bytes they stand for.
std::filesystem::path PathFromWide(std::wstring_view path);
// A file-system path as a wide system path, for every path a file dialog hands over or the
// system builds on: valid UTF-8 is decoded. On Linux a backslash is an ordinary character of a
// name and a name need not be UTF-8, so neither may reach the wide text as itself (a backslash
// would become a separator, a stray byte U+FFFD): a backslash is written as kBackslashStandIn
// and each byte that is not part of valid UTF-8 as U+DC00 + the byte (U+DC80 to U+DCFF; a name
// that holds the stand-in itself has its bytes written so too). PathFromWide(WideFromPath(p))
// is p for every path.
std::wstring WideFromPath(const std::filesystem::path& path);
// A piece of such a path (a file's base name made a profile or macro name) as a user reads
// it: the stand-in shows as a backslash, an escaped byte as U+FFFD.
std::wstring PathTextForDisplay(std::wstring_view widePath);

// The private-use character that stands for a backslash of a file name in a wide path.
inline constexpr wchar_t kBackslashStandIn = 0xF05C;

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder);

}  // namespace platform
