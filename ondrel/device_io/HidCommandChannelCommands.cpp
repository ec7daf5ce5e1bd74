// The vendor command builders of CHidCommandChannel: frame, split into packets, lock, check.

#include <algorithm>
#include <array>
#include <string>

#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_io/ReceiverPowerOption.h"
#include "ondrel/device_io/VendorChecksum.h"
#include "ondrel/device_io/VendorCommand.h"
#include "ondrel/device_io/VendorPacketPlan.h"
#include "ondrel/device_io/VendorReport.h"
#include "ondrel/device_io/VendorResult.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"

namespace {

using Frame = std::array<uint8_t, kVendorReportBytes>;

constexpr uint32_t kKeyTableBlockStride = 512;
constexpr uint32_t kShootChunkBytes = 56;  // the recoil block goes in full packets on any link
constexpr uint32_t kEndSessionDelayMs = 10;
constexpr uint8_t kLinkedMarker = 0xFF;         // link answer, payload byte 0: device linked
constexpr uint8_t kLastKnownReceiverClass = 6;  // link answer, payload byte 1

Frame NewRequest(uint8_t command) {
    Frame frame{};
    frame[kVendorReportIdByte] = kVendorReportId;
    frame[kVendorCommandByte] = command;
    return frame;
}

void Complain(uint8_t command, const char* cause) {
    platform::DebugOutput(std::string(VendorCommandText(command)) + ": " + cause + "\n");
}

// Names the packet that ended a command and why.
void ComplainAboutPacket(uint8_t command, uint16_t offset, int result, const Frame& reply) {
    // CheckReply uses NothingDone for another command's reply, but that code is not specific to
    // it, so the reply's own command byte decides the wording. A zero there, as in a buffer still
    // cleared, gets the general result text.
    const bool foreign = result == kVendorResultNothingDone && reply[kVendorCommandByte] != 0 &&
                         reply[kVendorCommandByte] != command;
    platform::DebugOutput(
        std::string(VendorCommandText(command)) + ": packet at offset " + std::to_string(offset) +
        ": " + (foreign ? "the reply belongs to another command" : VendorResultText(result)) +
        "\n");
}

// Maps a reply to a builder result.
int CheckReply(uint8_t command, const Frame& reply, CHidCommandChannel::ReplyCheck check) {
    using ReplyCheck = CHidCommandChannel::ReplyCheck;
    // Replies of light traffic interleave with commands. A command that takes nothing from
    // its reply goes by the status byte of whatever reply it met; one that copies payload
    // must not take another command's bytes for its data.
    if (check != ReplyCheck::StatusOnly && reply[kVendorCommandByte] != command) {
        return kVendorResultNothingDone;
    }
    // Devices may answer a power read with a failure status and a good record.
    if (check == ReplyCheck::OwnReplyOnly) {
        return kVendorResultSuccess;
    }
    // Only these two values count as failure; any other status byte passes as success.
    if (reply[kVendorStatusByte] == kVendorStatusFailFF) {
        return kVendorResultStatusFF;
    }
    if (reply[kVendorStatusByte] == kVendorStatusFailFE) {
        return kVendorResultStatusFE;
    }
    return kVendorResultSuccess;
}

}  // namespace

platform::RecursiveLock& CHidCommandChannel::LockFor(PacketLock lock) {
    return lock == PacketLock::Light ? lightLock_ : commandLock_;
}

// Exchanges the planned packets one by one and stops at the first failure. Nothing is undone then:
// a failed write may have changed part of the device's data, and a failed read leaves the earlier
// chunks in the caller's buffer. The lock is taken per packet, so another command may run between
// two packets of one transfer.
int CHidCommandChannel::RunTransfer(const Transfer& t) {
    const bool isWrite = t.isWrite;
    // Checked before the first packet, so a short buffer causes no I/O and the copies below stay
    // inside the span.
    if ((isWrite && t.writeData.size() < t.totalBytes) ||
        (!isWrite && t.readData.size() < t.totalBytes)) {
        Complain(t.command, "caller's buffer is shorter than the length asked for");
        return kVendorResultNothingDone;
    }
    // Decided by the command, not by the lock: key colours also take the light lock, but they are
    // never dropped here and their failures are logged.
    const bool isLightFrame = t.command == CMD_WRITE_LIGHT_FRAME;
    // One frame per call: a shorter last packet keeps the earlier packet's tail bytes, as the
    // firmware has always seen them; it reads only the packet's length.
    Frame request = NewRequest(t.command);
    Frame reply{};
    for (const VendorPacket& packet : PlanVendorPackets(t.totalBytes, t.chunkBytes, t.baseOffset)) {
        request[kVendorLengthByte] = packet.length;
        // The offset goes out low byte first. With 56-byte chunks from base 0 the sixth packet
        // starts at 280, or 0x0118, so the bytes are 0x18 and 0x01. The device sees packet.offset,
        // while packet.position indexes the caller's buffer.
        request[kVendorOffsetLowByte] = static_cast<uint8_t>(packet.offset);
        request[kVendorOffsetHighByte] = static_cast<uint8_t>(packet.offset >> 8);
        if (isWrite) {
            std::copy_n(t.writeData.begin() + packet.position, packet.length,
                        request.begin() + kVendorPayloadByte);
        }
        // Sealed once header and payload are in place, and again for each packet because the frame
        // is reused with new bytes.
        SealVendorChecksum(request);
        int result;
        {
            platform::ScopedLock lock(LockFor(t.lock));
            // A dropped packet is not a failure: the loop goes on to the next one, so a light
            // frame can return success with some or all of its packets unsent.
            if (isLightFrame && IsBusy()) {
                // Light output never waits: a frame a little incomplete beats a stalled UI.
                platform::DebugOutput("放弃灯光数据\n");
                continue;
            }
            // Cleared for each packet so that, if nothing arrives, neither the checks nor the
            // failure message see the previous packet's reply.
            reply.fill(0);
            uint32_t bytesRead = 0;
            result = isLightFrame ? TransactCrc(request, reply, &bytesRead)
                                  : Transact(request, reply, &bytesRead);
        }
        if (result == kVendorResultSuccess) {
            result = CheckReply(t.command, reply,
                                isWrite ? ReplyCheck::StatusOnly : ReplyCheck::OwnReplyAndStatus);
        }
        if (result != kVendorResultSuccess) {
            if (!isLightFrame) {  // light traffic stays out of the log, failures included
                ComplainAboutPacket(t.command, packet.offset, result, reply);
            }
            return result;
        }
        if (!isWrite) {
            std::copy_n(reply.begin() + kVendorPayloadByte, packet.length,
                        t.readData.begin() + packet.position);
        }
    }
    return kVendorResultSuccess;
}

// For commands that fit one frame and send no payload. The raw reply goes back to the caller, who
// must look at the result before taking payload from it. Callers pass a zeroed reply, so an
// exchange that brought nothing is not reported as another command's answer.
int CHidCommandChannel::RunSinglePacket(uint8_t command, uint8_t lengthByte, uint16_t offset,
                                        ReplyCheck check, std::span<uint8_t, 64> reply,
                                        uint32_t* bytesRead) {
    Frame request = NewRequest(command);
    request[kVendorLengthByte] = lengthByte;
    request[kVendorOffsetLowByte] = static_cast<uint8_t>(offset);
    request[kVendorOffsetHighByte] = static_cast<uint8_t>(offset >> 8);
    SealVendorChecksum(request);
    int result;
    {
        platform::ScopedLock lock(commandLock_);
        result = Transact(request, reply, bytesRead);
    }
    Frame copy;
    std::copy(reply.begin(), reply.end(), copy.begin());
    if (result == kVendorResultSuccess) {
        result = CheckReply(command, copy, check);
    }
    if (result != kVendorResultSuccess) {
        ComplainAboutPacket(command, offset, result, copy);
    }
    return result;
}

int CHidCommandChannel::BeginSession() {
    Frame reply{};
    return RunSinglePacket(CMD_BEGIN_SESSION, 0, 0, ReplyCheck::StatusOnly, reply, nullptr);
}

int CHidCommandChannel::EndSession(int /*unused*/) {
    // The pause comes before the lock is taken, so other commands can use the channel during these
    // 10 ms.
    platform::SleepMs(kEndSessionDelayMs);
    Frame reply{};
    return RunSinglePacket(CMD_END_SESSION, 0, 0, ReplyCheck::StatusOnly, reply, nullptr);
}

int CHidCommandChannel::EnableHostLighting() {
    Frame reply{};
    return RunSinglePacket(CMD_HOST_LIGHTING, 0, 0, ReplyCheck::StatusOnly, reply, nullptr);
}

// The chunk size is read once here, so a change of link mode during the transfer does not alter
// its packets. A 100-byte read takes two packets when wired and five through the receiver.
int CHidCommandChannel::RunRead(uint8_t command, std::span<uint8_t> buffer, uint32_t length,
                                uint32_t offset) {
    return RunTransfer({command,
                        false,
                        PacketLock::Command,
                        length,
                        offset,
                        static_cast<uint32_t>(ChunkSize()),
                        {},
                        buffer});
}

int CHidCommandChannel::RunWrite(uint8_t command, PacketLock lock, std::span<const uint8_t> data,
                                 uint32_t length, uint32_t offset, uint32_t chunkBytes) {
    return RunTransfer({command, true, lock, length, offset, chunkBytes, data, {}});
}

int CHidCommandChannel::ReadDeviceInfo(std::span<uint8_t, 36> info) {
    // Gathered aside so the caller's record stays unchanged on failure: through the receiver the
    // 36 bytes come as 24 and 12, and the second packet may fail after the first succeeded.
    std::array<uint8_t, 36> gathered{};
    const int result = RunRead(CMD_READ_DEVICE_INFO, gathered, 36, 0);
    if (result == kVendorResultSuccess) {
        std::copy(gathered.begin(), gathered.end(), info.begin());
    }
    return result;
}

int CHidCommandChannel::ReadProfile(std::span<uint8_t> buffer, uint32_t length, uint32_t offset) {
    return RunRead(CMD_READ_PROFILE, buffer, length, offset);
}

int CHidCommandChannel::WriteProfile(std::span<const uint8_t> data, uint32_t length,
                                     uint32_t offset) {
    return RunWrite(CMD_WRITE_PROFILE, PacketLock::Command, data, length, offset, ChunkSize());
}

int CHidCommandChannel::ReadDefaultKeyTable(std::span<uint8_t> buffer) {
    return RunRead(CMD_READ_DEFAULT_KEYS, buffer, BlockSize(), 0);
}

int CHidCommandChannel::ReadKeyTable(std::span<uint8_t> buffer, uint32_t blockIndex) {
    // Only block 0 is accepted; anything else is refused before a packet is sent, so the offset
    // computed below is 0.
    if (blockIndex >= 1) {
        return kVendorResultBadBlockIndex;
    }
    return RunRead(CMD_READ_KEYS, buffer, BlockSize(), blockIndex * kKeyTableBlockStride);
}

int CHidCommandChannel::WriteKeyTable(std::span<const uint8_t> data, uint32_t blockIndex) {
    if (blockIndex >= 1) {
        return kVendorResultBadBlockIndex;
    }
    return RunWrite(CMD_WRITE_KEYS, PacketLock::Command, data, BlockSize(),
                    blockIndex * kKeyTableBlockStride, ChunkSize());
}

int CHidCommandChannel::WriteSecondaryKeyTable(std::span<const uint8_t> data, uint32_t blockIndex) {
    if (blockIndex >= 1) {
        return kVendorResultBadBlockIndex;
    }
    return RunWrite(CMD_WRITE_KEYS_2, PacketLock::Command, data, BlockSize(),
                    blockIndex * kKeyTableBlockStride, ChunkSize());
}

int CHidCommandChannel::ReadKeyColors(std::span<uint8_t> buffer, uint32_t length, uint32_t index,
                                      uint32_t stride) {
    // The index is not limited here as it is for the key tables: index 2 with a stride of 512
    // starts at 1024. This read takes the command lock, although the matching write takes the
    // light lock.
    return RunRead(CMD_READ_KEY_COLORS, buffer, length, index * stride);
}

int CHidCommandChannel::WriteKeyColors(std::span<const uint8_t> data, uint32_t length,
                                       uint32_t index, uint32_t stride) {
    return RunWrite(CMD_WRITE_KEY_COLORS, PacketLock::Light, data, length, index * stride,
                    ChunkSize());
}

int CHidCommandChannel::WriteLightFrame(std::span<const uint8_t> data, uint32_t length) {
    return RunWrite(CMD_WRITE_LIGHT_FRAME, PacketLock::Light, data, length, 0, ChunkSize());
}

int CHidCommandChannel::WriteMacroData(std::span<const uint8_t> data, uint32_t length) {
    return RunWrite(CMD_WRITE_MACROS, PacketLock::Command, data, length, 0, ChunkSize());
}

int CHidCommandChannel::WriteShootData(std::span<const uint8_t> data, uint32_t length) {
    // Under the command lock like every other writer, so a recoil packet never runs into
    // another command's exchange.
    return RunWrite(CMD_WRITE_SHOOT, PacketLock::Command, data, length, 0, kShootChunkBytes);
}

int CHidCommandChannel::ReadKeyCodes(std::span<uint8_t> buffer) {
    // The division drops the remainder: a block size of 512 gives 170 bytes, which the buffer must
    // hold. Wired, that is three packets of 56 bytes and one of 2.
    return RunRead(CMD_READ_KEY_CODES, buffer, static_cast<uint32_t>(BlockSize() / 3), 0);
}

int CHidCommandChannel::ReadPowerState(std::span<uint8_t> buffer, uint32_t length,
                                       uint32_t offset) {
    // The length goes out in a single byte and the record must fit one reply, so the bound is
    // tested before the cast.
    if (length > kVendorPayloadBytes || buffer.size() < length) {
        Complain(CMD_READ_POWER, "length does not fit one packet or the caller's buffer");
        return kVendorResultNothingDone;
    }
    Frame reply{};
    uint32_t bytesRead = 0;
    const int result =
        RunSinglePacket(CMD_READ_POWER, static_cast<uint8_t>(length),
                        static_cast<uint16_t>(offset), ReplyCheck::OwnReplyOnly, reply, &bytesRead);
    if (result != kVendorResultSuccess) {
        return result;
    }
    // The status of this reply is ignored, and bytes that never arrived would still be zero from
    // the clearing above and look like data. The received count must therefore reach the end of
    // the record.
    if (bytesRead < kVendorPayloadByte + length) {
        Complain(CMD_READ_POWER, "reply shorter than the record");
        return kVendorResultNothingDone;
    }
    std::copy_n(reply.begin() + kVendorPayloadByte, length, buffer.begin());
    return kVendorResultSuccess;
}

int CHidCommandChannel::ReadActiveStage(std::span<uint8_t, 3> stage, int /*unused*/) {
    Frame reply{};
    const int result = RunSinglePacket(CMD_READ_ACTIVE_STAGE, 3, 0, ReplyCheck::OwnReplyAndStatus, reply,
                                       nullptr);
    if (result == kVendorResultSuccess) {
        std::copy_n(reply.begin() + kVendorPayloadByte, 3, stage.begin());
    }
    return result;
}

bool CHidCommandChannel::QueryLinkState() {
    if (IsReceiverMode() == 0) {
        return true;
    }
    Frame reply{};
    // The length byte carries the receiver power option here, not a payload length.
    const int result = RunSinglePacket(
        CMD_RECEIVER_STATUS, static_cast<uint8_t>(GetReceiverPowerOption()), 0,
        ReplyCheck::OwnReplyAndStatus, reply, nullptr);
    // False covers both a device that is not linked and a failed exchange; the caller cannot tell
    // them apart.
    return result == kVendorResultSuccess && reply[kVendorPayloadByte] == kLinkedMarker;
}

bool CHidCommandChannel::QueryReceiverClass() {
    if (IsReceiverMode() == 0) {
        return true;
    }
    Frame reply{};
    // Sends the same command as QueryLinkState but with 0 in the length byte, and judges payload
    // byte 1: 6 passes, 7 does not. A failed exchange also gives false.
    const int result = RunSinglePacket(CMD_RECEIVER_STATUS, 0, 0, ReplyCheck::OwnReplyAndStatus, reply, nullptr);
    return result == kVendorResultSuccess &&
           reply[kVendorPayloadByte + 1] <= kLastKnownReceiverClass;
}
