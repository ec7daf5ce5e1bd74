/*
 * Changes one key of an INI file by loading the file as a list of lines, editing that list and
 * writing all of it back. WriteString first refuses texts that would break the line structure,
 * then has ReadLines fill the list and uses SectionName and KeyName to find the line to replace or
 * the place to insert. Only the path outlives a call, so each call reads the file afresh, and
 * nothing is written until the edited list is complete.
 */
#include "platform/base/IniWriter.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/base/Utf.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The name of a "[section]" line, if the line is one.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // What follows the bracket is ignored: in "[ Main ] x" close is 7, the six characters from 1
    // are " Main ", and the name is "Main".
    return Trim(trimmed.substr(1, close - 1));
}

// The key of a "key=value" line, if the line is one.
std::optional<std::string_view> KeyName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // Cut at the first "=", so "a=b=c" has the key "a". That is why IsWritable lets a value hold
    // "=" but not a key.
    return Trim(trimmed.substr(0, equals));
}

bool Matches(std::string_view utf8, std::wstring_view name) {
    return EqualsIgnoringCase(WideFromUtf8(utf8), name);
}

bool HasLineBreak(std::wstring_view text) {
    return text.find_first_of(L"\r\n") != text.npos;
}

bool IsWritable(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(L']') != section.npos || key.find(L'=') != key.npos) {
        return false;
    }
    // KeyName and SectionName trim a line before looking at its first character, so leading blanks
    // are skipped here too: "  ;a" would read back as a comment. A key of blanks alone is refused
    // as well.
    const size_t first = key.find_first_not_of(L" \t");
    return first != key.npos && key[first] != L';' && key[first] != L'[';
}

// The file's lines without their line ends; false when the file exists but cannot be read,
// since rewriting it would lose what it holds.
bool ReadLines(const std::filesystem::path& file, std::vector<std::string>& lines,
               bool& hasByteOrderMark) {
    std::error_code error;
    // symlink_status looks at a link itself, so a link whose target is gone does not count as a
    // new file; opening it then fails and the write is refused.
    if (std::filesystem::symlink_status(file, error).type() ==
        std::filesystem::file_type::not_found) {
        return true;  // a new file
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    std::string_view rest(bytes);
    // Taken off before the lines are split, or a section header on the first line would not begin
    // with "[". WriteString puts the mark back from this flag.
    hasByteOrderMark = rest.starts_with(kByteOrderMark);
    if (hasByteOrderMark) {
        rest.remove_prefix(kByteOrderMark.size());
    }
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Lines may end in LF or CR LF. A CR left here would be doubled when WriteString adds its
        // own line end.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
    }
    return true;
}

}  // namespace

IniWriter::IniWriter(std::filesystem::path file) : file_(std::move(file)) {}

bool IniWriter::WriteString(std::wstring_view section, std::wstring_view key,
                            std::wstring_view value) {
    if (!IsWritable(section, key, value)) {
        DebugOutput("ini " + file_.string() + ": section, key or value not writable\n");
        return false;
    }
    std::vector<std::string> lines;
    bool hasByteOrderMark = false;
    if (!ReadLines(file_, lines, hasByteOrderMark)) {
        DebugOutput("ini " + file_.string() + ": existing file cannot be read\n");
        return false;
    }
    const std::string entry = Utf8FromWide(key) + "=" + Utf8FromWide(value);

    // Find the first section of that name, then the key inside it, up to the next section.
    size_t index = 0;
    while (index < lines.size() &&
           !(SectionName(lines[index]) && Matches(*SectionName(lines[index]), section))) {
        ++index;
    }
    // A new or empty file ends up here too, since its list has no lines.
    if (index == lines.size()) {
        // Appended, not `"[" + ...`: GCC 12 at -O3 warns falsely inside the library for that form.
        lines.push_back(std::string("[").append(Utf8FromWide(section)).append("]"));
        lines.push_back(entry);
    } else {
        size_t insertAt = index + 1;  // after the last non-blank line of the section
        bool replaced = false;
        for (size_t i = index + 1; i < lines.size() && !SectionName(lines[i]); ++i) {
            if (const auto name = KeyName(lines[i]); name && Matches(*name, key)) {
                // The whole line gives way, so the caller's spelling of the key replaces the
                // file's. The search stops here, and a later duplicate of the key stays as it was.
                lines[i] = entry;
                replaced = true;
                break;
            }
            if (!Trim(lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (!replaced) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    }

    std::string bytes(hasByteOrderMark ? kByteOrderMark : std::string_view{});
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return WriteFileAtomically(file_, bytes);
}

}  // namespace platform
