#pragma once
// The vendor command channel of one device page: 64-byte requests out, 64-byte replies back,
// through the wired endpoint or, in receiver mode, through the 2.4 GHz receiver's endpoint.
// The builders (one per vendor command) frame, split, lock and check; Transact moves one frame.
//
// Threads: the UI thread runs every command; a light thread may send light frames and per-key
// colours at the same time (they take the light lock instead of the command lock). The device
// manager opens and closes the endpoints under the transport lock and then sets or clears the
// open flag. Lock order: command or light lock, then the path's exchange turn, then the
// transport lock; never the other way.
//
// Every channel of this process open on one HID path (a mouse's channel and the receiver poll's
// both on the receiver, say) shares the path's handle, and each exchange holds the path's turn
// from its write to the last read of its reply: one request is in flight on a path at a time,
// and its reply is read by its own sender. A close of the endpoint ends a wait for the turn at
// once; nothing here sends to the UI thread while it holds the turn or a lock.
//
// Results are the codes of VendorResult.h. Buffers are the caller's; a builder never reads or
// writes past the span it was given.

#include <atomic>
#include <cstdint>
#include <span>

#include "ondrel/device_io/HidEndpoint.h"
#include "platform/base/RecursiveLock.h"

class CHidCommandChannel {
public:
    // Exchanges: the vendor command channel (its endpoints share each path's handle and turn).
    // InputReports: a device page's input channel, whose endpoints worker threads read on their
    // own handles, one copy of each report per opener.
    enum class Use { Exchanges, InputReports };

    explicit CHidCommandChannel(Use use = Use::Exchanges);
    ~CHidCommandChannel();
    CHidCommandChannel(const CHidCommandChannel&) = delete;
    CHidCommandChannel& operator=(const CHidCommandChannel&) = delete;

    int IsOpen() const { return open_.load(); }
    // Set by the device manager after it opened the endpoint in use, cleared before it closes it.
    void SetOpen(int open) { open_.store(open); }
    // Mode 2 or 10: through the receiver, 24-byte chunks; anything else: wired, 56-byte chunks.
    void SetLinkMode(int mode);
    int IsReceiverMode() const { return receiverMode_.load(); }
    int ChunkSize() const { return chunkSize_.load(); }
    // Bytes the key-table commands move; above 512 is refused (result 0, size unchanged).
    int SetBlockSize(uint16_t size);
    uint16_t BlockSize() const { return blockSize_.load(); }
    // True while a transaction runs; light packets are dropped rather than queued then.
    bool IsBusy() const { return busy_.load() != 0; }
    // Set while synchronised lighting drives this device; the channel itself never reads it.
    int IsLightSync() const { return lightSync_.load(); }
    void SetLightSync(int on) { lightSync_.store(on); }

    CHidEndpoint& WiredEndpoint() { return wired_; }
    CHidEndpoint& ReceiverEndpoint() { return receiver_; }
    platform::RecursiveLock& TransportLock() { return transportLock_; }
    platform::RecursiveLock& SecondEndpointLock() { return secondEndpointLock_; }
    // Held by the builders around each packet's exchange (the light ones take the light lock).
    platform::RecursiveLock& CommandLock() { return commandLock_; }

    // One exchange: the request (padded or cut to 64 bytes) out, the matching reply in (a second
    // read when the first reply belongs to another command). Both are logged.
    [[nodiscard]] int Transact(std::span<const uint8_t> request, std::span<uint8_t> reply,
                               uint32_t* bytesRead);
    // The light-frame exchange: no log, no flush, no pause; through the receiver the frame
    // carries a CRC and the reply's CRC is checked.
    [[nodiscard]] int TransactCrc(std::span<const uint8_t> request, std::span<uint8_t> reply,
                                  uint32_t* bytesRead);

    // The builders, one per vendor command.
    [[nodiscard]] int BeginSession();
    [[nodiscard]] int EndSession(int unused);
    [[nodiscard]] int ReadDeviceInfo(std::span<uint8_t, 36> info);
    [[nodiscard]] int ReadProfile(std::span<uint8_t> buffer, uint32_t length, uint32_t offset);
    [[nodiscard]] int WriteProfile(std::span<const uint8_t> data, uint32_t length, uint32_t offset);
    [[nodiscard]] int ReadDefaultKeyTable(std::span<uint8_t> buffer);
    [[nodiscard]] int ReadKeyTable(std::span<uint8_t> buffer, uint32_t blockIndex);
    [[nodiscard]] int WriteKeyTable(std::span<const uint8_t> data, uint32_t blockIndex);
    [[nodiscard]] int WriteSecondaryKeyTable(std::span<const uint8_t> data, uint32_t blockIndex);
    [[nodiscard]] int ReadKeyColors(std::span<uint8_t> buffer, uint32_t length, uint32_t index,
                                    uint32_t stride);
    [[nodiscard]] int WriteKeyColors(std::span<const uint8_t> data, uint32_t length, uint32_t index,
                                     uint32_t stride);
    [[nodiscard]] int WriteLightFrame(std::span<const uint8_t> data, uint32_t length);
    [[nodiscard]] int WriteMacroData(std::span<const uint8_t> data, uint32_t length);
    [[nodiscard]] int WriteShootData(std::span<const uint8_t> data, uint32_t length);
    // length at most 56 (one packet); the reply's status is checked.
    [[nodiscard]] int ReadPowerState(std::span<uint8_t> buffer, uint32_t length, uint32_t offset);
    [[nodiscard]] int ReadKeyCodes(std::span<uint8_t> buffer);
    [[nodiscard]] int EnableHostLighting();
    [[nodiscard]] int ReadActiveStage(std::span<uint8_t, 3> stage, int unused);
    // Wired: true without I/O. Through the receiver: the device behind it answers.
    [[nodiscard]] bool QueryLinkState();
    [[nodiscard]] bool QueryReceiverClass();

    // What a builder takes from a reply. StatusOnly: commands that copy nothing from it
    // (writes, session and lighting switches), which go by the status byte even of another
    // command's reply. OwnReplyAndStatus: reads, which refuse another command's reply and a
    // failure status. OwnReplyOnly: the power read, whose status is not a failure.
    enum class ReplyCheck { StatusOnly, OwnReplyAndStatus, OwnReplyOnly };

private:
    enum class PacketLock { Command, Light };
    struct Transfer {
        uint8_t command;
        bool isWrite;
        PacketLock lock;
        uint32_t totalBytes;
        uint32_t baseOffset;
        uint32_t chunkBytes;
        std::span<const uint8_t> writeData;  // empty for a read
        std::span<uint8_t> readData;         // empty for a write
    };
    int RunTransfer(const Transfer& transfer);
    // A multi-packet read under the command lock, in chunks of the link's size.
    int RunRead(uint8_t command, std::span<uint8_t> buffer, uint32_t length, uint32_t offset);
    int RunWrite(uint8_t command, PacketLock lock, std::span<const uint8_t> data, uint32_t length,
                 uint32_t offset, uint32_t chunkBytes);
    int RunSinglePacket(uint8_t command, uint8_t lengthByte, uint16_t offset, ReplyCheck check,
                        std::span<uint8_t, 64> reply, uint32_t* bytesRead);
    int Exchange(bool withCrc, std::span<const uint8_t> request, std::span<uint8_t> reply,
                 uint32_t* bytesRead);
    platform::RecursiveLock& LockFor(PacketLock lock);

    std::atomic<uint16_t> blockSize_{512};
    std::atomic<int> busy_{0};  // transactions in flight
    std::atomic<int> open_{0};
    std::atomic<int> lightSync_{0};
    CHidEndpoint wired_;
    CHidEndpoint receiver_;
    platform::RecursiveLock transportLock_;
    platform::RecursiveLock secondEndpointLock_;
    platform::RecursiveLock commandLock_;
    platform::RecursiveLock lightLock_;
    std::atomic<int> receiverMode_{0};
    std::atomic<int> chunkSize_{24};
};
