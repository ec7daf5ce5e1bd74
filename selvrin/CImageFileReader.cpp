#include "selvrin/CImageFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/Utf.h"

namespace {

// Closes the descriptor on every return path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

int CImageFileReader::Open(const std::u16string& path) {
    bytes_.clear();
    const std::string utf8 = platform::Utf8FromUtf16(path);
    if (utf8.empty() || utf8.find('\0') != std::string::npos) {
        return kCannotOpen;
    }
    // Non-blocking open: a FIFO given as an image must not block the caller before the type
    // check below refuses it.
    FileDescriptor file(open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        return kCannotOpen;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return kCannotOpen;
    }
    if (info.st_size == 0) {
        return kEmpty;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxImageFileBytes) {
        return kTooLarge;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Shrunk or failed while being read: the measured length no longer holds.
            return kCannotOpen;
        }
        done += static_cast<size_t>(got);
    }
    bytes_ = std::move(bytes);
    return kOk;
}
