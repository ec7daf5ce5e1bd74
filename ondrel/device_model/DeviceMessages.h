#pragma once
// The messages device pages send to the main window (on the window handle they were given).

#include "platform/ui/UiTypes.h"

// wParam: the active profile index read from the device; lParam 0.
constexpr platform::ui::UINT WM_DEVICE_PROFILE_MSG = 3328;
// wParam: byte 4 of the power record; lParam 0.
constexpr platform::ui::UINT WM_DEVICE_POWER_MSG = 3329;
// wParam: the device table index; lParam 0 when the link was lost, 1 when it is back.
constexpr platform::ui::UINT WM_DEVICE_LINK_MSG = 3331;
// wParam: the product id; lParam: its firmware version (the HID version number). The main
// window offers the firmware update from there.
constexpr platform::ui::UINT WM_FIRMWARE_CHECK_MSG = 3332;
// wParam: the DPI of the active stage; lParam: the sensor sub-ID.
constexpr platform::ui::UINT WM_DEVICE_DPI_STAGE_MSG = 3334;
