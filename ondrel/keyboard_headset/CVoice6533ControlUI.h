#pragma once
// CVoice6533ControlUI: the headset's equaliser and microphone panel. A passive view: the
// headset page pushes values in and reads slider values and names back; every push selects
// without a change notification, so a value pushed in never comes back as a user's change.
// Its content is the layout "XML\CustomControlXML\Voice6533Control.xml" (built for the tag
// "Voice6533SetControlUI" inside it). Controls are looked up by name on first use; a control
// the layout lacks is looked up again next time and the operation does nothing (getters then
// give -1, 0 or an empty text as stated). UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ondrel/keyboard_headset/PanelChildren.h"
#include "platform/ui/CHorizontalLayoutUI.h"

class CVoice6533ControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static constexpr int kEqOptionCount = 13;  // 12 built-in curves, 13 the custom one
    static constexpr int kBandCount = 10;
    static constexpr int kNameRowHeight = 30;

    static platform::ui::CControlUI* CreateInstance();
    static void RegisterControl();
    std::wstring GetClass() const override { return L"Voice6533Control"; }
    void* GetInterface(std::wstring_view name) override;
    // The names the panel and the main window look up in its layout.
    static const std::vector<std::wstring>& ChildNames();

    void SetDeviceKind(int kind) { m_nDeviceKind = kind; }
    int GetDeviceKind() const { return m_nDeviceKind; }

    // 1 to 13 selects that option, 0 none; another number selects none and keeps 0.
    void SelectEqOption(int n);
    int GetSelectedEqOption() const { return m_nEqOption; }
    void SetCustomEqEnabled(bool enabled);
    // Band 0 to 9 (slider "6533_eq_hz_slider_" + band); -1 when the slider is missing.
    void SetBandValue(int band, int value);
    int GetBandValue(int band);
    void SetMicInSelected(bool selected);
    void SetMicInValue(int value);
    int GetMicInValue();
    void SetMicMonitorSelected(bool selected);
    void SetMicMonitorValue(int value);
    int GetMicMonitorValue();
    // The name edit for a new custom preset.
    void SetCustomEqName(std::wstring_view text);
    std::wstring GetCustomEqName();
    // The combo of custom preset names: one row per name (text and user data the name itself,
    // never a language key).
    void AddCustomEqName(std::wstring_view name);
    int GetCustomEqSelection();
    int GetCustomEqCount();
    std::wstring GetCustomEqNameAt(int index);
    void RemoveCustomEqAt(int index);
    void ClearCustomEqNames();
    // Selects the row (-1: none) without a notification, then empties the name edit.
    void SelectCustomEq(int index);

private:

    int m_nDeviceKind = 0;
    int m_nEqOption = 0;
    PanelChildren m_children{*this};
};
