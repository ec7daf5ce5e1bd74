#include "platform/ui/CPaintManagerUI.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

// Posted to the window to deliver notifications sent with async = true.
constexpr UINT kAsyncNotifyMsg = 0x7FF0;

struct Globals {
    std::mutex lock;
    std::vector<CPaintManagerUI*> managers;
    std::wstring resourcePath;
    void* instance = nullptr;
    int resourceType = 1;
    int allDpi = 96;
};

Globals& G() {
    static Globals globals;
    return globals;
}

CControlUI* FindByName(CControlUI* control, void* data) {
    return control->GetName() == *static_cast<const std::wstring_view*>(data) ? control : nullptr;
}

CControlUI* FindByPoint(CControlUI* control, void* data) {
    return control->GetPos().Contains(*static_cast<const POINT*>(data)) ? control : nullptr;
}

struct ClassQuery {
    std::wstring_view cls;
    int index;
    std::vector<CControlUI*>* all;
};

CControlUI* FindByClass(CControlUI* control, void* data) {
    auto* query = static_cast<ClassQuery*>(data);
    if (control->GetClass() != query->cls) {
        return nullptr;
    }
    if (query->all) {
        query->all->push_back(control);
        return nullptr;
    }
    return query->index-- == 0 ? control : nullptr;
}

struct PendingNotify {
    TNotifyUI msg;
};

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
    m_ownPainter = std::make_unique<CRecordingPainter>();
    m_pPainter = m_ownPainter.get();
    std::lock_guard<std::mutex> guard(G().lock);
    m_nDPI = G().allDpi;
    G().managers.push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    {
        std::lock_guard<std::mutex> guard(G().lock);
        auto& managers = G().managers;
        managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    }
    RemoveAllTimers();
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    m_pFocus = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    delete root;
}

void CPaintManagerUI::Init(HWND hWnd, std::wstring_view name) {
    m_hWndPaint = hWnd;
    m_sName = name;
}

void CPaintManagerUI::SetInstance(void* instance) {
    G().instance = instance;
}
void* CPaintManagerUI::GetInstance() {
    return G().instance;
}

std::wstring CPaintManagerUI::GetInstancePath() {
    std::wstring path = WideFromPath(ProgramFolder());
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\') {
        path += L'/';
    }
    return path;
}

void CPaintManagerUI::SetResourcePath(std::wstring_view path) {
    std::lock_guard<std::mutex> guard(G().lock);
    G().resourcePath = path;
    if (!G().resourcePath.empty() && G().resourcePath.back() != L'/' &&
        G().resourcePath.back() != L'\\') {
        G().resourcePath += L'/';
    }
}

std::wstring CPaintManagerUI::GetResourcePath() {
    std::lock_guard<std::mutex> guard(G().lock);
    return G().resourcePath;
}

void CPaintManagerUI::SetResourceType(int type) {
    G().resourceType = type;
}
int CPaintManagerUI::GetResourceType() {
    return G().resourceType;
}

int CPaintManagerUI::MessageLoop() {
    return MessageQueue::Instance().Run();
}

void CPaintManagerUI::SetAllDPI(int dpi) {
    if (!IsAcceptedDpi(dpi)) {
        return;
    }
    std::vector<CPaintManagerUI*> managers;
    {
        std::lock_guard<std::mutex> guard(G().lock);
        G().allDpi = dpi;
        managers = G().managers;
    }
    FontTable::RescaleShared(dpi);
    for (CPaintManagerUI* manager : managers) {
        manager->SetDPI(dpi);
    }
}

void CPaintManagerUI::InvalidateAll() {
    std::vector<CPaintManagerUI*> managers;
    {
        std::lock_guard<std::mutex> guard(G().lock);
        managers = G().managers;
    }
    for (CPaintManagerUI* manager : managers) {
        manager->NeedUpdate();
        manager->Invalidate();
    }
}

void CPaintManagerUI::DeletePtr(void* ptr) {
    ::operator delete(ptr);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) {
        return false;
    }
    if (m_pRoot && m_pRoot != root) {
        delete m_pRoot;
    }
    m_pRoot = root;
    m_bUpdateNeeded = true;
    InitControls(root, nullptr);
    Invalidate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) {
        return false;
    }
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    if (!control->GetParent()) {
        control->Init();
    }
    return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control) {
        return;
    }
    if (m_pFocus == control) {
        m_pFocus = nullptr;
    }
    if (m_pEventHover == control) {
        m_pEventHover = nullptr;
    }
    if (m_pEventClick == control) {
        m_pEventClick = nullptr;
    }
    if (m_pRoot == control) {
        m_pRoot = nullptr;
    }
    KillTimer(control);
    for (auto& [name, members] : m_optionGroups) {
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    return m_pRoot ? m_pRoot->FindControl(&FindByPoint, &pt,
                                          UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST)
                   : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(std::wstring_view name) const {
    return m_pRoot ? FindSubControlByName(m_pRoot, name) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    if (!parent) {
        parent = m_pRoot;
    }
    return parent ? parent->FindControl(&FindByPoint, &pt,
                                        UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST)
                  : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent,
                                                  std::wstring_view name) const {
    if (!parent) {
        parent = m_pRoot;
    }
    if (!parent || name.empty()) {
        return nullptr;
    }
    return parent->FindControl(&FindByName, &name, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, std::wstring_view cls,
                                                   int index) const {
    if (!parent) {
        parent = m_pRoot;
    }
    if (!parent) {
        return nullptr;
    }
    ClassQuery query{cls, index, nullptr};
    return parent->FindControl(&FindByClass, &query, UIFIND_ALL | UIFIND_ME_FIRST);
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 std::wstring_view cls) const {
    std::vector<CControlUI*> all;
    if (!parent) {
        parent = m_pRoot;
    }
    if (parent) {
        ClassQuery query{cls, 0, &all};
        parent->FindControl(&FindByClass, &query, UIFIND_ALL | UIFIND_ME_FIRST);
    }
    return all;
}

bool CPaintManagerUI::AddOptionGroup(std::wstring_view group, CControlUI* control) {
    auto& members = m_optionGroups[std::wstring(group)];
    if (std::find(members.begin(), members.end(), control) != members.end()) {
        return false;
    }
    members.push_back(control);
    return true;
}

std::vector<CControlUI*> CPaintManagerUI::GetOptionGroup(std::wstring_view group) const {
    auto it = m_optionGroups.find(group);
    return it == m_optionGroups.end() ? std::vector<CControlUI*>() : it->second;
}

void CPaintManagerUI::RemoveOptionGroup(std::wstring_view group, CControlUI* control) {
    auto it = m_optionGroups.find(group);
    if (it != m_optionGroups.end()) {
        auto& members = it->second;
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_optionGroups.clear();
}

void CPaintManagerUI::AddDefaultAttributeList(std::wstring_view controlName,
                                              std::wstring_view list) {
    m_defaultAttributes[ToLower(controlName)] = list;
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(std::wstring_view controlName) const {
    auto it = m_defaultAttributes.find(ToLower(controlName));
    return it == m_defaultAttributes.end() ? std::wstring() : it->second;
}

const TFontInfo* CPaintManagerUI::AddFont(int id, std::wstring_view name, int size, bool bold,
                                          bool underline, bool italic, bool shared) {
    int sharedDpi = 96;
    {
        std::lock_guard<std::mutex> guard(G().lock);
        sharedDpi = G().allDpi;
    }
    return m_fonts.Add(id, name, size, bold, underline, italic, shared,
                       shared ? sharedDpi : m_nDPI);
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
    return m_fonts.Get(id);
}

bool CPaintManagerUI::HasFont(int id) const {
    return m_fonts.Has(id);
}

void CPaintManagerUI::SetDefaultFont(std::wstring_view name, int size, bool bold, bool underline,
                                     bool italic, bool /*shared*/) {
    m_fonts.SetDefault(name, size, bold, underline, italic, m_nDPI);
}

const TFontInfo* CPaintManagerUI::GetDefaultFontInfo() const {
    return m_fonts.Default();
}

void CPaintManagerUI::RemoveAllFonts() {
    m_fonts.RemoveAll();
}

void CPaintManagerUI::RemoveAllSharedFonts() {
    FontTable::RemoveAllShared();
}

const TImageInfo* CPaintManagerUI::GetImageEx(std::wstring_view name, std::wstring_view /*type*/,
                                              DWORD mask, bool /*hsl*/, void* /*instance*/) {
    return m_images.GetImage(name, mask);
}

const TDrawInfo* CPaintManagerUI::GetDrawInfo(std::wstring_view image, std::wstring_view modify) {
    return m_images.GetDrawInfo(image, modify);
}

void CPaintManagerUI::ResetDPIAssets() {
    m_images.ForgetDrawInfos();
    NeedUpdate();
    Invalidate();
}

bool CPaintManagerUI::SetDPI(int dpi) {
    if (!IsAcceptedDpi(dpi)) {
        return false;
    }
    if (dpi == m_nDPI) {
        return true;
    }
    const int old = m_nDPI;
    m_nDPI = dpi;
    m_fonts.Rescale(dpi);
    m_bUpdateNeeded = true;
    if (m_pRoot) {
        m_pRoot->NeedUpdate();
    }
    RECT rc;
    if (GetWindowRect(m_hWndPaint, &rc)) {
        SetWindowPos(m_hWndPaint, nullptr, 0, 0, rc.Width() * dpi / old, rc.Height() * dpi / old,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate();
    return true;
}

int CPaintManagerUI::ScaleValue(int value) const {
    return m_nDPI == 96 ? value : ScaleForDpi(value, m_nDPI);
}

SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc;
    if (!GetClientRect(m_hWndPaint, &rc)) {
        return SIZE{};
    }
    return SIZE{rc.Width(), rc.Height()};
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier ||
        std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) {
        return false;
    }
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end()) {
        return false;
    }
    m_notifiers.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    msg.ptMouse = POINT{};
    msg.dwTimestamp = GetClock().GetTickCount();
    if (msg.pSender && msg.sVirtualWnd.empty()) {
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    }
    if (async) {
        auto* pending = new PendingNotify{msg};
        if (!m_hWndPaint ||
            !PostMessage(m_hWndPaint, kAsyncNotifyMsg, 0, reinterpret_cast<LPARAM>(pending))) {
            delete pending;
        }
        return;
    }
    // A notifier may remove itself (or close the window) while we go through them.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) {
            notifier->Notify(msg);
        }
    }
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::wstring_view type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (!filter ||
        std::find(m_preFilters.begin(), m_preFilters.end(), filter) != m_preFilters.end()) {
        return false;
    }
    m_preFilters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(m_preFilters.begin(), m_preFilters.end(), filter);
    if (it == m_preFilters.end()) {
        return false;
    }
    m_preFilters.erase(it);
    return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end()) {
        return false;
    }
    m_filters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end()) {
        return false;
    }
    m_filters.erase(it);
    return true;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    if (!control || !m_hWndPaint) {
        return false;
    }
    return MessageQueue::Instance().SetTimer(m_hWndPaint, m_timers.Arm(control, id), elapseMs);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    const std::optional<UINT_PTR> windowId = m_timers.Remove(control, id);
    if (!windowId) {
        return false;
    }
    MessageQueue::Instance().KillTimer(m_hWndPaint, *windowId);
    return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (UINT_PTR windowId : m_timers.RemoveAll(control)) {
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (UINT_PTR windowId : m_timers.RemoveAll(nullptr)) {
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
    }
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT id) const {
    return m_timers.Has(control, id);
}

bool CPaintManagerUI::OnTimer(UINT_PTR windowId) {
    if (!ControlTimerTable::IsControlTimerId(windowId)) {
        return false;
    }
    const std::optional<std::pair<CControlUI*, UINT>> timer = m_timers.Lookup(windowId);
    if (!timer) {
        // Armed by another thread just as it was killed here.
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
        return true;
    }
    SendEvent(timer->first, UIEVENT_TIMER, POINT{}, timer->second, 0);
    return true;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_pFocus) {
        return;
    }
    if (CControlUI* old = m_pFocus) {
        m_pFocus = nullptr;
        old->SetFocusedState(false);
        SendEvent(old, UIEVENT_KILLFOCUS, POINT{}, reinterpret_cast<WPARAM>(control));
    }
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_pFocus = control;
        control->SetFocusedState(true);
        SendEvent(control, UIEVENT_SETFOCUS, POINT{});
        SendNotify(control, DUI_MSGTYPE_SETFOCUS);
    }
}

void CPaintManagerUI::Invalidate() {
    if (m_hWndPaint) {
        InvalidateRect(m_hWndPaint, nullptr, false);
    }
}

void CPaintManagerUI::Invalidate(const RECT& /*rc*/) {
    Invalidate();
}

void CPaintManagerUI::UpdateLayout() {
    if (!m_pRoot) {
        return;
    }
    if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) {
        return;
    }
    m_bUpdateNeeded = false;
    RECT client;
    if (!GetClientRect(m_hWndPaint, &client)) {
        return;
    }
    m_pRoot->SetPos(client, false);
}

void CPaintManagerUI::SetPainter(IPainter* painter) {
    m_pPainter = painter ? painter : m_ownPainter.get();
    Invalidate();
}

void CPaintManagerUI::Paint() {
    if (!m_pRoot) {
        return;
    }
    if (!m_bWindowInitSent) {
        m_bWindowInitSent = true;
        UpdateLayout();
        SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
        if (!m_pRoot) {
            return;
        }
    }
    UpdateLayout();
    if (m_pPainter == m_ownPainter.get()) {
        static_cast<CRecordingPainter*>(m_ownPainter.get())->Clear();
    }
    RECT client;
    if (m_pPainter && GetClientRect(m_hWndPaint, &client)) {
        m_pRoot->DoPaint(m_pPainter, client, nullptr);
    }
}

void CPaintManagerUI::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam,
                                LPARAM lParam, wchar_t key) {
    if (!control) {
        return;
    }
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetClock().GetTickCount();
    event.ptMouse = pt;
    event.chKey = key;
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

void CPaintManagerUI::OnMouseMove(POINT pt) {
    CControlUI* control = FindControl(pt);
    if (control != m_pEventHover) {
        if (CControlUI* old = m_pEventHover) {
            m_pEventHover = nullptr;
            SendEvent(old, UIEVENT_MOUSELEAVE, pt);
        }
        m_pEventHover = control;
        if (control) {
            SendEvent(control, UIEVENT_MOUSEENTER, pt);
        }
    }
    if (m_pEventClick) {
        SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt);
    } else if (m_pEventHover) {
        SendEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt);
    }
}

bool CPaintManagerUI::PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const std::vector<IMessageFilterUI*> filters = m_preFilters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const LRESULT value = filter->MessageHandler(msg, wParam, lParam, handled);
        if (handled) {
            result = value;
            return true;
        }
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    {
        const std::vector<IMessageFilterUI*> filters = m_filters;
        for (IMessageFilterUI* filter : filters) {
            bool handled = false;
            const LRESULT value = filter->MessageHandler(msg, wParam, lParam, handled);
            if (handled) {
                result = value;
                return true;
            }
        }
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
        case WM_PAINT:
            Paint();
            return true;
        case WM_SIZE:
            m_bUpdateNeeded = true;
            if (m_pRoot) {
                m_pRoot->NeedUpdate();
                UpdateLayout();
                // Sizes set while the window is made come before "windowinit" and are not told.
                if (m_bWindowInitSent) {
                    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWSIZE);
                }
            }
            return false;
        case WM_TIMER:
            return OnTimer(wParam);
        case kAsyncNotifyMsg: {
            auto* pending = reinterpret_cast<PendingNotify*>(lParam);
            if (pending) {
                TNotifyUI notify = pending->msg;
                delete pending;
                SendNotify(notify, false);
            }
            return true;
        }
        case WM_MOUSEMOVE:
            OnMouseMove(pt);
            return true;
        case WM_MOUSELEAVE:
            if (CControlUI* old = m_pEventHover) {
                m_pEventHover = nullptr;
                SendEvent(old, UIEVENT_MOUSELEAVE, pt);
            }
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            CControlUI* control = FindControl(pt);
            if (!control || control->GetManager() != this) {
                return false;
            }
            m_pEventClick = control;
            SetFocus(control);
            // The focus change may have removed the control.
            if (m_pEventClick == control) {
                SendEvent(control, msg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK,
                          pt, wParam, lParam);
            }
            return true;
        }
        case WM_LBUTTONUP: {
            CControlUI* control = m_pEventClick;
            m_pEventClick = nullptr;
            if (control) {
                SendEvent(control, UIEVENT_BUTTONUP, pt, wParam, lParam);
            }
            return control != nullptr;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            CControlUI* control = FindControl(pt);
            if (control) {
                SendEvent(control, msg == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN : UIEVENT_RBUTTONUP,
                          pt, wParam, lParam);
            }
            return control != nullptr;
        }
        case WM_MOUSEWHEEL: {
            CControlUI* control = FindControl(pt);
            if (control) {
                const bool down = static_cast<int16_t>(HIWORD(wParam)) < 0;
                SendEvent(control, UIEVENT_SCROLLWHEEL, pt, down ? 1 : 0, lParam);
            }
            return control != nullptr;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            if (m_pFocus) {
                const int type = msg == WM_KEYDOWN ? UIEVENT_KEYDOWN
                                 : msg == WM_KEYUP ? UIEVENT_KEYUP
                                                   : UIEVENT_CHAR;
                SendEvent(m_pFocus, type, POINT{}, wParam, lParam, static_cast<wchar_t>(wParam));
                return true;
            }
            return false;
        case WM_DESTROY:
            SetFocus(nullptr);
            m_pEventHover = nullptr;
            m_pEventClick = nullptr;
            return false;
        default:
            return false;
    }
}

}  // namespace platform::ui
