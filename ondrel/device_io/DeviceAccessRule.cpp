/*
 * Turns the device tables into the text of a udev rule and builds the hint shown when a device may
 * not be opened. Both tables are merged into one sorted list of ids, and the rule text gets one
 * match line from each. The hint looks for a copy of the rule on disk and adds its path when there
 * is one.
 */
#include "ondrel/device_io/DeviceAccessRule.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "ondrel/device_io/DeviceTypeTable.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "platform/base/Folders.h"

#ifndef ONDREL_UDEV_RULE_NAME
#define ONDREL_UDEV_RULE_NAME "70-ondrel.rules"
#endif
// The installed rule seen from the installed program folder (cmake/OndrelInstall.cmake).
#ifndef ONDREL_UDEV_RULE_FROM_PROGRAM_DIR
#define ONDREL_UDEV_RULE_FROM_PROGRAM_DIR "../../lib/udev/rules.d/" ONDREL_UDEV_RULE_NAME
#endif

namespace {

std::string Hex4(unsigned value) {
    char text[8];
    // Padded upper-case digits, because udev compares names by case: 0x1AF gives "01AF". The mask
    // keeps the result to four digits.
    std::snprintf(text, sizeof(text), "%04X", value & 0xFFFFu);
    return text;
}

}  // namespace

std::vector<DeviceAccessId> DeviceAccessIds() {
    std::vector<DeviceAccessId> ids;
    auto add = [&ids](int32_t vid, int32_t pid) {
        // Checked before narrowing, which would otherwise turn 0x10001 into the valid-looking id
        // 1.
        if (vid > 0 && vid <= 0xFFFF && pid > 0 && pid <= 0xFFFF) {
            ids.push_back({static_cast<uint16_t>(vid), static_cast<uint16_t>(pid)});
        }
    };
    for (const DeviceSlot& row : SupportedDeviceTable()) {
        add(row.vid, row.pid);
    }
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        add(row.vid, row.pid);
    }
    // Sorting comes first because unique drops only neighbouring duplicates; it also makes the
    // rule text independent of table order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string DeviceAccessRuleText() {
    std::string text =
        "# Gives the user logged in at the seat access to the hidraw nodes of the mice, keyboard,\n"
        "# headset and mouse pad that ondrel configures and tovelin updates, and of no other\n"
        "# device. Written from ondrel's device tables; install it in a folder udev reads\n"
        "# (/usr/lib/udev/rules.d or /etc/udev/rules.d), then plug the device in again.\n";
    // Ids 01AF and 002B give KERNELS=="*:01AF:002B.*", where the stars stand for the bus and the
    // instance number. SUBSYSTEMS and KERNELS must both match the same parent device.
    for (const DeviceAccessId& id : DeviceAccessIds()) {
        // The node's HID device is named BUS:VVVV:PPPP.NNNN (upper-case hexadecimal).
        text += "SUBSYSTEM==\"hidraw\", SUBSYSTEMS==\"hid\", KERNELS==\"*:" + Hex4(id.vendorId) +
                ":" + Hex4(id.productId) + ".*\", TAG+=\"uaccess\"\n";
    }
    return text;
}

std::string_view DeviceAccessRuleName() {
    return ONDREL_UDEV_RULE_NAME;
}

std::filesystem::path FindDeviceAccessRule() {
    const std::filesystem::path folder = platform::ProgramFolder();
    for (const std::filesystem::path& candidate :
         {folder / ONDREL_UDEV_RULE_FROM_PROGRAM_DIR, folder / "udev" / ONDREL_UDEV_RULE_NAME}) {
        std::error_code error;
        // With the error code, a path that can't be examined counts as absent instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error)) {
            // Folds the "../.." away for display: from /opt/a/b the path becomes
            // /opt/lib/udev/rules.d and the rule's name.
            return candidate.lexically_normal();
        }
    }
    return {};
}

std::string DeviceAccessHint(std::string_view devicePath) {
    const std::filesystem::path rule = FindDeviceAccessRule();
    std::string hint = "device access: " + std::string(devicePath) +
                       " is one of our devices, but this user may not open it (permission "
                       "denied): install the udev rule " + std::string(DeviceAccessRuleName());
    // Without a copy on disk the hint still names the rule file.
    if (!rule.empty()) {
        hint += " (" + rule.string() + ")";
    }
    hint += " in /etc/udev/rules.d, then plug the device in again\n";
    return hint;
}
