#include "platform/ui/CContainerUI.h"

#include "platform/ui/IPainter.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {
constexpr int kScrollLinePixels = 8;
}

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children go first, while this container still answers their questions.
    std::vector<CControlUI*> items;
    items.swap(m_items);
    if (m_bAutoDestroy) {
        for (CControlUI* item : items) {
            delete item;
        }
    }
}

void* CContainerUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_CONTAINER) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int newIndex) {
    const int old = GetItemIndex(control);
    if (old < 0 || newIndex < 0 || newIndex >= GetCount()) {
        return false;
    }
    m_items.erase(m_items.begin() + old);
    m_items.insert(m_items.begin() + newIndex, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount()) {
        return false;
    }
    m_items.insert(m_items.begin() + index, control);
    if (m_pManager) {
        m_pManager->InitControls(control, this);
    } else {
        control->SetManager(nullptr, this, false);
    }
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool bDoNotDestroy) {
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool bDoNotDestroy) {
    CControlUI* control = GetItemAt(index);
    if (!control) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    if (m_bAutoDestroy && !bDoNotDestroy) {
        delete control;
    } else if (m_pManager) {
        m_pManager->ReapObjects(control);
    }
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    items.swap(m_items);
    for (CControlUI* item : items) {
        if (m_bAutoDestroy) {
            delete item;
        } else if (m_pManager) {
            m_pManager->ReapObjects(item);
        }
    }
    m_szScrollPos = SIZE{};
    NeedUpdate();
}

RECT CContainerUI::GetInset() const {
    const CPaintManagerUI* m = m_pManager;
    auto s = [m](int v) { return m ? m->ScaleValue(v) : v; };
    return RECT{s(m_rcInset.left), s(m_rcInset.top), s(m_rcInset.right), s(m_rcInset.bottom)};
}

void CContainerUI::SetInset(RECT inset) {
    m_rcInset = inset;
    NeedUpdate();
}

int CContainerUI::GetChildPadding() const {
    return m_pManager ? m_pManager->ScaleValue(m_iChildPadding) : m_iChildPadding;
}

void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::SetScrollPos(SIZE pos) {
    pos.cy = std::clamp(pos.cy, 0, std::max(0, m_szScrollRange.cy));
    pos.cx = 0;
    if (pos.cy == m_szScrollPos.cy) {
        return;
    }
    m_szScrollPos = pos;
    SetPos(m_rcItem, true);
}

void CContainerUI::LineUp() {
    SetScrollPos(SIZE{0, m_szScrollPos.cy - kScrollLinePixels});
}
void CContainerUI::LineDown() {
    SetScrollPos(SIZE{0, m_szScrollPos.cy + kScrollLinePixels});
}
void CContainerUI::PageUp() {
    SetScrollPos(SIZE{0, m_szScrollPos.cy - std::max(1, m_rcItem.Height())});
}
void CContainerUI::PageDown() {
    SetScrollPos(SIZE{0, m_szScrollPos.cy + std::max(1, m_rcItem.Height())});
}
void CContainerUI::HomeUp() {
    SetScrollPos(SIZE{0, 0});
}
void CContainerUI::EndDown() {
    SetScrollPos(SIZE{0, m_szScrollRange.cy});
}

CControlUI* CContainerUI::FindSubControl(std::wstring_view name) {
    if (m_sName == name) {
        return this;
    }
    for (CControlUI* item : m_items) {
        if (item->GetName() == name) {
            return item;
        }
        if (auto* container = static_cast<CContainerUI*>(item->GetInterface(DUI_CTR_CONTAINER))) {
            if (CControlUI* found = container->FindSubControl(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    for (CControlUI* item : m_items) {
        item->SetManager(pManager, this, bInit);
    }
    CControlUI::SetManager(pManager, pParent, bInit);
}

void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (CControlUI* item : m_items) {
        item->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* item : m_items) {
        item->SetInternVisible(IsVisible());
    }
}

RECT CContainerUI::ContentRect() const {
    RECT inset = GetInset();
    RECT rc{m_rcItem.left + inset.left, m_rcItem.top + inset.top, m_rcItem.right - inset.right,
            m_rcItem.bottom - inset.bottom};
    rc.top -= m_szScrollPos.cy;
    rc.bottom -= m_szScrollPos.cy;
    return rc;
}

void CContainerUI::SetFloatPos(CControlUI* child) {
    RECT f = child->GetFloatPos();
    auto s = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    RECT rc{m_rcItem.left + s(f.left), m_rcItem.top + s(f.top), m_rcItem.left + s(f.right),
            m_rcItem.top + s(f.bottom)};
    child->SetPos(rc, false);
}

void CContainerUI::SetContentSize(int contentHeight) {
    const RECT inset = GetInset();
    const int visible = m_rcItem.Height() - inset.top - inset.bottom;
    m_szScrollRange.cy = m_bVScroll ? std::max(0, contentHeight - visible) : 0;
    if (m_szScrollPos.cy > m_szScrollRange.cy) {
        m_szScrollPos.cy = m_szScrollRange.cy;
    }
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    FillWithChildren(ContentRect());
}

void CContainerUI::FillWithChildren(const RECT& area) {
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) {
            continue;
        }
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        const RECT pad = item->GetPadding();
        item->SetPos(RECT{area.left + pad.left, area.top + pad.top, area.right - pad.right,
                          area.bottom - pad.bottom},
                     false);
    }
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && m_bVScroll) {
        // wParam carries the wheel direction: non-zero scrolls down.
        if (event.wParam != 0) {
            LineDown();
        } else {
            LineUp();
        }
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"inset")) {
        SetInset(ParseRect(value));
    } else if (IEquals(name, L"childpadding")) {
        SetChildPadding(ParseInt(value));
    } else if (IEquals(name, L"mousechild")) {
        SetMouseChildEnabled(ParseBool(value));
    } else if (IEquals(name, L"vscrollbar")) {
        EnableScrollBar(ParseBool(value));
    } else if (IEquals(name, L"autodestroy")) {
        SetAutoDestroy(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) {
        return nullptr;
    }
    if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) {
        return nullptr;
    }
    if ((flags & UIFIND_HITTEST) != 0) {
        if (!m_rcItem.Contains(*static_cast<const POINT*>(data))) {
            return nullptr;
        }
        if (!m_bMouseChildEnabled) {
            return CControlUI::FindControl(proc, data, flags);
        }
    }
    if ((flags & UIFIND_ME_FIRST) != 0) {
        if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) {
            return found;
        }
    }
    if ((flags & UIFIND_TOP_FIRST) != 0) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControl(proc, data, flags)) {
                return found;
            }
        }
    } else {
        for (CControlUI* item : m_items) {
            if (CControlUI* found = item->FindControl(proc, data, flags)) {
                return found;
            }
        }
    }
    if ((flags & UIFIND_ME_FIRST) == 0) {
        return CControlUI::FindControl(proc, data, flags);
    }
    return nullptr;
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    RECT clip;
    if (!IntersectRect(&clip, rcPaint, m_rcItem)) {
        return true;
    }
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);
    // Children scrolled or laid out past the box must not draw outside it.
    if (hDC) {
        hDC->PushClip(clip);
    }
    bool goOn = true;
    for (CControlUI* item : m_items) {
        if (item == pStopControl) {
            goOn = false;
            break;
        }
        if (!item->IsVisible()) {
            continue;
        }
        RECT itemClip;
        if (!IntersectRect(&itemClip, clip, item->GetPos())) {
            continue;
        }
        if (!item->DoPaint(hDC, clip, pStopControl)) {
            goOn = false;
            break;
        }
    }
    if (hDC) {
        hDC->PopClip();
    }
    return goOn;
}

}  // namespace platform::ui
