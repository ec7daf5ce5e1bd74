#pragma once
// Report descriptors of the vendor-protocol products' configuration interface: the input
// collections of the product (mouse, keyboard, system control as the product has them), then
// the consumer collection (usage page 0x0C, usage 1, report id 3, one 16-bit usage, 0 to
// 0x1FFF) and last the vendor collection (usage page 0xFF1C, usage 0x92, report id 4, 64-byte
// input and output reports counting the id). Collections are numbered from 1 in this order, so the consumer
// collection is col03 and the vendor one col04 on a mouse, col04 and col05 on the 0x2260
// receiver.

#include <cstdint>
#include <vector>

namespace devsim {

// A mouse or its receiver (interface 1): mouse, keyboard, consumer, vendor.
std::vector<uint8_t> MouseInterfaceDescriptor();
// The 0x2260 receiver (interface 0): mouse, keyboard, system control, consumer, vendor.
std::vector<uint8_t> Receiver2260InterfaceDescriptor();
// The keyboard's configuration interface: keyboard, system control, consumer, vendor.
std::vector<uint8_t> KeyboardInterfaceDescriptor();
// The mouse pad: consumer, vendor.
std::vector<uint8_t> MousePadInterfaceDescriptor();
// The headset: consumer, vendor; the vendor collection also has the 17-byte LED output report
// (report id 0xFF).
std::vector<uint8_t> HeadsetInterfaceDescriptor();

}  // namespace devsim
