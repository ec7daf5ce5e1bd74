/*
 * Compares slots by their eight identity fields, so a claimed slot still equals its free table
 * row.
 */
#include "ondrel/device_io/DeviceSlot.h"

bool DeviceSlot::operator==(const DeviceSlot& other) const {
    return vid == other.vid && pid == other.pid && interfaceNumber == other.interfaceNumber &&
           collection == other.collection && kind == other.kind && mode == other.mode &&
           usagePage == other.usagePage && usage == other.usage;
}
