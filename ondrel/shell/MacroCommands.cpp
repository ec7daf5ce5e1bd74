/*
 * Runs the create and rename dialogs' follow-up through the callbacks in MacroCommandSteps: the
 * panel's returned text decides between updating the combo, then the lists, and showing a notice.
 */
#include "ondrel/shell/MacroCommands.h"

#include "ondrel/device_model/TextConversions.h"
#include "platform/ui/UiText.h"

void NewMacroCommand(const MacroCommandSteps& steps) {
    if (steps.confirm(L"message_text_28") != 1) {
        return;
    }
    const std::wstring name = steps.newMacro();
    if (!name.empty()) {
        steps.addMacroItem(name);
        steps.reloadMacroAndLightLists();
    } else if (steps.isMousePage) {
        steps.notice(L"message_text_33", true);
    }
}

void RenameMacroCommand(const MacroCommandSteps& steps) {
    // Stays -1 unless the panel writes a row, so without one the combo is left alone.
    int row = -1;
    const std::wstring result = steps.renameMacro(row);
    if (row != -1) {
        if (result.empty()) {
            steps.notice(L"message_text_5", false);
        } else {
            steps.setMacroItemText(row, result);
            steps.reloadMacroAndLightLists();
            steps.refreshKeyTexts();
        }
    }
    const bool blank = platform::ui::IEquals(result, L"IsEmpty");
    if (!steps.isMousePage) {
        if (row == -1 && blank) {
            steps.notice(L"message_text_5_1", false);
        }
        return;
    }
    if (blank) {
        steps.notice(L"message_text_5_1", false);
    }
    // In UTF-8 the byte for & never occurs inside a multi-byte character, so this byte search
    // cannot match part of another letter.
    if (WideToUtf8(result).find('&') != std::string::npos) {
        steps.notice(L"message_text_31", false);
    }
}
