#pragma once
// Starts the maker's packaging tool with the files an administrator chose, after the main
// dialog has closed: "tsn_resource_adder" in the updater's own folder, given the updater's own
// path, the chosen offer, the chosen payload and the filter file as four separate arguments
// (never one joined text, never a shell). The updater does not wait for the tool.

#include <filesystem>

#include "tovelin/TovelinDlg.h"

namespace tovelin {

inline constexpr const char* kResourceAdderName = "tsn_resource_adder";

// True when the tool was started. Nothing is started unless all three files are named and
// exist and the tool is present.
bool LaunchResourceAdder(const ChosenImageFiles& files, const std::filesystem::path& updaterPath,
                         const std::filesystem::path& programFolder);

// The running program's own file.
std::filesystem::path OwnExecutablePath();

}  // namespace tovelin
