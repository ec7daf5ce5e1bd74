#pragma once
// The colour chooser of the light and DPI-stage colours (layout "PalletDialog.xml"): a colour
// palette, twenty preset options, twenty "collect" slots that remember chosen colours, three
// edits for red, green and blue, and a preview whose colour is the result. The presets, the
// slots and both selections are kept in the palette file "color_option_info.config" of the
// user-data folder, copied from "DefaultData" on first use. Modal, on the opener's stack;
// results: 1 OK (read GetColour), 0 closed, 2 OK without a palette control. UI thread only.

#include <cstdint>
#include <string>

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/SubWindowFrame.h"
#include "platform/ui/WindowImplBase.h"

namespace platform::ui {
class CColorPaletteUI;
}

class CColorSelectWnd : public platform::ui::WindowImplBase {
public:
    CColorSelectWnd();

    static constexpr wchar_t kPaletteFileName[] = L"color_option_info.config";

    void SetDpi(int dpi);
    // The preview, the palette and the edits show the colour; it becomes the current colour.
    void SetColour(uint32_t colour);
    uint32_t GetColour() const { return currentColour_; }
    void Enable7Color(bool enable);
    void Set7Color(bool set);
    // The preview's background colour; 0 without a preview.
    uint32_t GetResultColour();
    void ApplyCurrentColour();

    void LoadColorOptions();
    void SaveColorOptions();
    void LoadCollectColors();
    void SaveCollectColors();

    int GetOptionIndex() const { return optionIndex_; }
    int GetCollectIndex() const { return collectIndex_; }

    // The palette files: the user's and the default one beside the program.
    static std::wstring UserPaletteFile();
    static std::wstring DefaultPaletteFile();

    void InitWindow() override;
    void OnClick(platform::ui::TNotifyUI& msg) override;
    void Notify(platform::ui::TNotifyUI& msg) override;
    virtual void OnSelectChanged(platform::ui::TNotifyUI& msg);
    virtual void OnCheckClick(platform::ui::TNotifyUI& msg);
    virtual void OnEditKillFocus(platform::ui::TNotifyUI& msg);
    void OnWindowInit(platform::ui::TNotifyUI& msg);

protected:
    std::wstring GetWindowClassName() const override { return L"ColorSelectWnd"; }
    std::wstring GetSkinFile() override { return L"PalletDialog.xml"; }
    void OnFinalMessage(platform::ui::HWND) override {}
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;

private:
    void ShowComponents(uint32_t colour);
    void SetPreviewColour(uint32_t colour);

    platform::ui::CColorPaletteUI* palette_ = nullptr;
    SubWindowFrame frame_;
    CJsonFile json_;
    uint32_t currentColour_ = 0;
    int optionIndex_ = 4;
    int collectIndex_ = 0;
    int sevenColour_ = 0;
};
