#include "platform/ui/displayfonts/PrivateFonts.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <set>
#include <string>
#include <system_error>
#include <vector>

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

namespace {

// True when every entry of the folder is a regular file (or a link to one): fontconfig would
// block on a pipe and read a device.
bool HoldsOnlyRegularFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    for (const auto& entry : it) {
        if (!entry.is_regular_file(error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int LoadPrivateFonts(const std::filesystem::path& programFolder) {
    FcConfig* config = FcConfigGetCurrent();
    if (!config) {
        DebugOutput("fonts: no fontconfig configuration\n");
        return 0;
    }
    std::vector<std::filesystem::path> present;
    for (std::string_view file : kFontFiles) {
        const std::filesystem::path path = programFolder / file;
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            present.push_back(path);
        }
    }
    // The whole folder at once: fontconfig keeps what it learns of a folder in its cache, so
    // later starts read the fonts' descriptions instead of scanning the files (the CJK
    // collections take most of a second to scan).
    const std::filesystem::path folder = (programFolder / kFontFiles.front()).parent_path();
    if (!present.empty() && HoldsOnlyRegularFiles(folder) &&
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()))) {
        // What the folder gave: the table's files that fontconfig now holds a face of.
        std::set<std::string> added;
        if (FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication)) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                    added.insert(std::filesystem::path(reinterpret_cast<const char*>(file))
                                     .filename()
                                     .string());
                }
            }
        }
        int loaded = 0;
        for (const std::filesystem::path& path : present) {
            if (added.count(path.filename().string()) != 0) {
                ++loaded;
            } else {
                DebugOutput("fonts: " + path.string() + " is not a usable font\n");
            }
        }
        return loaded;
    }
    int loaded = 0;
    for (const std::filesystem::path& path : present) {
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
