#pragma once
// The fonts of one paint manager by id, over the fonts shared by every manager, and its
// default font. An id of its own wins over a shared one; an unknown id gives the default.
// Scaled sizes follow the DPI given. Own fonts on the UI thread; shared ones are locked.

#include <map>
#include <string_view>

#include "platform/ui/TFontInfo.h"

namespace platform::ui {

class FontTable {
public:
    const TFontInfo* Add(int id, std::wstring_view name, int size, bool bold, bool underline,
                         bool italic, bool shared, int dpi);
    const TFontInfo* Get(int id) const;
    bool Has(int id) const;
    void SetDefault(std::wstring_view name, int size, bool bold, bool underline, bool italic,
                    int dpi);
    const TFontInfo* Default() const { return &default_; }
    void RemoveAll() { fonts_.clear(); }
    void Rescale(int dpi);

    static void RemoveAllShared();
    static void RescaleShared(int dpi);

private:
    std::map<int, TFontInfo> fonts_;
    TFontInfo default_;
};

// Size in pixels at this DPI of a size given at 96 DPI, rounded.
int ScaleForDpi(int value, int dpi);

}  // namespace platform::ui
