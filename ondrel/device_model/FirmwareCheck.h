#pragma once
// The firmware rules a mouse page applies when it reads a connected mouse's information: a
// model whose firmware is not the version this configurator expects gets the firmware-check
// message, from which the main window offers the update. The four cable rules fire at most
// once per page; the two receiver rules fire at every check. Owned by the mouse page; UI
// thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/hid/HidTypes.h"
#include "platform/ui/UiTypes.h"

struct FirmwareCheckMessage {
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    bool operator==(const FirmwareCheckMessage&) const = default;
};

class CFirmwareCheck {
public:
    // wired and receiver: the HID attributes of the two endpoints as last read. sensorSubId:
    // DeviceInfo bytes 9-10. Sends WM_FIRMWARE_CHECK_MSG (product id, version) to mainWindow
    // (when set) for each rule that fires, and returns what it sent.
    std::vector<FirmwareCheckMessage> Check(const platform::hid::HidAttributes& wired,
                                            const platform::hid::HidAttributes& receiver,
                                            bool receiverMode, uint16_t sensorSubId,
                                            platform::ui::HWND mainWindow);

    // True once a cable rule fired on this page; it never clears.
    bool HasFired() const { return m_Fired; }
    // The sensor sub-ID of the 0x2289 rule that fired, 0 before.
    uint16_t GetSensorSubId() const { return m_SensorSubId; }

private:
    std::optional<FirmwareCheckMessage> CableRule(const platform::hid::HidAttributes& wired,
                                                  uint16_t sensorSubId);
    bool m_Fired = false;
    uint16_t m_SensorSubId = 0;
};
