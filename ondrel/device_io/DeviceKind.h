#pragma once
// Device kinds: 16-bit in DeviceSlot, 32-bit everywhere else.

enum DeviceKind : int {
    DEVICE_KIND_KEYBOARD = 1,
    DEVICE_KIND_MOUSE = 2,
    DEVICE_KIND_MOUSEPAD = 3,
    DEVICE_KIND_HUB = 5,        // device-bar icon only; no table row, no device object
    DEVICE_KIND_MOUSE_ALT = 6,  // a mouse through the receiver, found by partner link A
    DEVICE_KIND_HEADSET = 7,
    DEVICE_KIND_KEYBOARD_ALT = 9,  // second keyboard slot, handled like 1
    DEVICE_KIND_RECEIVER = 10,     // a mouse through its receiver; objects store it as 2
};

// Slot modes: the product's command interface or its input interface.
constexpr int kSlotModeCommand = 0;  // vendor collection, usage page 0xFF1C, usage 0x92
constexpr int kSlotModeInput = 255;  // consumer collection, usage page 0x0C, usage 1

constexpr unsigned kVendorUsagePage = 0xFF1C;
constexpr unsigned kVendorUsage = 0x92;
constexpr unsigned kConsumerUsagePage = 0x0C;
constexpr unsigned kConsumerUsage = 0x01;
