#pragma once
// Ready-made vendor-protocol products for scenarios and tests. Each returns a model to plug
// into a DeviceHost; the device objects stay reachable through the model (WithDevice) and can
// be shared between a wired model and a receiver model (the same mouse, cable or radio).

#include <memory>

#include "devsim/models/vendor/VendorProtocolModel.h"

namespace devsim {

// The mouse on its cable (interface 1: mouse, keyboard, consumer col03, vendor col04). The HID
// version number is the firmware version of the mouse's information block.
std::shared_ptr<VendorProtocolModel> MakeWiredMouseModel(std::shared_ptr<VendorDevice> mouse);
// A 2.4 GHz receiver (0x225B, 0x2260 or 0x228A) with `paired` behind it (may be null). The
// 0x2260 receiver lists as interface 0 with the vendor collection at col05.
std::shared_ptr<VendorProtocolModel> MakeReceiverModel(uint16_t pid, uint16_t versionNumber,
                                                       std::shared_ptr<VendorDevice> paired,
                                                       uint8_t receiverClass = 3);
// The keyboard on its cable; its receiver (the same interfaces, by default the same ids 0:0 the
// configurator's tables give the keyboard) reaches the same keyboard by radio.
std::shared_ptr<VendorProtocolModel> MakeKeyboardModel(std::shared_ptr<VendorDevice> keyboard);
std::shared_ptr<VendorProtocolModel> MakeKeyboardReceiverModel(std::shared_ptr<VendorDevice> keyboard,
                                                               uint16_t vid = 0, uint16_t pid = 0,
                                                               uint16_t versionNumber = 0x0110);
std::shared_ptr<VendorProtocolModel> MakeMousePadModel(std::shared_ptr<VendorDevice> pad);
std::shared_ptr<VendorProtocolModel> MakeHeadsetModel(std::shared_ptr<VendorDevice> headset);

}  // namespace devsim
