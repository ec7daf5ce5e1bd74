#pragma once
// The administrator password check. The digest (MD5 of the password's bytes as 32 lower-case
// hexadecimal characters) is a setting outside the program, in a file only an administrator
// can write: "tovelin-admin.md5" beside the program, else /etc/tovelin/admin.md5. A file that
// another user could have written (not owned by the trusted owner, writable by group or
// others, a symbolic link, not a regular file) or that does not hold one digest is ignored;
// with no digest the administrator mode is unavailable.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace tovelin {

struct AdminDigestSource {
    std::vector<std::filesystem::path> candidates;  // looked at in order; the first valid wins
    uid_t trustedOwner = 0;                         // root
};

// The program folder's file, then the system configuration's, owned by root.
AdminDigestSource DefaultAdminDigestSource();

std::optional<std::string> LoadAdminDigest(const AdminDigestSource& source);

// MD5 (RFC 1321) of the bytes, 32 lower-case hexadecimal characters (GLib's GChecksum).
std::string MD5HexString(std::string_view bytes);

// Compares two digests in time that depends only on their lengths, not on where they differ.
bool DigestsEqual(std::string_view a, std::string_view b);

}  // namespace tovelin
