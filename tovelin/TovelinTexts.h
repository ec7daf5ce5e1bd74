#pragma once
// The updater's own texts (those beyond the dialog's fixed texts), in Simplified Chinese and
// English, carried as embedded language files. The language follows the user's locale:
// Chinese for a "zh" locale, English otherwise.

#include <string>
#include <string_view>

namespace tovelin {

// The text of an id in the chosen language; the id itself when it has none.
std::wstring TovelinText(std::string_view id);
// Picks the language: true for Chinese. Called once at start; English until then.
void SelectTovelinLanguage(bool chinese);
// True for a locale name (LC_ALL, LC_MESSAGES, LANG) that asks for Chinese.
bool LocaleWantsChinese();

}  // namespace tovelin
