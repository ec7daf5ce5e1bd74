#include "ondrel/editors/MediaKeyTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
constexpr std::uint8_t kMedia = ToByte(KeyFunctionType::MediaKey);
}  // namespace

const std::array<KeyAssignment, MediaKeyTableCount> MediaKeyTable = {{
    {0, kMedia, 0x83, 0x01, 0},   // 0x0183 media player
    {1, kMedia, 0xCD, 0x00, 0},   // 0x00CD play/pause
    {2, kMedia, 0xB7, 0x00, 0},   // 0x00B7 stop
    {3, kMedia, 0xB6, 0x00, 0},   // 0x00B6 previous track
    {4, kMedia, 0xB5, 0x00, 0},   // 0x00B5 next track
    {5, kMedia, 0xEA, 0x00, 0},   // 0x00EA volume down
    {6, kMedia, 0xE9, 0x00, 0},   // 0x00E9 volume up
    {7, kMedia, 0xE2, 0x00, 0},   // 0x00E2 mute
    {8, kMedia, 0x23, 0x02, 0},   // 0x0223 browser home
    {9, kMedia, 0x27, 0x02, 0},   // 0x0227 browser refresh
    {10, kMedia, 0x26, 0x02, 0},  // 0x0226 browser stop
    {11, kMedia, 0x24, 0x02, 0},  // 0x0224 browser back
    {12, kMedia, 0x25, 0x02, 0},  // 0x0225 browser forward
    {13, kMedia, 0x2A, 0x02, 0},  // 0x022A browser favourites
    {14, kMedia, 0x21, 0x02, 0},  // 0x0221 browser search
    {15, kMedia, 0x94, 0x01, 0},  // 0x0194 my computer
    {16, kMedia, 0x92, 0x01, 0},  // 0x0192 calculator
    {17, kMedia, 0x8A, 0x01, 0},  // 0x018A mail
}};

const std::array<const wchar_t*, MediaKeyTableCount> MediaKeyTextIds = {{
    L"media_text",
    L"media_play",
    L"media_stop",
    L"media_prev",
    L"media_next",
    L"media_vol_sub",
    L"media_vol_add",
    L"media_mute",
    L"web_text",
    L"web_refresh",
    L"wed_stop",
    L"wed_back",
    L"wed_forward",
    L"wed_favorite",
    L"web_search",
    L"media_mypc",
    L"media_calc",
    L"media_mail",
}};
