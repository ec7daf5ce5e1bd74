/*
 * Runs an endpoint in this process and connects to it twice, first as the same user through
 * IpcClient, then from a forked child that has switched to another user. The handler's call count
 * shows whether a request got past the endpoint, and the child reports its outcome through its
 * exit code. The second half needs root and is skipped otherwise.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/base/Folders.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"

namespace platform::ipc {
namespace {

class CountingHandler : public IIpcHandler {
public:
    // Atomic, since the endpoint may call the handler on a thread other than the test's.
    std::atomic<int> calls{0};
    uint64_t FindWindow(const IpcFind&) override {
        ++calls;
        return 0x40;
    }
    std::optional<int64_t> Deliver(const IpcMessage&, bool, Event&) override {
        ++calls;
        return 1;
    }
    void DeliverBroadcast(const IpcMessage&) override { ++calls; }
};

TEST(PeerCredentialsTest, SameUserIsAnsweredAndAnotherUserIsRefused) {
    const std::filesystem::path folder =
        std::filesystem::path("/tmp") / ("ondrel-peercred-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    CountingHandler handler;
    IpcEndpoint endpoint;
    ASSERT_TRUE(endpoint.Start(&handler, folder));
    // Our own user is answered.
    EXPECT_EQ(IpcClient::FindWindow(IpcPeer{endpoint.SocketPath(), 1}, IpcFind{}, 2000), 0x40u);
    EXPECT_EQ(handler.calls.load(), 1);

    if (::geteuid() != 0) {
        // Cleanup comes before the skip because GTEST_SKIP returns from the test at once.
        endpoint.Stop();
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "running a peer as another user needs root (to setuid to nobody)";
    }
    // Let "nobody" reach the socket at all, so only the credential check stands in the way.
    ::chmod(folder.c_str(), 0755);
    ::chmod(endpoint.SocketPath().c_str(), 0777);
    // Request and address are built before the fork, because allocating memory in the child of a
    // threaded process can deadlock.
    const std::vector<uint8_t> request = EncodeFind(IpcFind{std::string("MainWnd"), std::nullopt});
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, endpoint.SocketPath().c_str(), sizeof(address.sun_path) - 1);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the parent has threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(3);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::_exit(4);
        }
        (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // A closed connection also wakes poll, but read then returns 0, which counts as not
        // answered. So does a time-out after 3 seconds, which is why the refusal counter is
        // checked afterwards as well.
        pollfd descriptor{fd, POLLIN, 0};
        char reply[64];
        // Refused: the endpoint closes without a word.
        const bool answered =
            ::poll(&descriptor, 1, 3000) > 0 && ::read(fd, reply, sizeof(reply)) > 0;
        ::_exit(answered ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 3: no setuid, 4: could not connect";
    EXPECT_EQ(endpoint.RefusedPeers(), 1);
    // Still the one call from our own user, so the refused request never reached the handler.
    EXPECT_EQ(handler.calls.load(), 1);
    endpoint.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::ipc
