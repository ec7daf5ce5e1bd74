// Peers that take no connections or never read what they are sent (a process stopped under a
// debugger, a hung one) must not hold the other processes: listing, finding, broadcasting and
// sending go past them within the layer's own time-outs, and their socket files stay.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcFolder.h"
#include "tests/platform/ipc/PrivateRuntimeTest.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RemoteWindows.h"
#include "platform/ui/WindowApi.h"
#include "tests/platform/ipc/PeerProcess.h"

namespace fs = std::filesystem;

namespace platform::ipc {
namespace {

// Generous: each call below returns within one of the layer's time-outs (at most 2 s), and
// a machine under load only adds a little to that. Before the fix these calls never returned.
constexpr uint64_t kPromptMs = 8000;

fs::path SocketFile(const fs::path& folder, pid_t pid) {
    return folder / ("w-" + std::to_string(pid) + ".sock");
}

sockaddr_un AddressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A listening socket of a made-up process that never accepts. Busy: its queue of connections
// is filled, so a blocking connect to it waits for ever, as to a stopped process.
class Listener {
public:
    Listener(const fs::path& path, int backlog) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = AddressOf(path);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, backlog), 0);
    }
    ~Listener() {
        for (int fd : pending_) {
            ::close(fd);
        }
        ::close(fd_);
    }
    // Connects until the queue is full; true when it is.
    bool FillQueue() {
        const sockaddr_un address = AddressOf(path_);
        for (int i = 0; i < 256; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                const bool full = errno == EAGAIN;
                ::close(fd);
                return full;
            }
            pending_.push_back(fd);
        }
        return false;
    }
    int Fd() const { return fd_; }

private:
    fs::path path_;
    int fd_ = -1;
    std::vector<int> pending_;
};

class StalledPeerTest : public test::PrivateRuntimeTest {
protected:
    uint64_t Now() const { return GetRealClock().NowMs(); }
};

TEST_F(StalledPeerTest, ListingPassesOverABusyPeerKeepsItsFileAndDropsOnlyADeadOne) {
    const pid_t me = ::getpid();
    Listener busy(SocketFile(folder_, me + 1), 0);
    ASSERT_TRUE(busy.FillQueue());
    Listener live(SocketFile(folder_, me + 2), 8);
    {
        Listener dead(SocketFile(folder_, me + 3), 8);
    }  // closed: its file stays behind with nobody listening

    const uint64_t start = Now();
    const std::vector<IpcPeer> peers = IpcClient::ListPeers(folder_);
    EXPECT_LT(Now() - start, kPromptMs);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].pid, me + 2);
    EXPECT_TRUE(fs::exists(SocketFile(folder_, me + 1))) << "a busy peer is not stale";
    EXPECT_FALSE(fs::exists(SocketFile(folder_, me + 3))) << "a dead peer's file is removed";
}

// The case seen in the field: one stopped process among the user's, and another that
// broadcasts and sends to a third, live one.
TEST_F(StalledPeerTest, FindBroadcastAndSendReachALivePeerPastABusyOne) {
    const std::string title = "ondrel stalled-peer " + std::to_string(::getpid());
    ui::PeerProcess peer(title);  // inherits our XDG_RUNTIME_DIR, so shares the folder
    ASSERT_TRUE(peer.Started());
    std::istringstream ready(peer.ReadLine());
    std::string word;
    ui::UINT peerBroadcast = 0;
    ui::UINT peerQuit = 0;
    ready >> word >> peerBroadcast >> peerQuit;
    ASSERT_EQ(word, "ready");

    // A made-up process: neither ours nor the helper's pid.
    pid_t busyPid = ::getpid() + 1;
    while (busyPid == peer.Pid() || fs::exists(SocketFile(folder_, busyPid))) {
        ++busyPid;
    }
    const fs::path busyFile = SocketFile(folder_, busyPid);
    Listener busy(busyFile, 0);
    ASSERT_TRUE(busy.FillQueue());

    const std::wstring wideTitle(title.begin(), title.end());
    uint64_t start = Now();
    const ui::HWND remote = ui::FindWindow(nullptr, wideTitle.c_str());
    EXPECT_LT(Now() - start, kPromptMs);
    ASSERT_NE(remote, nullptr);

    start = Now();
    // The live peer is reached, the busy one passed over.
    EXPECT_EQ(ui::RemoteWindows::Instance().BroadcastPost(peerBroadcast, 5, 6), 1);
    EXPECT_LT(Now() - start, kPromptMs);
    EXPECT_EQ(peer.ReadLine(), "broadcast 5 6");

    char text[] = "past the busy one";
    ui::COPYDATASTRUCT data{9, sizeof text, text};
    start = Now();
    EXPECT_NE(ui::SendMessage(remote, ui::WM_COPYDATA, 0, reinterpret_cast<ui::LPARAM>(&data)), 0);
    EXPECT_LT(Now() - start, kPromptMs);
    EXPECT_EQ(peer.ReadLine().rfind("copydata 9 " + std::to_string(sizeof text) + " ", 0), 0u);

    EXPECT_TRUE(fs::exists(busyFile));
    uintptr_t result = 0;
    EXPECT_EQ(ui::SendMessageTimeout(remote, peerQuit, 0, 0, 0, 5000, &result), 1);
    EXPECT_EQ(peer.ReadLine(), "bye");
    EXPECT_TRUE(peer.Wait(5000));
    ui::MessageQueue::Instance().ResetForTests();
}

// A peer that takes the connection and then never reads from it. A request small enough to
// lie in the socket's buffer is written at once, one of the largest fills the buffer.
class NeverReadingPeerTest : public StalledPeerTest,
                             public ::testing::WithParamInterface<uint32_t> {};

TEST_P(NeverReadingPeerTest, ASendWithoutTimeOutGivesUp) {
    const fs::path path = SocketFile(folder_, ::getpid() + 1);
    Listener listener(path, 8);
    Event release(Event::Reset::Manual);
    bool accepted = false;
    std::thread taker([&] {
        const int fd = ::accept(listener.Fd(), nullptr, nullptr);
        if (fd < 0) {
            return;  // nobody connected: the listener was shut down
        }
        accepted = true;
        release.Wait(kInfinite);
        ::close(fd);
    });

    IpcMessage message;
    message.windowId = 7;
    message.message = ui::WM_COPYDATA;
    message.hasCopyData = true;
    message.copyData.assign(GetParam(), 0x5A);
    const uint64_t start = Now();
    EXPECT_EQ(IpcClient::Send(IpcPeer{path, ::getpid() + 1}, message, kInfinite), std::nullopt);
    EXPECT_LT(Now() - start, kPromptMs);

    release.Set();
    ::shutdown(listener.Fd(), SHUT_RDWR);  // ends the accept if the send never connected
    taker.join();
    EXPECT_TRUE(accepted) << "the send must have failed on the silent peer, not before it";
    EXPECT_TRUE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(RequestSizes, NeverReadingPeerTest,
                         ::testing::Values(16u, kMaxCopyDataBytes));

}  // namespace
}  // namespace platform::ipc
