#pragma once
// One key or one LED of a device picture. Device pages mark it assigned or unassigned and show
// an LED's current colour on it; the rubber-band selection of the select panel marks it as met;
// a double click is reported as "dbclick". Pages find a button by its name ("key_" + key number)
// or its user data ("light_" + LED number). UI thread only.

#include <string>
#include <string_view>

#include "platform/ui/CButtonUI.h"

class CDeviceKeyButtonUI : public platform::ui::CButtonUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    std::wstring GetClass() const override { return L"DeviceKeyButton"; }
    void DoInit() override {}
    void DoEvent(platform::ui::TEventUI& event) override;
    // "lightimage", "keysetimage", "keyunsetimage" (image strings) and "gmnametextcolor"
    // (accepted, no effect); the rest goes to the button.
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    // After the button's status images: the LED overlay tinted with the light colour at the
    // light level while the light is on, then the unassigned overlay while the unset flag is 0,
    // then the assigned overlay while the set flag is 0.
    void PaintStatusImage(platform::ui::HDC hDC) override;

    // color as the device pages pack an LED frame entry: red in the low byte, then blue, then
    // green (byte 0 | byte 2 << 8 | byte 1 << 16 of the entry); white is 0xFFFFFF either way.
    // Kept as the light colour 0xRRGGBB, which is what the overlay is tinted with. level 0 to
    // 255. Stores only: the caller repaints, so a page that lights many LEDs repaints once.
    void SetLight(platform::ui::DWORD color, int level, bool on);
    // 0xRRGGBB.
    platform::ui::DWORD GetLightColor() const { return m_dwLightColor; }
    // Repaints the button when its light (colour, level, on) is not what it last drew, or it
    // has not drawn it yet while shown; true when it asked for a repaint.
    bool InvalidateIfLightChanged();
    int GetLightLevel() const { return m_nLightLevel; }
    bool IsLightOn() const { return m_bLightOn; }

    // Each setter stores and repaints only when the value differs from the stored one.
    void SetKeySetFlag(int value);
    void SetKeyUnsetFlag(int value);
    void SetSelectFlag(int value);
    int GetKeySetFlag() const { return m_nKeySetFlag; }
    int GetKeyUnsetFlag() const { return m_nKeyUnsetFlag; }
    int GetSelectFlag() const { return m_nSelectFlag; }

    // 1 when the select panel's last rubber-band selection met this button, else 0. Set by the
    // select panel at the end of a selection; does not repaint.
    void SetRangeSelected(int value);
    int IsRangeSelected() const { return m_nRangeSelected; }

    void SetLightImage(std::wstring_view image);
    void SetKeySetImage(std::wstring_view image);
    void SetKeyUnsetImage(std::wstring_view image);
    const std::wstring& GetLightImage() const { return m_sLightImage; }
    const std::wstring& GetKeySetImage() const { return m_sKeySetImage; }
    const std::wstring& GetKeyUnsetImage() const { return m_sKeyUnsetImage; }

private:
    std::wstring m_sLightImage;
    std::wstring m_sKeySetImage;
    std::wstring m_sKeyUnsetImage;
    int m_nKeySetFlag = 1;    // the assigned overlay shows while this is 0
    int m_nKeyUnsetFlag = 1;  // the unassigned overlay shows while this is 0
    int m_nSelectFlag = 0;    // read back by the pages; draws nothing itself
    bool m_bLightOn = false;
    platform::ui::DWORD m_dwLightColor = 0xFF0000;  // pure red
    int m_nLightLevel = 200;
    int m_nRangeSelected = 0;
    // The light as the last paint drew it.
    bool m_bLightPainted = false;
    platform::ui::DWORD m_dwPaintedColor = 0;
    int m_nPaintedLevel = 0;
    bool m_bPaintedOn = false;
};
