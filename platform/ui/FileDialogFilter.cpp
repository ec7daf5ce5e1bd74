/*
 * Cuts a filter text at each '|' into pairs of description and patterns, and builds the file name
 * a save ends up with. The two halves meet in the row: WithSaveExtension reads the first pattern
 * of a parsed row through PatternExtension. The functions share no state and work on their
 * arguments alone.
 */
#include "platform/ui/FileDialogFilter.h"

#include <algorithm>
#include <cwctype>

namespace platform::ui {

namespace {

std::wstring Trimmed(std::wstring_view text) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && std::iswspace(static_cast<wint_t>(text[from]))) {
        ++from;
    }
    while (to > from && std::iswspace(static_cast<wint_t>(text[to - 1]))) {
        --to;
    }
    return std::wstring(text.substr(from, to - from));
}

// Refusing wildcards, dots, separators and blanks means the text can be put after a "." without
// changing the folder or adding a second extension.
bool IsPlainExtension(std::wstring_view extension) {
    if (extension.empty()) {
        return false;
    }
    for (wchar_t ch : extension) {
        if (ch == L'*' || ch == L'?' || ch == L'.' || ch == L'/' || ch == L'\\' ||
            std::iswspace(static_cast<wint_t>(ch))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<FileDialogFilterRow> ParseFileDialogFilter(std::wstring_view filter) {
    std::vector<std::wstring> parts;
    std::wstring part;
    // A part is stored only when its '|' arrives, so text after the last '|' is dropped: "A|*.a"
    // yields the single part "A" and therefore no row.
    for (wchar_t ch : filter) {
        if (ch == L'|') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(ch);
        }
    }
    std::vector<FileDialogFilterRow> rows;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileDialogFilterRow row;
        row.description = Trimmed(parts[i]);
        if (row.description.empty()) {
            break;  // the closing "|"
        }
        std::wstring_view patterns = parts[i + 1];
        size_t start = 0;
        // The end is capped at the text's size, so the last piece sets start to size + 1 and ends
        // the loop. For "*.a;*.b" (size 7) start goes 0, 4, 8. Empty pieces, as in "*.a;;*.b", are
        // skipped.
        while (start <= patterns.size()) {
            const size_t end = std::min(patterns.find(L';', start), patterns.size());
            std::wstring pattern = Trimmed(patterns.substr(start, end - start));
            if (!pattern.empty()) {
                row.patterns.push_back(std::move(pattern));
            }
            start = end + 1;
        }
        if (row.patterns.empty()) {
            row.patterns.push_back(L"*");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::wstring PatternExtension(std::wstring_view pattern) {
    if (pattern.size() < 3 || pattern.substr(0, 2) != L"*.") {
        return {};
    }
    const std::wstring_view extension = pattern.substr(2);
    return IsPlainExtension(extension) ? std::wstring(extension) : std::wstring();
}

std::wstring WithSaveExtension(std::wstring path, const FileDialogFilterRow* chosen,
                               std::wstring_view defaultExtension) {
    // Only the last part of the path is searched for a dot: in "/a.b/c" the name starts at 5, so
    // the folder's dot does not count. An empty path or one ending in a separator has no name to
    // extend.
    const size_t nameStart = path.find_last_of(L"/\\") == std::wstring::npos ? 0 : path.find_last_of(L"/\\") + 1;
    if (nameStart >= path.size() || path.find(L'.', nameStart) != std::wstring::npos) {
        return path;
    }
    std::wstring extension = chosen && !chosen->patterns.empty() ? PatternExtension(chosen->patterns.front())
                                                                 : std::wstring();
    // A row whose first pattern is "*.*" names no extension, so the default one is tried next.
    if (extension.empty() && IsPlainExtension(defaultExtension)) {
        extension = defaultExtension;
    }
    if (!extension.empty()) {
        path += L"." + extension;
    }
    return path;
}

}  // namespace platform::ui
