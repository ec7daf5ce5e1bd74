/*
 * Makes a list row out of a separately built layout and tracks whether the user has edited it.
 * DoInit fills the row, looks up its named children and registers the row as a notifier of the
 * window, so from then on Notify receives the window's notifications and picks out those from
 * inside the row. Input takes the other path: DoEvent turns presses into selection calls on the
 * owning list and clicks, Enter, timers and menus into notifications, and hands what it does not
 * consume to PassOn. The destructor undoes the registration.
 */
#include "ondrel/editors/CComboEditContainerElementUI.h"

#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

namespace {
constexpr const wchar_t* kText1 = L"text1";
constexpr const wchar_t* kText2 = L"text2";
constexpr const wchar_t* kDelayEdit = L"delay_edit";
// The Ctrl key's bit in a mouse message's key state.
constexpr WPARAM kControlKeyBit = 0x0008;
}  // namespace

const std::vector<std::wstring>& ComboEditElementChildNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::wstring> names = {kText1, kText2, kDelayEdit};
    return names;
}

CControlUI* CComboEditContainerElementUI::CreateInstance() {
    return new CComboEditContainerElementUI();
}

CComboEditContainerElementUI::~CComboEditContainerElementUI() {
    // Null when DoInit never built the row, so there is nothing to undo. The manager remembered at
    // registration is used rather than m_pManager, so the removal goes to the same one that was
    // given the notifier.
    if (m_pNotifyManager) {
        m_pNotifyManager->RemoveNotifier(this);
    }
}

void* CComboEditContainerElementUI::GetInterface(std::wstring_view name) {
    if (name == L"ComboEditContainerElement") {
        return this;
    }
    return CListContainerElementUI::GetInterface(name);
}

void CComboEditContainerElementUI::DoInit() {
    // Without a manager the row is not marked as built, so a later call can still do the work. A
    // second call after a build must stop here, or the row would be filled and registered twice.
    if (m_bBuilt || !m_pManager) {
        return;
    }
    m_bBuilt = true;
    CDialogBuilder builder;
    CControlUI* content =
        builder.Create(kComboEditElementItemLayout, {}, nullptr, m_pManager, nullptr);
    // Runs even when the builder returned null; the row is then left empty.
    RemoveAll();
    if (content) {
        Add(content);
    }
    m_pText1 = m_pManager->FindSubControlByName(this, kText1);
    m_pText2 = m_pManager->FindSubControlByName(this, kText2);
    m_pDelayEdit = m_pManager->FindSubControlByName(this, kDelayEdit);
    m_pNotifyManager = m_pManager;
    m_pNotifyManager->AddNotifier(this);
}

void CComboEditContainerElementUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"normalimage") || IEquals(name, L"hotimage") ||
        IEquals(name, L"selectedimage")) {
        return;
    }
    if (IEquals(name, L"menu")) {
        m_bMenuUsed = ParseBool(value);
        return;
    }
    CListContainerElementUI::SetAttribute(name, value);
}

bool CComboEditContainerElementUI::Contains(const CControlUI* control) const {
    // The walk starts at the control itself, so the row contains itself; a null control gives
    // false.
    for (; control; control = control->GetParent()) {
        if (control == this) {
            return true;
        }
    }
    return false;
}

void CComboEditContainerElementUI::Notify(TNotifyUI& msg) {
    // Every notification of the window passes here, so only the row's own controls count: a
    // choice changed elsewhere, or another row's delay edit, says nothing about this row.
    if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && msg.pSender != this && Contains(msg.pSender)) {
        m_bChanged = 1;
    } else if (msg.sType == DUI_MSGTYPE_RETURN && m_pDelayEdit && msg.pSender == m_pDelayEdit) {
        m_bChanged = 1;
    }
}

// Without an owner the event goes straight to CControlUI, bypassing the handling of the list
// container base.
void CComboEditContainerElementUI::PassOn(TEventUI& event) {
    if (IListOwnerUI* owner = GetOwner()) {
        owner->DoEvent(event);
    } else {
        CControlUI::DoEvent(event);
    }
}

void CComboEditContainerElementUI::DoEvent(TEventUI& event) {
    // Both bounds are exclusive: the BEGIN and END values themselves do not count as mouse events.
    const bool mouseEvent = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouseEvent && !IsMouseEnabled()) {
        if (IListOwnerUI* owner = GetOwner()) {
            owner->DoEvent(event);
        } else {
            CHorizontalLayoutUI::DoEvent(event);
        }
        return;
    }
    switch (event.Type) {
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                Activate();
                Invalidate();
            }
            return;
        case UIEVENT_KEYDOWN:
            if (IsEnabled() && event.chKey == VK_RETURN) {
                Activate();
                Invalidate();
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                }
                return;
            }
            // Other keys, and Enter on a disabled row, leave the switch and reach PassOn.
            break;
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                if (IListOwnerUI* owner = GetOwner()) {
                    // With Ctrl held, pressing a selected row deselects it and pressing an
                    // unselected one adds it; a plain press goes through SelectItem instead.
                    if ((event.wParam & kControlKeyBit) != 0) {
                        if (IsSelected()) {
                            owner->UnSelectItem(m_iIndex);
                        } else {
                            owner->SelectMultiItem(m_iIndex, true, true);
                        }
                    } else {
                        owner->SelectItem(m_iIndex, true, true);
                    }
                }
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (IsEnabled() && m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
            }
            return;
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            // Tests the hot bit and not IsEnabled, so a row disabled while the pointer was over it
            // still loses its highlight.
            if ((m_uButtonState & UISTATE_HOT) != 0) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_TIMER:
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
            }
            return;
        case UIEVENT_CONTEXTMENU:
            if (m_bMenuUsed) {
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
                }
                return;
            }
            break;
        default:
            break;
    }
    // Only events that left the switch with a break arrive here; the cases that return keep theirs
    // from the owner.
    PassOn(event);
}
