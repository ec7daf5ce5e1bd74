#pragma once
// The scroll bar of a container (vertical or horizontal). Its container owns it, lays it out
// beside the content while the content is longer than the view, and tells it the range, the
// position and the page (the visible length). The bar draws its track ("bkimage" or
// "bkcolor") and a thumb sized by the page ("thumbnormalimage", "thumbhotimage",
// "thumbpushedimage", or "thumbcolor"); dragging the thumb, a press on the track (a page) and
// the wheel scroll its container. "width" of a vertical bar and "height" of a horizontal one
// set its thickness (8 when unset).
//
// A container applies the window's <Default name="VScrollBar"> or "HScrollBar" to its bars,
// then its own "vscrollbarstyle" / "hscrollbarstyle" attribute lists.
//
// Threads: the UI thread.

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI(CContainerUI* owner, bool horizontal);

    std::wstring GetClass() const override { return L"ScrollBarUI"; }
    void* GetInterface(std::wstring_view name) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    CContainerUI* GetOwner() const { return m_pOwner; }
    // Thickness in window pixels (scaled for the DPI).
    int GetThickness() const;
    int GetScrollRange() const { return m_nRange; }
    int GetScrollPos() const { return m_nPos; }
    int GetPage() const { return m_nPage; }
    // What the container found at its last layout; does not scroll anything.
    void SetScrollState(int range, int pos, int page);
    // The thumb in window pixels (empty without a range).
    RECT GetThumbRect() const;
    // The window's default style, then the owner's style list, the first time a manager is
    // known (and the style list again whenever it changes).
    void SetStyle(std::wstring_view attributeList);

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

private:
    void ScrollOwnerTo(int pos);

    CContainerUI* m_pOwner;
    bool m_bHorizontal;
    bool m_bStyled = false;
    std::wstring m_sStyle;
    int m_nRange = 0;
    int m_nPos = 0;
    int m_nPage = 0;
    std::wstring m_sThumbNormalImage;
    std::wstring m_sThumbHotImage;
    std::wstring m_sThumbPushedImage;
    DWORD m_dwThumbColor = 0;
    // The press on the thumb: where it was and the position then.
    bool m_bDragging = false;
    int m_nDragStartPoint = 0;
    int m_nDragStartPos = 0;
};

}  // namespace platform::ui
