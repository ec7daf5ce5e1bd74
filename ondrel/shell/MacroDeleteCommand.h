#pragma once
// Deleting a macro of a keyboard or mouse page. Keys refer to macros by their position in the
// page's macro list, so before the macro goes every profile of the page is rewritten: keys on
// the deleted macro fall back to their default function and keys on later macros move down
// by one. The question about a key of the selected profile comes before any change, so a
// declined delete leaves every profile file and the macro list as they were. UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "ondrel/editors/KeyAssignment.h"

// Key-function types that refer to a macro by position (run once, repeat).
inline constexpr std::uint8_t kMacroRunType = 0x70;
inline constexpr std::uint8_t kMacroRepeatType = 0x71;

// True when an entry's current function refers to macro position k.
bool RefersToMacro(const std::vector<KeyListEntry>& list, int k);
// Applies the renumbering for deleted position k in list order; true when any entry changed.
bool RenumberMacroReferences(std::vector<KeyListEntry>& list, int k);

// What the command needs of the page, its panels and the main window.
struct MacroDeleteSteps {
    // A confirm-and-cancel box with a language text; the box's answer (1 = confirm).
    std::function<unsigned(const wchar_t* textId)> ask;
    // The macro panel: the selected macro's position (-1 none) and its removal (row removed).
    std::function<int()> selectedMacroIndex;
    std::function<int()> deleteSelectedMacro;
    // The key-set panel's macro combo and the page's lists.
    std::function<void(int row)> removeMacroItem;
    std::function<void()> reloadMacroAndLightLists;
    // The page's own key list (the selected profile's section).
    std::function<std::vector<KeyListEntry>()> getKeyList;
    std::function<void(std::vector<KeyListEntry>)> setKeyList;
    // Another profile's key list: read it, and write it back into that file.
    std::function<std::vector<KeyListEntry>(const std::wstring& path)> loadOtherKeyList;
    std::function<void(std::vector<KeyListEntry> list, const std::wstring& path)> saveOtherKeyList;
    // The page's profile list.
    std::function<int()> selectedProfile;
    std::function<int()> profileCount;
    std::function<std::wstring(int index)> profilePathAt;
    // After the page's own keys changed: the key texts, then keys and macros to the device.
    std::function<void()> refreshKeyTexts;
    std::function<void()> sendKeysAndMacros;
};

enum class MacroDeleteOutcome {
    Declined,         // a question was not confirmed: nothing changed
    NothingSelected,  // no macro selected: nothing changed
    Deleted,
};

MacroDeleteOutcome DeleteMacroInAllProfiles(const MacroDeleteSteps& steps);
