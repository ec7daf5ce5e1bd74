#pragma once
// The 2.4 GHz receiver: answers the link query (0xAA) itself and relays every other command to
// the device it is paired with while the link is up. With the link down it answers the other
// commands alone, with command byte 0xAA, so the host can tell "receiver here, device silent".
// Light frames cross the radio with a CRC-16/MODBUS of bytes 3..31 instead of the checksum, in
// both directions.

#include "devsim/models/vendor/VendorDevice.h"

namespace devsim {

class VendorReceiver final : public IVendorResponder {
public:
    // receiverClass: payload byte 1 of the link answer (the firmware family, 0..6 for the
    // families the updater knows).
    VendorReceiver(uint16_t vid, uint16_t pid, uint8_t receiverClass = 3);

    std::optional<VendorFrame> Answer(std::span<const uint8_t> request) override;

    uint16_t Vid() const { return vid_; }
    uint16_t Pid() const { return pid_; }

    // Pairing: the device behind the receiver (not owned; nullptr unpairs).
    void Pair(VendorDevice* device) { paired_ = device; }
    VendorDevice* Paired() const { return paired_; }
    // Radio range; the link is up while paired, in range and the device is awake.
    void SetInRange(bool inRange) { inRange_ = inRange; }
    bool IsLinked() const { return paired_ != nullptr && inRange_ && paired_->IsAwake(); }
    // The power option the host sent with its last link query (byte 4 of 0xAA).
    uint8_t PowerOption() const { return powerOption_; }
    int LinkQueries() const { return linkQueries_; }

private:
    uint16_t vid_;
    uint16_t pid_;
    uint8_t receiverClass_;
    VendorDevice* paired_ = nullptr;
    bool inRange_ = true;
    uint8_t powerOption_ = 0;
    int linkQueries_ = 0;
};

}  // namespace devsim
