#pragma once
// One running copy per name and user, in place of a Windows named mutex: a lock file in
// the user's runtime folder ($XDG_RUNTIME_DIR when it is an absolute path, else
// PrivateTempFolder()) held with flock for the lifetime of this object. The lock is released
// when the object is destroyed or the process ends in any way, so a crash never leaves a stale
// lock. Names are case-sensitive, as mutex names are.

#include <filesystem>
#include <string_view>

namespace platform {

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(std::wstring_view name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object holds the lock.
    bool IsAcquired() const { return descriptor_ >= 0; }
    // False only when another holder has the name. When no lock can be made at all (no
    // runtime folder, file not creatable) the start goes on as a first copy, as a Windows
    // start does when its mutex cannot be created.
    bool IsFirstInstance() const { return !heldElsewhere_; }

    // The lock file of a name: any text is turned into one safe file name in the folder.
    // Empty when there is no usable runtime folder.
    static std::filesystem::path LockFile(std::wstring_view name);

private:
    int descriptor_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace platform
