#pragma once
// A button that is selected or not. Options of one group (per paint manager) are selected one
// at a time; an option bound to a tab layout shows its page when it becomes selected. A click
// sends "click", then the group's changes and "selectchanged" of this option.

#include "platform/ui/CButtonUI.h"

namespace platform::ui {

class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    std::wstring GetClass() const override { return L"OptionUI"; }
    void* GetInterface(std::wstring_view name) override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;

    std::wstring GetGroup() const { return m_sGroupName; }
    void SetGroup(std::wstring_view group);
    bool IsSelected() const { return m_bSelected; }
    // Selects or clears; with bTriggerEvent the group members that are cleared, the bound tab
    // and this option send their notifications.
    virtual void Selected(bool bSelected, bool bTriggerEvent = true);

    int GetBindTabLayoutIndex() const { return m_iBindTabIndex; }
    void BindTabIndex(int index) { m_iBindTabIndex = index; }
    std::wstring GetBindTabLayoutName() const { return m_sBindTabLayoutName; }
    void BindTabLayoutName(std::wstring_view name) { m_sBindTabLayoutName = name; }

    std::wstring GetSelectedImage() const { return m_sSelectedImage; }
    void SetSelectedImage(std::wstring_view image);
    std::wstring GetSelectedHotImage() const { return m_sSelectedHotImage; }
    void SetSelectedHotImage(std::wstring_view image);
    DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
    void SetSelectedBkColor(DWORD color);
    DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
    void SetSelectedTextColor(DWORD color) { m_dwSelectedTextColor = color; }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

protected:
    bool m_bSelected = false;
    std::wstring m_sGroupName;
    int m_iBindTabIndex = -1;
    std::wstring m_sBindTabLayoutName;
    std::wstring m_sSelectedImage;
    std::wstring m_sSelectedHotImage;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;
};

}  // namespace platform::ui
