#include "devsim/models/vendor/VendorModels.h"

#include "devsim/models/vendor/VendorDescriptors.h"

namespace devsim {

namespace {

uint16_t FirmwareVersion(VendorDevice& device) {
    std::lock_guard<std::mutex> guard(device.Lock());
    const auto& info = device.DeviceInfo();
    return static_cast<uint16_t>(info[18] | (info[19] << 8));
}

}  // namespace

std::shared_ptr<VendorProtocolModel> MakeWiredMouseModel(std::shared_ptr<VendorDevice> mouse) {
    const uint16_t version = FirmwareVersion(*mouse);
    return std::make_shared<VendorProtocolModel>(std::move(mouse), 1, MouseInterfaceDescriptor(),
                                                 version);
}

std::shared_ptr<VendorProtocolModel> MakeReceiverModel(uint16_t pid, uint16_t versionNumber,
                                                       std::shared_ptr<VendorDevice> paired,
                                                       uint8_t receiverClass) {
    auto receiver = std::make_shared<VendorReceiver>(0x320F, pid, receiverClass);
    const bool is2260 = pid == 0x2260;
    return std::make_shared<VendorProtocolModel>(
        std::move(receiver), std::move(paired), is2260 ? 0 : 1,
        is2260 ? Receiver2260InterfaceDescriptor() : MouseInterfaceDescriptor(), versionNumber);
}

std::shared_ptr<VendorProtocolModel> MakeKeyboardModel(std::shared_ptr<VendorDevice> keyboard) {
    const uint16_t version = FirmwareVersion(*keyboard);
    return std::make_shared<VendorProtocolModel>(std::move(keyboard), 1,
                                                 KeyboardInterfaceDescriptor(), version);
}

std::shared_ptr<VendorProtocolModel> MakeMousePadModel(std::shared_ptr<VendorDevice> pad) {
    const uint16_t version = FirmwareVersion(*pad);
    return std::make_shared<VendorProtocolModel>(std::move(pad), 1,
                                                 MousePadInterfaceDescriptor(), version);
}

std::shared_ptr<VendorProtocolModel> MakeHeadsetModel(std::shared_ptr<VendorDevice> headset) {
    const uint16_t version = FirmwareVersion(*headset);
    return std::make_shared<VendorProtocolModel>(std::move(headset), 3,
                                                 HeadsetInterfaceDescriptor(), version);
}

}  // namespace devsim
