#pragma once
// UTF-8, UTF-16 and wide (UTF-32 on Linux) conversions used at every text boundary of the
// platform layer. Invalid input never fails: each ill-formed sequence becomes U+FFFD, as the
// system's own conversions replace what they cannot read.

#include <string>
#include <string_view>

namespace platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace platform
