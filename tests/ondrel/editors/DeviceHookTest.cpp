// The key-capture hook on the headless capture source, with the mouse-hook stand-in.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <vector>

#include "HookReceiverWindow.h"
#include "ondrel/editors/CDeviceHook.h"
#include "platform/input/Capture.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/WindowApi.h"
#include "stand_ins/klystan/Klystan.h"
#include "tests/platform/base/TestFolder.h"

namespace {

using namespace platform::ui;
using platform::input::GetHeadlessCaptureSource;
using platform::input::HeadlessCaptureSource;
using platform::input::KeyHookRecord;
using platform::input::MouseHookRecord;

using Received = HookReceived;

// Injected input is delivered within the call itself, so these tests check the received messages
// at once and need no waiting loop.
class DeviceHookTest : public ::testing::Test {
protected:
    DeviceHookTest() : runtime_("XDG_RUNTIME_DIR", folder_.Path().c_str()) {
        target_.watched = {CDeviceHook::MessageForMode(1), CDeviceHook::MessageForMode(4),
                           CDeviceHook::MessageForMode(8), klystan::MessageForMode(4)};
        target_.Create(nullptr, L"target", WS_POPUP, 0);
    }
    ~DeviceHookTest() override {
        // The hook is released before its target window closes, so every test leaves the capture
        // source free for the next one.
        hook_.Unhook();
        target_.Close();
    }
    HeadlessCaptureSource& Source() { return GetHeadlessCaptureSource(); }

    // Members are initialised in the order declared, and the environment setting takes its value
    // from the folder's path, so the folder has to come first.
    TestFolder folder_;
    ScopedEnvironment runtime_;
    HookReceiverWindow target_{L"HookTarget"};
    CDeviceHook hook_;
};

TEST_F(DeviceHookTest, ACapturedKeyArrivesAsTheModesMessageAndReachesNoProgram) {
    ASSERT_NE(target_.GetHWND(), nullptr);
    ASSERT_EQ(hook_.SetHook(0, 1, target_, true, true), 1);
    // Only the growth of this list is checked, as the capture source is not created by the fixture
    // and may already hold keys from earlier tests.
    const size_t reachedBefore = Source().KeysReachingPrograms().size();
    // The result tells whether the key went on to programs, so false means that the hook swallowed
    // it.
    EXPECT_FALSE(Source().InjectKey(KEY_A, true));
    ASSERT_EQ(target_.received.size(), 1u);
    EXPECT_EQ(target_.received[0].msg, CDeviceHook::MessageForMode(1));
    EXPECT_EQ(target_.received[0].wParam, 0x100u);
    EXPECT_EQ(target_.received[0].key.vkCode, 0x41u);
    EXPECT_EQ(target_.received[0].key.scanCode, 0x1Eu);
    EXPECT_EQ(Source().KeysReachingPrograms().size(), reachedBefore);

    // Lock keys are reported and still reach programs.
    EXPECT_TRUE(Source().InjectKey(KEY_CAPSLOCK, true));
    EXPECT_TRUE(Source().InjectKey(KEY_NUMLOCK, true));
    EXPECT_EQ(target_.received.size(), 3u);

    // After the hook is off keys reach programs again and nothing is sent.
    EXPECT_EQ(hook_.Unhook(), 1);
    EXPECT_TRUE(Source().InjectKey(KEY_A, false));
    EXPECT_EQ(target_.received.size(), 3u);
}

TEST_F(DeviceHookTest, ASecondSetHookReplacesTheModeAndAModeWithoutMessageStillSwallows) {
    ASSERT_EQ(hook_.SetHook(0, 4, target_, true, false), 1);
    Source().InjectKey(KEY_B, true);
    // There is no Unhook in between: the press is reported under mode 4 and the release under mode
    // 8, to the same window.
    ASSERT_EQ(hook_.SetHook(0, 8, target_, true, false), 1);
    Source().InjectKey(KEY_B, false);
    ASSERT_EQ(target_.received.size(), 2u);
    EXPECT_EQ(target_.received[0].msg, CDeviceHook::MessageForMode(4));
    EXPECT_EQ(target_.received[1].msg, CDeviceHook::MessageForMode(8));

    // Mode 0x40 has no message to send, so the count stays at 2, yet the key is still kept from
    // programs.
    ASSERT_EQ(hook_.SetHook(0, 0x40, target_, true, false), 1);
    EXPECT_FALSE(Source().InjectKey(KEY_C, true));
    EXPECT_EQ(target_.received.size(), 2u);
}

TEST_F(DeviceHookTest, AFailedKeyCaptureKeepsThePreviousWindowAndModeAndAsksNoMouseHook) {
    ASSERT_EQ(hook_.SetHook(0, 4, target_, true, false), 1);
    Source().FailNextStart();
    // This made-up handle belongs to no window. It is only compared, to show that a failed call
    // does not store it.
    HWND other = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(hook_.SetHook(0, 8, other, true, true), 0);
    // Mode and window are read through the class, not through hook_, and still hold the values of
    // the first call. The capture itself is off afterwards, so a failed replacement does not bring
    // the earlier one back.
    EXPECT_EQ(CDeviceHook::Mode(), 4u);
    EXPECT_EQ(CDeviceHook::Window(), target_.GetHWND());
    EXPECT_FALSE(klystan::IsInstalled(other));
    EXPECT_FALSE(CDeviceHook::IsKeyboardHookOn());
}

TEST_F(DeviceHookTest, MouseButtonsArriveThroughTheMouseHookLibraryUntilUnhook) {
    ASSERT_EQ(hook_.SetHook(0, 4, target_, true, true), 1);
    EXPECT_TRUE(klystan::IsInstalled(target_));
    // Button 8 is the back button, reported as number 1 in the upper half of mouseData, with the
    // position passed through unchanged.
    Source().InjectButton(8, true, 40, 50);
    ASSERT_EQ(target_.received.size(), 1u);
    EXPECT_EQ(target_.received[0].msg, klystan::MessageForMode(4));
    EXPECT_EQ(target_.received[0].wParam, 0x20Bu);
    EXPECT_EQ(target_.received[0].mouse.x, 40);
    EXPECT_EQ(target_.received[0].mouse.mouseData >> 16, 1u);
    EXPECT_EQ(hook_.Unhook(), 1);
    EXPECT_FALSE(klystan::IsInstalled(target_));
    Source().InjectButton(8, false, 40, 50);
    EXPECT_EQ(target_.received.size(), 1u);
    // Unhook with nothing on returns 0 and still releases the mouse side.
    InstallHook(target_, 4);
    EXPECT_EQ(hook_.Unhook(), 0);
    EXPECT_FALSE(klystan::IsInstalled(target_));
}

TEST_F(DeviceHookTest, TheDestructorReleasesTheCapture) {
    {
        CDeviceHook scoped;
        // The fixture's own hook_ stays unused here, so the released capture can only be the work
        // of the destructor.
        ASSERT_EQ(scoped.SetHook(0, 1, target_, true, true), 1);
    }
    EXPECT_FALSE(Source().CapturingKeys());
    EXPECT_FALSE(klystan::IsInstalled(target_));
}

}  // namespace
