#pragma once
// The macro editor of the mouse and keyboard pages: the macro names ("macro_name_list") and the
// events of the selected macro ("macro_action_list"), kept in step with "macro.config" and the
// ".mac" files, and the recorder that turns captured input into rows. The state and the file
// work live in MacroEditorModel and MacroRecorder; this control mirrors them into its lists and
// reads the user's selections and typed delays back before every operation.
//
// Set-up by a device page: SetMacroFolder, LoadMacroList. The main window calls the other
// operations from its notification handlers and hook messages. Children are looked up by name
// in the control's paint manager; a missing child is skipped. UI thread only.
//
// Row label styles are defined by the skin as hidden labels of the layout named after the
// style ("macro_label_down_style" ...); a row label takes their font, colours and alignment.

#include <optional>
#include <string>
#include <vector>

#include "ondrel/editors/MacroEditorModel.h"
#include "ondrel/editors/MacroRecorder.h"
#include "platform/input/Capture.h"
#include "platform/ui/CHorizontalLayoutUI.h"

inline constexpr const wchar_t* kMacroControlLayout = L"XML\\CustomControlXML\\MacroControl.xml";
inline constexpr platform::ui::UINT kMacroScrollTimerId = 4101;

// Every name the control looks up below itself.
const std::vector<std::wstring>& MacroControlChildNames();

namespace platform::ui {
class CListUI;
class CLabelUI;
}  // namespace platform::ui

class CMacroControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static platform::ui::CControlUI* CreateControl();
    ~CMacroControlUI() override;

    void SetMacroFolder(std::wstring folder) { m_Model.SetMacroFolder(std::move(folder)); }
    void LoadMacroList();
    std::vector<std::wstring> GetMacroNames() const { return m_Model.GetMacroNames(); }
    void ReloadMacroList();
    void ShowSelectedMacro();
    int GetSelectedMacroIndex();
    std::wstring NewMacro();
    std::wstring ImportMacro(const std::wstring& sourcePath);
    void ExportMacro(const std::wstring& targetPath);
    std::wstring RenameMacro(int& position);
    int DeleteSelectedMacro();
    void SaveMacro();
    void RevertMacro() { ShowSelectedMacro(); }

    void MoveEventUp();
    void MoveEventDown();
    void MoveEventToTop();
    void MoveEventToBottom();
    void DeleteSelectedEvent();
    void ClearEvents();

    void StartRecording(int delayMode, int hookMode = 0);
    void StopRecording() { SetRecordingState(true); }
    void SetRecordingState(bool editable);
    bool IsDelayRecorded();
    void ReadFixedDelay();

    void OnKeyboardEvent(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnKey(MacroPlacement::Append, wParam, lParam); }
    void OnKeyboardEventBefore(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnKey(MacroPlacement::Before, wParam, lParam); }
    void OnKeyboardEventAfter(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnKey(MacroPlacement::After, wParam, lParam); }
    void OnKeyboardEventSingle(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnKey(MacroPlacement::Replace, wParam, lParam); }
    void OnMouseEvent(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnMouse(MacroPlacement::Append, wParam, lParam); }
    void OnMouseEventBefore(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnMouse(MacroPlacement::Before, wParam, lParam); }
    void OnMouseEventAfter(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnMouse(MacroPlacement::After, wParam, lParam); }
    void OnMouseEventSingle(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) { OnMouse(MacroPlacement::Replace, wParam, lParam); }

    void InsertMouseEvent(std::uint32_t message, std::uint32_t subKind);
    void InsertLeftDown() { InsertMouseEvent(0x201, 0); }
    void InsertLeftUp() { InsertMouseEvent(0x202, 0); }
    void InsertRightDown() { InsertMouseEvent(0x204, 0); }
    void InsertRightUp() { InsertMouseEvent(0x205, 0); }
    void InsertMiddleDown() { InsertMouseEvent(0x207, 0); }
    void InsertMiddleUp() { InsertMouseEvent(0x208, 0); }
    void InsertForwardDown() { InsertMouseEvent(0x20B, 0); }
    void InsertForwardUp() { InsertMouseEvent(0x20C, 0); }
    void InsertBackDown() { InsertMouseEvent(0x20B, 1); }
    void InsertBackUp() { InsertMouseEvent(0x20C, 1); }
    void InsertHorizontalMove(bool left) { InsertMouseEvent(0x200, left ? 0 : 1); }
    void InsertVerticalMove(bool up) { InsertMouseEvent(0x200, up ? 2 : 3); }

    void DoEvent(platform::ui::TEventUI& event) override;
    void ScrollToEnd();

    // The text id of the last refusal (a macro file we would not read), cleared by taking it;
    // the main window shows its language text.
    std::wstring TakeMessage() { return m_Model.TakeMessage(); }
    const MacroEditorModel& Model() const { return m_Model; }

private:
    platform::ui::CControlUI* Child(const wchar_t* name) const;
    platform::ui::CListUI* NameList() const;
    platform::ui::CListUI* ActionList() const;
    void PullState();
    void PushNames();
    void PushRows();
    platform::ui::CControlUI* BuildRow(const MacroRowData& row);
    void RefreshRow(int index);
    void SelectRowInList(int index, bool activate);
    void ApplyStyle(platform::ui::CLabelUI* label, const std::wstring& style) const;
    void SetEditingEnabled(bool enabled);
    std::optional<ScreenRect> StopButtonRect() const;
    void OnKey(MacroPlacement placement, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void OnMouse(MacroPlacement placement, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void AfterRecorded(MacroPlacement placement, std::size_t rowsBefore);

    MacroEditorModel m_Model;
    MacroRecorder m_Recorder{m_Model};
};

// Registers "CMacroControlUI" with the toolkit's control factory. Call once at start-up; calling
// again is harmless.
void RegisterMacroControl();
