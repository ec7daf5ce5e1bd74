/*
 * Holds the state behind a macro editor: the macro list, the selected macro, the event rows shown
 * for it, the name edit and a pending message. Selecting and then showing a macro reads its file
 * into rows; moving, deleting and clearing events change just those rows, and SaveMacro writes
 * them back. Adding, renaming and deleting macros update the stored list at once, addressing
 * entries by position, so macros_ and the stored list must keep the same order. An index of -1
 * means that nothing is selected, for macros and rows alike.
 */
#include "ondrel/editors/MacroEditorModel.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "ondrel/device_model/StyledJsonWriter.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyFunctionType.h"
#include "ondrel/editors/MacroTables.h"
#include "platform/base/JsonText.h"
#include "platform/base/TextCase.h"

namespace {

// The same code as KeyFunctionType::KeyboardKey, which the rows of KeyCodeTable carry; the two
// have to stay equal.
constexpr std::uint8_t kKeyboardKeyType = 0x20;

bool IsDown(const Json::Value& event) {
    return IsPressAction(event, PressSpelling::ExactDown);
}

}  // namespace

// Reads leading white space, one optional sign and then digits up to the first other character, so
// L" -12ab" gives -12. Text without digits gives 0, and values beyond the range of int end at
// INT_MAX or INT_MIN.
int ParseSignedDecimal(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        // Once the value has passed 2147483648, further digits are skipped but still consumed. The
        // largest value reached is 21474836489, so the long long cannot overflow however long the
        // text is.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - L'0');
        }
        ++i;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// On failure the event becomes an empty object, so a caller that ignores the result can still read
// members from it.
bool ParseMacroEvent(const std::wstring& text, Json::Value& event) {
    Json::Value parsed;
    std::string error;
    if (!platform::ReadJsonText(WideToUtf8(text), platform::JsonReadRules{}, parsed, error) || !parsed.isObject()) {
        event = Json::Value(Json::objectValue);
        return false;
    }
    event = std::move(parsed);
    return true;
}

std::wstring WriteMacroEventText(const Json::Value& event) { return Utf8ToUi(StyledJsonWriter().Write(event)); }

// Chooses the styles and texts of one row from the event's Type, Button and press state. Keyboard
// names come from KeyCodeTable: Button 4 on a plain key matches row 8, keyboard_key_A, while
// Button 1 on a modifier matches row 0, keyboard_key_LCtrl. A missing Button reads as 0, which no
// keyboard row holds, so the name stays empty.
MacroRowLook DescribeMacroEvent(const Json::Value& event) {
    MacroRowLook look;
    const bool down = IsDown(event);
    look.actionStyle = down ? L"macro_label_down_style" : L"macro_label_up_style";
    if (!event.isObject()) {
        return look;
    }
    const long long type = ReadEventNumber(event, "Type").value_or(0);
    const long long button = ReadEventNumber(event, "Button").value_or(0);
    switch (type) {
    case kMacroTypeKeyboardKey:
        look.nameStyle = L"macro_label_keyboard_style";
        for (int row = KeyCodeFirstPlainKeyRow; row < KeyCodeTableCount; ++row) {
            const KeyAssignment& key = KeyCodeTable[row];
            if (key.type == kKeyboardKeyType && key.value1 == 0 && key.value2 == button) {
                look.nameText = KeyCodeTextIds[row];
                break;
            }
        }
        break;
    case kMacroTypeModifierKey:
        look.nameStyle = L"macro_label_keyboard_style";
        for (int row = 0; row < KeyCodeModifierRowCount; ++row) {
            const KeyAssignment& key = KeyCodeTable[row];
            if (key.type == kKeyboardKeyType && key.value2 == 0 && key.value1 == button) {
                look.nameText = KeyCodeTextIds[row];
                break;
            }
        }
        break;
    case kMacroTypeMouseButton:
        look.nameStyle = L"macro_label_mouse_style";
        for (int row = 0; row < 10; ++row) {
            if (MouseMessageTable[row].buttonBit == button) {
                look.nameText = MouseMessageTextIds[row];
                break;
            }
        }
        break;
    case 2:
    case 3:
    case kMacroTypeHorizontalMove:
    case kMacroTypeVerticalMove:
        look.nameStyle = L"macro_label_mouse_style";
        look.actionStyle = L"macro_label_text_style";
        if (type == kMacroTypeHorizontalMove || type == kMacroTypeVerticalMove) {
            // The table's move rows keep the press state inside macroType, whereas the event keeps
            // it apart, so it is merged in before comparing. For these moves Button holds the
            // amount, which is shown as the action text.
            const long long wanted = type | (down ? kMacroDownBit : 0);
            for (int row = 10; row < 14; ++row) {
                if (MouseMessageTable[row].macroType == wanted) {
                    look.nameText = MouseMessageTextIds[row];
                    break;
                }
            }
            look.actionText = std::to_wstring(static_cast<int>(button));
        }
        break;
    default:
        break;
    }
    return look;
}

MacroRowData MakeMacroRow(const Json::Value& event) {
    MacroRowData row;
    row.eventText = WriteMacroEventText(event);
    // The delay as the device reads it, so the row shows what the device will wait.
    int value = ReadEventDelay(event).value_or(0);
    // A negative delay is shown as the maximum, not as 0.
    if (value >= kMaxDelay || value < 0) {
        value = kMaxDelay;
    }
    row.delayText = std::to_wstring(value);
    return row;
}

void MacroEditorModel::LoadMacroList() {
    if (files_.Folder().empty()) {
        return;
    }
    for (MacroListEntry& entry : files_.ReadList()) {
        // The name is copied before the entry is moved from on the next line.
        macroNames_.push_back(entry.name);
        macros_.push_back(std::move(entry));
    }
}

// Replaces the list instead of appending as LoadMacroList does, then selects the last macro and
// loads its rows.
void MacroEditorModel::ReloadMacroList() {
    rows_.clear();
    selectedRow_ = -1;
    macros_ = files_.ReadList();
    if (macros_.empty()) {
        selectedMacro_ = -1;
        return;
    }
    LoadMacroFile(macros_.back().guid);
    selectedMacro_ = static_cast<int>(macros_.size()) - 1;
}

// Changes the index alone, and an index out of range clears the selection. ShowSelectedMacro has
// to run before SaveMacro, which would otherwise write the previous macro's rows into the newly
// selected file.
void MacroEditorModel::SelectMacro(int index) {
    selectedMacro_ = (index >= 0 && index < static_cast<int>(macros_.size())) ? index : -1;
}

void MacroEditorModel::ShowSelectedMacro() {
    if (selectedMacro_ < 0) {
        nameEdit_ = L" ";
        rows_.clear();
        selectedRow_ = -1;
        return;
    }
    const MacroListEntry& entry = macros_[selectedMacro_];
    if (entry.guid.empty()) {
        return;
    }
    editingEnabled_ = true;
    LoadMacroFile(entry.guid);
    const std::vector<MacroListEntry> listed = files_.ReadList();
    nameEdit_ = selectedMacro_ < static_cast<int>(listed.size()) ? listed[selectedMacro_].name : std::wstring();
}

bool MacroEditorModel::LoadMacroFile(const std::wstring& guid) {
    rows_.clear();
    selectedRow_ = -1;
    // Cleared for each load, so a refusal blocks saving just while the refused file is the one
    // shown.
    shownFileRefused_ = false;
    message_.clear();  // what is said now is about this file
    const MacroFileRead read = files_.ReadMacroFile(guid);
    switch (read.status) {
    case MacroFileStatus::Ok:
        break;
    case MacroFileStatus::Missing:
        // AddMacro writes a list entry but no macro file, so a missing file is normal for a new
        // macro: it shows no rows and may be saved.
        return true;
    case MacroFileStatus::TooLarge:
    case MacroFileStatus::Malformed:
    case MacroFileStatus::OutOfRange:
    case MacroFileStatus::BadGuid:
        shownFileRefused_ = true;
        message_ = kMacroFileRefusedText;
        return true;
    }
    for (const Json::Value& event : read.document["Events"]) {
        rows_.push_back(MakeMacroRow(event));
    }
    return true;
}

bool MacroEditorModel::NameInUse(const std::wstring& name) const {
    for (const MacroListEntry& entry : macros_) {
        if (platform::EqualsIgnoringCase(entry.name, name)) {
            return true;
        }
    }
    return false;
}

std::wstring MacroEditorModel::AddMacro(const std::wstring& name) {
    const std::wstring guid = files_.MakeNewGuid();
    // The current size is the index of the new entry, so this has to come before push_back: with
    // three macros the entry is stored at 3, and 3 is then selected.
    files_.SetListEntry(macros_.size(), name, guid);
    macros_.push_back({name, guid});
    selectedMacro_ = static_cast<int>(macros_.size()) - 1;
    return guid;
}

// Takes the lowest free number: with macro_1 and macro_3 present the new name is macro_2. An empty
// result means the list is full.
std::wstring MacroEditorModel::NewMacro() {
    if (macros_.size() >= kMaxMacroCount) {
        return {};
    }
    std::wstring name;
    for (int n = 1;; ++n) {
        name = L"macro_" + std::to_wstring(n);
        if (!NameInUse(name)) {
            break;
        }
    }
    AddMacro(name);
    return name;
}

std::wstring MacroEditorModel::ImportMacro(const std::wstring& source) {
    if (source.empty()) {
        return {};
    }
    // A file we would refuse to load is refused before anything is added or copied.
    const MacroFileRead read = files_.ReadMacroFileAt(source);
    if (read.status == MacroFileStatus::TooLarge || read.status == MacroFileStatus::Malformed ||
        read.status == MacroFileStatus::OutOfRange) {
        message_ = kMacroFileRefusedText;
        return {};
    }
    if (macros_.size() >= kMaxMacroCount) {
        return {};
    }
    std::wstring name = files_.Json().GetFileBaseName(source);
    // Suffixes accumulate: if both "a" and "a_1" are taken, the next name tried is "a_1_2".
    for (int n = 1; NameInUse(name); ++n) {
        name += L"_" + std::to_wstring(n);
    }
    const std::wstring guid = AddMacro(name);
    // The copy has to precede ShowSelectedMacro, which loads the rows from the copied file of the
    // macro AddMacro has just selected.
    files_.CopyTextFile(source, files_.MacroPath(guid));
    ShowSelectedMacro();
    return name;
}

// Copies the stored file, so row edits that have not been saved are not exported.
void MacroEditorModel::ExportMacro(const std::wstring& target) const {
    if (target.empty() || selectedMacro_ < 0) {
        return;
    }
    const std::wstring path = files_.MacroPath(macros_[selectedMacro_].guid);
    if (path.empty()) {
        return;
    }
    files_.CopyTextFile(path, target);
}

std::wstring MacroEditorModel::RenameMacro(int& position) {
    if (selectedMacro_ < 0) {
        position = -1;
        return {};
    }
    const std::wstring text = nameEdit_;
    if (IsBlank(text)) {
        position = -1;
        return L"IsEmpty";
    }
    if (WideToUtf8(text).find('&') != std::string::npos) {
        return text;
    }
    position = selectedMacro_;
    // The selected macro's own name counts as in use, and case is ignored, so an unchanged name
    // also ends here: the result is empty and position holds the selected index. With nothing
    // selected the result is empty too, but position is -1.
    if (NameInUse(text)) {
        return {};
    }
    macros_[selectedMacro_].name = text;
    files_.RenameListEntry(selectedMacro_, text);
    nameEdit_ = text;
    return text;
}

int MacroEditorModel::DeleteSelectedMacro() {
    if (selectedMacro_ < 0) {
        return -1;
    }
    const int position = selectedMacro_;
    // Copied, because the entry is erased on the next line and the Guid is needed afterwards to
    // decide about the file.
    const std::wstring guid = macros_[position].guid;
    macros_.erase(macros_.begin() + position);
    rows_.clear();
    selectedRow_ = -1;
    // The first remaining macro becomes selected, but its rows stay empty until ShowSelectedMacro
    // loads them.
    selectedMacro_ = macros_.empty() ? -1 : 0;
    files_.RemoveListEntry(position);
    const std::vector<MacroListEntry> listed = files_.ReadList();
    // The file goes only when no remaining entry names it: an edited list may hold a Guid twice.
    bool stillNamed = false;
    for (const MacroListEntry& entry : listed) {
        stillNamed = stillNamed || entry.guid == guid;
    }
    if (!stillNamed) {
        files_.DeleteMacroFile(guid);
    }
    nameEdit_ = listed.empty() ? std::wstring() : listed.front().name;
    if (macros_.empty()) {
        editingEnabled_ = false;
        nameEdit_.clear();
    }
    return position;
}

void MacroEditorModel::SaveMacro() {
    if (selectedMacro_ < 0) {
        return;
    }
    // A refused file shows no rows, so saving would replace its contents with an empty event list.
    if (shownFileRefused_) {
        message_ = kMacroFileKeptText;
        return;
    }
    const MacroListEntry& entry = macros_[selectedMacro_];
    if (entry.guid.empty()) {
        return;
    }
    Json::Value events(Json::arrayValue);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        MacroRowData& row = rows_[i];
        if (row.delayText.empty()) {
            row.delayText = L"0";
        }
        // A step waits at most 65535 ms (its 16-bit field on the device); a longer delay
        // typed is kept as the longest one, and the edit shows what was kept.
        const int typed = ParseSignedDecimal(row.delayText);
        const int kept = std::clamp(typed, 0, kMaxDelay);
        if (kept != typed) {
            row.delayText = std::to_wstring(kept);
        }
        const std::string delay = std::to_string(kept);
        if (row.eventText.empty()) {
            break;
        }
        Json::Value event;
        if (!ParseMacroEvent(row.eventText, event)) {
            continue;
        }
        event["Delay"] = delay;
        events[static_cast<Json::ArrayIndex>(i)] = event;
        // Brings the event text in step with the saved delay; MoveSelectedTo rebuilds a row's
        // delay from this text and would otherwise bring back the old one.
        row.eventText = WriteMacroEventText(event);
    }
    files_.WriteMacroFile(entry.guid, entry.name, events);
}

void MacroEditorModel::InsertRow(int index, MacroRowData row) {
    if (index < 0 || index > static_cast<int>(rows_.size())) {
        index = static_cast<int>(rows_.size());
    }
    rows_.insert(rows_.begin() + index, std::move(row));
}

// Requires a valid selectedRow_, which the callers check. The row is erased before it is inserted,
// so newIndex is its final position: moving row 1 of A B C D to 3 leaves A C D, then gives A C D
// B. The selection follows the row.
MacroMoveResult MacroEditorModel::MoveSelectedTo(int newIndex) {
    MacroRowData old = std::move(rows_[selectedRow_]);
    rows_.erase(rows_.begin() + selectedRow_);
    Json::Value event;
    ParseMacroEvent(old.eventText, event);
    // The new row shows the delay of its event text, not an unsaved edit.
    MacroRowData row = MakeMacroRow(event);
    // Keeps the original text instead of the rewritten form that MakeMacroRow produced.
    row.eventText = std::move(old.eventText);
    InsertRow(newIndex, std::move(row));
    selectedRow_ = newIndex;
    MacroMoveResult result;
    result.moved = true;
    result.newIndex = newIndex;
    return result;
}

MacroMoveResult MacroEditorModel::MoveEventToTop() {
    if (selectedRow_ <= 0) {
        return {};
    }
    MacroMoveResult result = MoveSelectedTo(0);
    result.scroll = MacroScroll::ToTop;
    return result;
}

MacroMoveResult MacroEditorModel::MoveEventToBottom() {
    const int n = static_cast<int>(rows_.size());
    if (selectedRow_ < 0 || selectedRow_ == n - 1) {
        return {};
    }
    MacroMoveResult result = MoveSelectedTo(n - 1);
    result.scroll = MacroScroll::ToEnd;
    return result;
}

MacroMoveResult MacroEditorModel::MoveEventUp() {
    const int n = static_cast<int>(rows_.size());
    const int s = selectedRow_;
    if (s <= 0) {
        return {};
    }
    MacroMoveResult result = MoveSelectedTo(s - 1);
    // Asks for a row some way below the moved one to be visible: with 20 rows, moving row 6 up
    // asks for row 11, while from row 15 on the target would pass the last row, so the list
    // scrolls to its end.
    if (s + 5 >= n) {
        result.scroll = MacroScroll::ToEnd;
    } else {
        result.scroll = MacroScroll::ToRow;
        result.visibleRow = s + 5;
    }
    return result;
}

MacroMoveResult MacroEditorModel::MoveEventDown() {
    const int n = static_cast<int>(rows_.size());
    const int s = selectedRow_;
    if (s < 0 || s == n - 1) {
        return {};
    }
    MacroMoveResult result = MoveSelectedTo(s + 1);
    // The same idea with a larger step: with 20 rows, moving row 6 down asks for row 13, and from
    // row 13 on the list scrolls to its end.
    if (s + 7 >= n) {
        result.scroll = MacroScroll::ToEnd;
    } else {
        result.scroll = MacroScroll::ToRow;
        result.visibleRow = s + 7;
    }
    return result;
}

void MacroEditorModel::DeleteSelectedEvent() {
    if (selectedRow_ < 0) {
        return;
    }
    rows_.erase(rows_.begin() + selectedRow_);
    // No neighbour is selected in its place, so a second call without a new selection deletes
    // nothing.
    selectedRow_ = -1;
}

void MacroEditorModel::ClearEvents() {
    rows_.clear();
    selectedRow_ = -1;
}

std::wstring MacroEditorModel::TakeMessage() {
    std::wstring message = std::move(message_);
    // A moved-from string has an unspecified value, so it is cleared to make sure that the message
    // is handed out once.
    message_.clear();
    return message;
}
