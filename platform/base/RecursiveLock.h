#pragma once
// Our critical sections are recursive: a command may take the command lock and then a
// helper that takes it again. Always held through ScopedLock, never by hand.

#include <mutex>

namespace platform {

using RecursiveLock = std::recursive_mutex;
using ScopedLock = std::lock_guard<std::recursive_mutex>;

}  // namespace platform
