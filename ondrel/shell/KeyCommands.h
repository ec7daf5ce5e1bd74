#pragma once
// The parts of the key-assignment commands that need no main window: the key the capture hook
// reported, what it does to the key-set panel, the rule that keeps the last left-button key,
// and the text of the macros-too-large notice. UI thread only (the panel).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/editors/KeyAssignment.h"

class CKeySetControlUI;

struct CapturedKey {
    int row = -1;               // the row of the key tables
    KeyAssignment assignment;   // type, value 1 and value 2 of that row
    const wchar_t* nameId = L"";  // the key's language text id
};

// The key of the hook's scan code and extended bit (bit 0 of flags): the first scan-code row
// that matches, when its key-code row is a keyboard key (type 0x20). None otherwise.
std::optional<CapturedKey> FindCapturedKey(std::uint32_t scanCode, std::uint32_t flags);

// A modifier sets the panel's modifier (Ctrl, Shift, Alt, Win for either hand) and clears the
// key text; another key keeps the modifiers already chosen (none chosen selects "none") and
// shows its name. Then the key becomes the panel's current function.
void ApplyCapturedKey(CKeySetControlUI& panel, CapturedKey key);

// True when entry n is assigned the left button and no other entry is: that key must keep it,
// or the mouse could no longer click.
bool IsOnlyLeftButtonKey(const std::vector<KeyListEntry>& list, int n);

// The notice that the macro block is too large by `bytes`: the language text with its first
// "%d" replaced by the number. The text comes from a language file, so nothing else in it is
// read as a format.
std::wstring FormatMacroOverflowText(const std::wstring& format, int bytes);
