/*
 * Creates a unique directory under the system's temporary folder and deletes it with its contents
 * when the object is destroyed. The file helpers take paths relative to that root. WriteJson and
 * CopyDefault write through WriteBytes and ReadJson reads through ReadBytes, so file contents pass
 * in binary mode with no line-end translation. StyledText touches no folder and only formats a
 * value.
 */
#pragma once
// A fresh folder per test for profile files, with helpers that speak the system's wide paths.

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Folders.h"

class ProfileTestFolder {
public:
    ProfileTestFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ondrel-profile-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable string; root_ takes the
        // finished name only on success.
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
    }
    ~ProfileTestFolder() {
        std::error_code ignored;
        // The error_code overload hands back filesystem errors instead of throwing them out of a
        // destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would remove the same directory while the other object may still use it.
    ProfileTestFolder(const ProfileTestFolder&) = delete;
    ProfileTestFolder& operator=(const ProfileTestFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // The system's form of a path below the root: wide, with backslashes.
    std::wstring Wide(const std::string& relative) const {
        std::wstring path = platform::WideFromPath(root_ / relative);
        for (wchar_t& c : path) {
            // Slashes that come from the root are replaced too, not just those in relative.
            if (c == L'/') {
                c = L'\\';
            }
        }
        return path;
    }

    void WriteBytes(const std::string& relative, const std::string& bytes) const {
        // ofstream creates no directories, so the parents must exist first: "a/b.json" needs a
        // below the root.
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream out(root_ / relative, std::ios::binary);
        out << bytes;
    }

    std::string ReadBytes(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void WriteJson(const std::string& relative, const Json::Value& document) const {
        Json::FastWriter writer;
        WriteBytes(relative, writer.write(document));
    }

    Json::Value ReadJson(const std::string& relative) const;

    void CopyDefault(const std::string& defaultName, const std::string& relative) const {
        std::ifstream in(std::string(ONDREL_DEFAULT_DATA_DIR) + defaultName, std::ios::binary);
        WriteBytes(relative, std::string(std::istreambuf_iterator<char>(in), {}));
    }

private:
    std::filesystem::path root_;
};

inline Json::Value ProfileTestFolder::ReadJson(const std::string& relative) const {
    Json::Value document;
    Json::Reader reader;
    reader.parse(ReadBytes(relative), document);
    return document;
}

// The styled text of a value, for byte-for-byte comparisons of sections.
inline std::string StyledText(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value);
}
