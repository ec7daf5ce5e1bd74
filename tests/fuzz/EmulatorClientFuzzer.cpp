// The client side of the emulator wire: what devsim sends is read as listing and describe
// replies, and as the frame stream of an open interface (replies, input reports, unplug).
#include <sys/socket.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/base/Event.h"
#include "platform/hid/EmulatorProtocol.h"
#include "platform/hid/EmulatorTransport.h"

using namespace platform::hid;
using namespace platform::hid::emulator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    {
        PayloadReader reader(bytes);
        uint32_t count = 0;
        if (reader.Read(count)) {
            HidInterfaceRecord record;
            for (uint32_t i = 0; i < count && reader.ReadInterfaceEntry(record); ++i) {
            }
        }
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return 0;
    }
    // The stream as devsim would send it, then the end of the connection.
    size_t sent = 0;
    while (sent < size) {
        const ssize_t done = send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            break;
        }
        sent += static_cast<size_t>(done);
    }
    shutdown(fds[1], SHUT_WR);
    EmulatorTransport transport(fds[0]);
    platform::Event gone(platform::Event::Reset::Manual);
    (void)transport.StartInput([](std::span<const uint8_t>) {}, [&gone] { gone.Set(); });
    if (transport.Start()) {
        // A request goes out as id 1, so a reply in the stream may answer it.
        platform::hid::HidWait wait;
        wait.timeoutMs = platform::kInfinite;
        std::vector<uint8_t> report;
        (void)transport.GetFeature(1, 8, report, wait);
        if (gone.Wait(platform::kInfinite) != platform::WaitResult::Signaled) {
            fuzz::Fail("the end of the stream did not end the interface");
        }
    }
    transport.Close();
    close(fds[1]);
    return 0;
}
