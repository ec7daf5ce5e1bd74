#pragma once
// Every kind of file the configurator writes, each saved through the code the program saves it
// with and read back through the code it reads it with. A kind has two contents, variant 0
// and variant 1, that differ in their bytes and in their lengths, so a file cut short or
// mixed from both is told apart from either.
//
// The kill test's child process saves a kind over and over; the test reads the same table.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace reliability {

struct SaveKind {
    const char* name;
    const char* fileName;  // in the kind's folder
    // Writes what the kind needs beside its file (once, before the first save); may be empty.
    std::function<bool(const std::filesystem::path& folder)> prepare;
    // Saves variant 0 or 1 as the program saves this file; false when the writer failed.
    std::function<bool(const std::filesystem::path& folder, int variant)> save;
    // Reads the file as the program reads it: the variant it holds, or -1 when it holds
    // neither (missing, unreadable, or other content).
    std::function<int(const std::filesystem::path& folder)> read;
};

const std::vector<SaveKind>& SaveKinds();
const SaveKind* FindSaveKind(const std::string& name);

}  // namespace reliability
