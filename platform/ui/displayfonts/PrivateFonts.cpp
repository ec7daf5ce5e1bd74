#include "platform/ui/displayfonts/PrivateFonts.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <system_error>

#include "platform/base/DebugOutput.h"

namespace platform::ui {

namespace {

// Free fonts from Debian's packages (fonts-noto-core, fonts-noto-cjk), copied in by the build
// (data/CMakeLists.txt keeps the same list). One family for Latin text with its Thai and CJK
// companions, so mixed text lines up.
constexpr std::array<std::string_view, 6> kFontFiles = {
    "Font/NotoSans-Regular.ttf",
    "Font/NotoSans-Bold.ttf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansThai-Bold.ttf",
    "Font/NotoSansCJK-Regular.ttc",
    "Font/NotoSansCJK-Bold.ttc",
};

}  // namespace

std::span<const std::string_view> PrivateFontFiles() { return kFontFiles; }

int LoadPrivateFonts(const std::filesystem::path& programFolder) {
    FcConfig* config = FcConfigGetCurrent();
    if (!config) {
        DebugOutput("fonts: no fontconfig configuration\n");
        return 0;
    }
    int loaded = 0;
    for (std::string_view file : kFontFiles) {
        const std::filesystem::path path = programFolder / file;
        // Only a regular file: fontconfig would block on a pipe and read a device.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            continue;
        }
        const std::string text = path.string();
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(text.c_str()))) {
            ++loaded;
        } else {
            DebugOutput("fonts: " + text + " is not a usable font\n");
        }
    }
    return loaded;
}

bool IsPrivateFontFamily(std::string_view family) {
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* fonts = config ? FcConfigGetFonts(config, FcSetApplication) : nullptr;
    if (!fonts) {
        return false;
    }
    const std::string wanted(family);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
             ++n) {
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0) {
                return true;
            }
        }
    }
    return false;
}

void RemovePrivateFonts() {
    if (FcConfig* config = FcConfigGetCurrent()) {
        FcConfigAppFontClear(config);
    }
}

}  // namespace platform::ui
