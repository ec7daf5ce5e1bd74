#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target. On
// any failure the target is untouched and the temporary file removed.

#include <filesystem>
#include <string_view>

namespace platform {

// True when the file now holds exactly these bytes. An existing target keeps its permission
// bits; a new one gets 0644.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace platform
