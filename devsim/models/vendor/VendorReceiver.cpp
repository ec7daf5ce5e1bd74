/*
 * Plays the receiver's end of one exchange. Answer works on a copy of the request and tries three
 * ways in order: it settles link queries itself, answers for a device out of reach, or hands the
 * copy to the paired device under that device's lock. The order matters, since the link test is
 * also what keeps a null pairing from being used further down.
 */
#include "devsim/models/vendor/VendorReceiver.h"

#include <algorithm>
#include <mutex>

namespace devsim {

VendorReceiver::VendorReceiver(uint16_t vid, uint16_t pid, uint8_t receiverClass)
    : vid_(vid), pid_(pid), receiverClass_(receiverClass) {}

std::optional<VendorFrame> VendorReceiver::Answer(std::span<const uint8_t> request) {
    if (request.size() < kVendorFrameBytes || request[0] != kVendorReportId) {
        return std::nullopt;
    }
    VendorFrame in{};
    std::copy_n(request.begin(), kVendorFrameBytes, in.begin());
    const uint8_t command = in[kCommand];
    const bool lightFrame = command == kOpWriteLightFrame;

    VendorFrame reply{};
    reply[0] = kVendorReportId;
    if (command == kOpReceiverStatus) {
        ++linkQueries_;
        // Echoes bytes 3..6, which are command, length and offset; the end position kStatus is not
        // copied.
        std::copy(in.begin() + kCommand, in.begin() + kStatus, reply.begin() + kCommand);
        if (!HasGoodSum(in)) {
            reply[kStatus] = kStatusRejected;
        } else {
            // Stored for a good checksum only, while the query count above also includes rejected
            // queries.
            powerOption_ = in[kLength];
            reply[kPayload] = IsLinked() ? 0xFF : 0x00;
            reply[kPayload + 1] = receiverClass_;
        }
        SealSum(reply);
        return reply;
    }
    if (!IsLinked()) {
        reply[kCommand] = kOpReceiverStatus;  // the receiver speaks for the silent device
        SealSum(reply);
        return reply;
    }
    if (lightFrame) {
        if (!HasGoodCrc(in)) {
            std::copy(in.begin() + kCommand, in.begin() + kStatus, reply.begin() + kCommand);
            reply[kStatus] = kStatusRejected;
            SealCrc(reply);
            return reply;
        }
        SealSum(in);  // the device behind checks the ordinary checksum
    }
    std::optional<VendorFrame> answer;
    {
        std::lock_guard<std::mutex> guard(paired_->Lock());
        answer = paired_->Answer(in);
    }
    if (answer && lightFrame) {
        SealCrc(*answer);
    }
    return answer;
}

}  // namespace devsim
