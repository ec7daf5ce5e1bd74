/*
 * Starts a peer process with its own window and checks that registered messages, window lookup,
 * copied data and broadcasts work between the two. The peer reports what it received as lines of
 * text, so the ReadLine calls must follow the order in which the messages are sent. The probe
 * window is this process's end: it is named as sender of the copied data and records broadcasts
 * that arrive here.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "tests/platform/ipc/PeerProcess.h"

namespace platform::ui {
namespace {

// The 32-bit product wraps on overflow, which is part of the hash.
uint32_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 16777619u;
    }
    return hash;
}

class ProbeWnd : public CWindowWnd {
public:
    // Set before Create; while it is 0, a WM_NULL would be recorded as a broadcast.
    UINT broadcastMsg = 0;
    std::vector<std::pair<WPARAM, LPARAM>> broadcasts;
    bool fromOtherProcess = false;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == broadcastMsg) {
            broadcasts.emplace_back(wParam, lParam);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"ProbeWnd"; }
};

TEST(TwoProcessTest, NamesFindCopyDataAndBroadcastBetweenProcesses) {
    // The process id keeps the title distinct when several runs share a machine, so FindWindow
    // cannot pick up another run's peer.
    const std::string title = "ondrel peer " + std::to_string(::getpid());
    PeerProcess peer(title);
    ASSERT_TRUE(peer.Started());
    std::istringstream ready(peer.ReadLine());
    std::string word;
    UINT peerBroadcast = 0;
    UINT peerQuit = 0;
    ready >> word >> peerBroadcast >> peerQuit;
    ASSERT_EQ(word, "ready");

    // The same name gives the same number in both processes.
    const UINT broadcast = RegisterWindowMessage(L"ondrel test broadcast");
    // Without this check, two failed registrations would compare equal as 0.
    EXPECT_NE(broadcast, 0u);
    EXPECT_EQ(broadcast, peerBroadcast);
    EXPECT_EQ(RegisterWindowMessage(L"ondrel test quit"), peerQuit);

    ProbeWnd probe;
    probe.broadcastMsg = broadcast;
    ASSERT_NE(probe.Create(nullptr, L"probe", WS_POPUP, 0), nullptr);

    const std::wstring wideTitle(title.begin(), title.end());
    const HWND remote = FindWindow(nullptr, wideTitle.c_str());
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindow(L"PeerWnd", wideTitle.c_str()), remote);
    EXPECT_EQ(FindWindow(L"NoSuchClass", wideTitle.c_str()), nullptr);

    std::vector<uint8_t> bytes(1024);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps the low byte: i = 36 gives 255, i = 37 gives 262, stored as 6.
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    COPYDATASTRUCT data{1, static_cast<DWORD>(bytes.size()), bytes.data()};
    const LRESULT result =
        SendMessage(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(probe.GetHWND()),
                    reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(static_cast<uint32_t>(result), Fnv1a(bytes));
    EXPECT_EQ(peer.ReadLine(), "copydata 1 1024 " + std::to_string(Fnv1a(bytes)));

    // A message that carries addresses is not sent to another process.
    EXPECT_EQ(SendMessage(remote, WM_USER + 121, 1234, 0), 0);
    uintptr_t timed = 0;
    EXPECT_EQ(SendMessageTimeout(remote, WM_CLOSE, 0, 0, 0, 500, &timed), 0);

    DWORD recipients = BSM_APPLICATIONS;
    EXPECT_GT(BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, broadcast, 5, 6), 0);
    EXPECT_EQ(peer.ReadLine(), "broadcast 5 6");
    // The broadcast is posted, so the probe sees it only once this thread's queue is pumped.
    MessageQueue::Instance().PumpPending();
    EXPECT_EQ(probe.broadcasts, (std::vector<std::pair<WPARAM, LPARAM>>{{5, 6}}));

    // The return value 1 reports delivery; the peer's own answer, 7, comes back through timed.
    EXPECT_EQ(SendMessageTimeout(remote, peerQuit, 0, 0, 0, 2000, &timed), 1);
    EXPECT_EQ(timed, 7u);
    EXPECT_EQ(peer.ReadLine(), "bye");
    EXPECT_TRUE(peer.Wait(5000));
    MessageQueue::Instance().ResetForTests();
}

}  // namespace
}  // namespace platform::ui
