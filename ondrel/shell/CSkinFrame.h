#pragma once
// The skin chooser: a frameless pop-up (layout "skin.xml") that opens right-aligned under the
// main window's skin button, offers background images and colours, and broadcasts the choice
// to the skin receivers (BroadcastSkinChanged). An image choice and the reset are also noted
// in "main.ini" (section "SKINIMAGE", keys "FLAGS" and "IMAGE"), which nothing reads back.
// Made on the heap for each click; it closes when it loses the focus and deletes itself when
// its window is destroyed. UI thread only.

#include <string>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/UiInterfaces.h"

// A chosen image file (a wide path from the file dialog) as the image text of a background.
// An image text holding "=" reads as attributes (file='...' dest='...'), so such a path is
// given as its "file" attribute; a path holding both "=" and "'" cannot be written either way
// and gives an empty text.
std::wstring BackgroundImageText(const std::wstring& chosenPath);

class CSkinFrame : public platform::ui::CWindowWnd, public platform::ui::INotifyUI {
public:
    // Creates the window at once.
    CSkinFrame(platform::ui::HWND parent, platform::ui::CControlUI* anchor);

    static constexpr wchar_t kDefaultBackground[] = L"common/background.png";

    platform::ui::LRESULT HandleMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                        platform::ui::LPARAM lParam) override;
    void Notify(platform::ui::TNotifyUI& msg) override;
    void OnClick(platform::ui::CControlUI* sender);
    void AdjustPosition();

    platform::ui::CPaintManagerUI& GetPaintManager() { return m_pm; }
    // "main.ini" in the user-data folder.
    static std::wstring MainIniFile();

protected:
    std::wstring GetWindowClassName() const override { return L"UISkinFrame"; }
    platform::ui::UINT GetClassStyle() const override { return platform::ui::CS_DBLCLKS; }
    void OnFinalMessage(platform::ui::HWND hWnd) override;

private:
    void NoteSkinImage(int flags, const std::wstring& image);

    platform::ui::CPaintManagerUI m_pm;
    platform::ui::HWND parent_ = nullptr;
    platform::ui::CControlUI* anchor_ = nullptr;
};
