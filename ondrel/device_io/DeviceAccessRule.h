#pragma once
// Access to our devices for a desktop user. The kernel makes every hidraw node root's; the
// udev rule below tags the nodes of our products, and of nothing else, with "uaccess", so the
// user logged in at the seat may open them. The rule is written from the device tables (the
// build runs tools/install_data), so a product added to a table is covered at once.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct DeviceAccessId {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    auto operator<=>(const DeviceAccessId&) const = default;
};

// Every product of SupportedDeviceTable and DeviceTypeTable, sorted, each once; rows without
// ids (places kept for products not yet named) are left out.
std::vector<DeviceAccessId> DeviceAccessIds();

// The rule file: one line per product, matching the hidraw node whose HID device (kernel name
// "BUS:VVVV:PPPP.NNNN") is of that product, on any bus.
std::string DeviceAccessRuleText();

// The rule's file name (numbered before 73-seat-late, which applies the uaccess tags).
std::string_view DeviceAccessRuleName();

// Where this program's rule lies: the installed copy beside the installed program folder,
// else the staged copy in the program folder of a build tree; empty when neither is there.
std::filesystem::path FindDeviceAccessRule();

// The line written when a node of ours exists but this user may not open it.
std::string DeviceAccessHint(std::string_view devicePath);
