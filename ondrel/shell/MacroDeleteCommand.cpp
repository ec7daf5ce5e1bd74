/*
 * Deletes the selected macro and repairs the keys that point at it by position, acting on the page
 * only through callbacks. One position k, read before any change, drives the renumbering of all
 * lists. Other profiles are saved first, then the page's own keys are set, and the macro itself
 * goes last.
 */
#include "ondrel/shell/MacroDeleteCommand.h"

namespace {

bool IsMacroReference(const KeyAssignment& assignment) {
    return assignment.type == kMacroRunType || assignment.type == kMacroRepeatType;
}

}  // namespace

bool RefersToMacro(const std::vector<KeyListEntry>& list, int k) {
    for (const KeyListEntry& entry : list) {
        if (IsMacroReference(entry.current) && static_cast<int>(entry.current.value1) == k) {
            return true;
        }
    }
    return false;
}

// With k = 2, macro keys holding 1, 2 and 3 end up as 1, the entry's default and 2.
bool RenumberMacroReferences(std::vector<KeyListEntry>& list, int k) {
    bool changed = false;
    for (KeyListEntry& entry : list) {
        if (!IsMacroReference(entry.current)) {
            continue;
        }
        const int position = entry.current.value1;
        if (position == k) {
            entry.current = entry.defaults;
            changed = true;
        } else if (position > k) {
            // With k at least 0, position is at least 1 here, so the subtraction cannot wrap.
            entry.current.value1 = static_cast<std::uint8_t>(position - 1);
            changed = true;
        }
    }
    return changed;
}

MacroDeleteOutcome DeleteMacroInAllProfiles(const MacroDeleteSteps& steps) {
    if (steps.ask(L"message_text_4") != 1) {
        return MacroDeleteOutcome::Declined;
    }
    const int k = steps.selectedMacroIndex();
    if (k < 0) {
        return MacroDeleteOutcome::NothingSelected;
    }
    std::vector<KeyListEntry> own = steps.getKeyList();
    // The second question appears only when the selected profile uses the macro; uses in other
    // profiles are rewritten without asking.
    if (RefersToMacro(own, k) && steps.ask(L"message_text_2") != 1) {
        return MacroDeleteOutcome::Declined;
    }

    const int selected = steps.selectedProfile();
    const int count = steps.profileCount();
    for (int j = 0; j < count; ++j) {
        // The selected profile's keys are already in own and go back through setKeyList.
        if (j == selected) {
            continue;
        }
        const std::wstring path = steps.profilePathAt(j);
        if (path.empty()) {
            continue;
        }
        std::vector<KeyListEntry> list = steps.loadOtherKeyList(path);
        // A profile without keys on this macro or later ones is not rewritten.
        if (RenumberMacroReferences(list, k)) {
            steps.saveOtherKeyList(std::move(list), path);
        }
    }

    const bool ownChanged = RenumberMacroReferences(own, k);
    if (ownChanged) {
        steps.setKeyList(own);
    }
    const int row = steps.deleteSelectedMacro();
    steps.removeMacroItem(row);
    steps.reloadMacroAndLightLists();
    // The new positions fit only the shortened macro list, so texts and device data follow the
    // removal.
    if (ownChanged) {
        steps.refreshKeyTexts();
        steps.sendKeysAndMacros();
    }
    return MacroDeleteOutcome::Deleted;
}
