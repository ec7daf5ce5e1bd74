#pragma once
// A control with children. The container owns its children (unless told otherwise) and
// deletes them with itself; children are laid out over its inset area. Layout subclasses
// place them in a column, a row or one at a time.

#include <vector>

#include "platform/ui/CControlUI.h"

namespace platform::ui {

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

    // Scrolling of the content (vertical only). The range is what the last layout found
    // beyond the visible height.
    bool IsVScrollEnabled() const { return m_bVScroll; }
    void EnableScrollBar(bool vertical = true) { m_bVScroll = vertical; }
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
    // The inset area with the scroll offset applied.
    RECT ContentRect() const;
    // Every visible child fills area less its padding; floating children keep their place.
    void FillWithChildren(const RECT& area);
    // Places a float child by its float position inside this container.
    void SetFloatPos(CControlUI* child);
    void SetContentSize(int contentHeight);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset;
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bMouseChildEnabled = true;
    bool m_bVScroll = false;
    SIZE m_szScrollPos;
    SIZE m_szScrollRange;
};

}  // namespace platform::ui
