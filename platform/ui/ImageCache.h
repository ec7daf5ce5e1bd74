#pragma once
// The images and parsed image strings of one paint manager. An image is looked up by name
// (an id of the resource index, else a file under the resource path) and kept with its size.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/TDrawInfo.h"
#include "platform/ui/TImageInfo.h"

namespace platform::ui {

class ImageCache {
public:
    // Null when the file is missing or not an image this reader knows.
    const TImageInfo* GetImage(std::wstring_view name, DWORD mask);
    const TDrawInfo* GetDrawInfo(std::wstring_view image, std::wstring_view modify);
    void ForgetDrawInfos() { drawInfos_.clear(); }

private:
    std::map<std::wstring, std::unique_ptr<TImageInfo>, std::less<>> images_;
    std::map<std::wstring, std::unique_ptr<TDrawInfo>, std::less<>> drawInfos_;
};

}  // namespace platform::ui
