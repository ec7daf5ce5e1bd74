#pragma once
// A one-line text entry. Typing (character events while focused) inserts at the end, within
// the maximum number of characters and, in digits-only mode, digits only; each change sends
// "textchanged". Return sends "return"; leaving the edit (focus moves away) sends "killfocus"
// through the paint manager.

#include "platform/ui/CLabelUI.h"

namespace platform::ui {

class CEditUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"EditUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;

    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int maxChar);
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool password);
    std::wstring GetTipValue() const { return m_sTipValue; }
    void SetTipValue(std::wstring_view tip) { m_sTipValue = tip; }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

private:
    bool InsertChar(wchar_t ch);

    int m_iMaxChar = 255;
    bool m_bNumberOnly = false;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    std::wstring m_sTipValue;
};

}  // namespace platform::ui
