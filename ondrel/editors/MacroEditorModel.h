#pragma once
// The macro editor without its widgets: the name list (names, Guids, selection), the event rows
// of the selected macro (each row's event object as styled JSON text plus its delay edit's
// text, selection), the name edit's text, and every operation on them that reads or writes the
// macro files. The control (CMacroControlUI) mirrors this state into its lists; the recorder
// adds rows through it. UI thread only.

#include <json/value.h>

#include <string>
#include <vector>

#include "ondrel/editors/MacroFiles.h"

inline constexpr int kMaxMacroCount = 50;
inline constexpr int kMaxDelay = 65535;

// One row of the event list.
struct MacroRowData {
    std::wstring eventText;  // the event object as styled JSON (the row's user data)
    std::wstring delayText;  // what the row's delay edit shows
};

// How a row looks: the name label's style and text (a language text id), the action label's.
struct MacroRowLook {
    std::wstring nameStyle;
    std::wstring nameText;
    std::wstring actionStyle;
    std::wstring actionText;
};

MacroRowLook DescribeMacroEvent(const Json::Value& event);

// A row for an event object: the event written styled, its "Delay" (text or number) read as a
// signed decimal, shown as 65535 when it is 65535 or more or negative.
MacroRowData MakeMacroRow(const Json::Value& event);

// Leading blanks, an optional sign, digits up to the first non-digit; no digits give 0.
// Saturates at the int range.
int ParseSignedDecimal(const std::wstring& text);

// The event object of a row's text; false (and an empty object) when it does not parse.
bool ParseMacroEvent(const std::wstring& text, Json::Value& event);
std::wstring WriteMacroEventText(const Json::Value& event);

enum class MacroScroll { None, ToTop, ToEnd, ToRow };
struct MacroMoveResult {
    bool moved = false;
    int newIndex = -1;
    MacroScroll scroll = MacroScroll::None;
    int visibleRow = -1;  // for ToRow
};

// What the editor tells the user about; the control shows the language text of the id.
inline constexpr const wchar_t* kMacroFileRefusedText = L"macro_file_refused";
// A save of a macro whose file was refused: the file is kept as it is.
inline constexpr const wchar_t* kMacroFileKeptText = L"macro_file_kept";

class MacroEditorModel {
public:
    void SetMacroFolder(std::wstring folder) { files_.SetFolder(std::move(folder)); }
    const MacroFiles& Files() const { return files_; }

    // The name list as "macro.config" has it; LoadMacroList also fills the kept name vector.
    void LoadMacroList();
    void ReloadMacroList();
    std::vector<std::wstring> GetMacroNames() const { return macroNames_; }

    const std::vector<MacroListEntry>& Macros() const { return macros_; }
    int GetSelectedMacroIndex() const { return selectedMacro_; }
    void SelectMacro(int index);

    void ShowSelectedMacro();
    void RevertMacro() { ShowSelectedMacro(); }

    std::wstring NewMacro();
    std::wstring ImportMacro(const std::wstring& source);
    void ExportMacro(const std::wstring& target) const;
    // The five outcomes: see the control's documentation. position is left untouched for a
    // name containing "&".
    std::wstring RenameMacro(int& position);
    int DeleteSelectedMacro();

    void SaveMacro();

    // Rows.
    std::vector<MacroRowData>& Rows() { return rows_; }
    const std::vector<MacroRowData>& Rows() const { return rows_; }
    int SelectedRow() const { return selectedRow_; }
    void SelectRow(int index) { selectedRow_ = (index >= 0 && index < static_cast<int>(rows_.size())) ? index : -1; }
    void InsertRow(int index, MacroRowData row);

    MacroMoveResult MoveEventToTop();
    MacroMoveResult MoveEventToBottom();
    MacroMoveResult MoveEventUp();
    MacroMoveResult MoveEventDown();
    void DeleteSelectedEvent();
    void ClearEvents();

    // The name edit ("macro_edit_macroname").
    const std::wstring& NameEditText() const { return nameEdit_; }
    void SetNameEditText(std::wstring text) { nameEdit_ = std::move(text); }
    // Whether the editing widgets are enabled (a macro is shown) or disabled (none left).
    bool EditingEnabled() const { return editingEnabled_; }
    // The shown macro's file was refused on loading: its steps cannot be edited or saved.
    bool ShownFileRefused() const { return shownFileRefused_; }

    // The text id of the last refusal to show, cleared by taking it.
    std::wstring TakeMessage();

private:
    bool LoadMacroFile(const std::wstring& guid);
    bool NameInUse(const std::wstring& name) const;
    std::wstring AddMacro(const std::wstring& name);
    MacroMoveResult MoveSelectedTo(int newIndex);

    MacroFiles files_;
    std::vector<MacroListEntry> macros_;
    int selectedMacro_ = -1;
    std::vector<std::wstring> macroNames_;
    std::vector<MacroRowData> rows_;
    int selectedRow_ = -1;
    std::wstring nameEdit_;
    bool editingEnabled_ = false;
    // The shown macro's file was refused: saving would replace a file we could not read.
    bool shownFileRefused_ = false;
    std::wstring message_;
};
