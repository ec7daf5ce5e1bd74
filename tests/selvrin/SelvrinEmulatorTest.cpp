// libselvrin.so as the updater uses it, reaching a CFU target that the devsim server hosts on a
// private socket, through HID_BACKEND=emulator: the library's own HID layer, nothing shared
// with the test but the socket.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "CfuTestFiles.h"
#include "CfuUpdaterSteps.h"
#include "Selvrin.h"
#include "devsim/DeviceHost.h"
#include "devsim/SocketServer.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace {

// The callback receives no pointer of the test's own, so the percentages are gathered at file
// scope and read once the update is over.
std::vector<int> g_percents;
void OnStatus(int, CfuUpdateStatus status) {
    g_percents.push_back(status.percent);
}

}  // namespace

TEST(SelvrinOverTheEmulator, AnUpdateThroughTheSharedLibraryReachesTheDevsimTarget) {
    cfutest::TempFolder folder;
    auto host = std::make_shared<devsim::DeviceHost>();
    auto target = std::make_shared<devsim::CfuUpdateTarget>(devsim::CfuTargetConfig{});
    ASSERT_NE(host->Plug(target), 0u);
    devsim::SocketServer server(host);
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path() / "devsim.sock", error)) << error;
    // Both variables are set once the server has started and before the first library call, so
    // they are in place whenever the library looks them up.
    setenv("HID_BACKEND", "emulator", 1);
    setenv("DEVSIM_SOCKET", (folder.Path() / "devsim.sock").c_str(), 1);

    ZTQCFUInit(4096);
    const std::u16string path = cfutest::FindUpdaterPath();
    ASSERT_FALSE(path.empty());
    ZTQCFUSetDeviceConfig(cfutest::UpdaterConstraint(), 1);
    ZTQCFUSetUpdateConfig({1, 0, 0, 0});
    // Images are accepted between Start and Stop: the offer and its payload go in as one pair, and
    // the list is closed before the update starts.
    ASSERT_EQ(ZTQCFUAddImageStart(), 0);
    ASSERT_EQ(ZTQCFUAddImage(folder.Write("o", cfutest::MakeOffer(0x01020000, 1)).c_str(),
                             folder.Write("p", cfutest::MakePayload(200)).c_str()),
              0);
    ASSERT_EQ(ZTQCFUAddImageStop(), 0);
    int handle = -1;
    ASSERT_EQ(ZTQCFUOpenEndPoint(path.c_str(), &handle), 0);
    uint8_t description[7 * 145] = {};
    EXPECT_EQ(ZTQCFUGetDeivceDescription(handle, description), 0);
    EXPECT_EQ(description[1], 1);  // one component
    EXPECT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &OnStatus), 0);

    // Nothing below waits for progress, so the test counts on the update having run to its end
    // when this call returns.
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_OK);

    // Teardown runs in reverse: the callback goes while the handle is still open, the handle
    // before the library is shut down, and the server last.
    EXPECT_EQ(ZTQCFUUnRegisterUpdateStatusCallback(handle), 0);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
    ZTQCFUDeInit();
    EXPECT_EQ(target->FirmwareVersion(), 0x01020000u);
    ASSERT_FALSE(g_percents.empty());
    // Just the first and last percentages are pinned; the steps between them may change without
    // breaking the test.
    EXPECT_EQ(g_percents.front(), 6);
    EXPECT_EQ(g_percents.back(), 100);
    server.Stop();
}
