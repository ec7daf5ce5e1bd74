#pragma once
// The factory function (type, value 1, value 2) of the key drawn at each key-button / LED index
// of the keyboard page. The page finds a key's place in the device's tables by matching these
// triples against the default key table the keyboard sends; an empty row (0x20, 0, 0) stands
// for no key.

#include <cstdint>

constexpr int kKeyLayoutRows = 170;
// The keys the page draws (indexes 0 to 125).
constexpr int kKeyLayoutKeys = 126;

extern const uint8_t KeyLayoutTable[kKeyLayoutRows][3];
