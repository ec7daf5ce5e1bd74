/*
 * Runs one window's control tree: it takes window messages, lays the tree out, paints it and
 * passes events and notifications on. Fonts, images, timers, option groups, input state and queued
 * notifications live in helper tables behind m_impl, several of which hold plain pointers to
 * controls, so a control must go through ReapObjects before it disappears. Calls that concern the
 * whole program go to a shared registry of managers. Layout is lazy: changes raise a flag, and
 * UpdateLayout does the work on a size message or just before painting.
 */
#include "platform/ui/CPaintManagerUI.h"

#include <algorithm>
#include <map>

#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/ControlTimerTable.h"
#include "platform/ui/ControlTreeLookup.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/IWindowHost.h"
#include "platform/ui/ImageCache.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/NotifyDispatcher.h"
#include "platform/ui/OptionGroupTable.h"
#include "platform/ui/PaintManagerRegistry.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

// Posted to the window to deliver the notifications sent with async = true. It carries no
// address: the notifications wait in the window's own queue.
constexpr UINT kAsyncNotifyMsg = 0x7FF0;

}  // namespace

// These tables outlive the control tree: members are destroyed after the destructor's body, and
// controls deleted there still call in, as an option does to leave its group.
struct CPaintManagerUI::Impl {
    explicit Impl(CPaintManagerUI& manager) : input(manager) {}

    InputRouter input;
    NotifyDispatcher dispatch;
    OptionGroupTable optionGroups;
    // Keys are lower-case control names.
    std::map<std::wstring, std::wstring, std::less<>> defaultAttributes;
    FontTable fonts;
    ImageCache images;
    ControlTimerTable timers;
};

CPaintManagerUI::CPaintManagerUI() : m_impl(std::make_unique<Impl>(*this)) {
    m_ownPainter = std::make_unique<CRecordingPainter>();
    m_pPainter = m_ownPainter.get();
    m_nDPI = PaintManagerRegistry::Instance().Add(this);
}

// The order matters. Leaving the registry first keeps calls made for all managers away from a
// half-destroyed one. The root pointer and the input state are cleared before the tree is deleted,
// so that code running in control destructors finds no tree to search and no focus or hover to
// use.
CPaintManagerUI::~CPaintManagerUI() {
    PaintManagerRegistry::Instance().Remove(this);
    RemoveAllTimers();
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    m_impl->input.Clear();
    delete root;
}

void CPaintManagerUI::Init(HWND hWnd, std::wstring_view name) {
    m_hWndPaint = hWnd;
    m_sName = name;
    // The recording painter made in the constructor stays in use when the host has none for this
    // window.
    if (IPainter* painter = GetWindowHost().PainterFor(hWnd)) {
        SetPainter(painter);
    }
}

void CPaintManagerUI::SetInstance(void* instance) {
    PaintManagerRegistry::Instance().SetInstance(instance);
}
void* CPaintManagerUI::GetInstance() {
    return PaintManagerRegistry::Instance().GetInstance();
}

std::wstring CPaintManagerUI::GetInstancePath() {
    std::wstring path = WideFromPath(ProgramFolder());
    // Guarantees a trailing separator, so callers can append a file name directly; an empty path
    // stays empty.
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\') {
        path += L'/';
    }
    return path;
}

void CPaintManagerUI::SetResourcePath(std::wstring_view path) {
    PaintManagerRegistry::Instance().SetResourcePath(path);
}

std::wstring CPaintManagerUI::GetResourcePath() {
    return PaintManagerRegistry::Instance().GetResourcePath();
}

void CPaintManagerUI::SetResourceType(int type) {
    PaintManagerRegistry::Instance().SetResourceType(type);
}
int CPaintManagerUI::GetResourceType() {
    return PaintManagerRegistry::Instance().GetResourceType();
}

int CPaintManagerUI::MessageLoop() {
    return MessageQueue::Instance().Run();
}

void CPaintManagerUI::SetAllDPI(int dpi) {
    if (!IsAcceptedDpi(dpi)) {
        return;
    }
    const std::vector<CPaintManagerUI*> managers = PaintManagerRegistry::Instance().SetAllDpi(dpi);
    // Shared fonts are rescaled once, before the windows, because resizing a window in SetDPI can
    // lay it out at once and needs the new font sizes.
    FontTable::RescaleShared(dpi);
    for (CPaintManagerUI* manager : managers) {
        manager->SetDPI(dpi);
    }
}

int CPaintManagerUI::GetAllDPI() {
    return PaintManagerRegistry::Instance().GetAllDpi();
}

void CPaintManagerUI::InvalidateAll() {
    for (CPaintManagerUI* manager : PaintManagerRegistry::Instance().Managers()) {
        // Asks for a new layout as well as a repaint.
        manager->NeedUpdate();
        manager->Invalidate();
    }
}

// Tells whether a point lies in the part of the window that acts as its title bar. m_rcCaption is
// not an ordinary rectangle: left and right are insets from the client edges, while top and bottom
// are positions, all unscaled. With a client 800 wide at 96 DPI, {10, 0, 100, 32} covers x from 10
// to 700 and y from 0 to 32. A bottom not below the top means there is no caption.
bool CPaintManagerUI::IsCaptionPoint(POINT pt) const {
    RECT client;
    if (!GetClientRect(m_hWndPaint, &client) || m_rcCaption.bottom <= m_rcCaption.top) {
        return false;
    }
    const RECT caption{client.left + ScaleValue(m_rcCaption.left), ScaleValue(m_rcCaption.top),
                       client.right - ScaleValue(m_rcCaption.right),
                       ScaleValue(m_rcCaption.bottom)};
    if (!caption.Contains(pt)) {
        return false;
    }
    // A control that sets its own cursor is taken out of the caption, so that it stays usable
    // there.
    const CControlUI* control = FindControl(pt);
    return !control || (control->GetControlFlags() & UIFLAG_SETCURSOR) == 0;
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hwnd) {
    for (CPaintManagerUI* manager : PaintManagerRegistry::Instance().Managers()) {
        // Without the null test, a null handle would match a manager that has no window yet.
        if (hwnd && manager->GetPaintWindow() == hwnd) {
            return manager;
        }
    }
    return nullptr;
}

// Runs no destructor, so it suits only blocks from plain operator new whose content needs none,
// such as MenuCmd.
void CPaintManagerUI::DeletePtr(void* ptr) {
    ::operator delete(ptr);
}

// Takes ownership of the root: it is deleted when another replaces it or when the manager goes.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) {
        return false;
    }
    // Attaching the current root again must not delete it; it is only initialised and laid out
    // once more.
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
    // Without an explicit parent the control keeps the one it has.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    // Init is called here only for the top of a tree; a control with a parent just gets its
    // manager.
    if (!control->GetParent()) {
        control->Init();
    }
    return true;
}

// Call this for a control about to disappear. It makes the input state, the queued notifications,
// the timers and the option groups let go of the pointer, so that a later message cannot reach a
// deleted control. Losing the root this way also stops layout and painting, which both test for
// it.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control) {
        return;
    }
    m_impl->input.Forget(control);
    m_impl->dispatch.ForgetSender(control);
    if (m_pRoot == control) {
        m_pRoot = nullptr;
    }
    KillTimer(control);
    m_impl->optionGroups.Forget(control);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    return ControlTreeLookup::ByPoint(m_pRoot, pt);
}

CControlUI* CPaintManagerUI::FindControl(std::wstring_view name) const {
    return ControlTreeLookup::ByName(m_pRoot, name);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    // Here and in the searches below, a null parent means the whole tree.
    return ControlTreeLookup::ByPoint(parent ? parent : m_pRoot, pt);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent,
                                                  std::wstring_view name) const {
    return ControlTreeLookup::ByName(parent ? parent : m_pRoot, name);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, std::wstring_view cls,
                                                   int index) const {
    return ControlTreeLookup::ByClass(parent ? parent : m_pRoot, cls, index);
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 std::wstring_view cls) const {
    return ControlTreeLookup::AllByClass(parent ? parent : m_pRoot, cls);
}

bool CPaintManagerUI::AddOptionGroup(std::wstring_view group, CControlUI* control) {
    return m_impl->optionGroups.Add(group, control);
}

// Returns a copy, which lets an option walk its group while handlers change the membership.
std::vector<CControlUI*> CPaintManagerUI::GetOptionGroup(std::wstring_view group) const {
    return m_impl->optionGroups.Get(group);
}

void CPaintManagerUI::RemoveOptionGroup(std::wstring_view group, CControlUI* control) {
    m_impl->optionGroups.Remove(group, control);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_impl->optionGroups.Clear();
}

void CPaintManagerUI::AddDefaultAttributeList(std::wstring_view controlName,
                                              std::wstring_view list) {
    // Lower-casing here and in the getter makes "Button" and "button" the same entry. A second
    // list for a name replaces the first.
    m_impl->defaultAttributes[ToLower(controlName)] = list;
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(std::wstring_view controlName) const {
    auto it = m_impl->defaultAttributes.find(ToLower(controlName));
    return it == m_impl->defaultAttributes.end() ? std::wstring() : it->second;
}

const TFontInfo* CPaintManagerUI::AddFont(int id, std::wstring_view name, int size, bool bold,
                                          bool underline, bool italic, bool shared) {
    const int sharedDpi = PaintManagerRegistry::Instance().GetAllDpi();
    // A shared font is sized for the DPI common to all windows, a font of this manager for its
    // own.
    return m_impl->fonts.Add(id, name, size, bold, underline, italic, shared,
                             shared ? sharedDpi : m_nDPI);
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
    return m_impl->fonts.Get(id);
}

bool CPaintManagerUI::HasFont(int id) const {
    return m_impl->fonts.Has(id);
}

void CPaintManagerUI::SetDefaultFont(std::wstring_view name, int size, bool bold, bool underline,
                                     bool italic, bool /*shared*/) {
    m_impl->fonts.SetDefault(name, size, bold, underline, italic, m_nDPI);
}

const TFontInfo* CPaintManagerUI::GetDefaultFontInfo() const {
    return m_impl->fonts.Default();
}

void CPaintManagerUI::RemoveAllFonts() {
    m_impl->fonts.RemoveAll();
}

void CPaintManagerUI::RemoveAllSharedFonts() {
    FontTable::RemoveAllShared();
}

const TImageInfo* CPaintManagerUI::GetImageEx(std::wstring_view name, std::wstring_view /*type*/,
                                              DWORD mask, bool /*hsl*/, void* /*instance*/) {
    return m_impl->images.GetImage(name, mask);
}

const TDrawInfo* CPaintManagerUI::GetDrawInfo(std::wstring_view image, std::wstring_view modify) {
    return m_impl->images.GetDrawInfo(image, modify);
}

void CPaintManagerUI::ResetDPIAssets() {
    m_impl->images.ForgetDrawInfos();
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
    // Kept for the resize below, after m_nDPI has been overwritten.
    const int old = m_nDPI;
    // The new value must be in place before the window is resized, because the size message can
    // arrive during that call and lay out with it.
    m_nDPI = dpi;
    m_impl->fonts.Rescale(dpi);
    m_bUpdateNeeded = true;
    if (m_pRoot) {
        m_pRoot->NeedUpdate();
    }
    RECT rc;
    if (GetWindowRect(m_hWndPaint, &rc)) {
        // Multiplies before dividing to keep the fraction: going from 96 to 144, a width of 800
        // becomes 800 * 144 / 96 = 1200, while 144 / 96 alone would be 1. The window keeps its
        // position, its place in the stack and its activation.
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
    return m_impl->dispatch.AddNotifier(notifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    return m_impl->dispatch.RemoveNotifier(notifier);
}

// Both paths fill in the common fields here. A deferred notification passes through again when it
// is delivered, so its timestamp is then the time of delivery.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    msg.ptMouse = POINT{};
    msg.dwTimestamp = GetClock().GetTickCount();
    // A virtual window set by the caller is kept. Filling it in before queueing lets it travel
    // with a deferred notification, and CNotifyPump routes by it.
    if (msg.pSender && msg.sVirtualWnd.empty()) {
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    }
    if (async) {
        // The wake message is posted only when Defer returns true. While more notifications wait,
        // the handler in MessageHandler posts the next wake itself.
        if (m_impl->dispatch.Defer(msg) &&
            (!m_hWndPaint || !PostMessage(m_hWndPaint, kAsyncNotifyMsg, 0, 0))) {
            // The window is gone or not made yet: nothing would ever deliver it.
            while (m_impl->dispatch.TakeDeferred()) {
            }
        }
        return;
    }
    m_impl->dispatch.Notify(msg);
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
    return m_impl->dispatch.AddPreMessageFilter(filter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return m_impl->dispatch.RemovePreMessageFilter(filter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    return m_impl->dispatch.AddMessageFilter(filter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    return m_impl->dispatch.RemoveMessageFilter(filter);
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    // Control timers run as timers of the window, so none can be set before Init has given one.
    if (!control || !m_hWndPaint) {
        return false;
    }
    // Arm turns the pair of control and id into one id for the window, and OnTimer turns it back.
    // Two controls can therefore use the same id of their own.
    return MessageQueue::Instance().SetTimer(m_hWndPaint, m_impl->timers.Arm(control, id),
                                             elapseMs);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    // An unknown timer gives no window id, and the call returns false without touching the message
    // queue.
    const std::optional<UINT_PTR> windowId = m_impl->timers.Remove(control, id);
    if (!windowId) {
        return false;
    }
    MessageQueue::Instance().KillTimer(m_hWndPaint, *windowId);
    return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (UINT_PTR windowId : m_impl->timers.RemoveAll(control)) {
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    // Null in place of a control asks for the timers of all of them.
    for (UINT_PTR windowId : m_impl->timers.RemoveAll(nullptr)) {
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
    }
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT id) const {
    return m_impl->timers.Has(control, id);
}

bool CPaintManagerUI::OnTimer(UINT_PTR windowId) {
    // Other timers of the window are reported as not handled, so the window can deal with them.
    if (!ControlTimerTable::IsControlTimerId(windowId)) {
        return false;
    }
    const std::optional<std::pair<CControlUI*, UINT>> timer = m_impl->timers.Lookup(windowId);
    if (!timer) {
        // Armed by another thread just as it was killed here.
        MessageQueue::Instance().KillTimer(m_hWndPaint, windowId);
        return true;
    }
    // The control gets its own id back, not the window's. Lookup's result is held by value and
    // nothing of the manager is used afterwards, so a handler may kill this very timer.
    InputRouter::SendEvent(timer->first, UIEVENT_TIMER, POINT{}, timer->second, 0);
    return true;
}

CControlUI* CPaintManagerUI::GetFocus() const {
    return m_impl->input.GetFocus();
}

CControlUI* CPaintManagerUI::GetHover() const {
    return m_impl->input.GetHover();
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    m_impl->input.SetFocus(control);
}

void CPaintManagerUI::Invalidate() {
    if (m_hWndPaint) {
        InvalidateRect(m_hWndPaint, nullptr, false);
    }
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (m_hWndPaint) {
        InvalidateRect(m_hWndPaint, &rc, false);
    }
}

void CPaintManagerUI::UpdateLayout() {
    if (!m_pRoot) {
        return;
    }
    // A request may come from the manager's own flag or from the tree; with neither, the call
    // costs nothing.
    if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) {
        return;
    }
    // Lowered before the layout runs, so that a request raised during SetPos survives for the next
    // call.
    m_bUpdateNeeded = false;
    RECT client;
    if (!GetClientRect(m_hWndPaint, &client)) {
        return;
    }
    m_pRoot->SetPos(client, false);
}

void CPaintManagerUI::SetPainter(IPainter* painter) {
    // Null goes back to the manager's own painter. A painter passed in is not owned and must stay
    // alive while it is set.
    m_pPainter = painter ? painter : m_ownPainter.get();
    Invalidate();
}

// Draws one frame. The first call also lays out the tree and sends "windowinit", so handlers see
// controls already in place. After that the invalid places are clipped to the client area, joined
// into one frame rectangle and painted part by part.
void CPaintManagerUI::Paint() {
    if (!m_pRoot) {
        return;
    }
    if (!m_bWindowInitSent) {
        // Set before the notification, so a paint started by a handler does not send it twice.
        m_bWindowInitSent = true;
        UpdateLayout();
        SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
        // The handler may have removed the root through ReapObjects.
        if (!m_pRoot) {
            return;
        }
        // A window that its initialisation hid is painted when it shows: the frame drawn now
        // would be seen by nobody.
        if (!IsWindowVisible(m_hWndPaint)) {
            InvalidateRect(m_hWndPaint, nullptr, false);
            return;
        }
    }
    UpdateLayout();
    RECT client;
    if (!m_pPainter || !GetClientRect(m_hWndPaint, &client)) {
        return;
    }
    // Places far apart (the lights of a device picture) are painted each on its own, so the
    // controls between them are not drawn again; the frame covers their union.
    std::vector<RECT> parts = TakeInvalidParts(m_hWndPaint);
    RECT invalid;
    for (auto it = parts.begin(); it != parts.end();) {
        // Clips the part in place. In a client of 400 by 300, {390, 290, 500, 400} becomes {390,
        // 290, 400, 300}; a part wholly outside is erased below.
        if (IntersectRect(&*it, *it, client)) {
            // The first part replaces the empty rectangle instead of widening it, which would pull
            // the corner 0,0 into every frame. Parts {50, 50, 60, 60} and {200, 80, 220, 90} give
            // {50, 50, 220, 90}.
            invalid = invalid.IsEmpty() ? *it
                                        : RECT{std::min(invalid.left, it->left),
                                               std::min(invalid.top, it->top),
                                               std::max(invalid.right, it->right),
                                               std::max(invalid.bottom, it->bottom)};
            ++it;
        } else {
            // erase returns the next part, so the iterator advances only for a part that is kept.
            it = parts.erase(it);
        }
    }
    // With no usable part left, the whole client area is painted.
    if (parts.empty()) {
        invalid = client;
        parts.assign(1, client);
    }
    m_pPainter->BeginFrame(invalid, m_nDPI);
    m_pPainter->SetFrameParts(parts);
    // A single part is the same as the frame rectangle, so it needs no clip of its own.
    if (parts.size() == 1) {
        m_pRoot->DoPaint(m_pPainter, invalid, nullptr);
    } else {
        for (const RECT& part : parts) {
            // Keeps a control that reaches beyond this part from drawing into the space between
            // the parts.
            m_pPainter->PushClip(part);
            m_pRoot->DoPaint(m_pPainter, part, nullptr);
            m_pPainter->PopClip();
        }
    }
    m_pPainter->EndFrame();
    ++m_nFramesPainted;
}

bool CPaintManagerUI::PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return m_impl->dispatch.RunPreMessageFilters(msg, wParam, lParam, result);
}

// Returns true when the message is dealt with and result is the answer; false leaves it to the
// window as well. Message filters come first and can stop a message before the manager sees it.
bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (m_impl->dispatch.RunMessageFilters(msg, wParam, lParam, result)) {
        return true;
    }
    switch (msg) {
        case WM_PAINT:
            Paint();
            return true;
        case WM_SIZE:
            // The tree is marked as well as the manager, and the layout runs at once instead of
            // waiting for the next paint.
            m_bUpdateNeeded = true;
            if (m_pRoot) {
                m_pRoot->NeedUpdate();
                UpdateLayout();
                // Sizes set while the window is made come before "windowinit" and are not told.
                if (m_bWindowInitSent) {
                    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWSIZE);
                }
            }
            // Not claimed, so the window can still do its own work for the new size.
            return false;
        case WM_TIMER:
            return OnTimer(wParam);
        case kAsyncNotifyMsg:
            // One notification per message, the wake for the rest posted first: a notifier
            // may close (and delete) the window, after which nothing here may be touched.
            if (std::optional<TNotifyUI> notify = m_impl->dispatch.TakeDeferred()) {
                // The queue is checked before delivery because this is the last point where the
                // manager is known to exist. With three waiting, the first wake posts a second,
                // and that one a third.
                if (m_impl->dispatch.HasDeferred()) {
                    PostMessage(m_hWndPaint, kAsyncNotifyMsg, 0, 0);
                }
                // Uses the local copy, already taken off the queue, and sends it directly so that
                // it is not queued again.
                SendNotify(*notify, false);
            }
            return true;
        case WM_DESTROY:
            // Input state is dropped with the window, while the control tree stays until the
            // manager is destroyed.
            m_impl->input.Reset();
            return false;
        default:
            return m_impl->input.HandleMessage(msg, wParam, lParam);
    }
}

}  // namespace platform::ui
