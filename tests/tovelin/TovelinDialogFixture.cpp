/*
 * Puts the process into a state where the dialog can run without a screen, and takes that state
 * down again. The constructor redirects the temporary folder, fixes the DPI and installs the
 * scripted hosts before a test calls Open, which creates the window. Find and LogText dereference
 * the dialog, so they need Open first. The destructor destroys the window while the hosts are
 * still installed.
 */
#include "TovelinDialogFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/ui/CRichEditUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"

namespace tovelintest {

using namespace platform::ui;

TovelinDialogFixture::TovelinDialogFixture() {
    if (const char* tmpdir = getenv("TMPDIR")) {
        savedTmpdir_ = tmpdir;
    }
    // The scratch folder is a member, so it was already created under the former TMPDIR; only what
    // runs from here on sees the new one.
    setenv("TMPDIR", scratch_.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", scratch_.Path().c_str(), 1);
    CPaintManagerUI::SetAllDPI(96);
    SetMessageBoxHost(&boxes_);
    SetFileDialogHost(&files_);
}

TovelinDialogFixture::~TovelinDialogFixture() {
    // An idle handler can refer to objects of the finished test, so it goes before the Pump below
    // could call it.
    MessageQueue::Instance().SetIdleHandler(nullptr);
    if (dialog_ && IsWindow(dialog_->GetHWND())) {
        DestroyWindow(dialog_->GetHWND());
    }
    dialog_.reset();
    driver_.Pump();
    SetMessageBoxHost(nullptr);
    SetFileDialogHost(nullptr);
    if (savedTmpdir_.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    }
}

tovelin::CTovelinDlg& TovelinDialogFixture::Open(tovelin::TovelinDlgOptions options) {
    dialog_ = std::make_unique<tovelin::CTovelinDlg>(std::move(options));
    dialog_->Create(nullptr, L"tsnTovelin", WS_POPUP | WS_VISIBLE, 0);
    driver_.Pump();
    return *dialog_;
}

CControlUI* TovelinDialogFixture::Find(const wchar_t* name) {
    return dialog_->GetPaintManager().FindControl(name);
}

WindowImplBase* TovelinDialogFixture::OpenWindow(const wchar_t* className) {
    const HWND hwnd = FindWindowLocal(className, nullptr);
    // The cast gives null for a window of another type, as for one that is not found.
    return hwnd ? dynamic_cast<WindowImplBase*>(WindowTable::Instance().Find(hwnd)) : nullptr;
}

// For user id 1000 this is "ondrel-1000". The tests look here for the files the dialog writes, so
// the name must match the dialog's own.
std::filesystem::path TovelinDialogFixture::PrivateFolder() const {
    return scratch_.Path() / ("ondrel-" + std::to_string(getuid()));
}

tovelin::AdminDigestSource TovelinDialogFixture::DigestSource(const std::string& digest) {
    const std::filesystem::path file = scratch_.Path() / "admin.md5";
    std::ofstream(file) << digest << "\n";
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    tovelin::AdminDigestSource source;
    // The absent file comes first, so the loader has to pass over it to reach the real one.
    source.candidates = {scratch_.Path() / "missing.md5", file};
    source.trustedOwner = getuid();
    return source;
}

std::wstring TovelinDialogFixture::LogText() {
    CRichEditUI* log = dialog_->Log();
    return log ? log->GetText() : std::wstring();
}

}  // namespace tovelintest
