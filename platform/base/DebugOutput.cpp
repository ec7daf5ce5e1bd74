/*
 * Sends each text to the newest live capture and to the configured sink, if there are any. One
 * mutex covers the capture pointer, the captured lists and the file writes, so texts from
 * different threads do not mix. It is not recursive, so nothing called while it is held may write
 * a debug text.
 */
#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Utf.h"

namespace platform {
namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

ScopedDebugCapture* g_capture = nullptr;  // guarded by SinkLock

// Opened once: stderr, the named file (appended), or nothing.
FILE* SinkFile() {
    // The environment is read on first use only; later changes to the variable have no effect.
    static FILE* file = []() -> FILE* {
        const char* setting = std::getenv("ONDREL_DEBUG");
        if (!setting) {
            return nullptr;
        }
        const std::string value(setting);
        if (value.empty() || value == "1" || value == "stderr") {
            return stderr;
        }
        // Opened for appending and closed on exec; if that fails, stderr takes over.
        FILE* opened = std::fopen(value.c_str(), "ae");
        return opened ? opened : stderr;
    }();
    return file;
}

}  // namespace

void DebugOutput(std::string_view utf8) {
    std::lock_guard<std::mutex> guard(SinkLock());
    // Only the innermost capture receives the text; an outer one resumes when it ends.
    if (g_capture) {
        g_capture->texts_.emplace_back(utf8);
    }
    if (FILE* file = SinkFile()) {
        std::fwrite(utf8.data(), 1, utf8.size(), file);
        // Flushed each time so the text is not lost in the buffer if the process dies.
        std::fflush(file);
    }
}

bool IsDebugOutputWanted() {
    std::lock_guard<std::mutex> guard(SinkLock());
    return g_capture != nullptr || SinkFile() != nullptr;
}

void DebugOutputW(std::wstring_view text) { DebugOutput(Utf8FromWide(text)); }

ScopedDebugCapture::ScopedDebugCapture() {
    std::lock_guard<std::mutex> guard(SinkLock());
    // Captures form a stack through previous_, so they must be destroyed in reverse order.
    previous_ = g_capture;
    g_capture = this;
}

ScopedDebugCapture::~ScopedDebugCapture() {
    std::lock_guard<std::mutex> guard(SinkLock());
    g_capture = previous_;
}

std::vector<std::string> ScopedDebugCapture::Texts() const {
    std::lock_guard<std::mutex> guard(SinkLock());
    // The copy is made under the lock, so the caller can read it while other threads keep writing.
    return texts_;
}

std::string ScopedDebugCapture::Joined() const {
    std::lock_guard<std::mutex> guard(SinkLock());
    std::string all;
    for (const auto& text : texts_) {
        all += text;
    }
    return all;
}

void ScopedDebugCapture::Clear() {
    std::lock_guard<std::mutex> guard(SinkLock());
    texts_.clear();
}

}  // namespace platform
