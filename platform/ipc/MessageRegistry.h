#pragma once
// Registered window messages: one number per name, the same in every unit and every process of
// this user, in 0xC000..0xFFFF. A name's number is a hash of the name (ASCII letters folded to
// lower case, as names compare without case) moved on past numbers other names took; the
// registry file "messages" in the IPC folder, read and extended under an exclusive flock, keeps
// the assignment, so two processes never give one number to two names. 0 only on failure (an
// empty or over-long name, a name with control characters, no usable folder, or the range full).

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform::ipc {

class MessageRegistry {
public:
    static uint32_t Register(std::wstring_view name);
    // The same against a registry file of the caller's choice (tests).
    static uint32_t RegisterIn(const std::filesystem::path& registryFile, std::wstring_view name);
};

}  // namespace platform::ipc
