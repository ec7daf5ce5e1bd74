#include "ondrel/device_model/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "ondrel/device_model/StyledJsonWriter.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/ScopedFd.h"

namespace {

// The depth at which the reader gives up.
constexpr int kMaxNestingDepth = 1000;

using platform::ScopedFd;

// Reads to the end of the file rather than trusting a size taken first, so a file that
// changes while it is read, or a special file, cannot make us read past what is there.
bool ReadAll(int fd, std::string& out) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof(chunk));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace

std::string CJsonFile::MakeTimeId() const {
    const platform::LocalTime now = platform::GetClock().GetLocalTime();
    char buffer[200] = {};
    std::snprintf(buffer, sizeof(buffer), "%d_%02d_%02d_%02d_%02d_%02d_%03d", now.year, now.month,
                  now.day, now.hour, now.minute, now.second, now.milliseconds);
    return buffer;
}

std::string CJsonFile::ReadWholeFile(std::wstring path) const {
    errno = 0;
    ScopedFd fd(open(platform::PathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC));
    const int openError = fd.Get() < 0 ? errno : 0;
    wchar_t line[64];
    std::swprintf(line, sizeof(line) / sizeof(line[0]), L"readjsonFile 错误吗：：%d\n", openError);
    platform::DebugOutputW(line);
    if (fd.Get() < 0) {
        return {};
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    std::string content;
    if (!ReadAll(fd.Get(), content)) {
        return {};
    }
    const size_t zero = content.find('\0');
    if (zero != std::string::npos) {
        content.resize(zero);
    }
    return content;
}

Json::Value CJsonFile::ReadJsonFile(const std::wstring& path) const {
    const std::string text = ReadWholeFile(path);
    if (text.empty()) {
        platform::DebugOutputW(path);
        return Json::Value();
    }
    // Comments allowed and kept (a rewritten profile keeps them), any root, text after the
    // document ignored, no trailing commas; the depth limit turns a deeply nested document
    // into a refusal instead of exhausting the stack.
    platform::JsonReadRules rules;
    rules.keepComments = true;
    rules.maxDepth = kMaxNestingDepth;
    Json::Value document;
    std::string reason;
    if (!platform::ReadJsonText(text, rules, document, reason)) {
        platform::DebugOutput("read JSON " + platform::PathFromWide(path).string() + ": " + reason + "\n");
        return Json::Value();
    }
    // Every file we write is an object or an array, and callers index into the root; a
    // scalar root would make that indexing throw, so it reads as a broken file.
    if (!document.isObject() && !document.isArray()) {
        platform::DebugOutput("read JSON " + platform::PathFromWide(path).string() +
                              ": the root is neither an object nor an array\n");
        return Json::Value();
    }
    return document;
}

int CJsonFile::WriteJsonFile(std::wstring path, const Json::Value& document) const {
    const std::string text = StyledJsonWriter().Write(document) + "\n";
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return platform::WriteFileAtomically(platform::PathFromWide(path), bytes) ? 0 : -1;
}

std::wstring CJsonFile::GetFileBaseName(const std::wstring& path) const {
    std::wstring_view rest(path);
    if (rest.size() >= 2 && rest[1] == L':') {
        rest.remove_prefix(2);
    }
    const size_t separator = rest.find_last_of(L"\\/");
    if (separator != std::wstring_view::npos) {
        rest.remove_prefix(separator + 1);
    }
    const size_t dot = rest.rfind(L'.');
    if (dot != std::wstring_view::npos) {
        rest = rest.substr(0, dot);
    }
    // The name becomes a profile's or macro's name: a backslash of the file's name shows as
    // one again.
    return platform::PathTextForDisplay(rest);
}
