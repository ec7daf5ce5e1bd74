// The header of an image file a user picks as the background in the skin chooser: the toolkit
// reads its size from the first bytes before anything draws it. Input: the file's first bytes.
//
// Checked: any bytes give a size of at most 65536 by 65536 pixels, or none.
#include "FuzzSupport.h"
#include "platform/ui/TImageInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<platform::ui::SIZE> image =
        platform::ui::ReadImageSize(std::span<const uint8_t>(data, size));
    if (image && (image->cx <= 0 || image->cy <= 0 || image->cx > 65536 || image->cy > 65536)) {
        fuzz::Fail("an image header gives a size no image of ours has");
    }
    return 0;
}
