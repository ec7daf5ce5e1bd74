/*
 * Mirrors MacroEditorModel into the editor's list controls and passes captured input to the
 * recorder. The usual order of an operation is that PullState copies selections and typed text
 * into the model, the model does the work, and PushNames or PushRows rebuild the lists from it.
 * Recorded and inserted events skip the full rebuild and add or replace single rows, so list row i
 * has to stay the row of m_Model.Rows()[i]. m_Recorder works on the same m_Model, which is why the
 * list's selection is handed over before a recorded event is processed.
 */
#include "ondrel/editors/CMacroControlUI.h"

#include "platform/ui/CControlFactory.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CListContainerElementUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// Switched together by SetEditingEnabled. ShowSelectedMacro turns the first two off again for a
// refused file, so another step-editing layout added here has to be added there as well.
constexpr const wchar_t* kEditingControls[] = {L"macro_action_layout", L"mouse_move_layout", L"macro_btn_export",
                                               L"macro_btn_name_sub", L"macro_btn_name_edit"};
// Indexed by the subKind of a move in InsertMouseEvent: 0 left, 1 right, 2 up, 3 down.
// InsertVerticalMove(true) passes 2 and so reads mouse_y_up_edit. A change of order or length must
// be matched there.
constexpr const wchar_t* kDistanceEdits[] = {L"mouse_x_left_edit", L"mouse_x_right_edit", L"mouse_y_up_edit",
                                             L"mouse_y_down_edit"};
constexpr DWORD kDelayEditBackground = 0xFF444444;

}  // namespace

const std::vector<std::wstring>& MacroControlChildNames() {
    static const std::vector<std::wstring> names = {
        L"macro_name_list", L"macro_action_list", L"macro_edit_macroname", L"macro_action_layout",
        L"mouse_move_layout", L"macro_btn_export", L"macro_btn_name_sub", L"macro_btn_name_edit",
        L"macro_name_tab", L"macro_tab_macroaction_edit", L"macro_tab_macrodelay_edit", L"macro_btn_starredio",
        L"macro_btn_stopredio", L"macro_check_time", L"macro_fixed_time_edit", L"mouse_x_left_edit",
        L"mouse_x_right_edit", L"mouse_y_up_edit", L"mouse_y_down_edit", L"macro_label_down_style",
        L"macro_label_up_style", L"macro_label_keyboard_style", L"macro_label_mouse_style", L"macro_label_text_style",
    };
    return names;
}

CControlUI* CMacroControlUI::CreateControl() { return new CMacroControlUI(); }

CMacroControlUI::~CMacroControlUI() {
    // AfterRecorded may have armed a timer that targets this control, so it is cancelled before
    // the control goes away.
    if (GetManager()) {
        GetManager()->KillTimer(this);
    }
}

// Searches afresh at every call and keeps no pointer, so children may be replaced at run time. The
// result is null before the control has a manager, and callers have to test it.
CControlUI* CMacroControlUI::Child(const wchar_t* name) const {
    return GetManager() ? GetManager()->FindSubControlByName(const_cast<CMacroControlUI*>(this), name) : nullptr;
}

CListUI* CMacroControlUI::NameList() const { return dynamic_cast<CListUI*>(Child(L"macro_name_list")); }
CListUI* CMacroControlUI::ActionList() const { return dynamic_cast<CListUI*>(Child(L"macro_action_list")); }

// Takes over what the user can change in the controls. It has to run before the model acts,
// because PushRows rebuilds the rows from the model and would drop a typed delay that was not
// pulled.
void CMacroControlUI::PullState() {
    if (CListUI* names = NameList()) {
        m_Model.SelectMacro(names->GetCurSel());
    }
    if (CListUI* rows = ActionList()) {
        m_Model.SelectRow(rows->GetCurSel());
        std::vector<MacroRowData>& data = m_Model.Rows();
        // Delays are matched to steps by position alone, so they are taken only when both sides
        // have the same number of rows. With 5 list rows and 4 steps nothing is copied, as a delay
        // could land on the wrong step.
        if (rows->GetCount() == static_cast<int>(data.size())) {
            for (int i = 0; i < rows->GetCount(); ++i) {
                auto* row = dynamic_cast<CContainerUI*>(rows->GetItemAt(i));
                // BuildRow adds name, action and delay in that order, so the delay edit is child
                // 2.
                if (row && row->GetCount() >= 3) {
                    data[i].delayText = row->GetItemAt(2)->GetText();
                }
            }
        }
    }
    if (CControlUI* edit = Child(L"macro_edit_macroname")) {
        m_Model.SetNameEditText(edit->GetText());
    }
}

void CMacroControlUI::PushNames() {
    CListUI* list = NameList();
    if (!list) {
        return;
    }
    list->RemoveAll();
    for (const MacroListEntry& entry : m_Model.Macros()) {
        auto* element = new CListLabelElementUI();
        element->SetFixedHeight(30);
        element->SetText(entry.name);
        element->SetUserData(entry.guid);
        list->Add(element);
    }
    // RemoveAll took the selected element away, so the selection is set again from the model; a
    // negative index leaves it unset.
    if (m_Model.GetSelectedMacroIndex() >= 0) {
        list->SelectItem(m_Model.GetSelectedMacroIndex(), false, true);
    }
}

// An empty style, or a name that finds no label, leaves the target as it was. The target may also
// be an edit control, as BuildRow passes its delay edit.
void CMacroControlUI::ApplyStyle(CLabelUI* label, const std::wstring& style) const {
    if (style.empty()) {
        return;
    }
    auto* look = dynamic_cast<CLabelUI*>(Child(style.c_str()));
    if (!look) {
        return;
    }
    label->SetFont(look->GetFont());
    label->SetTextColor(look->GetTextColor());
    label->SetDisabledTextColor(look->GetDisabledTextColor());
    label->SetTextStyle(look->GetTextStyle());
    label->SetTextPadding(look->GetTextPadding());
    // A press and a release carry no text of their own: the style's icon and width tell them apart.
    if (!look->GetBkImage().empty()) {
        label->SetBkImage(look->GetBkImage());
    }
    // The style's width comes back scaled to its window's DPI; the row label scales it itself.
    const int dpi = look->GetManager() ? look->GetManager()->GetDPI() : 96;
    // A fixed width of 90 at 144 DPI gives 90 * 96 / 144 = 60. A style width of 0 is not copied,
    // so the label keeps its own, and the dpi test prevents a division by zero.
    if (look->GetFixedWidth() > 0 && dpi > 0) {
        label->SetFixedWidth(look->GetFixedWidth() * 96 / dpi);
    }
}

// Makes the row of one step, with labels styled and worded by DescribeMacroEvent and the event
// text kept as user data. The row is returned unattached: the caller has to put it into a list,
// since nothing here deletes it.
CControlUI* CMacroControlUI::BuildRow(const MacroRowData& data) {
    auto* row = new CListContainerElementUI();
    row->SetName(L"macro_action");
    row->SetFixedHeight(30);
    row->SetUserData(data.eventText);
    Json::Value event;
    ParseMacroEvent(data.eventText, event);
    const MacroRowLook look = DescribeMacroEvent(event);

    auto* name = new CLabelUI();
    ApplyStyle(name, look.nameStyle);
    name->SetResourceText(true);
    name->SetText(look.nameText);
    auto* action = new CLabelUI();
    ApplyStyle(action, look.actionStyle);
    action->SetText(look.actionText);
    auto* delay = new CEditUI();
    delay->SetName(L"macro_delay");
    ApplyStyle(delay, L"macro_label_text_style");
    delay->SetBkColor(kDelayEditBackground);
    delay->SetFixedHeight(25);
    // Together with the digits-only setting this makes 999999 the largest delay that can be typed.
    delay->SetMaxChar(6);
    delay->SetNumberOnly(true);
    delay->SetText(data.delayText);
    row->Add(name);
    row->Add(action);
    row->Add(delay);
    return row;
}

void CMacroControlUI::PushRows() {
    CListUI* list = ActionList();
    if (!list) {
        return;
    }
    list->RemoveAll();
    for (const MacroRowData& row : m_Model.Rows()) {
        list->Add(BuildRow(row));
    }
    if (m_Model.SelectedRow() >= 0) {
        list->SelectItem(m_Model.SelectedRow(), false, false);
    }
}

// Replaces one row with a new one built from the model and leaves typed delays in the other rows
// alone. An index out of range is ignored, and AfterRecorded relies on that: it passes -1 when the
// added row is the first.
void CMacroControlUI::RefreshRow(int index) {
    CListUI* list = ActionList();
    if (!list || index < 0 || index >= list->GetCount() || index >= static_cast<int>(m_Model.Rows().size())) {
        return;
    }
    // Read before RemoveAt, which takes the selected element out of the list.
    const bool selected = list->GetCurSel() == index;
    list->RemoveAt(index);
    list->AddAt(BuildRow(m_Model.Rows()[index]), index);
    if (selected) {
        list->SelectItem(index, false, false);
    }
}

void CMacroControlUI::SetEditingEnabled(bool enabled) {
    for (const wchar_t* name : kEditingControls) {
        if (CControlUI* control = Child(name)) {
            control->SetEnabled(enabled);
        }
    }
}

void CMacroControlUI::LoadMacroList() {
    m_Model.LoadMacroList();
    PushNames();
}

void CMacroControlUI::ReloadMacroList() {
    m_Model.ReloadMacroList();
    PushNames();
    PushRows();
}

// PullState comes first because it tells the model which macro is now selected in the list; only
// then can the model show its steps.
void CMacroControlUI::ShowSelectedMacro() {
    PullState();
    m_Model.ShowSelectedMacro();
    PushRows();
    // This only ever switches the controls on. Switching all of them off is left to
    // DeleteSelectedMacro, when no macro remains.
    if (m_Model.EditingEnabled()) {
        SetEditingEnabled(true);
    }
    // A macro whose file was refused keeps its file: its steps are neither edited nor
    // recorded into (it can still be renamed, exported or deleted).
    if (m_Model.ShownFileRefused()) {
        // Has to follow SetEditingEnabled(true), which switches on these same two layouts; in the
        // other order the steps of a refused macro would end up editable.
        for (const wchar_t* name : {L"macro_action_layout", L"mouse_move_layout"}) {
            if (CControlUI* control = Child(name)) {
                control->SetEnabled(false);
            }
        }
    }
    if (CControlUI* edit = Child(L"macro_edit_macroname")) {
        edit->SetText(m_Model.NameEditText());
    }
}

// Asks the list and not the model, so the answer is current even before PullState. A missing or
// empty list gives -1.
int CMacroControlUI::GetSelectedMacroIndex() {
    CListUI* list = NameList();
    return list && list->GetCount() > 0 ? list->GetCurSel() : -1;
}

std::wstring CMacroControlUI::NewMacro() {
    PullState();
    const std::wstring name = m_Model.NewMacro();
    if (!name.empty()) {
        PushNames();
    }
    return name;
}

std::wstring CMacroControlUI::ImportMacro(const std::wstring& sourcePath) {
    PullState();
    const std::wstring name = m_Model.ImportMacro(sourcePath);
    if (!name.empty()) {
        PushNames();
        // Comes after PushNames because it reads the selection back from the list, which must
        // already hold the imported macro.
        ShowSelectedMacro();
    }
    return name;
}

void CMacroControlUI::ExportMacro(const std::wstring& targetPath) {
    PullState();
    m_Model.ExportMacro(targetPath);
}

// position goes to the model by reference and is read after the call. The controls change only if
// it is then 0 or more and the returned name is not empty. Setting the text of the one element,
// without a rebuild, keeps the list's selection and scroll position.
std::wstring CMacroControlUI::RenameMacro(int& position) {
    PullState();
    const std::wstring result = m_Model.RenameMacro(position);
    if (position >= 0 && !result.empty()) {
        if (CListUI* list = NameList(); list && position < list->GetCount()) {
            list->GetItemAt(position)->SetText(result);
        }
        if (CControlUI* edit = Child(L"macro_edit_macroname")) {
            edit->SetText(result);
        }
    }
    return result;
}

int CMacroControlUI::DeleteSelectedMacro() {
    PullState();
    const int position = m_Model.DeleteSelectedMacro();
    // A negative position is passed on to the caller and the controls stay untouched.
    if (position < 0) {
        return position;
    }
    PushNames();
    PushRows();
    if (m_Model.Macros().empty()) {
        SetEditingEnabled(false);
    }
    if (CControlUI* edit = Child(L"macro_edit_macroname")) {
        edit->SetText(m_Model.NameEditText());
    }
    return position;
}

// After saving, the model's event and delay texts are copied back, since they may differ from what
// the rows show. The rows are updated in place, which keeps the selection, and the loop ends at
// the shorter of list and model.
void CMacroControlUI::SaveMacro() {
    PullState();
    m_Model.SaveMacro();
    CListUI* list = ActionList();
    if (!list) {
        return;
    }
    const std::vector<MacroRowData>& rows = m_Model.Rows();
    for (int i = 0; i < list->GetCount() && i < static_cast<int>(rows.size()); ++i) {
        auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
        if (row && row->GetCount() >= 3) {
            row->SetUserData(rows[i].eventText);
            row->GetItemAt(2)->SetText(rows[i].delayText);
        }
    }
}

namespace {

// Carries out the scroll that the model asked for. It must follow PushRows, which empties the
// list: a row index or the list's end has a meaning only once the rows are back.
void Scroll(CListUI* list, const MacroMoveResult& result) {
    if (!list || !result.moved) {
        return;
    }
    switch (result.scroll) {
    case MacroScroll::ToTop: list->HomeUp(); break;
    case MacroScroll::ToEnd: list->EndDown(); break;
    case MacroScroll::ToRow: list->EnsureVisible(result.visibleRow); break;
    case MacroScroll::None: break;
    }
}

}  // namespace

void CMacroControlUI::MoveEventUp() {
    PullState();
    const MacroMoveResult result = m_Model.MoveEventUp();
    // If nothing moved, the list is not rebuilt and keeps its scroll position. The other three
    // moves work the same way.
    if (result.moved) {
        PushRows();
        Scroll(ActionList(), result);
    }
}

void CMacroControlUI::MoveEventDown() {
    PullState();
    const MacroMoveResult result = m_Model.MoveEventDown();
    if (result.moved) {
        PushRows();
        Scroll(ActionList(), result);
    }
}

void CMacroControlUI::MoveEventToTop() {
    PullState();
    const MacroMoveResult result = m_Model.MoveEventToTop();
    if (result.moved) {
        PushRows();
        Scroll(ActionList(), result);
    }
}

void CMacroControlUI::MoveEventToBottom() {
    PullState();
    const MacroMoveResult result = m_Model.MoveEventToBottom();
    if (result.moved) {
        PushRows();
        Scroll(ActionList(), result);
    }
}

void CMacroControlUI::DeleteSelectedEvent() {
    PullState();
    // Noted before the model deletes the step, as the model's own selection may change with it;
    // the list must lose the row at the old index.
    const int selected = m_Model.SelectedRow();
    if (selected < 0) {
        return;
    }
    m_Model.DeleteSelectedEvent();
    if (CListUI* list = ActionList(); list && selected < list->GetCount()) {
        list->RemoveAt(selected);
    }
}

void CMacroControlUI::ClearEvents() {
    m_Model.ClearEvents();
    if (CListUI* list = ActionList()) {
        list->RemoveAll();
    }
}

// The recorder gets the fixed delay as typed, or an empty text without the edit, and may answer
// with a text to show in its place. The controls are then locked until StopRecording unlocks them.
void CMacroControlUI::StartRecording(int delayMode, int /*hookMode*/) {
    CControlUI* edit = Child(L"macro_fixed_time_edit");
    const std::optional<std::wstring> shown =
        m_Recorder.StartRecording(delayMode, edit ? edit->GetText() : std::wstring());
    if (shown && edit) {
        edit->SetText(*shown);
    }
    SetRecordingState(false);
}

// Passing false means recording: the lists ignore the mouse, so clicks made meanwhile cannot
// change the selection that recorded rows are placed by, and the stop button takes the place of
// the start button.
void CMacroControlUI::SetRecordingState(bool editable) {
    for (const wchar_t* name : {L"macro_name_tab", L"macro_action_list"}) {
        if (auto* container = dynamic_cast<CContainerUI*>(Child(name))) {
            container->SetMouseEnabled(editable);
            container->SetMouseChildEnabled(editable);
        }
    }
    for (const wchar_t* name : {L"macro_tab_macroaction_edit", L"macro_tab_macrodelay_edit"}) {
        if (CControlUI* control = Child(name)) {
            control->SetEnabled(editable);
        }
    }
    if (CControlUI* start = Child(L"macro_btn_starredio")) {
        start->SetVisible(editable);
    }
    if (CControlUI* stop = Child(L"macro_btn_stopredio")) {
        stop->SetVisible(!editable);
    }
}

bool CMacroControlUI::IsDelayRecorded() {
    auto* option = dynamic_cast<COptionUI*>(Child(L"macro_check_time"));
    return option && option->IsSelected();
}

void CMacroControlUI::ReadFixedDelay() {
    CControlUI* edit = Child(L"macro_fixed_time_edit");
    if (!edit) {
        return;
    }
    if (const std::optional<std::wstring> shown = m_Recorder.ReadFixedDelay(edit->GetText())) {
        edit->SetText(*shown);
    }
}

// Adds the window's screen origin to the button's position in the window: a window at (100, 50)
// and a button from (20, 10) to (60, 30) give (120, 60) to (160, 80).
std::optional<ScreenRect> CMacroControlUI::StopButtonRect() const {
    CControlUI* stop = Child(L"macro_btn_stopredio");
    if (!stop || !GetManager()) {
        return std::nullopt;
    }
    RECT window{};
    GetWindowRect(GetManager()->GetPaintWindow(), &window);
    const RECT& pos = stop->GetPos();
    return ScreenRect{pos.left + window.left, pos.top + window.top, pos.right + window.left, pos.bottom + window.top};
}

// lParam holds the address of a hook record, which is copied first; 0 is ignored. The selection is
// handed to the model because Before, After and Replace refer to it.
void CMacroControlUI::OnKey(MacroPlacement placement, WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) {
        return;
    }
    const auto record = *reinterpret_cast<const platform::input::KeyHookRecord*>(lParam);
    if (CListUI* list = ActionList()) {
        m_Model.SelectRow(list->GetCurSel());
    }
    // Lets AfterRecorded tell an added step from one changed in place.
    const std::size_t before = m_Model.Rows().size();
    if (m_Recorder.OnKeyboardEvent(placement, static_cast<std::uint32_t>(wParam), record)) {
        AfterRecorded(placement, before);
    }
}

void CMacroControlUI::OnMouse(MacroPlacement placement, WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) {
        return;
    }
    const auto record = *reinterpret_cast<const platform::input::MouseHookRecord*>(lParam);
    if (CListUI* list = ActionList()) {
        m_Model.SelectRow(list->GetCurSel());
    }
    const std::size_t before = m_Model.Rows().size();
    // The stop button's rectangle is worked out for each event, so a window moved during recording
    // is accounted for.
    if (m_Recorder.OnMouseEvent(placement, static_cast<std::uint32_t>(wParam), record, StopButtonRect())) {
        AfterRecorded(placement, before);
    }
}

void CMacroControlUI::AfterRecorded(MacroPlacement placement, std::size_t rowsBefore) {
    CListUI* list = ActionList();
    if (!list) {
        return;
    }
    const int selected = m_Model.SelectedRow();
    // No step was added, so rebuilding the selected row is enough.
    if (placement == MacroPlacement::Replace || m_Model.Rows().size() == rowsBefore) {
        RefreshRow(selected);
        return;
    }
    // Finds the new row's index. Append puts it last, so 5 steps give 4. For Before, the selection
    // is taken to have moved down with its step: if it is now 3, the new row is 2. For After, the
    // selection is the new row itself.
    int added = static_cast<int>(m_Model.Rows().size()) - 1;
    if (placement == MacroPlacement::Before) {
        added = selected - 1;
    } else if (placement == MacroPlacement::After) {
        added = selected;
    }
    list->AddAt(BuildRow(m_Model.Rows()[added]), added);
    // Rebuilds the row above too, so that a change to the preceding step shows.
    RefreshRow(added - 1);
    if (placement == MacroPlacement::Before) {
        list->SelectItem(selected, true, true);
    } else {
        list->SelectItemActivate(selected);
    }
    // The scroll happens in a later timer event, through DoEvent and ScrollToEnd.
    if (GetManager()) {
        GetManager()->SetTimer(this, kMacroScrollTimerId, 50);
    }
}

// Inserts an event chosen in the editor, not captured. A distance is read only for message 0x200
// (WM_MOUSEMOVE) with a subKind of 0 to 3, which also keeps the array index in range; otherwise it
// stays empty. On success the model's selection is the new row's index.
void CMacroControlUI::InsertMouseEvent(std::uint32_t message, std::uint32_t subKind) {
    CListUI* list = ActionList();
    if (list) {
        m_Model.SelectRow(list->GetCurSel());
    }
    std::wstring distance;
    if (message == 0x200 && subKind <= 3) {
        if (CControlUI* edit = Child(kDistanceEdits[subKind])) {
            distance = edit->GetText();
        }
    }
    if (!m_Recorder.InsertMouseEvent(message, subKind, distance) || !list) {
        return;
    }
    const int index = m_Model.SelectedRow();
    // Dropped before the insert, which shifts rows: adding at 3 moves the old row 3 to 4.
    list->SelectItem(-1, false, false);
    list->AddAt(BuildRow(m_Model.Rows()[index]), index);
    list->SelectItem(index, true, true);
    list->LineDown();
}

void CMacroControlUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_TIMER && event.wParam == kMacroScrollTimerId) {
        ScrollToEnd();
    }
    CHorizontalLayoutUI::DoEvent(event);
}

// Killing the timer first keeps it from firing again until AfterRecorded sets it anew. The row
// brought into view is the selected one, which need not be the last.
void CMacroControlUI::ScrollToEnd() {
    if (GetManager()) {
        GetManager()->KillTimer(this, kMacroScrollTimerId);
    }
    if (CListUI* list = ActionList(); list && list->GetCurSel() >= 0) {
        list->EnsureVisible(list->GetCurSel());
    }
}

void RegisterMacroControl() {
    CControlFactory::GetInstance().RegistControl(L"CMacroControlUI", &CMacroControlUI::CreateControl);
}
