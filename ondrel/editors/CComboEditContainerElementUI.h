#pragma once
// A list row whose content is its own layout ("XML\CustomControlXML\ComboEditElementItem.xml":
// the texts "text1" and "text2", a choice and the edit "delay_edit"), and which marks itself
// changed when its choice changes or its delay edit reports "return". The row selects on a press
// (with Ctrl held it toggles itself in a multiple selection, leaving the other rows), reports
// "itemclick" when the button comes up, Enter activates it and sends "return" about the row.
// UI thread only.

#include <string>
#include <vector>

#include "platform/ui/CListContainerElementUI.h"

inline constexpr const wchar_t* kComboEditElementItemLayout =
    L"XML\\CustomControlXML\\ComboEditElementItem.xml";
// The names the row looks up in its content.
const std::vector<std::wstring>& ComboEditElementChildNames();

class CComboEditContainerElementUI : public platform::ui::CListContainerElementUI,
                                     public platform::ui::INotifyUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CComboEditContainerElementUI() override;

    std::wstring GetClass() const override { return L"ComboEditContainerElement"; }
    void* GetInterface(std::wstring_view name) override;
    // Builds the row's content once, the first time the row joins a window.
    void DoInit() override;
    // "normalimage", "hotimage" and "selectedimage" are ignored; "menu" asks for "menu"
    // notifications on a context menu.
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void Notify(platform::ui::TNotifyUI& msg) override;
    void DoEvent(platform::ui::TEventUI& event) override;

    bool IsChanged() const { return m_bChanged != 0; }
    platform::ui::CControlUI* GetText1() const { return m_pText1; }
    platform::ui::CControlUI* GetText2() const { return m_pText2; }
    platform::ui::CControlUI* GetDelayEdit() const { return m_pDelayEdit; }

private:
    bool Contains(const platform::ui::CControlUI* control) const;
    void PassOn(platform::ui::TEventUI& event);

    platform::ui::CControlUI* m_pText1 = nullptr;
    platform::ui::CControlUI* m_pText2 = nullptr;
    platform::ui::CControlUI* m_pDelayEdit = nullptr;
    unsigned char m_bChanged = 0;
    bool m_bBuilt = false;
    bool m_bMenuUsed = false;
    platform::ui::CPaintManagerUI* m_pNotifyManager = nullptr;
};
