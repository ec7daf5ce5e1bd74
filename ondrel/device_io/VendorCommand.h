#pragma once
// Command codes of the vendor protocol (byte 3 of a VendorReport).

#include <cstdint>

enum VendorCommand : uint8_t {
    CMD_BEGIN_SESSION = 0x01,
    CMD_END_SESSION = 0x02,
    CMD_READ_DEVICE_INFO = 0x03,
    CMD_READ_PROFILE = 0x05,
    CMD_WRITE_PROFILE = 0x06,
    CMD_READ_DEFAULT_KEYS = 0x07,
    CMD_READ_KEYS = 0x08,
    CMD_WRITE_KEYS = 0x09,
    CMD_READ_KEY_COLORS = 0x0A,
    CMD_WRITE_KEY_COLORS = 0x0B,
    CMD_WRITE_LIGHT_FRAME = 0x12,
    CMD_WRITE_MACROS = 0x15,
    CMD_WRITE_SHOOT = 0x17,
    CMD_READ_POWER = 0x1A,
    CMD_READ_KEY_CODES = 0x1B,
    CMD_HOST_LIGHTING = 0x1C,
    CMD_READ_ACTIVE_STAGE = 0x1D,
    CMD_WRITE_KEYS_2 = 0x27,
    CMD_RECEIVER_STATUS = 0xAA,
};

// The command's name ("CMD_READ_PROFILE"), or "unknown command" for any other byte.
const char* VendorCommandText(uint8_t command);
