#pragma once
// The lighting panel of every device page. No device access and no light logic: the page
// pushes the light settings in and reads single values back; the main window's handlers react
// to the user's changes on its child controls. The panel shows a LightInfo or AudioLightInfo
// in its widgets, keeps the mode list, and switches the groups of light widgets (enabled,
// shown) that the selected mode uses on the page's kind of device. Built from the layout
// "XML\CustomControlXML\LightControl.xml", whose root element is this panel.
//
// Child controls are looked up by name the first time they are needed and kept. A child the
// layout lacks makes a setter do nothing and a getter return its stated default; the audio
// operations do the same (no error is raised). Every selection is silent. UI thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "platform/ui/CHorizontalLayoutUI.h"

// The modes a page offers: names are language text ids; a mode whose flag is 0 keeps its row
// (hidden), so row numbers stay the mode numbers.
struct LightModeList {
    std::vector<std::wstring> names;
    std::vector<std::uint32_t> visibleFlags;
    int brightnessMax = 4;
    int speedMax = 4;
};

class CLightControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    // kind: DeviceKind of the page (1 keyboard, 2 mouse, 3 mouse pad, 4 and 7 headset, 5 hub);
    // it chooses the group switching.
    void SetDeviceKind(int kind) { m_nDeviceKind = kind; }
    int GetDeviceKind() const { return m_nDeviceKind; }
    void SetModeList(const LightModeList& list);

    // Shows the record and switches the groups for its mode.
    void SetLightInfo(const LightInfo& info);
    // Selects the mode row and switches the groups for it.
    void SetModeSel(int row);
    int GetModeSel();  // -1 without the combo or selection
    void SetCustomModeSel(int row);
    int GetCustomModeSel();
    void SetZZCCModeSel(int row);
    int GetZZCCModeSel();
    void SetBrightness(int value);
    int GetBrightness();  // 0 without the slider
    void SetSpeed(int value);
    int GetSpeed();
    void SetRedText(std::wstring_view text);
    void SetGreenText(std::wstring_view text);
    void SetBlueText(std::wstring_view text);
    std::wstring GetRedText();  // empty without the edit
    std::wstring GetGreenText();
    std::wstring GetBlueText();
    // Selects the colour (0xAARRGGBB) in the palette and paints the colour button with it.
    void SetPaletteColor(platform::ui::DWORD argb);
    platform::ui::DWORD GetPaletteColor();  // 0xFF000000 without the palette
    void SetColorButton(platform::ui::DWORD argb);
    // Background colour of the preset swatch "color_option_" + n, 0 when missing.
    platform::ui::DWORD GetColorOption(int n);
    void SetMultiColor(bool multiColor);
    bool GetMultiColor();
    // true: the first direction option selected, the second not; false the reverse.
    void SetDirection(bool first);
    // Whether lighting synchronised across devices is offered; modes that allow it then show
    // its option. Switches the groups again for the current mode.
    void SetSyncState(std::uint8_t flag);
    bool GetSyncState() const { return m_nSyncFlag != 0; }
    // The group switching of a kind and mode; kinds it does not know change nothing.
    void UpdateLayout(int kind, int mode);

    // Keeps and shows a music light record: the foreground colour when its colour-type flag is
    // set, else the background colour.
    void SetAudioLightInfo(const AudioLightInfo& info);
    // Reads mode, seven-colour flag and colour type back into the kept record; with takeColor
    // the colour button's colour becomes the foreground (colour type 1) or background colour.
    // Returns the kept record (unchanged when a control is missing).
    AudioLightInfo GetAudioLightInfo(bool takeColor);
    const AudioLightInfo& GetKeptAudioLightInfo() const { return m_audioInfo; }
    platform::ui::DWORD GetAudioColorOption(int n);
    platform::ui::DWORD GetAudioPaletteColor();
    // component 0, 1, 2: red, green, blue edit text; empty for anything else or a missing edit.
    std::wstring GetAudioRgbText(int component);

private:
    platform::ui::CControlUI* Child(std::wstring_view name);
    template <typename T>
    T* ChildAs(std::wstring_view name, const wchar_t* interfaceName);
    void SelectComboRow(std::wstring_view name, int row);
    int ComboSel(std::wstring_view name);
    void EnableGroup(std::wstring_view name, int state);
    void ShowGroup(std::wstring_view name, bool show);
    void SetDirectionTexts(const wchar_t* first, const wchar_t* second);
    void SelectColorTab(int page);
    void UpdateKeyboardLayout(int mode);
    void UpdateMouseLayout(int mode);
    void UpdatePadAndHeadsetLayout(int mode);
    void UpdateHubLayout(int mode);
    void ApplyGroups(const struct LightGroupRow& row);
    void ShowSameMode(bool offered);

    int m_nDeviceKind = 0;
    std::uint32_t m_nSyncFlag = 0;
    AudioLightInfo m_audioInfo{};
    std::map<std::wstring, platform::ui::CControlUI*, std::less<>> m_children;
};

// The names the panel looks up in its layout, for the layout checks (swatches as their first
// number).
const std::vector<std::wstring>& LightControlChildNames();
