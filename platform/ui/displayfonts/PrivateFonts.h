#pragma once
// The program's own fonts: the files shipped in the "Font" folder of the program folder,
// made known to fontconfig (and so to pango) for this process only, before the first text is
// laid out. A missing or unusable file is simply not available; the program then runs with
// the system's fonts.

#include <filesystem>
#include <span>
#include <string_view>

namespace platform::ui {

// The shipped font files, relative to the program folder, in load order.
std::span<const std::string_view> PrivateFontFiles();

// Adds the shipped fonts under programFolder to the process's fontconfig configuration: their
// folder at once when it holds nothing but regular files (so fontconfig's cache spares later
// starts the scan), else each file of the table. Returns how many of the table's files are in.
int LoadPrivateFonts(const std::filesystem::path& programFolder);

// True when a font loaded by LoadPrivateFonts has this family name (any of its names, without
// case), so a layout's face resolves to a file we ship.
bool IsPrivateFontFamily(std::string_view family);

// Drops the fonts added by LoadPrivateFonts (at the end of the run).
void RemovePrivateFonts();

}  // namespace platform::ui
