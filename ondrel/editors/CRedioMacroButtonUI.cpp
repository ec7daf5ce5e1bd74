/*
 * Creates the button and keeps the value of the redioimage attribute, while every other attribute
 * goes on to CButtonUI unchanged.
 */
#include "ondrel/editors/CRedioMacroButtonUI.h"

#include "platform/ui/UiText.h"

using namespace platform::ui;

CControlUI* CRedioMacroButtonUI::CreateInstance() {
    return new CRedioMacroButtonUI();
}

void CRedioMacroButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"redioimage")) {
        m_sRedioImage = value;
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}
