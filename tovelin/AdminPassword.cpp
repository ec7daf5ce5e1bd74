/*
 * Runs the password dialog, which ends with IDOK only if the typed text hashes to the digest given
 * at construction. The OK button and the return key both lead to OnBnClickedOk, while cancel
 * closes with IDCANCEL. A mismatch shows a message and leaves the dialog open for another try.
 */
#include "tovelin/AdminPassword.h"

#include <algorithm>

#include "platform/base/Utf.h"
#include "platform/ui/MessageBoxHost.h"
#include "tovelin/AdminDigest.h"
#include "tovelin/DialogUnits.h"
#include "tovelin/EmbeddedResources.h"

namespace tovelin {

using namespace platform::ui;

namespace {
constexpr int kCaptionHeightPx = 40;
constexpr int kDialogFontPoints = 8;
constexpr size_t kMaxPasswordChars = 20;

// Overwrites the characters first, since clear() alone need not erase them from the buffer.
template <typename Text>
void Wipe(Text& text) {
    std::fill(text.begin(), text.end(), typename Text::value_type{});
    text.clear();
}
}  // namespace

CAdminPassword::CAdminPassword(std::string digest) : m_digest(std::move(digest)) {}

CAdminPassword::~CAdminPassword() {
    Wipe(m_digest);
}

std::wstring CAdminPassword::GetSkinFile() {
    return ConvertDialogUnitLayout(
        platform::WideFromUtf8(EmbeddedText(kLayoutResourceType, kPasswordDialogLayoutId)),
        BaseUnitsForPointSize(kDialogFontPoints), kCaptionHeightPx);
}

void CAdminPassword::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"ok_btn") {
            OnBnClickedOk();
            return;
        }
        if (name == L"cancel_btn") {
            Close(IDCANCEL);
            return;
        }
    }
    if (msg.sType == L"return") {
        OnBnClickedOk();
        return;
    }
    WindowImplBase::Notify(msg);
}

void CAdminPassword::OnBnClickedOk() {
    CControlUI* edit = m_pm.FindControl(L"password_edit");
    std::wstring typed = edit ? edit->GetText() : std::wstring();
    // Longer input is cut, not refused: of 25 characters, the first 20 are hashed.
    if (typed.size() > kMaxPasswordChars) {
        typed.resize(kMaxPasswordChars);
    }
    // The hash covers the UTF-8 bytes, so the stored digest must be made from the same encoding.
    std::string bytes = platform::Utf8FromWide(typed);
    std::string digest = MD5HexString(bytes);
    Wipe(typed);
    Wipe(bytes);
    const bool matches = DigestsEqual(digest, m_digest);
    Wipe(digest);
    if (matches) {
        Close(IDOK);
        return;
    }
    MessageBox(m_hWnd, L"您输入的密码不正确！", L"Tovelin", MB_OK);
}

}  // namespace tovelin
