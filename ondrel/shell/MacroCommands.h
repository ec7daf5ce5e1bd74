#pragma once
// Creating and renaming a macro of a keyboard or mouse page: the macro panel does the work,
// these commands keep the key-set panel's macro combo and the page's lists in step and say
// why a name was refused. UI thread only.

#include <functional>
#include <string>
#include <string_view>

struct MacroCommandSteps {
    bool isMousePage = false;
    // Confirm-and-cancel box over the main window; 1 = confirm.
    std::function<unsigned(const wchar_t* textId)> confirm;
    // Confirm-only notice; overMainWindow false gives a box without a parent.
    std::function<void(const wchar_t* textId, bool overMainWindow)> notice;
    // The macro panel.
    std::function<std::wstring()> newMacro;
    std::function<std::wstring(int& row)> renameMacro;
    // The key-set panel's macro combo and the page.
    std::function<void(std::wstring_view name)> addMacroItem;
    std::function<void(int row, std::wstring_view name)> setMacroItemText;
    std::function<void()> reloadMacroAndLightLists;
    std::function<void()> refreshKeyTexts;
};

// After the question "message_text_28": a new macro; a refused one (the panel holds 50) is
// reported with "message_text_33" on a mouse page only.
void NewMacroCommand(const MacroCommandSteps& steps);
// A name another macro has: "message_text_5"; a blank name: "message_text_5_1"; on a mouse
// page a name with "&": "message_text_31".
void RenameMacroCommand(const MacroCommandSteps& steps);
