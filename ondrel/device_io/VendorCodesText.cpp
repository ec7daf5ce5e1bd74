/*
 * Turns protocol command, status and result codes into fixed text. Each function returns a string
 * literal, so the pointer is never null, stays valid for the whole run and must not be freed.
 * Codes without a case get a fallback text instead of an error.
 */
#include "ondrel/device_io/VendorCommand.h"
#include "ondrel/device_io/VendorReport.h"
#include "ondrel/device_io/VendorResult.h"

// The switch runs on a plain byte, not on the enum type, so the compiler does not warn when an
// enumerator has no case. A command added to VendorCommand needs a case here too, or it shows as
// unknown.
const char* VendorCommandText(uint8_t command) {
    switch (command) {
        case CMD_BEGIN_SESSION:
            return "CMD_BEGIN_SESSION";
        case CMD_END_SESSION:
            return "CMD_END_SESSION";
        case CMD_READ_DEVICE_INFO:
            return "CMD_READ_DEVICE_INFO";
        case CMD_READ_PROFILE:
            return "CMD_READ_PROFILE";
        case CMD_WRITE_PROFILE:
            return "CMD_WRITE_PROFILE";
        case CMD_READ_DEFAULT_KEYS:
            return "CMD_READ_DEFAULT_KEYS";
        case CMD_READ_KEYS:
            return "CMD_READ_KEYS";
        case CMD_WRITE_KEYS:
            return "CMD_WRITE_KEYS";
        case CMD_READ_KEY_COLORS:
            return "CMD_READ_KEY_COLORS";
        case CMD_WRITE_KEY_COLORS:
            return "CMD_WRITE_KEY_COLORS";
        case CMD_WRITE_LIGHT_FRAME:
            return "CMD_WRITE_LIGHT_FRAME";
        case CMD_WRITE_MACROS:
            return "CMD_WRITE_MACROS";
        case CMD_WRITE_SHOOT:
            return "CMD_WRITE_SHOOT";
        case CMD_READ_POWER:
            return "CMD_READ_POWER";
        case CMD_READ_KEY_CODES:
            return "CMD_READ_KEY_CODES";
        case CMD_HOST_LIGHTING:
            return "CMD_HOST_LIGHTING";
        case CMD_READ_ACTIVE_STAGE:
            return "CMD_READ_ACTIVE_STAGE";
        case CMD_WRITE_KEYS_2:
            return "CMD_WRITE_KEYS_2";
        case CMD_RECEIVER_STATUS:
            return "CMD_RECEIVER_STATUS";
    }
    return "unknown command";
}

// Only 0xFF and 0xFE count as failures. Any other byte, such as 0x01, reads as ok, not just
// kVendorStatusOk.
const char* VendorStatusText(uint8_t status) {
    switch (status) {
        case kVendorStatusFailFF:
            return "failed (0xFF)";
        case kVendorStatusFailFE:
            return "failed (0xFE)";
        default:
            return "ok";
    }
}

// Takes the signed result codes, not the raw status byte: a reply status of 0xFF is reported here
// as -102 and 0xFE as -103. Passing 0xFF itself gives the unknown text.
const char* VendorResultText(int result) {
    switch (result) {
        case kVendorResultSuccess:
            return "success";
        case kVendorResultNothingDone:
            return "nothing done (channel closed or no reply)";
        case kVendorResultWriteFailed:
            return "write failed or timed out";
        case kVendorResultReceiverOnly:
            return "receiver answered, device behind it did not (or bad CRC)";
        case kVendorResultStatusFF:
            return "device status 0xFF";
        case kVendorResultStatusFE:
            return "device status 0xFE";
        case kVendorResultBadBlockIndex:
            return "key-table block index out of range";
    }
    return "unknown result";
}
