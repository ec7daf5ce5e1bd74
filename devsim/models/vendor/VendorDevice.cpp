/*
 * Answers vendor requests from a set of in-memory areas filled from the product's setup. Answer
 * checks the frame, the checksum and the product's command list, then Execute picks the area for
 * the command and Read or Write copies between it and the frame. The status they return goes into
 * the reply, which is sealed with its checksum last. Callers that share a device hold Lock()
 * around Answer, as nothing here takes it.
 */
#include "devsim/models/vendor/VendorDevice.h"

#include <algorithm>
#include <cstring>

namespace devsim {

// The order matters: the default keys are brought to 512 bytes before both key tables copy them,
// and info_ is filled before its byte 6 sizes the macro area (4 there gives 4 * 128 = 512 bytes).
// The sizes set here are the limits Read and Write enforce.
VendorDevice::VendorDevice(VendorDeviceSetup setup) : setup_(std::move(setup)) {
    info_.assign(setup_.deviceInfo.begin(), setup_.deviceInfo.end());
    areas_[kProfile] = setup_.profile;
    areas_[kDefaultKeys] = setup_.defaultKeys;
    areas_[kDefaultKeys].resize(512);
    // A fresh device runs its factory key functions.
    areas_[kKeys] = areas_[kDefaultKeys];
    areas_[kKeys2] = areas_[kDefaultKeys];
    areas_[kKeyCodes] = setup_.keyCodes;
    areas_[kKeyCodes].resize(512);
    areas_[kKeyColours].assign(setup_.keyColourBytes, 0);
    areas_[kLightFrame].assign(setup_.lightFrameBytes, 0);
    areas_[kMacros].assign(static_cast<size_t>(info_[6]) * 128, 0);
    areas_[kShoot].assign(setup_.shootBytes, 0);
    areas_[kPower].assign(setup_.power.begin(), setup_.power.end());
}

int VendorDevice::ExchangeCount(uint8_t command) const {
    const auto it = counts_.find(command);
    return it == counts_.end() ? 0 : it->second;
}

std::optional<VendorFrame> VendorDevice::Answer(std::span<const uint8_t> request) {
    // Extra bytes after a full frame are ignored. A request refused here is not counted.
    if (request.size() < kVendorFrameBytes || request[0] != kVendorReportId) {
        return std::nullopt;
    }
    VendorFrame in{};
    std::copy_n(request.begin(), kVendorFrameBytes, in.begin());
    VendorFrame reply{};
    reply[0] = kVendorReportId;
    std::copy(in.begin() + kCommand, in.begin() + kStatus, reply.begin() + kCommand);
    // Counted before the checks, so requests with a bad checksum or an unsupported command are
    // included.
    ++counts_[in[kCommand]];
    ++total_;
    // The checksum comes first, since the command byte of a damaged frame means nothing.
    if (!HasGoodSum(in)) {
        reply[kStatus] = kStatusRejected;
    } else if (!setup_.commands.contains(in[kCommand])) {
        reply[kStatus] = kStatusRejected;
    } else {
        // When Execute fails, the reply's payload is still all zero, because the range checks come
        // before any copying.
        reply[kStatus] = Execute(in, reply);
    }
    SealSum(reply);
    return reply;
}

uint8_t VendorDevice::Read(std::vector<uint8_t>& area, const VendorFrame& request,
                           VendorFrame& reply) {
    const size_t length = request[kLength];
    const size_t offset = FrameOffset(request);
    // The first test keeps the copy inside the frame, the second inside the area. In a 512-byte
    // area, 16 bytes at offset 496 just fit and at 497 are refused.
    if (length > kVendorPayloadBytes || offset + length > area.size()) {
        return kStatusOutOfRange;
    }
    std::memcpy(reply.data() + kPayload, area.data() + offset, length);
    return kStatusGood;
}

uint8_t VendorDevice::Write(std::vector<uint8_t>& area, const VendorFrame& request) {
    const size_t length = request[kLength];
    const size_t offset = FrameOffset(request);
    // Same limits as Read. A write that does not fit changes nothing, and an area never grows.
    if (length > kVendorPayloadBytes || offset + length > area.size()) {
        return kStatusOutOfRange;
    }
    std::memcpy(area.data() + offset, request.data() + kPayload, length);
    return kStatusGood;
}

uint8_t VendorDevice::Execute(const VendorFrame& request, VendorFrame& reply) {
    switch (request[kCommand]) {
        case kOpBeginSession:
            // The flag is only recorded; reads and writes work without an open session.
            sessionOpen_ = true;
            return kStatusGood;
        case kOpEndSession:
            sessionOpen_ = false;
            return kStatusGood;
        case kOpReadInfo:
            return Read(info_, request, reply);
        case kOpReadProfile:
            return Read(areas_[kProfile], request, reply);
        case kOpWriteProfile:
            return Write(areas_[kProfile], request);
        case kOpReadDefaultKeys:
            return Read(areas_[kDefaultKeys], request, reply);
        case kOpReadKeys:
            return Read(areas_[kKeys], request, reply);
        case kOpWriteKeys:
            return Write(areas_[kKeys], request);
        case kOpWriteKeys2:
            return Write(areas_[kKeys2], request);
        case kOpReadKeyCodes:
            return Read(areas_[kKeyCodes], request, reply);
        case kOpReadKeyColours:
            return Read(areas_[kKeyColours], request, reply);
        case kOpWriteKeyColours:
            return Write(areas_[kKeyColours], request);
        case kOpWriteLightFrame:
            return Write(areas_[kLightFrame], request);
        case kOpWriteMacros:
            return Write(areas_[kMacros], request);
        case kOpWriteShoot:
            return Write(areas_[kShoot], request);
        case kOpReadPower:
            return Read(areas_[kPower], request, reply);
        case kOpHostLighting:
            hostLighting_ = true;
            return kStatusGood;
        case kOpReadActiveStage: {
            // The report rate, the stage count and the stage the mouse is on, taken from the
            // active profile's record (bytes 95, 11 and 12).
            const std::vector<uint8_t>& profile = areas_[kProfile];
            const size_t record = setup_.profileRecordBytes;
            // Byte 0 selects the record. With 96-byte records and profile 2 active, base is 192,
            // the area must hold at least 288 bytes, and the rate comes from byte 287. An empty
            // profile area gets base 0 and is then refused by the size check.
            const size_t base = profile.empty() ? 0 : profile[0] * record;
            if (record < 96 || base + record > profile.size()) {
                return kStatusOutOfRange;
            }
            reply[kPayload] = profile[base + 95];
            reply[kPayload + 1] = profile[base + 11];
            reply[kPayload + 2] = profile[base + 12];
            return kStatusGood;
        }
        default:
            return kStatusRejected;
    }
}

}  // namespace devsim
