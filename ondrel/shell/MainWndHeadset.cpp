// Forwarders of the headset's audio panels: each applies one user action on the equaliser,
// microphone or voice-changer panel to the current device when it is a headset page; the page
// writes the audio library's property, its settings, the profile section and the file.
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "ondrel/shell/MainWnd.h"

namespace {

constexpr int kKindHeadset = 7;

}  // namespace

CTessaronHS6533Device* CMainWnd::GetCurrentHeadset() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device || device->GetKind() != kKindHeadset) {
        return nullptr;
    }
    return dynamic_cast<CTessaronHS6533Device*>(device);
}

void CMainWnd::ToggleMagicVoice() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SetMagicVoiceEnabled();
    }
}

void CMainWnd::SelectMagicVoice(int n) {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SetMagicVoiceType(n);
    }
}

void CMainWnd::ToggleMicMute() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->ToggleMicMute();
    }
}

void CMainWnd::SetMicVolume() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SetMicVolume();
    }
}

void CMainWnd::ToggleMicMonitor() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->ToggleMicMonitorMute();
    }
}

void CMainWnd::SetMicMonitorVolume() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SetMicMonitorVolume();
    }
}

void CMainWnd::SetEqBand(int band) {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SetEqBand(band);
    }
}

void CMainWnd::SelectEqPreset(int n) {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->SelectEqPreset(n);
    }
}

void CMainWnd::ApplyCustomEq() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->ApplyCustomEq();
    }
}

void CMainWnd::SaveCustomEq() {
    CTessaronHS6533Device* headset = GetCurrentHeadset();
    if (headset && headset->SaveCustomEq() == 0) {
        NoticeText(L"message_text_5", false);
    }
}

void CMainWnd::DeleteCustomEq() {
    if (CTessaronHS6533Device* headset = GetCurrentHeadset()) {
        headset->DeleteCustomEq();
    }
}
