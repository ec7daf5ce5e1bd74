// The emulator backend against a hand-driven peer on the socket, so that frames devsim would
// never send (stalled, malformed, out of step) can be put on the wire.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/base/Event.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/EmulatorProtocol.h"

using namespace platform::hid;
using namespace platform::hid::emulator;
namespace fs = std::filesystem;

namespace {

// Listens on a private socket and serves each connection with the test's handler, one at a
// time, on its own thread.
class FakeDevsim {
public:
    using Handler = std::function<void(int fd)>;

    // The socket is bound and listening before the constructor returns, so a backend made right
    // after it can connect even if the server thread has not reached accept yet; the connection
    // waits in the backlog.
    explicit FakeDevsim(Handler handler) : handler_(std::move(handler)) {
        std::string pattern = (fs::temp_directory_path() / "emulator-wire-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        path_ = folder_ / "devsim.sock";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds into a zeroed address, so the path
        // stays terminated.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 4), 0);
        // Started last, because the thread uses the listener and the handler as soon as it runs.
        server_ = std::thread([this] {
            for (;;) {
                const int fd = accept(listener_, nullptr, nullptr);
                // This is the way out of the loop: the destructor shuts the listener down, which
                // makes accept fail.
                if (fd < 0) {
                    return;
                }
                handler_(fd);
                close(fd);
            }
        });
    }
    // The order matters. Setting release first lets a stalled handler return, so the thread gets
    // back to accept; the shutdown then makes accept fail and the join can finish. The listener is
    // closed after the join, so its descriptor number cannot be reused while the thread may still
    // pass it to accept.
    ~FakeDevsim() {
        release.Set();
        shutdown(listener_, SHUT_RDWR);
        server_.join();
        close(listener_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const fs::path& Path() const { return path_; }

    // Set when the test is done; handlers that stall wait for it.
    platform::Event release{platform::Event::Reset::Manual};

private:
    Handler handler_;
    fs::path folder_;
    fs::path path_;
    int listener_ = -1;
    std::thread server_;
};

// A failed receive is recorded as a test failure but does not stop the handler, which goes on with
// whatever the frame holds.
Frame Receive(int fd) {
    Frame frame;
    EXPECT_EQ(ReceiveFrame(fd, frame, -1), ReceiveResult::Frame);
    return frame;
}

// The client may already have hung up on a malformed header, so a send may fail.
void SendRaw(int fd, const void* data, size_t length) {
    (void)send(fd, data, length, MSG_NOSIGNAL);
}

TEST(EmulatorWire, APeerThatStallsInsideAFrameCannotHoldTheListingPastItsTimeOut) {
    FakeDevsim* self = nullptr;
    FakeDevsim devsim([&self](int fd) {
        const Frame request = Receive(fd);
        // A header promising 100 bytes of listing, then nothing until the test ends.
        FrameHeader header{100, static_cast<uint16_t>(FrameType::ListReply), 0, request.requestId};
        SendRaw(fd, &header, sizeof header);
        // Returning here would close the connection, and the client would see the end of the
        // stream instead of a stall.
        self->release.Wait(platform::kInfinite);
    });
    // The handler needs the release event of the object it is passed to, so it reaches it through
    // this pointer. The pointer is set before the backend exists, so no request can find it null.
    self = &devsim;
    EmulatorBackend backend(devsim.Path());
    std::vector<HidInterfaceRecord> records;
    // Before the whole frame counted against the time-out this never returned while the peer
    // stalled.
    EXPECT_FALSE(backend.ListInterfaces(records));
    EXPECT_TRUE(records.empty());
}

// Each case answers a listing request with a reply that is wrong in its own way. The listing must
// then fail and leave the records empty, rather than hand out what was read up to the error.
TEST(EmulatorWire, MalformedRepliesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(int fd, uint32_t requestId)> reply;
    };
    auto header = [](uint32_t bytes, FrameType type, uint16_t reserved, uint32_t id) {
        return FrameHeader{bytes, static_cast<uint16_t>(type), reserved, id};
    };
    const Case cases[] = {
        {"reserved header field set",
         [&](int fd, uint32_t id) {
             // The length of 4 matches the count that follows, and a count of 0 means no entries,
             // so the reserved field of 1 is what sets this reply apart from an empty listing.
             const FrameHeader h = header(4, FrameType::ListReply, 1, id);
             const uint32_t count = 0;
             SendRaw(fd, &h, sizeof h);
             SendRaw(fd, &count, sizeof count);
         }},
        {"payload past the limit",
         [&](int fd, uint32_t id) {
             // One byte over the limit, and no payload follows: the announced length is the thing
             // to refuse.
             const FrameHeader h = header(kMaxPayloadBytes + 1, FrameType::ListReply, 0, id);
             SendRaw(fd, &h, sizeof h);
         }},
        {"another reply type",
         [&](int fd, uint32_t id) {
             const uint32_t count = 0;
             ASSERT_TRUE(SendFrame(fd, FrameType::DescribeReply, id,
                                   {reinterpret_cast<const uint8_t*>(&count), sizeof count}));
         }},
        {"another request id",
         [&](int fd, uint32_t id) {
             const uint32_t count = 0;
             ASSERT_TRUE(SendFrame(fd, FrameType::ListReply, id + 1,
                                   {reinterpret_cast<const uint8_t*>(&count), sizeof count}));
         }},
        {"count without entries",
         [&](int fd, uint32_t id) {
             // Promises three entries, but the payload ends right after the count.
             const uint32_t count = 3;
             ASSERT_TRUE(SendFrame(fd, FrameType::ListReply, id,
                                   {reinterpret_cast<const uint8_t*>(&count), sizeof count}));
         }},
        {"entry longer than the payload",
         [&](int fd, uint32_t id) {
             // The first four bytes are the count, 1 in little-endian order. The entry after it
             // claims an instance id of 0xFFFF bytes (65535), while the payload ends with the
             // fixed part of the entry.
             std::vector<uint8_t> payload(4, 0);
             payload[0] = 1;
             InterfaceEntry entry{};
             entry.instanceIdBytes = 0xFFFF;
             const auto* raw = reinterpret_cast<const uint8_t*>(&entry);
             payload.insert(payload.end(), raw, raw + sizeof entry);
             ASSERT_TRUE(SendFrame(fd, FrameType::ListReply, id, payload));
         }},
        {"short count", [&](int fd, uint32_t id) {
             const uint8_t two[2] = {1, 0};
             ASSERT_TRUE(SendFrame(fd, FrameType::ListReply, id, two));
         }},
        {"stream ends inside the header", [&](int fd, uint32_t) {
             // Five bytes are less than a header. The handler then returns and the server closes
             // the connection, which ends the stream there.
             const uint8_t part[5] = {};
             SendRaw(fd, part, sizeof part);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server and backend for each case keep a refused connection from affecting the
        // next one. The handler may hold the case by reference because the table outlives the
        // server.
        FakeDevsim devsim([&c](int fd) {
            const Frame request = Receive(fd);
            c.reply(fd, request.requestId);
        });
        EmulatorBackend backend(devsim.Path());
        std::vector<HidInterfaceRecord> records;
        EXPECT_FALSE(backend.ListInterfaces(records));
        EXPECT_TRUE(records.empty());
    }
}

// The peer accepts the open, then answers the write with a bad header. The writer must get
// Disconnected and the input side must get its gone callback, as if the device had been pulled
// out.
TEST(EmulatorWire, AMalformedFrameOnAnOpenInterfaceIsAnUnplug) {
    FakeDevsim* self = nullptr;
    FakeDevsim devsim([&self](int fd) {
        const Frame open = Receive(fd);
        const uint8_t success = 0;
        ASSERT_TRUE(SendFrame(fd, FrameType::StatusReply, open.requestId, {&success, 1}));
        const Frame write = Receive(fd);
        EXPECT_EQ(write.type, FrameType::OutputReport);
        // Uses the request id of the write, so the frame is matched to the pending request; what
        // is wrong is the reserved value 7 and the missing status byte.
        const FrameHeader bad{0, static_cast<uint16_t>(FrameType::StatusReply), 7, write.requestId};
        SendRaw(fd, &bad, sizeof bad);
        // Keeps the connection open, so the disconnect has to come from the malformed frame and
        // not from the stream ending.
        self->release.Wait(platform::kInfinite);
    });
    self = &devsim;
    EmulatorBackend backend(devsim.Path());
    HidInterfaceRecord record;
    record.instanceId = "fake";
    auto transport = backend.OpenInterface(record, HidAccess::ReadWrite, false);
    ASSERT_NE(transport, nullptr);
    platform::Event gone(platform::Event::Reset::Manual);
    ASSERT_TRUE(transport->StartInput([](std::span<const uint8_t>) {}, [&gone] { gone.Set(); }));
    const uint8_t report[2] = {4, 1};
    HidWait wait;
    // Without a time-out, the write cannot end by running out of time.
    wait.timeoutMs = platform::kInfinite;
    EXPECT_EQ(transport->WriteOutput(report, wait), HidTransferStatus::Disconnected);
    EXPECT_EQ(gone.Wait(platform::kInfinite), platform::WaitResult::Signaled);
    // Closed here while the event still lives: it is declared after the transport and so destroyed
    // before it, yet the callback refers to it.
    transport->Close();
}

}  // namespace
