// The device table for the factory tool: the block itself, and the block as the factory tool
// stand-in (another process) receives it after asking the configurator's window.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_io/DeviceTableExport.h"
#include "ondrel/device_io/DeviceTypeTable.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"

// Checks the exported device table twice: as raw bytes in this process, and as text printed by a
// separate program that asked a window for it. The fixture first points XDG_RUNTIME_DIR at a fresh
// folder, then a test creates its window and starts the program. The test thread must keep
// handling messages while that program runs, because the window answers the request from its
// message handler. A helper thread waits for the exit and wakes the message loop, after which the
// output is read from a pipe.
extern char** environ;

namespace {

using namespace platform::ui;

// Copies the bytes instead of casting the pointer, so no offset needs to be aligned. The value is
// read in the host's byte order, and offset + 4 must stay within the block.
int32_t IntAt(const std::array<uint8_t, kDeviceTableBlockBytes>& block, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, block.data() + offset, sizeof(value));
    return value;
}

TEST(DeviceTableExportTest, BlockHoldsTheHeaderAndOneRowPerDeviceTypeThenZeros) {
    const auto block = BuildDeviceTableBlock();
    EXPECT_EQ(IntAt(block, 0), 2);
    EXPECT_EQ(IntAt(block, 4), 3);
    EXPECT_EQ(IntAt(block, 8), 0);
    EXPECT_EQ(IntAt(block, 12), 2);
    ASSERT_EQ(IntAt(block, 16), 10);
    // Row 1 is the first wired mouse.
    EXPECT_EQ(IntAt(block, 32), 0x320F);
    EXPECT_EQ(IntAt(block, 36), 0x225A);
    EXPECT_EQ(IntAt(block, 40), 2);
    // Rows start at byte 20 and take 12 bytes each (three integers), so row 1 is at 32 and ten
    // rows end at 20 + 10 * 12 = 140. A new device type moves this bound.
    for (size_t i = 140; i < block.size(); ++i) {
        ASSERT_EQ(block[i], 0) << "byte " << i;
    }
}

// The configurator's side: a top-level window that answers the factory tool's request.
class ConfiguratorWnd : public CWindowWnd {
public:
    UINT request = RegisterWindowMessage(kExportDeviceTableMessageName);
    int requests = 0;

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Registration yields 0 on failure, which equals WM_NULL; without the second test the
        // reaper's wake-up message would count as a request.
        if (msg == request && request != 0) {
            ++requests;
            ExportDeviceTable(GetHWND());
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"ConfiguratorTestWnd"; }
};

class FactoryToolTest : public ::testing::Test {
protected:
    FactoryToolTest() {
        // Windows of other tests and programs stay out of sight: a message folder of our own.
        std::string pattern = (std::filesystem::temp_directory_path() / "merrowin-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string has to be writable and holds the real
        // path afterwards.
        if (mkdtemp(pattern.data())) {
            runtime_ = pattern;
            ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        }
    }
    ~FactoryToolTest() override {
        MessageQueue::Instance().ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    // Runs the stand-in against the window titled `title` while this thread handles messages;
    // its exit code and what it printed.
    std::pair<int, std::string> RunFactoryTool(HWND self, const std::string& title) {
        int out[2];
        if (::pipe(out) != 0) {
            return {-1, {}};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child needs only the write end, which is already duplicated onto its standard
        // output.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string path = MERROWIN_STAND_IN;
        char* args[] = {path.data(), const_cast<char*>(title.c_str()), nullptr};
        pid_t pid = -1;
        const bool spawned =
            posix_spawn(&pid, path.c_str(), &actions, nullptr, args, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (!spawned) {
            ::close(out[0]);
            return {-1, {}};
        }
        std::atomic<bool> exited{false};
        int status = 0;
        // waitpid blocks, so it runs off the message thread. The status is stored before the flag
        // is set, and the wake-up comes last so that the loop finds the flag true.
        std::thread reaper([&] {
            ::waitpid(pid, &status, 0);
            exited = true;
            PostMessage(self, WM_NULL, 0, 0);  // wakes the loop below
        });
        MessageQueue::Instance().RunUntil([&] { return exited.load(); });
        // Joining comes before status is read and before the locals captured by reference go away.
        reaper.join();
        std::string text;
        char buffer[512];
        ssize_t got = 0;
        // The read ends at 0 once no write end is open, hence the parent closing its own copy
        // after the spawn. Reading begins only after the exit, so the output has to fit in the
        // pipe's buffer.
        while ((got = ::read(out[0], buffer, sizeof(buffer))) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        ::close(out[0]);
        // A child ended by a signal has no exit code and reports -1, as a failed pipe or spawn
        // does.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    std::string runtime_;
};

TEST_F(FactoryToolTest, TheFactoryToolReceivesTheDeviceTable) {
    ConfiguratorWnd window;
    // The process id keeps the title distinct between test runs going on at once; it is plain
    // ASCII, so widening it character by character is exact.
    const std::string title = "ondrel configurator " + std::to_string(::getpid());
    ASSERT_NE(window.Create(nullptr, std::wstring(title.begin(), title.end()), WS_POPUP, 0),
              nullptr);
    const auto [code, printed] = RunFactoryTool(window.GetHWND(), title);
    EXPECT_EQ(code, 0) << "the stand-in found the block good";
    EXPECT_EQ(window.requests, 1);
    std::ostringstream expected;
    int n = 0;
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        char line[64];
        // Rows are numbered from 0 with four-digit upper-case hex ids, so row 1 reads "row 1 320F
        // 225A 2".
        std::snprintf(line, sizeof(line), "row %d %04X %04X %d\n", n++, row.vid, row.pid, row.kind);
        expected << line;
    }
    EXPECT_EQ(printed, expected.str());
}

// Covers each side without its partner: the export returns false, and the program exits with 2 and
// prints nothing. The window still serves to receive the wake-up message.
TEST_F(FactoryToolTest, WithoutTheFactoryToolNothingIsSent) {
    ConfiguratorWnd window;
    ASSERT_NE(window.Create(nullptr, L"ondrel configurator alone", WS_POPUP, 0), nullptr);
    EXPECT_FALSE(ExportDeviceTable(window.GetHWND()));
    // The stand-in without a configurator to ask says so.
    const auto [code, printed] = RunFactoryTool(window.GetHWND(), "no such window");
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(printed.empty());
}

}  // namespace
