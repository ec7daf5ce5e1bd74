// Music-reactive lighting on the main window: the audio-style file, the link to the audio
// companion (a window of another program that captures the sound, sends spectrum and level
// frames and takes the selected style's colour levels), and the frames handed to the pages.
#include <cstdio>

#include "ondrel/device_io/DeviceSlotVector.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/MusicWnd.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "ondrel/shell/SubWindowOpeners.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// Moves audio data in two directions around one in-memory styles document, m_audioDocument. Styles
// come from the user's file or the default copy, are decoded into m_audioStyles, and go to the
// companion as a block when they are loaded or accepted in the music window. In the other
// direction, spectrum and level frames held in members are passed to the keyboard and mouse pages.
// Sends to the companion look its window up first and wait for a limited time, so the main window
// still works when the companion is absent or hangs.
constexpr const wchar_t* kAudioFileName = L"AudioFile.json";
// The companion's window: class and title are the application name with these endings.
constexpr const wchar_t* kCompanionClassSuffix = L"AudioRecord";
constexpr const wchar_t* kCompanionTitleSuffix = L"AUDIORECORD";
// Copy-data kind of the style block the companion takes.
constexpr uintptr_t kCopyDataAudioStyle = 10;
// Commands to the companion (wParam of WM_AUDIO_RECORD_CMD_MSG).
constexpr WPARAM kCompanionStopCommands[] = {2, 4, 5};
constexpr WPARAM kCompanionRedCommand = 6;  // then 7 green, 8 blue

// Each device type has two kind codes, and ProcessAudioSpectrum treats both codes of a pair alike.
constexpr int kKindKeyboard = 1;
constexpr int kKindKeyboardInput = 9;
constexpr int kKindMouse = 2;
constexpr int kKindMouseInput = 6;

constexpr DWORD kSubWindowStyle = 0x90000000;  // popup, visible
constexpr DWORD kSubWindowExStyle = 0x80;      // tool window
constexpr int kMusicWidth = 369;
constexpr int kMusicHeight = 276;

}  // namespace

// The file path is set before the content is judged, so later saves go to the user's file even
// when the styles in use come from the default copy.
void CMainWnd::LoadAudioStyles() {
    CJsonFile json;
    const std::wstring userPath = GetUserDataFolder() + kAudioFileName;
    const Json::Value user = json.ReadJsonFile(userPath);
    SetAudioFilePath(userPath);
    if (IsAudioStyleDocument(user)) {
        m_audioDocument = user["Device"];
    } else {
        const Json::Value defaults = json.ReadJsonFile(GetDefaultDataFolder() + kAudioFileName);
        // The raw text separates the two reasons for landing here: empty means there is nothing to
        // lose and the default may be written, while any text means the user has a file that must
        // not be overwritten.
        if (json.ReadWholeFile(userPath).empty()) {
            // No file yet (or an empty one): the user's copy starts from the default.
            if (!defaults.isNull()) {
                (void)json.WriteJsonFile(userPath, defaults);
            }
        } else {
            // A file we cannot read is kept as it is until the styles are next saved.
            platform::DebugOutput("AudioFile.json: unreadable, the default styles are used");
        }
        // If the default has no "Device" member either, the document becomes null and
        // ReadAudioStyleSetFrom has to work from that.
        m_audioDocument = defaults.isObject() && defaults.isMember("Device") ? defaults["Device"]
                                                                             : Json::Value();
    }
    // This must come after the document is chosen, because the set sent is decoded from
    // m_audioDocument.
    SendAudioStyle(ReadAudioStyleSet());
}

AudioStyleSet CMainWnd::ReadAudioStyleSet() {
    m_audioStyles = ReadAudioStyleSetFrom(m_audioDocument);
    return m_audioStyles;
}

// Changes memory only, keeping the decoded set and the document in step; SaveAudioDocument has to
// follow for the change to reach the disk.
void CMainWnd::WriteAudioStyleSet(AudioStyleSet set) {
    m_audioStyles = set;
    WriteAudioStyleSetTo(set, m_audioDocument);
}

// Writes to m_sAudioFilePath, so a path must have been set before, as LoadAudioStyles does.
void CMainWnd::ResetAudioStyleSet() {
    CJsonFile json;
    const Json::Value defaults = json.ReadJsonFile(GetDefaultDataFolder() + kAudioFileName);
    if (defaults.isNull()) {
        // Without a default copy there is nothing to reset to; the user's file stays.
        platform::DebugOutput("AudioFile.json: no default copy to reset to");
        return;
    }
    (void)json.WriteJsonFile(m_sAudioFilePath, defaults);
    m_audioDocument = defaults.isObject() && defaults.isMember("Device") ? defaults["Device"]
                                                                         : Json::Value();
    ReadAudioStyleSet();
}

// An empty path is ignored and the previous one stays in force.
void CMainWnd::SetAudioFilePath(const std::wstring& path) {
    if (!path.empty()) {
        m_sAudioFilePath = path;
    }
}

// The leading :: picks the free function of the same name; without it the name would resolve to
// this member, which takes no arguments.
void CMainWnd::SaveAudioDocument() {
    (void)::SaveAudioDocument(m_sAudioFilePath, m_audioDocument);
}

// Looks the window up anew on each call, since the other program can start or exit at any time and
// an old handle would go stale. The senders use m_hAudioCompanion right after a successful call.
HWND CMainWnd::FindAudioCompanion() {
    const std::wstring name = kApplicationName;
    m_hAudioCompanion = FindWindow((name + kCompanionClassSuffix).c_str(),
                                   (name + kCompanionTitleSuffix).c_str());
    return m_hAudioCompanion;
}

void CMainWnd::SendAudioStyle(AudioStyleSet set) {
    if (!FindAudioCompanion()) {
        return;
    }
    // The block lives on the stack, which suffices because the send is synchronous and the data is
    // needed only during the call.
    AudioStyleBlock block = MakeAudioStyleBlock(set);
    COPYDATASTRUCT data;
    data.dwData = kCopyDataAudioStyle;
    data.cbData = sizeof(block);
    data.lpData = &block;
    uintptr_t result = 0;
    (void)SendMessageTimeout(m_hAudioCompanion, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                             reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kCompanionWaitMs, &result);
    platform::DebugOutput("2222222222");
}

void CMainWnd::StopAudioCompanion() {
    // Message number 0 is WM_NULL, which could not carry a command, so nothing is sent then.
    if (!FindAudioCompanion() || WM_AUDIO_RECORD_CMD_MSG == 0) {
        return;
    }
    // Each command has its own timeout, so a hung companion can hold this thread for up to three
    // times kCompanionWaitMs.
    for (WPARAM command : kCompanionStopCommands) {
        uintptr_t result = 0;
        (void)SendMessageTimeout(m_hAudioCompanion, WM_AUDIO_RECORD_CMD_MSG, command, 0, SMTO_BLOCK,
                                 kCompanionWaitMs, &result);
    }
}

// With component 2 and the slider at 128, the companion gets command 8 with 128 as lParam, and the
// label reads "B 128".
void CMainWnd::SendCompanionColour(CControlUI* sender, int component) {
    auto* slider = sender ? static_cast<CSliderUI*>(sender->GetInterface(DUI_CTR_SLIDER)) : nullptr;
    // The range check protects the label and letter arrays as well as the command number:
    // component 3 would index past both and send command 9.
    if (!slider || component < 0 || component > 2) {
        return;
    }
    const int value = slider->GetValue();
    // Only the send depends on the companion; the label below is updated either way.
    if (FindAudioCompanion() && WM_AUDIO_RECORD_CMD_MSG != 0) {
        uintptr_t result = 0;
        (void)SendMessageTimeout(m_hAudioCompanion, WM_AUDIO_RECORD_CMD_MSG,
                                 kCompanionRedCommand + static_cast<WPARAM>(component),
                                 static_cast<LPARAM>(value), SMTO_BLOCK, kCompanionWaitMs, &result);
    }
    // The label beside the slider: the one of the same panel when the slider sits in a page.
    static constexpr const wchar_t* kLabels[] = {L"R_light_label", L"G_light_label", L"B_light_label"};
    static constexpr const wchar_t* kLetters[] = {L"R", L"G", L"B"};
    CControlUI* label = nullptr;
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        label = m_pm.FindSubControlByName(device, kLabels[component]);
    }
    if (!label) {
        label = m_pm.FindControl(kLabels[component]);
    }
    if (label) {
        label->SetText(std::wstring(kLetters[component]) + L" " + std::to_wstring(value));
    }
}

// The frame is started once, before the slots are walked. A fold is asked for per matching slot,
// and its result decides whether the first device of that type gets the output.
void CMainWnd::ProcessAudioSpectrum() {
    m_audioReducer.BeginFrame(m_spectrum);
    if (!m_slots) {
        return;
    }
    for (size_t index = 0; index < m_slots->Size(); ++index) {
        const DeviceSlot slot = m_slots->Get(index);
        if (slot.present != 1) {
            continue;
        }
        if (slot.kind == kKindKeyboard || slot.kind == kKindKeyboardInput) {
            if (m_audioReducer.FoldKeyboard()) {
                const std::vector<CTessaronUSBDevice*> keyboards = KeyboardDevices();
                if (!keyboards.empty()) {
                    keyboards.front()->OnAudioSpectrum(m_audioReducer.Output().data(),
                                                       AudioSpectrumReducer::kSpectrumCount);
                }
            }
        } else if (slot.kind == kKindMouse || slot.kind == kKindMouseInput) {
            if (m_audioReducer.FoldMouse()) {
                const std::vector<CTessaronUSBDevice*> mice = MouseDevices();
                if (!mice.empty()) {
                    // Held in a named local so the pointer passed on stays valid for the whole
                    // call.
                    const AudioSpectrumReducer::Spectrum shifted = m_audioReducer.OutputShiftedByOne();
                    mice.front()->OnAudioSpectrum(shifted.data(), AudioSpectrumReducer::kSpectrumCount);
                }
            }
        }
    }
}

// Levels go unreduced to the first keyboard alone; with no keyboard the frame is dropped.
void CMainWnd::ProcessAudioLevels() {
    const std::vector<CTessaronUSBDevice*> keyboards = KeyboardDevices();
    if (!keyboards.empty()) {
        keyboards.front()->OnAudioLevels(m_levels.data(), kAudioLevelCount);
    }
}

void CMainWnd::OpenMusicWindow() {
    if (m_hMusicWnd) {
        return;
    }
    MusicWnd window;
    window.Create(m_hWnd, L"  ", kSubWindowStyle, kSubWindowExStyle, 0, 0, kMusicWidth, kMusicHeight);
    window.SetDpi(GetDpi());
    const AudioStyleSet set = ReadAudioStyleSet();
    // Stored before ShowModal, whose message loop can dispatch another open request; the check at
    // the top then turns it away.
    m_hMusicWnd = window.GetHWND();
    window.SetStyleSet(set);
    window.CenterWindow();
    // Any result other than 1 leaves the styles, the document and the file as they were.
    if (window.ShowModal() == 1) {
        const AudioStyleSet edited = window.GetStyleSet();
        SendAudioStyle(edited);
        // Must precede the save, which writes m_audioDocument and would otherwise store the old
        // styles.
        WriteAudioStyleSet(edited);
        SaveAudioDocument();
    }
    // Cleared on both outcomes, or the window could not be opened again.
    m_hMusicWnd = nullptr;
}
