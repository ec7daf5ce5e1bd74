#pragma once
// The macro files of one device folder: the list file "macro.config" ({"MacroInfo": [{"MacroName",
// "Guid"}, ...]}, whose order is the macros' order everywhere) and one "<Guid>.mac" file per
// macro ({"Events", "Guid", "MacroName", "Version": 64}). Everything goes through CJsonFile, so
// files are styled JSON with sorted keys and CR LF line ends, each written whole and atomically.
//
// Files in the folder may have been edited or planted by anyone, so: a Guid is used as a file
// name only when it has the time-id shape; a macro file that is too large or not a macro
// document, or one whose events hold values the device cannot take, is refused (and never
// overwritten by a load-then-save); copies read the whole source
// first and write the target atomically, so copying a file onto itself leaves it intact.

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ondrel/device_model/JsonFile.h"

inline constexpr int kMacroFileVersion = 64;
// Far above what 4000 recorded rows take; a larger file is not one of ours.
inline constexpr std::size_t kMaxMacroFileBytes = 2 * 1024 * 1024;

struct MacroListEntry {
    std::wstring name;
    std::wstring guid;
};

enum class MacroFileStatus {
    Ok,
    Missing,    // no file (or an empty one): a macro without events
    TooLarge,   // refused
    Malformed,  // refused: not JSON, or not an object whose "Events" is an array of objects
    OutOfRange, // refused: an event holds a value its device record cannot (ReadMacroEvent)
    BadGuid,    // refused: the Guid is not a time id, so it names no file of ours
};

struct MacroFileRead {
    MacroFileStatus status = MacroFileStatus::Missing;
    Json::Value document;  // null unless status is Ok
};

class MacroFiles {
public:
    // The folder ends with a separator, as the device folders do.
    explicit MacroFiles(std::wstring folder = {}) : folder_(std::move(folder)) {}

    void SetFolder(std::wstring folder) { folder_ = std::move(folder); }
    const std::wstring& Folder() const { return folder_; }

    std::wstring ListPath() const { return folder_ + L"macro.config"; }
    // Folder + Guid + ".mac"; empty for a Guid without the time-id shape or an empty folder.
    std::wstring MacroPath(const std::wstring& guid) const;

    // The "MacroInfo" entries in order (a missing or broken list file gives none). Entries that
    // are not objects read as empty name and Guid, so positions stay those of the file.
    std::vector<MacroListEntry> ReadList() const;

    // Read, change one element, write: members we do not know survive. Return false when the
    // position does not exist (rename, remove) or the write failed.
    bool SetListEntry(std::size_t position, const std::wstring& name, const std::wstring& guid) const;
    bool RenameListEntry(std::size_t position, const std::wstring& name) const;
    bool RemoveListEntry(std::size_t position) const;

    // A new time id that no listed macro and no file in the folder uses yet.
    std::wstring MakeNewGuid() const;

    MacroFileRead ReadMacroFile(const std::wstring& guid) const;
    // Checks a file outside the folder (an import source) the same way.
    MacroFileRead ReadMacroFileAt(const std::wstring& path) const;

    // Writes {"Events" (when any), "Guid", "MacroName", "Version"}; false for a bad Guid or a
    // failed write.
    bool WriteMacroFile(const std::wstring& guid, const std::wstring& name, const Json::Value& events) const;

    // Removes the macro's file; false when there was none or the Guid is not a time id.
    bool DeleteMacroFile(const std::wstring& guid) const;

    // Copies as text streams do (a CR LF stays CR LF, a lone LF becomes CR LF). The whole
    // source is read before the target is written atomically. A missing source gives an empty
    // target. False when the target could not be written.
    bool CopyTextFile(const std::wstring& source, const std::wstring& target) const;

    const CJsonFile& Json() const { return json_; }

private:
    std::wstring folder_;
    CJsonFile json_;
};

// The line-end conversion of CopyTextFile, on bytes.
std::string TextStreamCopyBytes(const std::string& source);
