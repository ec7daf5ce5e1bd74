#pragma once
// The one sink of our debug texts (what a Windows build sends to the debugger).
// Texts go to stderr when ONDREL_DEBUG is set to "1" (or empty), to the file it names otherwise,
// and nowhere when it is unset. Tests capture them with ScopedDebugCapture. Never log secrets.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes one text as it is (callers add their own line feed where the system writes one).
void DebugOutput(std::string_view utf8);
void DebugOutputW(std::wstring_view text);
// Whether a text written now goes anywhere (a sink is set or a capture is alive): texts that
// cost work to compose (byte dumps) are composed only then.
bool IsDebugOutputWanted();

// While alive, every debug text is also appended to this object's list (thread-safe).
class ScopedDebugCapture {
public:
    ScopedDebugCapture();
    ~ScopedDebugCapture();
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;

    std::vector<std::string> Texts() const;
    // All captured texts joined.
    std::string Joined() const;
    void Clear();

private:
    friend void DebugOutput(std::string_view utf8);
    ScopedDebugCapture* previous_;
    std::vector<std::string> texts_;
};

}  // namespace platform
