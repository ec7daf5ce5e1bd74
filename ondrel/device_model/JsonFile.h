#pragma once
// The one road by which the configurator reads and writes its JSON files (profile lists,
// profiles, light configuration, macro and recoil files, audio styles, palette, update time).
// Every file is UTF-8 JSON text read whole and written whole. Paths are our wide
// texts ("\" separators); they become file-system paths only through platform::PathFromWide.
// The class keeps no state: owners hold an instance and any thread may call it, but two
// writers of one file (or a reader and a writer) must be serialised by their owner.

#include <json/value.h>

#include <string>

class CJsonFile {
public:
    // The local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year, month, day, hour, minute,
    // second, millisecond); names new profiles ("profileUUID") and macros ("Guid"). Two ids
    // made within one reading of the clock are equal.
    [[nodiscard]] std::string MakeTimeId() const;

    // The file's bytes up to its first zero byte; empty when the file is missing, is not a
    // regular file or cannot be read whole.
    [[nodiscard]] std::string ReadWholeFile(std::wstring path) const;

    // The parsed document (comments allowed). Never throws: a missing, empty or unparsable
    // file, a document nested deeper than 1000 values, or a root that is neither an object
    // nor an array gives a null value.
    [[nodiscard]] Json::Value ReadJsonFile(const std::wstring& path) const;

    // Writes the document in the styled layout followed by one more line end, every line end
    // stored as CR LF. The file is replaced whole through a temporary file, so a failed write
    // leaves the previous file as it was. Returns 0 when written, -1 on failure; callers that
    // cannot do anything about a failure may ignore the result.
    int WriteJsonFile(std::wstring path, const Json::Value& document) const;

    // The file name without folder and extension: C:\Users\a\My.Profile.json gives
    // My.Profile; a path ending in a separator gives an empty text.
    [[nodiscard]] std::wstring GetFileBaseName(const std::wstring& path) const;
};
