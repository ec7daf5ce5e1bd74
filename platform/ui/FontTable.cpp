/*
 * Keeps own fonts in the object and shared ones in a single static map behind a mutex. A lookup
 * tries the own fonts, then the shared ones, then falls back on the default font, so Get does not
 * return null. Each font holds both the size it was given and the size scaled from it; rescaling
 * starts again from the given size, so rounding does not build up over DPI changes.
 */
#include "platform/ui/FontTable.h"

#include <mutex>

namespace platform::ui {

namespace {

struct SharedFonts {
    std::mutex lock;
    std::map<int, TFontInfo> fonts;
};

SharedFonts& Shared() {
    static SharedFonts shared;
    return shared;
}

TFontInfo MakeFont(std::wstring_view name, int size, bool bold, bool underline, bool italic,
                   bool shared, int dpi) {
    TFontInfo font;
    font.sFontName = name;
    font.iSize = size;
    font.iScaledSize = ScaleForDpi(size, dpi);
    font.bBold = bold;
    font.bUnderline = underline;
    font.bItalic = italic;
    font.bShared = shared;
    return font;
}

}  // namespace

int ScaleForDpi(int value, int dpi) {
    // Adding 48, half of 96, rounds a positive size to the nearest pixel: 11 at 120 DPI is 1320 +
    // 48 = 1368, and 1368 / 96 gives 14 (exactly 13.75). The product is taken as long long so it
    // cannot overflow int.
    return static_cast<int>((static_cast<long long>(value) * dpi + 48) / 96);
}

const TFontInfo* FontTable::Add(int id, std::wstring_view name, int size, bool bold, bool underline,
                                bool italic, bool shared, int dpi) {
    const TFontInfo font = MakeFont(name, size, bold, underline, italic, shared, dpi);
    if (shared) {
        std::lock_guard<std::mutex> guard(Shared().lock);
        // Map entries do not move, so the returned pointer outlives later additions. Adding the
        // same id again overwrites the entry in place, and earlier pointers then see the new font.
        TFontInfo& stored = Shared().fonts[id];
        stored = font;
        return &stored;
    }
    TFontInfo& stored = fonts_[id];
    stored = font;
    return &stored;
}

const TFontInfo* FontTable::Get(int id) const {
    if (auto it = fonts_.find(id); it != fonts_.end()) {
        return &it->second;
    }
    std::lock_guard<std::mutex> guard(Shared().lock);
    if (auto it = Shared().fonts.find(id); it != Shared().fonts.end()) {
        return &it->second;
    }
    return &default_;
}

bool FontTable::Has(int id) const {
    if (fonts_.count(id) > 0) {
        return true;
    }
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().fonts.count(id) > 0;
}

void FontTable::SetDefault(std::wstring_view name, int size, bool bold, bool underline, bool italic,
                           int dpi) {
    default_ = MakeFont(name, size, bold, underline, italic, false, dpi);
}

void FontTable::Rescale(int dpi) {
    for (auto& [id, font] : fonts_) {
        font.iScaledSize = ScaleForDpi(font.iSize, dpi);
    }
    default_.iScaledSize = ScaleForDpi(default_.iSize, dpi);
}

void FontTable::RemoveAllShared() {
    std::lock_guard<std::mutex> guard(Shared().lock);
    // Pointers to shared fonts handed out by Add or Get dangle after this.
    Shared().fonts.clear();
}

void FontTable::RescaleShared(int dpi) {
    std::lock_guard<std::mutex> guard(Shared().lock);
    for (auto& [id, font] : Shared().fonts) {
        font.iScaledSize = ScaleForDpi(font.iSize, dpi);
    }
}

}  // namespace platform::ui
