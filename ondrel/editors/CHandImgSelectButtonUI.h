#pragma once
// A picture surface: shows its picture at full size and, when the picture is larger than the
// control, lets the user drag it inside the control (dragging left reveals more of its right
// part). Reports the pointer entering and leaving ("msenter", "msleave"); never sends "click".
// Its cursor comes from the "cursor" attribute. UI thread only.

#include <string>
#include <string_view>

#include "platform/ui/CButtonUI.h"

// The cursors a layout can name, with the numbers the window system gives them.
enum class HandCursor : int {
    None = 0,
    Arrow = 32512,
    IBeam = 32513,
    Wait = 32514,
    Cross = 32515,
    UpArrow = 32516,
    Size = 32640,
    Icon = 32641,
    SizeNwse = 32642,
    SizeNesw = 32643,
    SizeWe = 32644,
    SizeNs = 32645,
    SizeAll = 32646,
    No = 32648,
    Hand = 32649,
};

class CHandImgSelectButtonUI : public platform::ui::CButtonUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    std::wstring GetClass() const override { return L"HandImgSelectButton"; }
    void DoEvent(platform::ui::TEventUI& event) override;
    // "handimage" (a plain file name, see SetHandImage) and "cursor" (a name of the cursor
    // table, case ignored; other names change nothing, an empty value goes to the button).
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintStatusImage(platform::ui::HDC hDC) override;

    // Sets the picture file, recomputes the shown part (UpdateHandImage) and repaints.
    void SetHandImage(std::wstring_view fileName);
    // Loads the picture through the image cache; a picture that cannot be loaded changes
    // nothing. A picture that fits is drawn whole; a larger one shows its top-left part the
    // size of the control. The shown part is recomputed only here, not on resizing.
    void UpdateHandImage();

    const std::wstring& GetHandImage() const { return m_sHandImage; }
    const std::wstring& GetDrawImage() const { return m_sDrawImage; }
    // The shown part of the picture, in picture pixels.
    platform::ui::RECT GetSourceRect() const { return m_rcSource; }
    HandCursor GetCursor() const { return m_cursor; }
    bool IsDragging() const { return m_bDragging; }

private:
    void Pan(platform::ui::POINT pt);
    void ComposeDrawImage();

    std::wstring m_sHandImage;
    std::wstring m_sDrawImage;
    platform::ui::RECT m_rcSource{};
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    bool m_bDragging = false;
    platform::ui::POINT m_ptLast{};
    HandCursor m_cursor = HandCursor::None;
};

// The cursor of a layout name (case ignored); None for a name the table does not hold.
HandCursor HandCursorFromName(std::wstring_view name);
