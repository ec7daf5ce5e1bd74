#pragma once
// Identity numbers read out of a HID device path ("...vid_320f&pid_2289&mi_01&col04..."): the
// hexadecimal number after the marker, found without regard to case; low 16 bits; 0 when the
// marker (or a number after it) is absent.

#include <cstdint>
#include <string_view>

uint16_t ParseVidFromPath(std::wstring_view path);         // "vid_"
uint16_t ParsePidFromPath(std::wstring_view path);         // "pid_"
uint16_t ParseInterfaceFromPath(std::wstring_view path);   // "&mi_"
uint16_t ParseCollectionFromPath(std::wstring_view path);  // "&col"
