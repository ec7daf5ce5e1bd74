#pragma once
// The device table the factory tool asks for: a 1024-byte block of 32-bit integers in the
// machine's byte order, zero-filled: the four header values 2, 3, 0, 2; the number of device
// types; then vendor id, product id and kind of each DeviceTypeTable row.

#include <array>
#include <cstdint>

#include "platform/ui/UiTypes.h"

inline constexpr size_t kDeviceTableBlockBytes = 1024;
// dwData of the copy-data message that carries the block.
inline constexpr uintptr_t kDeviceTableCopyDataId = 5;

std::array<uint8_t, kDeviceTableBlockBytes> BuildDeviceTableBlock();

// Finds the factory tool's window (title "Merrowin", any class) and sends it the block by
// WM_COPYDATA with wParam = mainWindow. False when there is no such window.
bool ExportDeviceTable(platform::ui::HWND mainWindow);
