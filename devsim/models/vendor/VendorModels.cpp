/*
 * Builds the hosted products by joining a device, or a receiver with a device behind it, to a list
 * of HID interfaces and the number of the one that carries vendor traffic. That number has to
 * appear in the list too, because the model ignores output reports on other interfaces. Cabled
 * products take their HID version from the device's information block, while receivers get theirs
 * from the caller.
 */
#include "devsim/models/vendor/VendorModels.h"

#include "devsim/ReportDescriptors.h"
#include "devsim/models/vendor/VendorDescriptors.h"

namespace devsim {

namespace {

// Reads the version low byte first, as the setups store it: bytes 0x05, 0x01 give 0x0105. The
// device's lock is held because another model may share the device and be using it.
uint16_t FirmwareVersion(VendorDevice& device) {
    std::lock_guard<std::mutex> guard(device.Lock());
    const auto& info = device.DeviceInfo();
    return static_cast<uint16_t>(info[18] | (info[19] << 8));
}

}  // namespace

// The mice and their receivers are composite devices: a boot mouse on interface 0 beside the
// configuration interface 1, so their paths carry "&mi_01" as the product tables expect.
std::shared_ptr<VendorProtocolModel> MakeWiredMouseModel(std::shared_ptr<VendorDevice> mouse) {
    // Read once, here: the model keeps this number, so a later change to the information block
    // does not alter the HID version. The device must not be null.
    const uint16_t version = FirmwareVersion(*mouse);
    return std::make_shared<VendorProtocolModel>(
        std::move(mouse),
        std::vector<ModelInterface>{{0, BootMouseDescriptor()}, {1, MouseInterfaceDescriptor()}}, 1,
        version);
}

// The 0x2260 receiver has its configuration interface first and a boot keyboard second.
std::shared_ptr<VendorProtocolModel> MakeReceiverModel(uint16_t pid, uint16_t versionNumber,
                                                       std::shared_ptr<VendorDevice> paired,
                                                       uint8_t receiverClass) {
    // The receiver has its own ids and version, so nothing is read from the paired device and a
    // null one is fine.
    auto receiver = std::make_shared<VendorReceiver>(0x320F, pid, receiverClass);
    if (pid == 0x2260) {
        return std::make_shared<VendorProtocolModel>(
            std::move(receiver), std::move(paired),
            std::vector<ModelInterface>{{0, Receiver2260InterfaceDescriptor()},
                                        {1, BootKeyboardDescriptor()}},
            0, versionNumber);
    }
    // Any pid other than 0x2260 gets the layout of the wired mouse.
    return std::make_shared<VendorProtocolModel>(
        std::move(receiver), std::move(paired),
        std::vector<ModelInterface>{{0, BootMouseDescriptor()}, {1, MouseInterfaceDescriptor()}}, 1,
        versionNumber);
}

std::shared_ptr<VendorProtocolModel> MakeKeyboardModel(std::shared_ptr<VendorDevice> keyboard) {
    const uint16_t version = FirmwareVersion(*keyboard);
    return std::make_shared<VendorProtocolModel>(
        std::move(keyboard),
        std::vector<ModelInterface>{{0, BootKeyboardDescriptor()},
                                    {1, KeyboardInterfaceDescriptor()}},
        1, version);
}

std::shared_ptr<VendorProtocolModel> MakeKeyboardReceiverModel(std::shared_ptr<VendorDevice> keyboard,
                                                               uint16_t vid, uint16_t pid,
                                                               uint16_t versionNumber) {
    // The class is fixed at 3 here, whereas MakeReceiverModel lets the caller choose it.
    auto receiver = std::make_shared<VendorReceiver>(vid, pid, 3);
    return std::make_shared<VendorProtocolModel>(
        std::move(receiver), std::move(keyboard),
        std::vector<ModelInterface>{{0, BootKeyboardDescriptor()},
                                    {1, KeyboardInterfaceDescriptor()}},
        1, versionNumber);
}

// The pad and the headset have one HID interface each.
std::shared_ptr<VendorProtocolModel> MakeMousePadModel(std::shared_ptr<VendorDevice> pad) {
    const uint16_t version = FirmwareVersion(*pad);
    return std::make_shared<VendorProtocolModel>(
        std::move(pad), std::vector<ModelInterface>{{0, MousePadInterfaceDescriptor()}}, 0,
        version);
}

std::shared_ptr<VendorProtocolModel> MakeHeadsetModel(std::shared_ptr<VendorDevice> headset) {
    // The headset's only interface is numbered 3, not 0, so 3 stands both in the list and as the
    // vendor interface.
    const uint16_t version = FirmwareVersion(*headset);
    return std::make_shared<VendorProtocolModel>(
        std::move(headset), std::vector<ModelInterface>{{3, HeadsetInterfaceDescriptor()}}, 3,
        version);
}

}  // namespace devsim
