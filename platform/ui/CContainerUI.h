#pragma once
// A control with children. The container owns its children (unless told otherwise) and
// deletes them with itself; children are laid out over its inset area. Layout subclasses
// place them in a column, a row or one at a time.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CScrollBarUI;

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    std::wstring GetClass() const override { return L"ContainerUI"; }
    void* GetInterface(std::wstring_view name) override;

    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    bool SetItemIndex(CControlUI* control, int newIndex);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Removes and deletes (unless bDoNotDestroy or auto-destroy is off); false when not a child.
    virtual bool Remove(CControlUI* control, bool bDoNotDestroy = false);
    virtual bool RemoveAt(int index, bool bDoNotDestroy = false);
    virtual void RemoveAll();
    bool IsAutoDestroy() const { return m_bAutoDestroy; }
    void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }

    RECT GetInset() const;
    void SetInset(RECT inset);
    int GetChildPadding() const;
    void SetChildPadding(int padding);
    bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
    void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

    // Scrolling of the content, with a scroll bar for each direction that is enabled
    // ("vscrollbar", "hscrollbar"). The range is what the last layout found beyond the view;
    // a bar takes its room beside the content only while there is a range.
    bool IsVScrollEnabled() const { return m_pVerticalScrollBar != nullptr; }
    bool IsHScrollEnabled() const { return m_pHorizontalScrollBar != nullptr; }
    void EnableScrollBar(bool vertical = true, bool horizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar.get(); }
    CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar.get(); }
    SIZE GetScrollPos() const { return m_szScrollPos; }
    SIZE GetScrollRange() const { return m_szScrollRange; }
    virtual void SetScrollPos(SIZE pos);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void HomeUp();
    void EndDown();

    // First control of the subtree (this container included) with this exact name.
    CControlUI* FindSubControl(std::wstring_view name);

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

protected:
    static void Detach(CControlUI& control);
    // Lays the children out in the inset area of rc by arrange (which places them in the area
    // it is given, shifted back by the scroll position, and returns the size of the content),
    // narrowing the area for each scroll bar the content needs; then sets the range, keeps the
    // position inside it and places the bars.
    using Arranger = std::function<SIZE(const RECT& area, SIZE scroll)>;
    void ArrangeScrolled(const RECT& rc, const Arranger& arrange);
    // Every visible child fills area less its padding; floating children keep their place.
    void FillWithChildren(const RECT& area);
    // Places a float child by its float position inside this container.
    void SetFloatPos(CControlUI* child);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bMouseChildEnabled = true;
    SIZE m_szScrollPos;
    SIZE m_szScrollRange;
    std::unique_ptr<CScrollBarUI> m_pVerticalScrollBar;
    std::unique_ptr<CScrollBarUI> m_pHorizontalScrollBar;
    std::wstring m_sVScrollStyle;
    std::wstring m_sHScrollStyle;
};

}  // namespace platform::ui
