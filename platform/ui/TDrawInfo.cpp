/*
 * Parses an image string and its modifier into one set of drawing fields. Parse resets the object,
 * and ReadPairs then walks each string and hands every complete pair to ApplyPair, which writes
 * the matching field. Later pairs overwrite earlier ones, which is what gives the modifier the
 * last word.
 */
#include "platform/ui/TDrawInfo.h"

#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {

void ApplyPair(TDrawInfo& info, std::wstring_view key, std::wstring_view value) {
    // An empty value leaves the field alone, so a modifier cannot clear a setting with fade=''.
    if (value.empty()) {
        return;
    }
    // Keys match in exact case, and unknown ones are ignored. Both names write the same field, so
    // the later one wins.
    if (key == L"file" || key == L"res") {
        info.sImageName = value;
    } else if (key == L"restype") {
        info.sResType = value;
    } else if (key == L"dest") {
        info.rcDest = ParseRect(value);
    } else if (key == L"source") {
        info.rcSource = ParseRect(value);
    } else if (key == L"corner") {
        info.rcCorner = ParseRect(value);
    } else if (key == L"mask") {
        info.dwMask = ParseColor(value);
    } else if (key == L"fade") {
        info.uFade = static_cast<BYTE>(ParseInt(value));
    } else if (key == L"hole") {
        info.bHole = IEquals(value, L"true");
    } else if (key == L"xtiled") {
        info.bTiledX = IEquals(value, L"true");
    } else if (key == L"ytiled") {
        info.bTiledY = IEquals(value, L"true");
    } else if (key == L"hsl") {
        info.bHSL = IEquals(value, L"true");
    }
}

// For file='a.png' fade='128' the first pass applies file and stops on the blank after the closing
// quote; the next pass skips that blank and reads fade.
void ReadPairs(TDrawInfo& info, std::wstring_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] <= L' ') {
            ++pos;
        }
        const size_t keyStart = pos;
        while (pos < text.size() && text[pos] != L'=' && text[pos] > L' ') {
            ++pos;
        }
        std::wstring_view key = text.substr(keyStart, pos - keyStart);
        while (pos < text.size() && text[pos] == L' ') {
            ++pos;
        }
        if (pos >= text.size() || text[pos] != L'=') {
            return;
        }
        ++pos;
        while (pos < text.size() && text[pos] == L' ') {
            ++pos;
        }
        if (pos >= text.size() || text[pos] != L'\'') {
            return;
        }
        ++pos;
        const size_t end = text.find(L'\'', pos);
        if (end == std::wstring_view::npos) {
            return;
        }
        ApplyPair(info, key, text.substr(pos, end - pos));
        pos = end + 1;
        // The pair just read is already applied; only what follows it is dropped when no space
        // separates the two.
        if (pos < text.size() && text[pos] != L' ') {
            return;
        }
    }
}

}  // namespace

void TDrawInfo::Parse(std::wstring_view image, std::wstring_view modify) {
    *this = TDrawInfo{};
    sDrawString = image;
    sDrawModify = modify;
    sImageName = image;
    if (image.find(L'=') != std::wstring_view::npos) {
        // The whole string was stored as the name above; in pair form only file or res may supply
        // one.
        sImageName.clear();
        ReadPairs(*this, image);
    }
    ReadPairs(*this, modify);
}

}  // namespace platform::ui
