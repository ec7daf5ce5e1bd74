/*
 * Keeps the macro list and the macro files of one folder on disk, reporting failures as a return
 * value or a status. Reading, writing and deleting by Guid first go through MacroPath, whose empty
 * result means the Guid or the folder is refused. The list operations read the whole list
 * document, change one element by position and write the document back. List entries and macro
 * files are changed by separate calls, so a caller that adds, renames or deletes a macro has to
 * update both. MacroFiles holds no copy of the list, and a position is good until an earlier entry
 * is removed.
 */
#include "ondrel/editors/MacroFiles.h"

#include <filesystem>
#include <system_error>

#include "ondrel/device_model/MacroBlock.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"

namespace {

std::string UiToUtf8(const std::wstring& text) { return WideToUtf8(text); }

// The object test comes first because jsoncpp does not allow a lookup by key on an array, string
// or number. A missing member reads as null and so gives empty text, as does a value of another
// type.
std::wstring MemberText(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return {};
    }
    const Json::Value& value = object[key];
    return value.isString() ? Utf8ToUi(value.asString()) : std::wstring();
}

// The error_code overload does not throw for a failed query; such a path counts as not existing.
bool FileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(platform::PathFromWide(path), error);
}

}  // namespace

// The shape test keeps separators and dots in a Guid from the list file from leading to a path
// elsewhere. Callers must test for the empty result before using it.
std::wstring MacroFiles::MacroPath(const std::wstring& guid) const {
    if (folder_.empty() || !IsTimeIdShape(UiToUtf8(guid))) {
        return {};
    }
    return folder_ + guid + L".mac";
}

std::vector<MacroListEntry> MacroFiles::ReadList() const {
    std::vector<MacroListEntry> entries;
    if (folder_.empty()) {
        return entries;
    }
    const Json::Value document = json_.ReadJsonFile(ListPath());
    if (!document.isObject()) {
        return entries;
    }
    const Json::Value& list = document["MacroInfo"];
    if (!list.isArray()) {
        return entries;
    }
    for (const Json::Value& element : list) {
        entries.push_back({MemberText(element, "MacroName"), MemberText(element, "Guid")});
    }
    return entries;
}

bool MacroFiles::SetListEntry(std::size_t position, const std::wstring& name, const std::wstring& guid) const {
    if (folder_.empty()) {
        return false;
    }
    Json::Value document = json_.ReadJsonFile(ListPath());
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    Json::Value& list = document["MacroInfo"];
    if (!list.isArray()) {
        list = Json::Value(Json::arrayValue);
    }
    // Indexing a non-const array grows it, so a position equal to the size appends. Position 5 in
    // a list of 3 makes a list of 6, with null at 3 and 4.
    Json::Value& element = list[static_cast<Json::ArrayIndex>(position)];
    if (!element.isObject()) {
        element = Json::Value(Json::objectValue);
    }
    element["MacroName"] = UiToUtf8(name);
    element["Guid"] = UiToUtf8(guid);
    return json_.WriteJsonFile(ListPath(), document) == 0;
}

bool MacroFiles::RenameListEntry(std::size_t position, const std::wstring& name) const {
    Json::Value document = json_.ReadJsonFile(ListPath());
    // The tests run in this order because each relies on the one before: the key lookup needs an
    // object. The bound keeps the indexing below from growing the list.
    if (!document.isObject() || !document["MacroInfo"].isArray() || position >= document["MacroInfo"].size()) {
        return false;
    }
    Json::Value& element = document["MacroInfo"][static_cast<Json::ArrayIndex>(position)];
    if (!element.isObject()) {
        element = Json::Value(Json::objectValue);
    }
    element["MacroName"] = UiToUtf8(name);
    return json_.WriteJsonFile(ListPath(), document) == 0;
}

bool MacroFiles::RemoveListEntry(std::size_t position) const {
    Json::Value document = json_.ReadJsonFile(ListPath());
    if (!document.isObject() || !document["MacroInfo"].isArray() || position >= document["MacroInfo"].size()) {
        return false;
    }
    Json::Value removed;
    // Later elements move down by one: after removing position 1 of 4, the old positions 2 and 3
    // are 1 and 2. The macro's own file stays until DeleteMacroFile is called.
    document["MacroInfo"].removeIndex(static_cast<Json::ArrayIndex>(position), &removed);
    return json_.WriteJsonFile(ListPath(), document) == 0;
}

std::wstring MacroFiles::MakeNewGuid() const {
    // Two macros made within one reading of the clock would otherwise share one file.
    const std::vector<MacroListEntry> listed = ReadList();
    const std::string id = UniqueTimeId(json_.MakeTimeId(), [&](const std::string& candidate) {
        const std::wstring wide = Utf8ToUi(candidate);
        for (const MacroListEntry& entry : listed) {
            // The list is searched as well as the folder, since a listed macro without a file
            // still owns its Guid.
            if (entry.guid == wide) {
                return true;
            }
        }
        return FileExists(folder_ + wide + L".mac");
    });
    return Utf8ToUi(id);
}

MacroFileRead MacroFiles::ReadMacroFile(const std::wstring& guid) const {
    const std::wstring path = MacroPath(guid);
    if (path.empty()) {
        platform::DebugOutput("macro file refused: its Guid is not a time id\n");
        return {MacroFileStatus::BadGuid, {}};
    }
    return ReadMacroFileAt(path);
}

MacroFileRead MacroFiles::ReadMacroFileAt(const std::wstring& path) const {
    const std::filesystem::path fsPath = platform::PathFromWide(path);
    std::error_code error;
    const auto size = std::filesystem::file_size(fsPath, error);
    if (error) {
        return {MacroFileStatus::Missing, {}};
    }
    // Tested before reading, so an oversized file is not loaded into memory. Exactly 2097152 bytes
    // still passes. The test after the read covers a file that grew in between.
    if (size > kMaxMacroFileBytes) {
        platform::DebugOutput("macro file refused, too large: " + fsPath.string() + "\n");
        return {MacroFileStatus::TooLarge, {}};
    }
    const std::string text = json_.ReadWholeFile(path);
    if (text.size() > kMaxMacroFileBytes) {
        platform::DebugOutput("macro file refused, too large: " + fsPath.string() + "\n");
        return {MacroFileStatus::TooLarge, {}};
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return {MacroFileStatus::Missing, {}};
    }
    Json::Value document = json_.ReadJsonFile(path);
    bool shaped = document.isObject();
    if (shaped) {
        // The document is not const, so this lookup adds a null "Events" when the member is
        // absent. Null is accepted as a macro without events, and null elements inside the array
        // pass too. The loop ends at the first element of another type.
        const Json::Value& events = document["Events"];
        if (!events.isNull()) {
            shaped = events.isArray();
            for (Json::ArrayIndex i = 0; shaped && i < events.size(); ++i) {
                shaped = events[i].isObject() || events[i].isNull();
            }
        }
    }
    if (!shaped) {
        platform::DebugOutput("macro file refused, not a macro document: " + fsPath.string() + "\n");
        return {MacroFileStatus::Malformed, {}};
    }
    // The editor shows what the device will run, so a value the device record cannot hold
    // (a delay past 16 bits, a button past 8) refuses the file rather than being cut down.
    if (!ReadEventList(document)) {
        platform::DebugOutput("macro file refused, a value out of range: " + fsPath.string() + "\n");
        return {MacroFileStatus::OutOfRange, {}};
    }
    return {MacroFileStatus::Ok, std::move(document)};
}

bool MacroFiles::WriteMacroFile(const std::wstring& guid, const std::wstring& name, const Json::Value& events) const {
    const std::wstring path = MacroPath(guid);
    if (path.empty()) {
        return false;
    }
    // Starts from an empty document, so unlike the list operations this drops members of the old
    // file other than the four written here.
    Json::Value document(Json::objectValue);
    document["MacroName"] = UiToUtf8(name);
    document["Guid"] = UiToUtf8(guid);
    if (events.isArray() && !events.empty()) {
        document["Events"] = events;
    }
    document["Version"] = kMacroFileVersion;
    return json_.WriteJsonFile(path, document) == 0;
}

// False also covers a file that exists but could not be removed. The list entry is left alone.
bool MacroFiles::DeleteMacroFile(const std::wstring& guid) const {
    const std::wstring path = MacroPath(guid);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::remove(platform::PathFromWide(path), error);
}

// Drops the CR of each CR LF pair and puts a CR before each LF, so "a\r\nb\n" becomes "a\r\nb\r\n"
// and text already in that form is unchanged. A CR without an LF after it, including one in the
// last byte, is copied as it is.
std::string TextStreamCopyBytes(const std::string& source) {
    std::string out;
    out.reserve(source.size() + source.size() / 16);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            continue;  // read as a line feed, written back below as CR LF
        }
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

bool MacroFiles::CopyTextFile(const std::wstring& source, const std::wstring& target) const {
    const std::string bytes = json_.ReadWholeFile(source);
    return platform::WriteFileAtomically(platform::PathFromWide(target), TextStreamCopyBytes(bytes));
}
