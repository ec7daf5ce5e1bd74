/*
 * Holds what a control looks like, where it sits and how it reacts, and turns changes into repaint
 * or layout requests to the paint manager. Setters for text, colours and images mark the control's
 * own rectangle dirty, while those for size hints ask the parent for a new layout. Layout comes
 * back through SetPos, which stores the rectangle that painting, hit tests and invalidation share.
 * Events enter at Event, and what DoEvent does not take climbs the parent chain. Manager and
 * parent may both be null, as before a control is attached.
 */
#include "platform/ui/CControlUI.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // A control that was never attached has no manager to tell that it is going away.
    if (m_pManager) {
        m_pManager->ReapObjects(this);
    }
}

void* CControlUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_CONTROL) {
        return this;
    }
    return nullptr;
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    m_pManager = pManager;
    m_pParent = pParent;
    // With bInit false or no parent the pointers are set but Init does not run, which lets a
    // builder attach the manager before it applies attributes.
    if (bInit && m_pParent) {
        Init();
    }
}

std::wstring CControlUI::GetText() const {
    if (!m_bResourceText) {
        return m_sText;
    }
    return CResourceManager::GetInstance().GetText(m_sText);
}

void CControlUI::SetText(std::wstring_view text) {
    // In resource-text mode this compares and stores the id, not the text shown, so a new language
    // needs no call here.
    if (m_sText == text) {
        return;
    }
    m_sText = text;
    Invalidate();
}

void CControlUI::SetResourceText(bool resourceText) {
    if (m_bResourceText == resourceText) {
        return;
    }
    m_bResourceText = resourceText;
    Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
    if (m_dwBackColor == color) {
        return;
    }
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
    if (m_dwBorderColor == color) {
        return;
    }
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    if (m_nBorderSize == size) {
        return;
    }
    m_nBorderSize = size;
    Invalidate();
}

void CControlUI::SetBkImage(std::wstring_view image) {
    if (m_sBkImage == image) {
        return;
    }
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetForeColor(DWORD color) {
    if (m_dwForeColor == color) {
        return;
    }
    m_dwForeColor = color;
    Invalidate();
}

void CControlUI::SetForeImage(std::wstring_view image) {
    if (m_sForeImage == image) {
        return;
    }
    m_sForeImage = image;
    Invalidate();
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // An inverted rectangle collapses onto its left or top edge, so left 50 and right 30 become 50
    // and 50 and the width is 0 instead of -20.
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    // The old area is marked before m_rcItem changes and the new one after, because Invalidate
    // reads m_rcItem; without this call the place the control leaves would not be repainted. If
    // the rectangle stays the same, the second call alone is enough.
    if (bNeedInvalidate && !(m_rcItem == rc)) {
        Invalidate();
    }
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (bNeedInvalidate) {
        Invalidate();
    }
}

namespace {
// Sizes are stored unscaled and scaled at each read, so a changed scale in the manager counts from
// the next read on. Without a manager the layout value passes through as it is.
int Scaled(const CPaintManagerUI* manager, int value) {
    return manager ? manager->ScaleValue(value) : value;
}
}  // namespace

RECT CControlUI::GetPadding() const {
    return RECT{Scaled(m_pManager, m_rcPadding.left), Scaled(m_pManager, m_rcPadding.top),
                Scaled(m_pManager, m_rcPadding.right), Scaled(m_pManager, m_rcPadding.bottom)};
}

void CControlUI::SetPadding(RECT padding) {
    m_rcPadding = padding;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const {
    return Scaled(m_pManager, m_cxyFixed.cx);
}
int CControlUI::GetFixedHeight() const {
    return Scaled(m_pManager, m_cxyFixed.cy);
}
int CControlUI::GetMinWidth() const {
    return Scaled(m_pManager, m_cxyMin.cx);
}
int CControlUI::GetMaxWidth() const {
    return Scaled(m_pManager, m_cxyMax.cx);
}
int CControlUI::GetMinHeight() const {
    return Scaled(m_pManager, m_cxyMin.cy);
}
int CControlUI::GetMaxHeight() const {
    return Scaled(m_pManager, m_cxyMax.cy);
}

void CControlUI::SetFixedWidth(int cx) {
    // A negative size is ignored and the earlier one stays, while 0 is accepted. The other size
    // setters keep the same rule.
    if (cx < 0) {
        return;
    }
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) {
        return;
    }
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    if (cx >= 0) {
        m_cxyMin.cx = cx;
        NeedParentUpdate();
    }
}
void CControlUI::SetMaxWidth(int cx) {
    if (cx >= 0) {
        m_cxyMax.cx = cx;
        NeedParentUpdate();
    }
}
void CControlUI::SetMinHeight(int cy) {
    if (cy >= 0) {
        m_cxyMin.cy = cy;
        NeedParentUpdate();
    }
}
void CControlUI::SetMaxHeight(int cy) {
    if (cy >= 0) {
        m_cxyMax.cy = cy;
        NeedParentUpdate();
    }
}

void CControlUI::SetFloat(bool isFloat) {
    if (m_bFloat == isFloat) {
        return;
    }
    m_bFloat = isFloat;
    NeedParentUpdate();
}

// The base ignores the space on offer and answers with its scaled fixed size.
SIZE CControlUI::EstimateSize(SIZE /*available*/) {
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

std::wstring CControlUI::GetToolTip() const {
    // Text and tooltip share one flag, so both are ids or both are plain text. An empty tooltip
    // skips the lookup and stays empty.
    if (m_bResourceText && !m_sToolTip.empty()) {
        return CResourceManager::GetInstance().GetText(m_sToolTip);
    }
    return m_sToolTip;
}

std::wstring CControlUI::GetVirtualWnd() const {
    // The nearest name wins: the control's own, else that of the closest ancestor that has one,
    // else an empty string at the root.
    if (!m_sVirtualWnd.empty()) {
        return m_sVirtualWnd;
    }
    return m_pParent ? m_pParent->GetVirtualWnd() : std::wstring();
}

void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible && m_pManager) {
        m_pManager->SetFocus(nullptr);
    }
    // Compares the combined visibility before and after. While the container keeps the control
    // hidden, flipping its own flag changes nothing on screen and needs no layout.
    if (IsVisible() != wasVisible) {
        NeedParentUpdate();
    }
}

void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    if (!visible && m_bFocused && m_pManager) {
        m_pManager->SetFocus(nullptr);
    }
}

bool CControlUI::IsEnabled() const {
    // Starts at the control itself and stops at the first cleared flag, so a control with its own
    // flag set still reports false two levels below a disabled container.
    for (const CControlUI* control = this; control; control = control->m_pParent) {
        if (!control->m_bEnabled) {
            return false;
        }
    }
    return true;
}

namespace {

// True when control is inner itself or sits somewhere inside it.
bool IsWithin(const CControlUI* control, const CControlUI* inner) {
    // A null control skips the loop and gives false, so SetEnabled can pass GetFocus() straight in
    // when nothing has the focus.
    for (; control; control = control->GetParent()) {
        if (control == inner) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) {
        return;
    }
    m_bEnabled = enabled;
    if (enabled) {
        m_uButtonState &= ~UISTATE_DISABLED;
    } else {
        // This is an assignment and not an added bit: hot, pushed, captured and selected are all
        // dropped, and enabling the control later does not bring them back.
        m_uButtonState = UISTATE_DISABLED;
        if (m_pManager) {
            // A focused or hot control deeper down would keep taking keys or drawing hot.
            if (m_bFocused || IsWithin(m_pManager->GetFocus(), this)) {
                m_pManager->SetFocus(nullptr);
            }
            // The control's own hot bit went with the assignment above, so only a hovered control
            // further inside still needs its bit cleared.
            if (CControlUI* hover = m_pManager->GetHover();
                hover && hover != this && IsWithin(hover, this)) {
                hover->SetState(hover->GetState() & ~UISTATE_HOT);
            }
        }
    }
    Invalidate();
}

void CControlUI::SetFocus() {
    if (m_pManager) {
        m_pManager->SetFocus(this);
    }
}

// The filters run before proc and each can end the search with null. Under UIFIND_HITTEST data is
// read as a POINT, so a caller that sets this flag must pass one; proc then receives the same
// pointer.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) {
        return nullptr;
    }
    if ((flags & UIFIND_HITTEST) != 0 &&
        (!m_rcItem.Contains(*static_cast<const POINT*>(data)) || !m_bMouseEnabled)) {
        return nullptr;
    }
    return proc(this, data);
}

void CControlUI::Invalidate() {
    // A hidden or unattached control has nothing on screen to repaint, so setters may call this at
    // any time.
    if (m_pManager && IsVisible()) {
        m_pManager->Invalidate(m_rcItem);
    }
}

void CControlUI::NeedUpdate() {
    // A hidden control neither sets its update flag nor passes the request on; NeedParentUpdate
    // makes up for this by telling the manager itself.
    if (!IsVisible()) {
        return;
    }
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager) {
        m_pManager->NeedUpdate();
    }
}

void CControlUI::NeedParentUpdate() {
    // The parent is asked because it places this control among its siblings; a root has only
    // itself to ask. The manager is told once more at the end, since NeedUpdate returns early on a
    // hidden control and a root that has just been hidden must still lead to a layout.
    if (m_pParent) {
        m_pParent->NeedUpdate();
    } else {
        NeedUpdate();
    }
    if (m_pManager) {
        m_pManager->NeedUpdate();
    }
}

void CControlUI::Init() {
    DoInit();
}

void CControlUI::Event(TEventUI& event) {
    DoEvent(event);
}

bool CControlUI::TrackHotState(const TEventUI& event) {
    // Entering a disabled control sets no bit but still counts as handled. Leaving clears the bit
    // without asking IsEnabled, so a control disabled under the pointer cannot stay hot.
    if (event.Type == UIEVENT_MOUSEENTER) {
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        return true;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
        return true;
    }
    return false;
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            m_bFocused = true;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            m_bFocused = false;
            Invalidate();
            return;
        // A timer becomes a notification sent in this control's name with both parameters
        // unchanged. It ends here even without a manager and does not climb to the parent.
        case UIEVENT_TIMER:
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
            }
            return;
        default:
            break;
    }
    // Events a control does not take go up to its parent (a row under a list, say).
    if (m_pParent) {
        // The same event object is handed on, so every ancestor that uses this base handling
        // passes it further until the root, where it ends.
        m_pParent->DoEvent(event);
    }
}

// Values go mostly through the public setters, so their range checks and repaint or layout
// requests hold for layout files as well.
void CControlUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // One rectangle serves two uses: left 10, top 20, right 110, bottom 50 gives a fixed size of
    // 100 by 30 and is also kept whole as the float place. It does not make the control float;
    // that takes the float attribute.
    if (IEquals(name, L"pos")) {
        RECT rc = ParseRect(value);
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
        m_rcFloat = rc;
    } else if (IEquals(name, L"padding")) {
        SetPadding(ParseRect(value));
    } else if (IEquals(name, L"bkcolor")) {
        SetBkColor(ParseColor(value));
    } else if (IEquals(name, L"bordercolor")) {
        SetBorderColor(ParseColor(value));
    } else if (IEquals(name, L"bordersize")) {
        SetBorderSize(ParseInt(value));
    } else if (IEquals(name, L"bkimage")) {
        SetBkImage(value);
    } else if (IEquals(name, L"forecolor")) {
        SetForeColor(ParseColor(value));
    } else if (IEquals(name, L"foreimage")) {
        SetForeImage(value);
    } else if (IEquals(name, L"width")) {
        SetFixedWidth(ParseInt(value));
    } else if (IEquals(name, L"height")) {
        SetFixedHeight(ParseInt(value));
    } else if (IEquals(name, L"minwidth")) {
        SetMinWidth(ParseInt(value));
    } else if (IEquals(name, L"minheight")) {
        SetMinHeight(ParseInt(value));
    } else if (IEquals(name, L"maxwidth")) {
        SetMaxWidth(ParseInt(value));
    } else if (IEquals(name, L"maxheight")) {
        SetMaxHeight(ParseInt(value));
    } else if (IEquals(name, L"name")) {
        SetName(value);
    } else if (IEquals(name, L"text")) {
        SetText(value);
    } else if (IEquals(name, L"resourcetext")) {
        SetResourceText(ParseBool(value));
    } else if (IEquals(name, L"tooltip")) {
        SetToolTip(value);
    } else if (IEquals(name, L"userdata")) {
        SetUserData(value);
    } else if (IEquals(name, L"tag")) {
        SetTag(static_cast<UINT_PTR>(ParseInt(value)));
    } else if (IEquals(name, L"enabled")) {
        SetEnabled(ParseBool(value));
    } else if (IEquals(name, L"mouse")) {
        SetMouseEnabled(ParseBool(value));
    } else if (IEquals(name, L"keyboard")) {
        SetKeyboardEnabled(ParseBool(value));
    } else if (IEquals(name, L"visible")) {
        SetVisible(ParseBool(value));
    } else if (IEquals(name, L"float")) {
        SetFloat(ParseBool(value));
    } else if (IEquals(name, L"virtualwnd")) {
        SetVirtualWnd(value);
    }
}

// Reads one name, equals sign and quoted value per round, with blanks allowed around each; any
// character up to the space, such as a tab or line break, counts as blank. A malformed item ends
// the reading without an error, and the attributes before it stay applied.
void CControlUI::ApplyAttributeList(std::wstring_view list) {
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && list[pos] <= L' ') {
            ++pos;
        }
        const size_t nameStart = pos;
        while (pos < list.size() && list[pos] != L'=' && list[pos] > L' ') {
            ++pos;
        }
        std::wstring_view name = list.substr(nameStart, pos - nameStart);
        while (pos < list.size() && list[pos] <= L' ') {
            ++pos;
        }
        if (pos >= list.size() || list[pos] != L'=') {
            return;
        }
        ++pos;
        while (pos < list.size() && list[pos] <= L' ') {
            ++pos;
        }
        if (pos >= list.size() || (list[pos] != L'"' && list[pos] != L'\'')) {
            return;
        }
        // The value runs to the same quote that opened it, so text="it's" gives it's. There is no
        // escape, so a value cannot hold its own quote.
        const wchar_t quote = list[pos++];
        const size_t valueEnd = list.find(quote, pos);
        if (valueEnd == std::wstring_view::npos) {
            return;
        }
        SetAttribute(name, list.substr(pos, valueEnd - pos));
        pos = valueEnd + 1;
    }
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* /*pStopControl*/) {
    // Leaves the part to repaint in m_rcPaint, which the paint steps below read, so they depend on
    // this running first. No overlap means nothing to draw and still returns true.
    if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) {
        return true;
    }
    // Back to front: each step covers the ones before it, so text lies over both images and the
    // border over everything.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintForeColor(hDC);
    PaintForeImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
    // Colour 0 stands for no colour set, here and for the fore colour and border.
    if (m_dwBackColor != 0) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(m_dwBackColor));
    }
}

void CControlUI::PaintBkImage(HDC hDC) {
    if (!m_sBkImage.empty()) {
        DrawImage(hDC, m_sBkImage);
    }
}

// Empty in the base, like PaintText: a derived control overrides it to draw at this point in the
// order.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintForeColor(HDC hDC) {
    if (m_dwForeColor != 0) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(m_dwForeColor));
    }
}

void CControlUI::PaintForeImage(HDC hDC) {
    if (!m_sForeImage.empty()) {
        DrawImage(hDC, m_sForeImage);
    }
}
void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
    // The border follows the full rectangle, not m_rcPaint. With a control from 0 to 100 and a
    // repaint of 0 to 40, a frame round m_rcPaint would put a line at 40, in the middle of the
    // control.
    if (m_nBorderSize > 0 && m_dwBorderColor != 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwBorderColor));
    }
}

bool CControlUI::DrawImage(HDC hDC, std::wstring_view image, std::wstring_view modify) {
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

}  // namespace platform::ui
