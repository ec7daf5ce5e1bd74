#pragma once
// WritePrivateProfileStringW of Windows: sets one key of one section of an INI file, creating
// the file, the section or the key as needed and replacing the value of an existing key.
// Sections and keys match without regard to ASCII case; every other line of the file (other
// sections, other keys, comments, blank lines) is kept as it was. The file is UTF-8 with CR LF
// line ends and is rewritten whole through WriteFileAtomically.

#include <filesystem>
#include <string_view>

namespace platform {

class IniWriter {
public:
    explicit IniWriter(std::filesystem::path file);

    // False when the file cannot be written, or when a text would change the file's structure:
    // a line break anywhere, an empty section or key, "]" in the section, "=" in the key, or a
    // key that would read as a comment or a section header. The file is then unchanged.
    [[nodiscard]] bool WriteString(std::wstring_view section, std::wstring_view key,
                                   std::wstring_view value);

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace platform
