#pragma once
// The filter text of a file dialog request read into rows, and the name a save dialog gives a
// file typed without an extension. The text is pairs "description|patterns|" ended by one more
// "|", patterns separated by ';'; blanks around a description or a pattern are not part of it
// (" *.png " is the pattern "*.png").

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct FileDialogFilterRow {
    std::wstring description;
    std::vector<std::wstring> patterns;  // never empty; "*" when the text gave none
};

std::vector<FileDialogFilterRow> ParseFileDialogFilter(std::wstring_view filter);

// The extension a pattern names ("*.json" gives "json"), or empty when it names none ("*.*",
// "*", "*.p?g").
std::wstring PatternExtension(std::wstring_view pattern);

// A saved file named without an extension (path's last part has no '.') takes the extension
// of the chosen row's first pattern, or else the default extension when that is a plain one
// (never "*.*"); any other path is returned as it is.
std::wstring WithSaveExtension(std::wstring path, const FileDialogFilterRow* chosen,
                               std::wstring_view defaultExtension);

}  // namespace platform::ui
