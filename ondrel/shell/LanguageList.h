#pragma once
// The language list of the default data, "Language.config": {"Language": [{"Language_ID",
// "Language_file", "Language_name", "Language_text"}, ...]}. The file lies beside the program
// but may have been edited or damaged, so any member may be missing or of another type; a
// reading never throws. No state; any thread.

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

struct LanguageEntry {
    std::wstring name;             // "Language_name"; empty when missing or not a text
    std::wstring file;             // "Language_file", the language file of the skin; likewise
    std::optional<uint32_t> id;    // "Language_ID", when a number the settings store can hold
};

// The number of entries; 0 when the document has no "Language" array.
int LanguageCount(const Json::Value& config);
// Entry index, or an empty entry (no texts, no id) for an index outside the list or an entry
// that is not an object.
LanguageEntry LanguageEntryAt(const Json::Value& config, int index);
// The index of the first entry whose id is `id`; 0 when none is.
int FindLanguageIndex(const Json::Value& config, uint32_t id);
