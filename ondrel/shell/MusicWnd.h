#pragma once
// The music-style window (layout "music.xml"): the four music light styles, each a name and a
// red, green and blue level 0 to 9, and which style is selected. It edits a copy of the set the
// opener hands it; the opener takes the edited set back after "okbtn" (modal result 1). The
// window touches no file, device or companion. Modal, on the opener's stack. UI thread only.

#include <array>

#include "ondrel/shell/AudioStyles.h"
#include "ondrel/shell/SubWindowFrame.h"
#include "platform/ui/WindowImplBase.h"

namespace platform::ui {
class COptionUI;
class CSliderUI;
}  // namespace platform::ui

class MusicWnd : public platform::ui::WindowImplBase {
public:
    MusicWnd();

    // Replaces the edited set; called before the window is shown.
    void SetStyleSet(AudioStyleSet set) { set_ = std::move(set); }
    AudioStyleSet GetStyleSet() const { return set_; }
    // 48, 72, 96, 120, 144, 168 or 192; any other value is taken as 96.
    void SetDpi(int dpi);

    // The names a style gets when its edit is left empty.
    static const std::array<std::wstring, kAudioStyleCount>& DefaultStyleNames();

    void InitWindow() override;
    void OnClick(platform::ui::TNotifyUI& msg) override;
    void Notify(platform::ui::TNotifyUI& msg) override;

protected:
    std::wstring GetWindowClassName() const override { return L"MusicWnd"; }
    std::wstring GetSkinFile() override { return L"music.xml"; }
    void OnFinalMessage(platform::ui::HWND) override {}
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;

private:
    void OnWindowInit();
    void OnSelectChanged(platform::ui::TNotifyUI& msg);
    void OnValueChanged(platform::ui::TNotifyUI& msg);
    void OnNameKillFocus(platform::ui::TNotifyUI& msg);
    // The index 0 to 3 of the first selected tab; 0 when none is selected.
    int GetSelectedStyle();
    void ShowStyleLevels(int red, int green, int blue);
    // Looks the tabs and sliders up on first use; false (the set left as it was) when the layout
    // lacks one.
    bool FindControls();

    SubWindowFrame frame_;
    AudioStyleSet set_;
    std::array<platform::ui::COptionUI*, kAudioStyleCount> tabs_{};
    std::array<platform::ui::CSliderUI*, 3> sliders_{};
};
