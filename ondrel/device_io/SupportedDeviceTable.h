#pragma once
// The HID interfaces the configurator recognises: two rows per product, the even row its
// command interface and the odd row its input interface. Read-only after start-up.

#include <span>

#include "ondrel/device_io/DeviceSlot.h"

constexpr int SupportedDeviceTableCount = 18;

// The table, built on first use (before any thread of the program runs).
std::span<const DeviceSlot> SupportedDeviceTable();

// The first row with these numbers, or -1 (the mouse pad and the headset have no row).
int FindSupportedDeviceRow(int vid, int pid, int kind, int mode);
