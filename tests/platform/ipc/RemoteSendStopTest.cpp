// A send to another process that the peer never answers: the sender's stop ends it, and the
// exchange's connection is closed at once rather than left running behind the caller.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/Event.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/ipc/IpcSocket.h"
#include "platform/ui/RemoteWindows.h"
#include "platform/ui/WindowApi.h"
#include "tests/platform/ipc/PrivateRuntimeTest.h"

namespace fs = std::filesystem;

namespace platform::ipc {
namespace {

constexpr uint64_t kPeerWindowId = 42;

// An endpoint of a made-up process that finds one window and takes sends without ever
// answering them. It reports when the sender closes a send's connection.
class SilentPeer {
public:
    explicit SilentPeer(const fs::path& folder) {
        // Not our pid, so our own listing does not skip it.
        const fs::path path = folder / ("w-" + std::to_string(::getpid() + 1) + ".sock");
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SilentPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    Event sendArrived{Event::Reset::Manual};
    Event sendAbandoned{Event::Reset::Manual};

private:
    void Serve() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            IpcSocket socket(fd);
            auto request = socket.ReadRecord(kMaxCopyDataBytes + 1024, -1);
            if (!request) {
                continue;  // a listing's probe connects and goes
            }
            if (request->first == IpcKind::Find) {
                (void)socket.WriteAll(EncodeFindReply(kPeerWindowId), -1);
            } else if (request->first == IpcKind::Send) {
                sendArrived.Set();
                uint8_t byte = 0;
                // Returns only when the sender closes the connection.
                (void)socket.ReadAll({&byte, 1}, -1);
                sendAbandoned.Set();
            }
        }
    }

    int listener_ = -1;
    std::thread thread_;
};

using RemoteSendStopTest = test::PrivateRuntimeTest;

TEST_F(RemoteSendStopTest, TheSendersStopClosesTheExchangeAtOnce) {
    SilentPeer peer(folder_);
    ui::RemoteWindows& windows = ui::RemoteWindows::Instance();
    const ui::HWND remote = windows.Find(nullptr, L"anything");
    ASSERT_NE(remote, nullptr);
    Event stop(Event::Reset::Manual);
    std::thread stopper([&] {
        ASSERT_EQ(peer.sendArrived.Wait(kInfinite), WaitResult::Signaled);
        stop.Set();
    });
    // No time-out: only the stop can end this send.
    EXPECT_EQ(windows.Send(remote, ui::kRegisteredMessageFirst, 1, 2, -1, &stop), std::nullopt);
    stopper.join();
    // Before sends were wakeable the abandoned exchange held its connection for as long as
    // the peer stayed silent.
    EXPECT_EQ(peer.sendAbandoned.Wait(kInfinite), WaitResult::Signaled);
    windows.StopEndpoint();
}

TEST_F(RemoteSendStopTest, StoppingTheEndpointEndsASendStillRunning) {
    SilentPeer peer(folder_);
    ui::RemoteWindows& windows = ui::RemoteWindows::Instance();
    const ui::HWND remote = windows.Find(nullptr, L"anything");
    ASSERT_NE(remote, nullptr);
    std::optional<ui::LRESULT> result = 5;
    // No time-out and no stop event of its own: only the endpoint's stop can end it.
    std::thread sender(
        [&] { result = windows.Send(remote, ui::kRegisteredMessageFirst, 1, 2, -1, nullptr); });
    ASSERT_EQ(peer.sendArrived.Wait(kInfinite), WaitResult::Signaled);
    windows.StopEndpoint();
    sender.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(peer.sendAbandoned.Wait(kInfinite), WaitResult::Signaled);
}

// The same process id and window id behind another socket (here: another runtime folder, as a
// second test in one process or a reused process id meets it) is another window: it gets a
// handle of its own, and a send goes to the endpoint that was found, not to the first one.
TEST_F(RemoteSendStopTest, AWindowBehindAnotherSocketGetsAHandleOfItsOwn) {
    ui::RemoteWindows& windows = ui::RemoteWindows::Instance();
    SilentPeer first(folder_);
    const ui::HWND firstHandle = windows.Find(nullptr, L"anything");
    ASSERT_NE(firstHandle, nullptr);

    std::string pattern = (fs::temp_directory_path() / "ipc-test-XXXXXX").string();
    const fs::path otherRuntime = ::mkdtemp(pattern.data());
    fs::permissions(otherRuntime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", otherRuntime.c_str(), 1);
    const fs::path otherFolder = IpcFolder();
    ASSERT_FALSE(otherFolder.empty());
    {
        SilentPeer second(otherFolder);
        const ui::HWND secondHandle = windows.Find(nullptr, L"anything");
        ASSERT_NE(secondHandle, nullptr);
        EXPECT_NE(secondHandle, firstHandle);
        EXPECT_EQ(windows.Find(nullptr, L"anything"), secondHandle);  // found again: same handle

        Event stop(Event::Reset::Manual);
        std::thread stopper([&] {
            // Whichever peer the send reached, the stop ends it, so a wrong target fails the
            // checks below instead of blocking the test.
            WaitForAnyEvent({&first.sendArrived, &second.sendArrived}, kInfinite);
            stop.Set();
        });
        EXPECT_EQ(windows.Send(secondHandle, ui::kRegisteredMessageFirst, 1, 2, -1, &stop),
                  std::nullopt);
        stopper.join();
        EXPECT_EQ(second.sendArrived.Wait(0), WaitResult::Signaled);
        EXPECT_EQ(first.sendArrived.Wait(0), WaitResult::TimedOut);
        windows.StopEndpoint();
    }
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(otherRuntime, ignored);
}

TEST(IpcClientWake, AWakeFdEndsASendNobodyAnswers) {
    std::string pattern = (fs::temp_directory_path() / "ipc-wake-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    {
        SilentPeer peer(folder);
        const int wake = ::eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(wake, 0);
        std::thread waker([&] {
            ASSERT_EQ(peer.sendArrived.Wait(kInfinite), WaitResult::Signaled);
            const uint64_t one = 1;
            ASSERT_EQ(::write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        });
        IpcMessage message;
        message.windowId = kPeerWindowId;
        message.message = ui::kRegisteredMessageFirst;
        const IpcPeer target{folder / ("w-" + std::to_string(::getpid() + 1) + ".sock"),
                             ::getpid() + 1};
        EXPECT_EQ(IpcClient::Send(target, message, -1, wake), std::nullopt);
        waker.join();
        ::close(wake);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace platform::ipc
