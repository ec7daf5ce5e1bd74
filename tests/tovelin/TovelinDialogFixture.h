#pragma once
// The updater's dialog in-process and headless: the virtual clock, scripted message boxes and
// file dialogs, the private temporary folder under a scratch folder, and helpers that reach
// the modal windows it opens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TovelinProcess.h"
#include "platform/base/Clock.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScriptedFileDialogHost.h"
#include "platform/ui/ScriptedMessageBoxHost.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "tovelin/TovelinDlg.h"

namespace tovelintest {

class TovelinDialogFixture : public ::testing::Test {
protected:
    TovelinDialogFixture();
    ~TovelinDialogFixture() override;

    // Opens the main dialog (visible, pumped once) with these options.
    tovelin::CTovelinDlg& Open(tovelin::TovelinDlgOptions options);
    platform::ui::CControlUI* Find(const wchar_t* name);
    // A window of this process by class, with its paint manager; null when none is open.
    static platform::ui::WindowImplBase* OpenWindow(const wchar_t* className);
    std::filesystem::path PrivateFolder() const;
    // A digest source holding `digest` in a file of the scratch folder owned by this user.
    tovelin::AdminDigestSource DigestSource(const std::string& digest);
    std::wstring LogText();

    ScratchFolder scratch_;
    platform::VirtualClock clock_{1000};
    platform::ScopedClockOverride clockOverride_{clock_};
    platform::ui::UiTestDriver driver_{clock_};
    platform::ui::ScriptedMessageBoxHost boxes_;
    platform::ui::ScriptedFileDialogHost files_;
    std::unique_ptr<tovelin::CTovelinDlg> dialog_;
    std::string savedTmpdir_;
};

}  // namespace tovelintest
