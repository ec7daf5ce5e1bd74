// Update runs started from the dialog in-process: libselvrin.so reaches a CFU target that
// devsim serves on a private socket, while the dialog's own waits run on the virtual clock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "TovelinDialogFixture.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "platform/base/Event.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/WindowApi.h"
#include "tests/devsim/ServedDevsim.h"
#include "tovelin/TovelinTexts.h"
#include "tovelin/UpdateLog.h"

namespace tovelintest {
namespace {

using namespace platform::ui;

// Each test gets its own devsim server and a target that an update can write to. The tests drive
// the dialog through DriveUntil instead of sleeping.
class TovelinRunTest : public TovelinDialogFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(devsim_.IsServing()) << devsim_.Error();
        devsim_.UninstallBackend();
        // The updater library runs inside the test process, so it is pointed at the private socket
        // through this process's own environment; TearDown removes both variables again.
        setenv("HID_BACKEND", "emulator", 1);
        setenv("DEVSIM_SOCKET", devsim_.Socket().c_str(), 1);
        devsim::CfuTargetConfig config;
        // The embedded image is for bank 0, so a target running from bank 1 has something to
        // write. With bank 0 the run would end in a failure result.
        config.bank = 1;
        target_ = std::make_shared<devsim::CfuUpdateTarget>(config);
        ASSERT_NE(devsim_.Host()->Plug(target_), 0u);
    }
    void TearDown() override {
        // A test may have closed the window already, so it is destroyed only while it still
        // exists, and before the dialog object behind it goes.
        if (dialog_ && IsWindow(dialog_->GetHWND())) {
            DestroyWindow(dialog_->GetHWND());
        }
        dialog_.reset();
        unsetenv("HID_BACKEND");
        unsetenv("DEVSIM_SOCKET");
    }

    // Pumps the dialog, and moves the virtual clock on whenever a thread waits on it, until
    // `done`. Returns the virtual milliseconds that passed.
    uint64_t DriveUntil(const std::function<bool()>& done) {
        constexpr uint64_t kStepMs = 250;
        const uint64_t giveUpAt = platform::GetRealClock().NowMs() + 120000;
        // Nothing signals this event, so waiting on it below is a plain 2 ms sleep.
        platform::Event nothing;
        uint64_t advancedMs = 0;
        while (!done()) {
            if (driver_.Pump() > 0) {
                continue;
            }
            // The clock moves only once no message is left to handle, so the returned sum counts
            // time a thread really waited for. A 2-second wait takes eight steps of 250 ms.
            if (clock_.WaiterCount() > 0) {
                clock_.Advance(kStepMs);
                advancedMs += kStepMs;
                continue;
            }
            // The limit is in real time, because work in the library does not move the virtual
            // clock.
            if (platform::GetRealClock().NowMs() > giveUpAt) {
                ADD_FAILURE() << "the run did not end";
                break;
            }
            platform::WaitForAnyEvent({&nothing}, 2, &platform::GetRealClock());
        }
        return advancedMs;
    }
    bool LogHas(const std::wstring& text) { return LogText().find(text) != std::wstring::npos; }

    ServedDevsim devsim_;
    std::shared_ptr<devsim::CfuUpdateTarget> target_;
};

TEST_F(TovelinRunTest, ASecondStartDuringARunAddsNothingAndTheRunEndsAfterItsPause) {
    tovelin::CTovelinDlg& dialog = Open({});

    ASSERT_TRUE(driver_.Click(Find(L"start_btn")));
    ASSERT_TRUE(dialog.IsRunning());
    // The second click comes while the first run is active; the log must still hold the one
    // opening line.
    ASSERT_TRUE(driver_.Click(Find(L"start_btn")));
    EXPECT_EQ(LogText(), L"准备升级\n");

    const uint64_t untilSuccessMs = DriveUntil([&] { return LogHas(L"升级成功！\n"); });
    EXPECT_GE(untilSuccessMs, 2000u) << "the success line follows a 2-second wait";
    EXPECT_TRUE(dialog.IsRunning());
    const uint64_t pauseMs = DriveUntil([&] { return dialog.LastRunOutcome().has_value(); });

    // The run counts as ended only after the pause that follows the success line, which is at
    // least 40 clock steps.
    EXPECT_GE(pauseMs, 10000u);
    EXPECT_EQ(dialog.LastRunOutcome(), 0);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(LogText(), L"准备升级\n升级中...\n升级成功！\n");
    const auto& runs = dialog.Log()->GetRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, tovelin::LogDisplayColour(tovelin::kLogBlack));
    EXPECT_EQ(runs[1].color, tovelin::LogDisplayColour(tovelin::kLogOrange));
    EXPECT_EQ(runs[2].color, tovelin::LogDisplayColour(tovelin::kLogGreen));
    EXPECT_EQ(target_->OffersSeen(), 1) << "one run only";
    EXPECT_EQ(target_->FirmwareVersion(), 0x01020000u);
}

TEST_F(TovelinRunTest, ClosingDuringARunLetsTheWriteFinishThenCloses) {
    tovelin::CTovelinDlg& dialog = Open({});
    // The handle is copied now because the test asks about the window after it has been destroyed.
    const HWND window = dialog;
    ASSERT_TRUE(driver_.Click(Find(L"start_btn")));

    // Escape closes as the dialog's Cancel does.
    ASSERT_TRUE(driver_.PressKey(dialog.GetPaintManager(), VK_ESCAPE));

    ASSERT_TRUE(IsWindow(window)) << "the close waits for the run";
    EXPECT_TRUE(LogHas(tovelin::TovelinText("tovelin_close_after_run")));
    const uint64_t waitedMs = DriveUntil([&] { return !IsWindow(window); });

    // Zero means that the window went without a single clock step, while the packet count below
    // shows that the whole image was still written.
    EXPECT_EQ(waitedMs, 0u) << "the waits after the write are cut short";
    EXPECT_EQ(dialog.LastRunOutcome(), 0);
    EXPECT_EQ(target_->ContentPacketsSeen(), 3527);
    EXPECT_EQ(target_->FirmwareVersion(), 0x01020000u);
}

}  // namespace
}  // namespace tovelintest
