/*
 * Looks up the program's texts by id in one shared table, filled from the embedded language file
 * on first use or when a language is selected. The table's mutex covers both loading and lookup,
 * so a lookup never sees a half-filled map.
 */
#include "tovelin/TovelinTexts.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/base/Utf.h"
#include "platform/ui/XmlDocument.h"
#include "tovelin/EmbeddedResources.h"

namespace tovelin {
namespace {

struct TextTable {
    std::mutex lock;
    bool chinese = false;
    bool loaded = false;
    std::map<std::wstring, std::wstring, std::less<>> texts;
};

TextTable& Table() {
    static TextTable table;
    return table;
}

// The caller holds the table's lock. The table counts as loaded even when parsing fails, so
// lookups then return their ids without parsing again.
void LoadLocked(TextTable& table) {
    table.texts.clear();
    const std::string_view xml =
        EmbeddedText(kTextsResourceType, table.chinese ? kChineseTextsId : kEnglishTextsId);
    if (std::optional<platform::ui::XmlNode> root = platform::ui::XmlDocument::ParseText(xml)) {
        for (const platform::ui::XmlNode& node : root->children) {
            const std::wstring* id = node.Attribute(L"id");
            if (node.name == L"Text" && id) {
                const std::wstring* value = node.Attribute(L"value");
                // A value attribute wins over the node's text, even when empty, and a repeated id
                // keeps its last text.
                table.texts[*id] = value ? *value : node.text;
            }
        }
    }
    table.loaded = true;
}

}  // namespace

std::wstring TovelinText(std::string_view id) {
    TextTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.loaded) {
        LoadLocked(table);
    }
    const std::wstring wide = platform::WideFromUtf8(id);
    auto it = table.texts.find(wide);
    // Returned as a copy, since a later language change clears the map.
    return it == table.texts.end() ? wide : it->second;
}

void SelectTovelinLanguage(bool chinese) {
    TextTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.chinese = chinese;
    LoadLocked(table);
}

bool LocaleWantsChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides alone: LC_ALL=en_US with LANG=zh_CN
        // gives false.
        if (value && *value) {
            return std::string_view(value).substr(0, 2) == "zh";
        }
    }
    return false;
}

}  // namespace tovelin
