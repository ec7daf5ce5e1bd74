#pragma once
// Reads one image file whole. Only a regular file of at most kMaxImageFileBytes is read, so a
// directory, a device node, a pipe or an oversized file can never stall or exhaust the caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CImageFileReader {
public:
    static constexpr size_t kMaxImageFileBytes = 16u * 1024u * 1024u;

    enum Result : int {
        kOk = 0,
        kCannotOpen = -1,  // missing, unreadable, or not a regular file
        kEmpty = -2,
        kTooLarge = -3,  // longer than kMaxImageFileBytes
    };

    // Opens, measures and reads the whole file. Paths are UTF-16 as callers of the library pass
    // them; they are used as UTF-8 on the file system.
    [[nodiscard]] int Open(const std::u16string& path);

    size_t GetLength() const { return bytes_.size(); }
    const std::vector<uint8_t>& GetBytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
