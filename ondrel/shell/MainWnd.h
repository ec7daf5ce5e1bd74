#pragma once
// CMainWnd: the configurator's one top-level window and the owner of everything that lives as
// long as the program: the device bar and device pages built from its layout, the device lists,
// the worker-thread slots, the tray icon, the language and the display scaling.
//
// Its work is split by concern over several files:
//   MainWnd.cpp          construction, layouts' custom controls, initialisation, stop, destruction
//   MainWndLanguage.cpp  language choice (the settings store holds the registry's value), fonts
//   MainWndDisplay.cpp   DPI from the monitor, show/raise, tray menu and its placement
//   MainWndDispatch.cpp  window messages and the window's timers
//   MainWndNotify.cpp    control notifications by type and control name
//   MainWndForward.cpp   forwarders from page controls to the current device
// Other members (profile and macro commands, sub-window openers, key commands, the device
// manager) live in files of their own and are declared here.
//
// Threads: UI thread only, except that the worker threads it starts reach it by messages.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/device_io/CSyncLightThread.h"
#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/editors/KeyAssignment.h"
#include "ondrel/editors/CDeviceHook.h"
#include "ondrel/shell/AudioStyles.h"
#include "ondrel/shell/ShellMessages.h"
#include "ondrel/shell/CSetWnd.h"
#include "ondrel/shell/MacroCommands.h"
#include "ondrel/shell/ProfileCommands.h"
#include "ondrel/shell/SkinObserver.h"
#include "platform/base/Event.h"
#include "platform/ui/CMenuWnd.h"
#include "platform/ui/CTrayIcon.h"
#include "platform/ui/WindowImplBase.h"

class CDeviceManager;
class CShootControlUI;
class CTessaronMouseDevice;
class CTessaronKeyboardDevice;
class CTessaronHS6533Device;
struct MouseSystemSettings;
struct KeyboardSystemSettings;
class CTessaronUSBDevice;
class CMpDevicePowerUI;
class DeviceSlotVector;
class DeviceCaptureThread;
class CLightControlUI;
class CMacroControlUI;
class CKeySetControlUI;
class CDeviceProfileUI;

namespace platform::ui {
class COptionUI;
class CControlUI;
}  // namespace platform::ui

// The virtual notification receiver "mainpage": every notification routed to it is dropped.
class CMainPage : public platform::ui::CNotifyPump {
public:
    CMainPage();
    void SetPaintMgr(platform::ui::CPaintManagerUI* manager) { m_pm = manager; }

private:
    platform::ui::CPaintManagerUI* m_pm = nullptr;
};

// What the window needs from its surroundings; main() fills it for the desktop, tests for a
// headless run. Defaults: the headless screen, no worker threads.
struct MainWndEnvironment {
    // The monitor rectangle and work area under a window (screen pixels).
    std::function<platform::ui::RECT(platform::ui::HWND)> monitorRect;
    std::function<platform::ui::RECT(platform::ui::HWND)> workArea;
    // The pointer's position on the screen (the tray and macro menus open there). Empty: the
    // display's pointer (GetCursorPos).
    std::function<platform::ui::POINT()> cursorPos;
    // Starts the device capture thread and the synchronised-lighting thread at window
    // initialisation.
    bool startCaptureThread = false;
    // Makes the device object of a kind (1 keyboard, 2 mouse, 3 pad, 7 headset) for a page
    // layout whose root is not a device object. Empty: the device page base class.
    std::function<CTessaronUSBDevice*(int typeKind)> createDevice;
    // The window's first frame comes first: the device objects are made at initialisation,
    // but a page's content is built only when the page is first needed, and the pages still
    // waiting are built one by one once the window has shown (timer 1070). Off: every page is
    // built at initialisation.
    bool buildPagesAfterFirstFrame = false;
};

class CMainWnd : public platform::ui::WindowImplBase, public SkinReceiver {
public:
    static constexpr int kThreadSlotCount = 20;
    static constexpr int kCaptureThreadSlot = 0;
    static constexpr int kSyncLightThreadSlot = 8;
    static constexpr int kThreadStopBoundMs = 1000;
    static constexpr int kMainWidth = 800;
    static constexpr int kMainHeight = 572;

    explicit CMainWnd(MainWndEnvironment environment = {});
    ~CMainWnd() override;

    // IDialogBuilderCallback: the custom tags of the main layouts.
    platform::ui::CControlUI* CreateControl(const wchar_t* pstrClass) override;
    // IQueryControlText: no text for any query.
    std::wstring QueryControlText(const std::wstring& id, const std::wstring& type) override;
    // INotifyUI (MainWndNotify.cpp).
    void Notify(platform::ui::TNotifyUI& msg) override;
    // The skin-change receiver: applies a colour or image to "root"; always 1.
    platform::ui::BOOL Receive(SkinChangedParam param) override;

    void InitWindow() override;
    void OnWindowInit();
    // Clicks are handled in Notify: the close button hides the window instead of closing it.
    void OnClick(platform::ui::TNotifyUI&) override {}

    // Messages (MainWndDispatch.cpp).
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnDestroy(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                    platform::ui::LPARAM lParam,
                                    platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnGetMinMaxInfo(platform::ui::UINT, platform::ui::WPARAM,
                                          platform::ui::LPARAM, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnLButtonDown(platform::ui::UINT, platform::ui::WPARAM,
                                        platform::ui::LPARAM, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnLButtonUp(platform::ui::UINT, platform::ui::WPARAM,
                                      platform::ui::LPARAM, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnMouseMove(platform::ui::UINT, platform::ui::WPARAM,
                                      platform::ui::LPARAM, platform::ui::BOOL& bHandled) override;
    void OnTimer(platform::ui::UINT_PTR id);
    void OnMenuCommand(const std::wstring& name);
    void OnGameEvent(platform::ui::WPARAM event, platform::ui::LPARAM mode);
    void RestoreGameLight();

    // Language (MainWndLanguage.cpp).
    int ReadLanguageIndex();
    void WriteLanguageId(uint32_t id);
    void ApplyLanguage(int index);
    void SetUiFonts(const std::wstring& face);
    int GetLanguageIndex() const { return m_nLanguageIndex; }

    // Display, tray and menus (MainWndDisplay.cpp).
    void ApplyMonitorDpi();
    // The DPI, size and place of ApplyMonitorDpi, the window's visibility left as it is.
    void SizeForMonitor();
    void OnWindowSize(platform::ui::CControlUI* control);
    void OnDisplayChange(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void RestoreAndRaise(int flag);
    void ShowTrayMenu();
    // Moves the point and alignment so a menu opens beside the taskbar (the part of the
    // monitor outside its work area).
    void PlaceMenuForTaskbar(platform::ui::POINT& point, platform::ui::DWORD& alignment);
    void ShowMacroActionMenu(platform::ui::TNotifyUI& msg);
    void OnTrayIcon(platform::ui::LPARAM mouseMessage);

    void StopWorkerThreads();
    void CreateDeviceObjects();
    void DestroyDeviceObjects();
    // Timer 1070: builds the oldest device page still waiting; the timer ends with the last.
    void BuildNextPendingPage();

    // Notification handlers (MainWndNotify.cpp).
    void HandleClick(platform::ui::TNotifyUI& msg);
    void OnSelectChanged(platform::ui::TNotifyUI& msg);
    void OnValueChanged(platform::ui::TNotifyUI& msg);
    void OnMoveValueChanged(platform::ui::TNotifyUI& msg);
    void OnItemSelect(platform::ui::TNotifyUI& msg);
    void OnTextChanged(platform::ui::TNotifyUI& msg);
    void OnKillFocus(platform::ui::TNotifyUI& msg);
    void OnColorChanged(platform::ui::TNotifyUI& msg);
    void OnSelectEnd(platform::ui::TNotifyUI& msg);
    void OnItemActivate(platform::ui::TNotifyUI& msg);
    void OnControlSetFocus(platform::ui::TNotifyUI& msg);

    // Forwarders (MainWndForward.cpp).
    void SetLightMode();
    void SetLightBrightness();
    void SetLightSpeed();
    void SetLightDirection(int direction);
    void SetLightMultiColor();
    void SetZZCCLightMode();
    void SetLightColorFromPalette();
    void SetLightColorPreset(int n);
    void SetLightRedFromEdit();
    void SetLightGreenFromEdit();
    void SetLightBlueFromEdit();
    void SyncLightToAllDevices();
    void SelectGun(int n);
    void SelectBullet(int n);
    void StepBullet(int next);
    void SaveBullet();
    void UpdateBulletXText();
    void UpdateBulletYText();
    void ResetGunData();
    void SelectFunctionPageOnMice(int function);
    void SelectFunctionTabOption(int function);
    void SetLightControl(int on);
    void SetWindowActive(int state);
    // A device that arrives takes the window's light control flag and whether the window is in
    // use, as the devices already there have them: its light preview shows from the start.
    void ApplyLightStateToNewDevices();

    // Headset audio forwarders (MainWndHeadset.cpp); each acts only on a current headset page.
    void ToggleMagicVoice();
    void SelectMagicVoice(int n);
    void ToggleMicMute();
    void SetMicVolume();
    void ToggleMicMonitor();
    void SetMicMonitorVolume();
    void SetEqBand(int band);
    void SelectEqPreset(int n);
    void ApplyCustomEq();
    // A name already in use (the page answers 0) is told with "message_text_5".
    void SaveCustomEq();
    void DeleteCustomEq();
    // The current device when it is a headset page, else null.
    CTessaronHS6533Device* GetCurrentHeadset();

    // Music-reactive lighting (MainWndAudio.cpp): the audio-style file, the audio companion and
    // its frames. Every message to the companion is preceded by a lookup of its window and
    // waits at most kCompanionWaitMs for it; without a window nothing is sent.
    static constexpr unsigned kCompanionWaitMs = 1500;
    AudioStyleSet ReadAudioStyleSet();
    void WriteAudioStyleSet(AudioStyleSet set);
    void ResetAudioStyleSet();
    platform::ui::HWND FindAudioCompanion();
    void SendAudioStyle(AudioStyleSet set);
    void StopAudioCompanion();
    void ProcessAudioSpectrum();
    void ProcessAudioLevels();
    void OpenMusicWindow();
    void SaveAudioDocument();
    void SetAudioFilePath(const std::wstring& path);
    // "R_light_slider", "G_light_slider", "B_light_slider" (component 0, 1, 2): the slider's
    // value to the companion (commands 6, 7, 8) and into the label beside it.
    void SendCompanionColour(platform::ui::CControlUI* slider, int component);
    const Json::Value& AudioDocument() const { return m_audioDocument; }
    const AudioStyleSet& AudioStyles() const { return m_audioStyles; }
    const std::wstring& AudioFilePath() const { return m_sAudioFilePath; }
    const AudioSpectrumReducer& AudioReducer() const { return m_audioReducer; }

    // The light panel's music section (MainWndAudioLight.cpp); each acts on the current device,
    // then saves its profile and applies its lights.
    void ApplyAudioLightFromPanel();
    void OnAudioColorTarget();
    void OnAudioPaletteColor();
    void OnAudioColorOption(int index);
    void OnAudioRgbEdit(int component);
    void ClearAudioBackground();

    // Page settings of the mouse, keyboard and headset pages (repeated and named controls).
    void RefreshDpiStagesFromSliders(int stage);
    void OnDpiEditKillFocus(int stage);
    void OnPageOptionSelected(const std::wstring& prefix, int index);
    void OnPageCheckSelected(const std::wstring& name);
    // True when the slider was one of the pages' (index -1: a named slider).
    bool OnPageSliderChanged(const std::wstring& name, int index);
    void OnPageSliderMoved(const std::wstring& prefix, int index);
    void OnPageItemSelected(const std::wstring& name);
    void OnPageEditLeft(const std::wstring& name);
    void OnMouseLightSelectionEnd(platform::ui::TNotifyUI& msg);
    void OnKeyboardLightSelectionEnd(platform::ui::TNotifyUI& msg);
    void RefreshKeyTextsAfterLanguage();
    void SendShootData();
    void ImportGunData();
    void ExportGunData();
    // The current device when it is a mouse page, else null.
    CTessaronMouseDevice* GetCurrentMouse();
    // The keyboard branches (MainWndKeyboard.cpp); each does nothing unless the current device
    // is a keyboard. The bool ones tell whether they took the notification.
    CTessaronKeyboardDevice* GetCurrentKeyboard();
    void StoreKeyboardSettings(CTessaronKeyboardDevice& keyboard, const KeyboardSystemSettings& stages,
                               bool send);
    bool OnKeyboardOptionSelected(const std::wstring& prefix, int n);
    void OnKeyboardCheckSelected(const std::wstring& name);
    bool OnKeyboardSliderChanged(const std::wstring& name);
    void OnKeyboardClick(const std::wstring& name);
    void FillCustomKeyColors(int on);
    void SetCustomLightGroup();
    void UpdateKeyboardKeyTexts();
    // The current mouse page's recoil panel, else null.
    CShootControlUI* ShootPanel();

    // Commands of other files: profiles and macros, key assignment, sub-windows, the firmware
    // launcher and the device manager.
    void HandleCommandClick(platform::ui::TNotifyUI& msg);
    void OnMacroMenuCommand(const std::wstring& name);
    void SelectProfile();
    void RenameProfile();
    void SelectDeviceKey(int index);
    void OnHookSingleKey(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookKbMacro(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookKbMacroLater(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookKbMacroPrevious(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookKbMacroSingle(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookMsMacro(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookMsMacroLater(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookMsMacroPrevious(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnHookMsMacroSingle(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OpenSettingsWindow(int page);
    void OpenAboutWindow();
    void OpenColorWindow(int stage);
    void OpenSkinChooser();
    void RefreshUpdateList();
    void OnFirmwareCheck(platform::ui::WPARAM productId, platform::ui::LPARAM version);
    void OnDeviceArrived(int slot);
    void OnDeviceRemoved(int slot);
    void OnDeviceLinkChanged(int entry, int linked);
    void PollReceiver();
    void ExportDeviceTable();
    void SelectPreviousDevice();
    void SelectNextDevice();
    void ApplySelectedEntry();

    // ---- Profile, macro and key commands, sub-windows and the update list
    // (MainWndCommands.cpp, MainWndSubWindows.cpp, MainWndLauncher.cpp) ----
    void NewProfile();
    void DeleteProfile();
    void CopyProfile();
    void ImportProfile();
    void ExportProfile();
    void ToggleProfileMenu();
    void NewMacro();
    void DeleteMacro();
    void RenameMacro();
    void SaveMacro();
    void RevertMacro();
    // Item select of "macro_name_list": the chosen macro's events in the panel, its editing
    // controls enabled.
    void ShowSelectedMacro();
    void ImportMacro();
    void ExportMacro();
    void StartMacroRecording(int delayMode, int hookMode);
    void RecordMacro();
    void StopMacroRecording();
    void SetKeyCaptureHook(int hookMode, bool install, bool keyboardHook, bool mouseHook);
    void ApplyKeyFunction();
    // The key-set panel's own choices: a function row shows that function's widgets, the macro
    // run mode shows the repeat count for "repeat n times", a modifier option is applied at once.
    void OnKeyFunctionSelected();
    void OnMacroRunModeSelected();
    void SelectKeyModifier(int index);
    void RestoreDefaultKeyFunction();
    void CancelKeyFunction();
    void SendKeysAndMacros();
    // False while a key edit is pending or a key-capture hook is installed.
    void SetDeviceSelectEnabled(bool alsoLists, bool state);
    bool IsDeviceSelectEnabled() const;
    void ResetDeviceToDefaults();
    void ResetDevicePage();
    // The update rows of the settings window, one per driver catalogue row.
    const std::vector<DriverCatalogEntry>& UpdateRows() const { return m_updateRows; }

private:
    CMacroControlUI* CurrentMacroPanel();
    CKeySetControlUI* CurrentKeySetPanel();
    CDeviceProfileUI* CurrentProfileList();
    ProfilePrompt MakeProfilePrompt();
    MacroCommandSteps MakeMacroSteps(CMacroControlUI& panel);
    unsigned AskOverMain(const wchar_t* textId);
    // Asks before resetting the current device to its defaults; true when the user confirmed.
    bool ConfirmAndResetToDefaults();
    void NoticeText(const wchar_t* textId, bool overMainWindow);
    // Shows what the macro panel refused last (a damaged macro file), if anything.
    void NoticeMacroPanelRefusal(CMacroControlUI& panel);
    void NoticeMacroOverflow(int bytes);
    int SendMacrosOf(CTessaronUSBDevice* device);
    void ForgetKeysBeforeEdit();
    std::vector<DriverCatalogEntry> m_updateRows;
    bool m_bDeviceSelectEnabled = true;
    // The current page's keys as they were before the pending key edit (Cancel puts them
    // back); empty while no edit is pending.
    CTessaronUSBDevice* m_pKeysBeforeEditOf = nullptr;
    std::optional<std::vector<KeyListEntry>> m_keysBeforeEdit;

public:
    // ---- end of the command members ----

    // The device the page controls act on: the page of the selected device-bar entry.
    CTessaronUSBDevice* GetCurrentDevice();
    // Index of the first shown device-bar entry and how many are shown; false when none.
    bool FindFirstShownDevice(int& index, int& count);
    // WM_CLOSE to each open sub-window (settings, about, colour, music).
    void CloseSubWindows();

    // Folders.
    static std::wstring GetDefaultDataFolder();
    static std::wstring GetUserDataFolder();

    // State read by the tests and the other parts of the window.
    int GetDpi() const { return m_nDpi; }
    int GetLightControlFlag() const { return m_nLightControl; }
    int GetWindowActiveFlag() const { return m_nWindowActive; }
    int GetActiveOrHoveredFlag() const { return m_nActiveOrHovered; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    const std::array<int32_t, kAudioSpectrumCount>& AudioSpectrum() const { return m_spectrum; }
    const std::array<int32_t, kAudioLevelCount>& AudioLevels() const { return m_levels; }
    platform::ui::CTrayIcon& TrayIcon() { return m_trayIcon; }
    DeviceSlotVector* Slots() { return m_slots.get(); }
    bool IsThreadSlotRunning(int slot) const;

    // The device lists of the device manager, in creation order (empty before the window's
    // initialisation). Their pages are built (a page left for after the first frame is built
    // here).
    std::vector<CTessaronUSBDevice*> MouseDevices() const;
    std::vector<CTessaronUSBDevice*> MousePadDevices() const;
    std::vector<CTessaronUSBDevice*> KeyboardDevices() const;
    std::vector<CTessaronUSBDevice*> HeadsetDevices() const;
    // The mice, pads and keyboards for their light-output and panel-repaint flags, which are
    // the device objects' own: pages not built yet stay so.
    std::array<std::vector<CTessaronUSBDevice*>, 3> LightOutputDevices() const;
    CDeviceManager* DeviceManager() { return m_deviceManager.get(); }
    // The synchronised-lighting thread's settings (the window's last synchronisation).
    SyncLightSettings GetSyncLightSettings() const;

    // The open sub-windows, null when closed.
    platform::ui::HWND m_hSettingsWnd = nullptr;
    platform::ui::HWND m_hAboutWnd = nullptr;
    platform::ui::HWND m_hColorWnd = nullptr;
    platform::ui::HWND m_hMusicWnd = nullptr;

protected:
    std::wstring GetWindowClassName() const override { return L"MainWnd"; }
    platform::ui::UINT GetClassStyle() const override { return platform::ui::CS_DBLCLKS; }
    std::wstring GetSkinFile() override { return L"XML_MAIN"; }

private:
    struct ThreadSlot;
    void StartWorkerThreads();
    platform::ui::CControlUI* BuildSubLayout(const wchar_t* file);
    void OnCopyData(const platform::ui::COPYDATASTRUCT* data);
    void OnMenuClick(platform::ui::WPARAM record);
    bool DispatchHookMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                             platform::ui::LPARAM lParam);
    void OnLightControlSet(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void ToggleLightControlStatus();
    void SetPowerValueOnPages(int value);
    void StoreLight(CTessaronUSBDevice* device, LightInfo info, bool pause);
    void SetLightColorFromEdit(int component);
    void OnUlmorDpiEditKillFocus(int index);
    void SendSettingsNow();
    void StoreMouseSettings(CTessaronMouseDevice& mouse, const MouseSystemSettings& settings, bool send);
    // Ends the process at once (the tray menu's exit): no thread is joined, nothing is torn down.
    [[noreturn]] static void ExitProcessNow(int code);
    static void DeleteMenuWindow(platform::ui::CMenuWnd*& menu);
    platform::ui::RECT MonitorRect();
    platform::ui::RECT WorkArea();

    MainWndEnvironment m_env;
    CMainPage m_mainPage;
    platform::ui::CTrayIcon m_trayIcon;
    platform::ui::CMenuWnd* m_pTrayMenu = nullptr;
    platform::ui::CMenuWnd* m_pMacroActionMenu = nullptr;
    CDeviceHook m_deviceHook;

    int m_nLanguageIndex = -1;
    int m_nLightControl = 1;
    int m_nDpi = 96;
    int m_nDisplayChanged = 0;
    // Timer 1011 (the first DPI adjustment) is armed and has not run yet.
    bool m_bFirstDpiPending = false;
    // Timer 1070 (the pages left for after the first frame) has been armed.
    bool m_bBuildPagesArmed = false;
    static constexpr platform::ui::UINT kBuildPagesTickMs = 5;
    int m_nWindowActive = 0;
    int m_nActiveOrHovered = 0;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    std::wstring m_sProfileName;

    std::array<int32_t, kAudioSpectrumCount> m_spectrum{};
    std::array<int32_t, kAudioLevelCount> m_levels{};
    void LoadAudioStyles();
    void StoreAudioLight(CTessaronUSBDevice* device, const AudioLightInfo& info);
    Json::Value m_audioDocument;
    AudioStyleSet m_audioStyles;
    platform::ui::HWND m_hAudioCompanion = nullptr;
    std::wstring m_sAudioFilePath;
    AudioSpectrumReducer m_audioReducer;

    std::unique_ptr<DeviceSlotVector> m_slots;
    std::unique_ptr<CDeviceManager> m_deviceManager;
    std::vector<std::unique_ptr<ThreadSlot>> m_threadSlots;
    std::unique_ptr<DeviceCaptureThread> m_captureThread;
    std::unique_ptr<CSyncLightThread> m_syncLight;
    // Set when the thread missed its stop bound: it still runs, so what it uses is kept.
    bool m_bCaptureOverran = false;
    bool m_bSyncLightOverran = false;

    // Cached in InitWindow; compared with the sender of a click or marked as selected.
    platform::ui::CControlUI* m_pMaxBtn = nullptr;
    platform::ui::CControlUI* m_pRestoreBtn = nullptr;
    platform::ui::CControlUI* m_pMinBtn = nullptr;
    platform::ui::CControlUI* m_pSkinBtn = nullptr;
    platform::ui::CControlUI* m_pSetBtn = nullptr;
    platform::ui::COptionUI* m_pPerformanceTab = nullptr;
    platform::ui::COptionUI* m_pKeyTab = nullptr;
    platform::ui::COptionUI* m_pMacroTab = nullptr;
    platform::ui::COptionUI* m_pSystemTab = nullptr;
    platform::ui::COptionUI* m_pAboutTab = nullptr;
};

// The main window handle for the worker threads (set by InitWindow).
extern platform::ui::HWND g_hMainWnd;
// 1 while awake; cleared by a suspend notice, set by a resume notice.
extern uint8_t g_awake;
