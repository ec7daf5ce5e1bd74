#include "platform/ui/ImageCache.h"

#include <fstream>
#include <vector>

#include "platform/ui/CResourceManager.h"

namespace platform::ui {

namespace {
// Enough for the header of any image this reader knows, JPEG frames after large metadata too.
constexpr size_t kImageHeaderBytes = 256 * 1024;
constexpr size_t kImageHeadBytes = 4 * 1024;
}  // namespace

const TImageInfo* ImageCache::GetImage(std::wstring_view name, DWORD mask) {
    if (name.empty()) {
        return nullptr;
    }
    if (auto it = images_.find(name); it != images_.end()) {
        return it->second.get();
    }
    const std::wstring file = CResourceManager::GetInstance().GetImagePath(name);
    const std::filesystem::path path = ResolveResourceFile(file.empty() ? name : file);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    // A PNG, BMP or GIF gives its size in its first bytes; a JPEG may give it only after its
    // metadata, so more is read only when the first bytes did not say.
    std::vector<uint8_t> bytes(kImageHeadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    std::optional<SIZE> size = ReadImageSize(bytes);
    if (!size && bytes.size() == kImageHeadBytes) {
        bytes.resize(kImageHeaderBytes);
        in.read(reinterpret_cast<char*>(bytes.data() + kImageHeadBytes),
                static_cast<std::streamsize>(kImageHeaderBytes - kImageHeadBytes));
        bytes.resize(kImageHeadBytes + static_cast<size_t>(in.gcount()));
        size = ReadImageSize(bytes);
    }
    if (!size) {
        return nullptr;
    }
    auto info = std::make_unique<TImageInfo>();
    info->path = path;
    info->nX = size->cx;
    info->nY = size->cy;
    info->bAlpha = true;
    info->dwMask = mask;
    const TImageInfo* result = info.get();
    images_.emplace(std::wstring(name), std::move(info));
    return result;
}

const TDrawInfo* ImageCache::GetDrawInfo(std::wstring_view image, std::wstring_view modify) {
    std::wstring key(image);
    key += L'\x1F';
    key += modify;
    if (auto it = drawInfos_.find(key); it != drawInfos_.end()) {
        return it->second.get();
    }
    auto info = std::make_unique<TDrawInfo>();
    info->Parse(image, modify);
    const TDrawInfo* result = info.get();
    drawInfos_.emplace(std::move(key), std::move(info));
    return result;
}

}  // namespace platform::ui
