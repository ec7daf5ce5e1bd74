/*
 * Compares the product id and version of a mouse and its receiver with fixed per-model rules and
 * reports each match to the main window. Check asks CableRule about the wired endpoint until one
 * cable rule has fired, then tests the receiver endpoint in receiver mode. Results are collected
 * first, cable before receiver, and only then sent and returned.
 */
#include "ondrel/device_model/FirmwareCheck.h"

#include "ondrel/device_model/DeviceMessages.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr uint16_t kVendorId = 0x320F;

bool Is(const platform::hid::HidAttributes& attributes, uint16_t productId) {
    return attributes.vendorId == kVendorId && attributes.productId == productId;
}

}  // namespace

// Each rule needs a different product id, so at most one matches: 0x225A at version 0x117 fires,
// at 0x118 it does not. A 0x2289 with any other sensor sub-ID never fires.
std::optional<FirmwareCheckMessage> CFirmwareCheck::CableRule(
    const platform::hid::HidAttributes& wired, uint16_t sensorSubId) {
    const uint16_t version = wired.versionNumber;
    if (Is(wired, 0x225A) && version < 0x118) {
        return FirmwareCheckMessage{wired.productId, version};
    }
    if (Is(wired, 0x2271) && version < 0x101) {
        return FirmwareCheckMessage{wired.productId, version};
    }
    // The two sensor variants of 0x2289 each ship one firmware; any other version, older or
    // newer, is offered the update.
    if (Is(wired, 0x2289) && ((sensorSubId == 0x3950 && version != 0x209) ||
                              (sensorSubId == 0x3395 && version != 0x207))) {
        m_SensorSubId = sensorSubId;
        return FirmwareCheckMessage{wired.productId, version};
    }
    return std::nullopt;
}

std::vector<FirmwareCheckMessage> CFirmwareCheck::Check(const platform::hid::HidAttributes& wired,
                                                        const platform::hid::HidAttributes& receiver,
                                                        bool receiverMode, uint16_t sensorSubId,
                                                        platform::ui::HWND mainWindow) {
    std::vector<FirmwareCheckMessage> fired;
    if (!m_Fired) {
        if (auto message = CableRule(wired, sensorSubId)) {
            // Set only on a match, so a check that finds nothing leaves the cable rules open for
            // the next one.
            m_Fired = true;
            fired.push_back(*message);
        }
    }
    if (receiverMode) {
        if (Is(receiver, 0x225B) && receiver.versionNumber < 0x110) {
            fired.push_back({receiver.productId, receiver.versionNumber});
        } else if (Is(receiver, 0x2260) && receiver.versionNumber < 0x108) {
            fired.push_back({receiver.productId, receiver.versionNumber});
        }
    }
    // SendMessage returns only after the window has handled the message. m_Fired is already set by
    // then, so a check started from that handler cannot repeat the cable message.
    if (mainWindow) {
        for (const FirmwareCheckMessage& message : fired) {
            platform::ui::SendMessage(mainWindow, WM_FIRMWARE_CHECK_MSG, message.productId,
                                      message.versionNumber);
        }
    }
    return fired;
}
