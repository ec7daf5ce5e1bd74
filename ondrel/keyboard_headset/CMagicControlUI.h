#pragma once
// CMagicControlUI: the headset's voice-changer panel: the changer on or off and one of four
// voices. A passive view like CVoice6533ControlUI; its content is the layout
// "XML\CustomControlXML\MagicControl.xml" (built for the tag "MagicSetControlUI" inside it).
// UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ondrel/keyboard_headset/PanelChildren.h"
#include "platform/ui/CHorizontalLayoutUI.h"

class CMagicControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static constexpr int kVoiceCount = 4;

    static platform::ui::CControlUI* CreateInstance();
    static void RegisterControl();
    std::wstring GetClass() const override { return L"MagicControl"; }
    void* GetInterface(std::wstring_view name) override;
    // The names the panel looks up in its layout.
    static const std::vector<std::wstring>& ChildNames();

    void SetDeviceKind(int kind) { m_nDeviceKind = kind; }
    int GetDeviceKind() const { return m_nDeviceKind; }
    // Selects "magic_enable_option" without a notification, then SetOptionsEnabled.
    void SetMagicEnabled(bool enabled);
    // Enables the voices ("magic_option_layout").
    void SetOptionsEnabled(bool enabled);
    // The option's selected state; false when it is missing.
    bool IsMagicEnabled();
    // 1 to 4 selects that voice; another number selects none and keeps 0.
    void SelectMagicOption(int n);
    int GetSelectedVoice() const { return m_nVoice; }

private:

    int m_nDeviceKind = 0;
    int m_nVoice = 0;
    PanelChildren m_children{*this};
};
