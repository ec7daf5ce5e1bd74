#pragma once
// A combo whose text can also be typed. Choosing a row copies its text into the edit text;
// typing while focused changes only the edit text and sends "textchanged".

#include "platform/ui/CComboUI.h"

namespace platform::ui {

class CComboExUI : public CComboUI {
public:
    std::wstring GetClass() const override { return L"ComboExUI"; }
    void* GetInterface(std::wstring_view name) override;

    std::wstring GetEditText() const { return m_sEditText; }
    void SetEditText(std::wstring_view text);
    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int maxChar);
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }

    bool SelectItem(int index, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    std::wstring GetText() const override { return m_sEditText; }
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    std::wstring m_sEditText;
    int m_iMaxChar = 255;
    bool m_bNumberOnly = false;
};

}  // namespace platform::ui
