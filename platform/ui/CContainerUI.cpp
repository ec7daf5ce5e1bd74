/*
 * Keeps an ordered list of child controls and passes manager, visibility, layout, searches and
 * painting down to it. SetPos starts a layout by giving ArrangeScrolled a function that places the
 * children; ArrangeScrolled then settles which scroll bars show, the scroll range and the
 * position. SetScrollPos works by running SetPos again on the same rectangle, so scrolling is a
 * new layout and relies on the range the last one found. The order of m_items is also the drawing
 * order, which is why a search from the top walks it backwards. The scroll bars are held apart
 * from m_items and need their own step wherever children are visited.
 */
#include "platform/ui/CContainerUI.h"

#include "platform/ui/IPainter.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CScrollBarUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {
constexpr int kScrollLinePixels = 8;
}

// Defined here because the header only declares CScrollBarUI, and the unique_ptr members need the
// complete type to destroy a bar.
CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children go first, while this container still answers their questions.
    std::vector<CControlUI*> items;
    // The list is emptied before the deletes, so a child's destructor that calls back into this
    // container finds no child that is already gone.
    items.swap(m_items);
    if (m_bAutoDestroy) {
        for (CControlUI* item : items) {
            delete item;
        }
    }
}

void* CContainerUI::GetInterface(std::wstring_view name) {
    // Callers cast the void pointer straight back to CContainerUI, so it has to be made from
    // exactly that type. A subclass with several bases must keep to this.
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

// newIndex is the place the control has after the move, not a gap in the old order. Moving A to 2
// in A, B, C first leaves B, C and then inserts at the end, giving B, C, A. That is why GetCount()
// itself is out of range here, unlike in AddAt.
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

// An index equal to GetCount() appends. When false is returned nothing was stored and the caller
// still owns the control. A control must not be added while it is already in the list, since each
// entry is deleted separately.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > GetCount()) {
        return false;
    }
    m_items.insert(m_items.begin() + index, control);
    if (m_pManager) {
        m_pManager->InitControls(control, this);
    } else {
        // Without a manager only the parent is set; SetManager hands the manager down to the
        // children when this container gets one.
        control->SetManager(nullptr, this, false);
    }
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

// A control taken out but kept alive no longer names this container as its parent: its enabled
// state and its look must not follow a container it has left, which may be gone by then.
void CContainerUI::Detach(CControlUI& control) {
    control.SetManager(control.GetManager(), nullptr, false);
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
    // Taken out of the list before the delete, so the child's destructor cannot find itself
    // through this container. A control that is kept belongs to the caller from here on.
    m_items.erase(m_items.begin() + index);
    if (m_bAutoDestroy && !bDoNotDestroy) {
        delete control;
    } else {
        if (m_pManager) {
            m_pManager->ReapObjects(control);
        }
        Detach(*control);
    }
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    // As in the destructor, the children are out of reach while they are deleted. The position
    // goes back to the start below, while the range stays as it was until the next layout.
    items.swap(m_items);
    for (CControlUI* item : items) {
        if (m_bAutoDestroy) {
            delete item;
        } else {
            if (m_pManager) {
                m_pManager->ReapObjects(item);
            }
            Detach(*item);
        }
    }
    m_szScrollPos = SIZE{};
    NeedUpdate();
}

// The inset is stored unscaled and scaled on each read, so a change of scale needs no update here.
// A stored 10 reads as 15 at 150%; passing that result to SetInset would scale it twice. The child
// padding works the same way.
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

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    auto update = [this](std::unique_ptr<CScrollBarUI>& bar, bool enable, bool isHorizontal,
                         const std::wstring& style) {
        // Nothing is done when the bar is already in the wanted state, so switching one direction
        // does not rebuild the other bar.
        if (enable == (bar != nullptr)) {
            return;
        }
        if (!enable) {
            bar.reset();
            return;
        }
        bar = std::make_unique<CScrollBarUI>(this, isHorizontal);
        bar->SetStyle(style);
        // A bar made before the container has a manager gets it later, from SetManager.
        if (m_pManager) {
            bar->SetManager(m_pManager, this, false);
        }
    };
    update(m_pVerticalScrollBar, vertical, false, m_sVScrollStyle);
    update(m_pHorizontalScrollBar, horizontal, true, m_sHScrollStyle);
    // A direction without a bar cannot keep an offset, or the content would stay shifted with no
    // bar to bring it back.
    if (!m_pVerticalScrollBar) {
        m_szScrollPos.cy = 0;
        m_szScrollRange.cy = 0;
    }
    if (!m_pHorizontalScrollBar) {
        m_szScrollPos.cx = 0;
        m_szScrollRange.cx = 0;
    }
    NeedUpdate();
}

// The request is cut to the range of the last layout, so before the first layout every request
// ends at 0. The line, page and end steps rely on this and may overshoot freely.
void CContainerUI::SetScrollPos(SIZE pos) {
    pos.cy = std::clamp(pos.cy, 0, std::max(0, m_szScrollRange.cy));
    pos.cx = std::clamp(pos.cx, 0, std::max(0, m_szScrollRange.cx));
    if (pos.cy == m_szScrollPos.cy && pos.cx == m_szScrollPos.cx) {
        return;
    }
    m_szScrollPos = pos;
    // The children move only through a new layout. SetPos is virtual, so a subclass arranges them
    // in its own way.
    SetPos(m_rcItem, true);
    Invalidate();
}

void CContainerUI::LineUp() {
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - kScrollLinePixels});
}
void CContainerUI::LineDown() {
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + kScrollLinePixels});
}
// A page is the full height of the box, and at least 1 so that an empty box still gives a step.
void CContainerUI::PageUp() {
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy - std::max(1, m_rcItem.Height())});
}
void CContainerUI::PageDown() {
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + std::max(1, m_rcItem.Height())});
}
void CContainerUI::HomeUp() {
    SetScrollPos(SIZE{m_szScrollPos.cx, 0});
}
void CContainerUI::EndDown() {
    SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollRange.cy});
}

// The search goes depth first: a child's own name is compared before its subtree, and that subtree
// before the next child. With equal names the first in this order wins, and an empty name finds
// the first unnamed control.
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
    for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()}) {
        if (bar) {
            bar->SetManager(pManager, this, bInit);
        }
    }
    CControlUI::SetManager(pManager, pParent, bInit);
}

// Children are given the result of IsVisible(), not the argument, so they follow the state the
// container ends up in. Only their inherited visibility is set here; SetVisible is not called on
// them.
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

// The float position counts from the container's outer corner; inset and scroll position play no
// part. For a container at 100, 50 and a scale of 150%, a float position of 10, 10, 60, 30 becomes
// 115, 65, 190, 95.
void CContainerUI::SetFloatPos(CControlUI* child) {
    RECT f = child->GetFloatPos();
    auto s = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    RECT rc{m_rcItem.left + s(f.left), m_rcItem.top + s(f.top), m_rcItem.left + s(f.right),
            m_rcItem.top + s(f.bottom)};
    child->SetPos(rc, false);
}

// The first pass tries the full area, and bars are added only for content that overflows it. The
// shown flags are never cleared during a call, so a bar cannot flicker on and off between passes.
void CContainerUI::ArrangeScrolled(const RECT& rc, const Arranger& arrange) {
    const RECT inset = GetInset();
    RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
              rc.bottom - inset.bottom};
    CScrollBarUI* vbar = m_pVerticalScrollBar.get();
    CScrollBarUI* hbar = m_pHorizontalScrollBar.get();
    bool vShown = false;
    bool hShown = false;
    SIZE content = arrange(area, m_szScrollPos);
    // A bar narrows the view, which may call for the other bar: at most two more passes.
    for (int pass = 0; pass < 2 && (vbar || hbar); ++pass) {
        bool changed = false;
        if (vbar && !vShown && content.cy > area.Height()) {
            area.right = std::max(area.left, area.right - vbar->GetThickness());
            vShown = changed = true;
        }
        // Checked after the vertical bar has narrowed the area, so one bar can bring the other in
        // the same pass. The reverse takes a second pass: in a view of 200 by 300 with bars 10
        // thick, content of 250 by 295 first gets the horizontal bar, which leaves 290 of height,
        // and then the vertical one. If the content keeps its size, the range is 60 by 5.
        if (hbar && !hShown && content.cx > area.Width()) {
            area.bottom = std::max(area.top, area.bottom - hbar->GetThickness());
            hShown = changed = true;
        }
        if (!changed) {
            break;
        }
        content = arrange(area, m_szScrollPos);
    }
    // A direction whose bar is not shown has range 0, even when the content is larger than the
    // view.
    m_szScrollRange = SIZE{hShown ? std::max(0, content.cx - area.Width()) : 0,
                           vShown ? std::max(0, content.cy - area.Height()) : 0};
    const SIZE clamped{std::min(m_szScrollPos.cx, m_szScrollRange.cx),
                       std::min(m_szScrollPos.cy, m_szScrollRange.cy)};
    if (clamped.cx != m_szScrollPos.cx || clamped.cy != m_szScrollPos.cy) {
        // Shrunken content can leave the old position past the end, so the children are placed
        // once more. The member is set directly because SetScrollPos would start another layout
        // from inside this one.
        m_szScrollPos = clamped;
        arrange(area, m_szScrollPos);
    }
    // A bar that is not needed gets an empty rectangle and range 0; FindControl and DoPaint skip
    // it by the range.
    if (vbar) {
        vbar->SetPos(
            vShown ? RECT{area.right, area.top, area.right + vbar->GetThickness(), area.bottom}
                   : RECT{},
            false);
        vbar->SetScrollState(m_szScrollRange.cy, m_szScrollPos.cy, area.Height());
    }
    if (hbar) {
        hbar->SetPos(
            hShown ? RECT{area.left, area.bottom, area.right, area.bottom + hbar->GetThickness()}
                   : RECT{},
            false);
        hbar->SetScrollState(m_szScrollRange.cx, m_szScrollPos.cx, area.Width());
    }
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // The base goes first because SetFloatPos places floating children from m_rcItem.
    CControlUI::SetPos(rc, bNeedInvalidate);
    ArrangeScrolled(rc, [this](const RECT& area, SIZE scroll) {
        FillWithChildren(RECT{area.left - scroll.cx, area.top - scroll.cy, area.right - scroll.cx,
                              area.bottom - scroll.cy});
        // The reported size is the area itself, so this plain layout never overflows, and its
        // range and position end at 0. Layouts that scroll have to report the real size of their
        // content.
        return SIZE{area.Width(), area.Height()};
    });
}

// Children that do not float share one area and may cover each other; the later one is drawn on
// top. Hidden children are skipped and keep their old rectangle.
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
    // wParam carries the wheel direction: non-zero scrolls down (or right, for a container
    // that scrolls only sideways). Without a range the wheel goes on to the parent.
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        const int step =
            m_pManager ? m_pManager->ScaleValue(kScrollLinePixels * 3) : kScrollLinePixels * 3;
        const int sign = event.wParam != 0 ? 1 : -1;
        // Vertical scrolling takes precedence over horizontal. While there is a range the event is
        // used up even at its end, so the parent does not start scrolling there.
        if (m_szScrollRange.cy > 0) {
            SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + sign * step});
            return;
        }
        if (m_szScrollRange.cx > 0) {
            SetScrollPos(SIZE{m_szScrollPos.cx + sign * step, m_szScrollPos.cy});
            return;
        }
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
        // The other direction is passed with its present state, because EnableScrollBar sets both
        // at once.
        EnableScrollBar(ParseBool(value), IsHScrollEnabled());
    } else if (IEquals(name, L"hscrollbar")) {
        EnableScrollBar(IsVScrollEnabled(), ParseBool(value));
    } else if (IEquals(name, L"vscrollbarstyle")) {
        // The style is kept even when no bar exists and applied when one is made, so the two
        // attributes may come in either order.
        m_sVScrollStyle = value;
        if (m_pVerticalScrollBar) {
            m_pVerticalScrollBar->SetStyle(m_sVScrollStyle);
        }
    } else if (IEquals(name, L"hscrollbarstyle")) {
        m_sHScrollStyle = value;
        if (m_pHorizontalScrollBar) {
            m_pHorizontalScrollBar->SetStyle(m_sHScrollStyle);
        }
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
        // With UIFIND_HITTEST, data must point to a POINT. A point outside the box ends the search
        // for the whole subtree, so children that reach past the box cannot be hit there.
        if (!m_rcItem.Contains(*static_cast<const POINT*>(data))) {
            return nullptr;
        }
        // The bars lie over the content's edge, so they come first.
        for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()}) {
            if (bar && bar->GetScrollRange() > 0 && bar->IsVisible() &&
                bar->GetPos().Contains(*static_cast<const POINT*>(data))) {
                if (CControlUI* found = bar->FindControl(proc, data, flags)) {
                    return found;
                }
            }
        }
        // With mouse children off the container answers for its whole area, but its scroll bars
        // were tried above and still work.
        if (!m_bMouseChildEnabled) {
            return CControlUI::FindControl(proc, data, flags);
        }
    }
    if ((flags & UIFIND_ME_FIRST) != 0) {
        if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) {
            return found;
        }
    }
    // The last child is drawn on top, so it is asked first when the topmost control is wanted.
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
    // Without UIFIND_ME_FIRST the container comes last, so a matching child is preferred to the
    // container around it.
    if ((flags & UIFIND_ME_FIRST) == 0) {
        return CControlUI::FindControl(proc, data, flags);
    }
    return nullptr;
}

// Returns false once pStopControl is reached, which makes each enclosing container stop too; that
// control itself is not drawn. A container outside the paint area returns true, so that its
// siblings are still drawn.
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
    // The bars come after the children so that they lie on top, and are left out when painting was
    // stopped.
    for (CScrollBarUI* bar : {m_pVerticalScrollBar.get(), m_pHorizontalScrollBar.get()}) {
        RECT barClip;
        if (goOn && bar && bar->GetScrollRange() > 0 &&
            IntersectRect(&barClip, clip, bar->GetPos())) {
            bar->DoPaint(hDC, clip, pStopControl);
        }
    }
    // The loop above leaves by break, not return, so that this call always matches the PushClip.
    if (hDC) {
        hDC->PopClip();
    }
    return goOn;
}

}  // namespace platform::ui
