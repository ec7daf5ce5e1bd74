/*
 * Builds the about box from an embedded layout and closes it with IDOK when OK is clicked.
 * GetSkinFile turns the dialog-unit layout into the skin text, and InitWindow then fills in the
 * description line.
 */
#include "tovelin/AboutDlg.h"

#include "platform/base/Utf.h"
#include "tovelin/DialogUnits.h"
#include "tovelin/EmbeddedResources.h"
#include "tovelin/TovelinTexts.h"

namespace tovelin {

using namespace platform::ui;

namespace {
constexpr int kCaptionHeightPx = 40;
constexpr int kDialogFontPoints = 8;
}  // namespace

std::wstring CAboutDlg::GetSkinFile() {
    return ConvertDialogUnitLayout(
        platform::WideFromUtf8(EmbeddedText(kLayoutResourceType, kAboutDialogLayoutId)),
        BaseUnitsForPointSize(kDialogFontPoints), kCaptionHeightPx);
}

void CAboutDlg::InitWindow() {
    if (CControlUI* line = m_pm.FindControl(L"about_line2")) {
        line->SetText(TovelinText("tovelin_about_line2"));
    }
}

void CAboutDlg::Notify(TNotifyUI& msg) {
    // A handled click returns here, so the base class sees only the other notifications.
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"ok_btn") {
        Close(IDOK);
        return;
    }
    WindowImplBase::Notify(msg);
}

}  // namespace tovelin
