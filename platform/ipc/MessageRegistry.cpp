/*
 * Gives message names numbers that agree between the processes of a user, by keeping them in a
 * shared text file. Register looks in a cache of this process and on a miss calls RegisterIn,
 * which locks the file, parses its lines and either returns the existing number or appends a new
 * entry. Both go through Key, so names that differ in ASCII case share a number. A result of 0
 * means failure, as valid numbers start at kFirst.
 */
#include "platform/ipc/MessageRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ipc/IpcFolder.h"

namespace platform::ipc {

namespace {

// The numbers run from 0xC000 to 0xFFFF (49152 to 65535), so 16384 names fit.
constexpr uint32_t kFirst = 0xC000;
constexpr uint32_t kCount = 0x4000;
constexpr size_t kMaxNameBytes = 255;
constexpr off_t kMaxFileBytes = 8 << 20;

std::string Key(std::wstring_view name) {
    std::string key = Utf8FromWide(name);
    // Folds A to Z alone. The bytes of other letters stay as they are, so two names differing in
    // the case of an accented letter are different keys.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

uint32_t Hash(const std::string& key) {
    // The unsigned product wraps at 32 bits, as this hash expects. It picks just the place where
    // the search for a number starts; the file decides the number.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : key) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

class FileLock {
public:
    // flock belongs to the open file description, and RegisterIn opens the file anew each time, so
    // this excludes other threads of the process as well as other processes. It blocks until the
    // lock is free.
    explicit FileLock(int fd) : fd_(fd) { locked_ = ::flock(fd_, LOCK_EX) == 0; }
    ~FileLock() {
        if (locked_) {
            ::flock(fd_, LOCK_UN);
        }
    }
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_;
};

// Lines "number<TAB>name\n"; malformed lines are skipped.
void ParseRegistry(const std::string& text, std::map<std::string, uint32_t>& byName,
                   std::set<uint32_t>& taken) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            break;  // a line still being written by a crashed writer
        }
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t tab = line.find('\t');
        // Five digits are enough for 65535 and keep the sum below far from overflowing: 99999 at
        // most, which the range test then refuses.
        if (tab == std::string::npos || tab == 0 || tab > 5) {
            continue;
        }
        uint32_t number = 0;
        bool ok = true;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') {
                ok = false;
                break;
            }
            number = number * 10 + static_cast<uint32_t>(line[i] - '0');
        }
        if (!ok || number < kFirst || number >= kFirst + kCount) {
            continue;
        }
        const std::string name = line.substr(tab + 1);
        // The first line wins for a repeated name or number, so all readers of the same file come
        // to the same table.
        if (name.empty() || byName.count(name) > 0 || taken.count(number) > 0) {
            continue;
        }
        byName[name] = number;
        taken.insert(number);
    }
}

}  // namespace

uint32_t MessageRegistry::RegisterIn(const std::filesystem::path& registryFile,
                                     std::wstring_view name) {
    const std::string key = Key(name);
    if (key.empty() || key.size() > kMaxNameBytes) {
        return 0;
    }
    // A tab or line feed in a name would break the line format of the file. Bytes from 0x80 up,
    // which belong to UTF-8 letters, pass.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) {
            return 0;
        }
    }
    // Without O_TRUNC existing entries survive the open. O_NOFOLLOW makes it fail when the file
    // itself is a symbolic link.
    const int fd = ::open(registryFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        DebugOutput("register message: cannot open " + registryFile.string() + "\n");
        return 0;
    }
    uint32_t result = 0;
    {
        // Looking up and appending happen under one lock; otherwise two processes could give the
        // same number to different names. The block ends before the close, so the unlock still has
        // a valid descriptor.
        FileLock lock(fd);
        std::string text;
        // A failed lock is turned into size -1, which skips the work and leaves the result at 0.
        const off_t size = lock.locked() ? ::lseek(fd, 0, SEEK_END) : -1;
        if (size >= 0 && size <= kMaxFileBytes) {
            text.resize(static_cast<size_t>(size));
            ssize_t got = ::pread(fd, text.data(), text.size(), 0);
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
            std::map<std::string, uint32_t> byName;
            std::set<uint32_t> taken;
            ParseRegistry(text, byName, taken);
            if (auto it = byName.find(key); it != byName.end()) {
                result = it->second;
            } else if (taken.size() < kCount) {
                // A taken number moves the search up by one, and after 0xFFFF it goes on at
                // 0xC000. It must end, because taken holds only numbers in the range and fewer
                // than kCount of them.
                uint32_t number = kFirst + Hash(key) % kCount;
                while (taken.count(number) > 0) {
                    number = number + 1 == kFirst + kCount ? kFirst : number + 1;
                }
                // A last line without its line feed was torn by a writer that died under the
                // lock; it was never an entry (ParseRegistry skips it), so it is cut off rather
                // than completed: completed, it would become an entry that other processes
                // read before ours, while this process had already numbered names without it.
                const size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
                const std::string line = std::to_string(number) + "\t" + key + "\n";
                // The number counts only when the whole line was written. After a short write the
                // result stays 0, and the fragment, lacking its line feed, is cut off by the next
                // new entry.
                if (::ftruncate(fd, static_cast<off_t>(whole)) == 0 &&
                    ::pwrite(fd, line.data(), line.size(), static_cast<off_t>(whole)) ==
                        static_cast<ssize_t>(line.size())) {
                    result = number;
                }
            }
        }
    }
    ::close(fd);
    if (result == 0) {
        DebugOutput("register message " + key + ": registry not usable\n");
    }
    return result;
}

uint32_t MessageRegistry::Register(std::wstring_view name) {
    static std::mutex lock;
    static std::map<std::string, uint32_t> cache;
    const std::string key = Key(name);
    {
        // The lock is not held during the file work, so two threads may both miss and both call
        // RegisterIn; the file lock then orders them and the second finds the first one's entry.
        std::lock_guard<std::mutex> guard(lock);
        if (auto it = cache.find(key); it != cache.end()) {
            return it->second;
        }
    }
    const std::filesystem::path folder = IpcFolder();
    if (folder.empty()) {
        return 0;
    }
    const uint32_t number = RegisterIn(folder / "messages", name);
    // A failure is not cached, so a later call tries the file again.
    if (number != 0) {
        std::lock_guard<std::mutex> guard(lock);
        cache[key] = number;
    }
    return number;
}

}  // namespace platform::ipc
