#pragma once
// An image known to the paint manager: its file and its size in pixels, read from the file's
// header (PNG, BMP, GIF, JPEG). Pixels are the display backend's business.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct TImageInfo {
    std::filesystem::path path;
    int nX = 0;  // width
    int nY = 0;  // height
    bool bAlpha = false;
    DWORD dwMask = 0;
};

// Width and height from the first bytes of an image file; nullopt when the bytes are not a
// PNG, BMP, GIF or JPEG header this reader understands.
std::optional<SIZE> ReadImageSize(std::span<const uint8_t> bytes);

}  // namespace platform::ui
