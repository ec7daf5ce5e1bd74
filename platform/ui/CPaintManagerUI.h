#pragma once
// The paint manager of one window: its control tree, default attributes, fonts by id, images,
// DPI and scaling, control timers and painting. Tree lookups are in ControlTreeLookup, focus
// and mouse routing in InputRouter, notifiers and filters in NotifyDispatcher, option groups
// in OptionGroupTable, what all managers share in PaintManagerRegistry. Those helpers live
// behind a private implementation (CPaintManagerUI.cpp), so a change to one of them rebuilds
// the paint manager only, not every control that includes this header.
//
// Notifications {type, sender, wParam, lParam} go synchronously to the window's notifiers in
// the order they were added. "windowinit" is sent once, at the first paint; "windowsize" at
// every size change after it, with the root as sender.
//
// Threads: everything on the UI thread, except SetTimer and KillTimer of control timers,
// which any thread may call (the timer then fires on the UI thread).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/CControlUI.h"
#include "platform/ui/TDrawInfo.h"
#include "platform/ui/TFontInfo.h"
#include "platform/ui/TImageInfo.h"
#include "platform/ui/UiInterfaces.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class IPainter;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd, std::wstring_view name = {});
    HWND GetPaintWindow() const { return m_hWndPaint; }
    std::wstring GetName() const { return m_sName; }

    // Process-wide resources. The instance path is the program folder with a final "\".
    static void SetInstance(void* instance);
    static void* GetInstance();
    static std::wstring GetInstancePath();
    static void SetResourcePath(std::wstring_view path);
    static std::wstring GetResourcePath();
    static void SetResourceType(int type);
    static int GetResourceType();
    // The message loop; returns when the quit message is taken.
    static int MessageLoop();
    // Every paint manager (and every one made later) to this DPI.
    static void SetAllDPI(int dpi);
    // The DPI every new paint manager starts with.
    static int GetAllDPI();
    static void InvalidateAll();
    // Frees a record posted by the toolkit (a menu window's chosen item).
    static void DeletePtr(void* ptr);

    bool AttachDialog(CControlUI* root);
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // Forgets a control that is going away: focus, hover, capture, timers.
    void ReapObjects(CControlUI* control);
    CControlUI* GetRoot() const { return m_pRoot; }
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(std::wstring_view name) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, std::wstring_view name) const;
    // The index-th control of that class (GetClass) inside parent.
    CControlUI* FindSubControlByClass(CControlUI* parent, std::wstring_view cls,
                                      int index = 0) const;
    std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent,
                                                    std::wstring_view cls) const;

    bool AddOptionGroup(std::wstring_view group, CControlUI* control);
    std::vector<CControlUI*> GetOptionGroup(std::wstring_view group) const;
    void RemoveOptionGroup(std::wstring_view group, CControlUI* control);
    void RemoveAllOptionGroups();

    void AddDefaultAttributeList(std::wstring_view controlName, std::wstring_view list);
    std::wstring GetDefaultAttributeList(std::wstring_view controlName) const;

    // Fonts by id. Shared fonts belong to every paint manager; a manager's own font of the
    // same id wins. Unknown ids (and -1) give the default font.
    const TFontInfo* AddFont(int id, std::wstring_view name, int size, bool bold, bool underline,
                             bool italic, bool shared = false);
    const TFontInfo* GetFontInfo(int id) const;
    const TFontInfo* GetFont(int id) const { return GetFontInfo(id); }
    bool HasFont(int id) const;
    void SetDefaultFont(std::wstring_view name, int size, bool bold, bool underline, bool italic,
                        bool shared = false);
    const TFontInfo* GetDefaultFontInfo() const;
    void RemoveAllFonts();
    static void RemoveAllSharedFonts();

    // Image files are resolved under the resource path; their size comes from the header.
    const TImageInfo* GetImageEx(std::wstring_view name, std::wstring_view type = {},
                                 DWORD mask = 0, bool hsl = false, void* instance = nullptr);
    const TImageInfo* GetImage(std::wstring_view name) { return GetImageEx(name); }
    const TDrawInfo* GetDrawInfo(std::wstring_view image, std::wstring_view modify);
    void ResetDPIAssets();

    int GetDPI() const { return m_nDPI; }
    // Accepts only the DPI values of kAcceptedDpi; scales the window by new / old DPI.
    bool SetDPI(int dpi);
    int ScaleValue(int value) const;
    double GetScale() const { return m_nDPI / 96.0; }

    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy) { m_szInitWindowSize = SIZE{cx, cy}; }
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
    RECT GetCaptionRect() const { return m_rcCaption; }
    // True when a press at pt (client pixels) should move the window: inside the caption
    // area (left, top and bottom from the window's edges, right from its right edge, scaled
    // by the DPI) and not on a control that takes the mouse (a button, an edit, a slider).
    bool IsCaptionPoint(POINT pt) const;
    // The paint manager of a window, or null.
    static CPaintManagerUI* FromWindow(HWND hwnd);
    void SetCaptionRect(RECT rc) { m_rcCaption = rc; }
    SIZE GetClientSize() const;

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, std::wstring_view type, WPARAM wParam = 0,
                    LPARAM lParam = 0, bool async = false);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // A control timer: UIEVENT_TIMER with wParam id reaches the control every elapseMs until
    // killed; arming it again replaces the period. Any thread.
    bool SetTimer(CControlUI* control, UINT id, UINT elapseMs);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();
    bool HasTimer(CControlUI* control, UINT id) const;

    CControlUI* GetFocus() const;
    // Moves the focus: the old control gets UIEVENT_KILLFOCUS and "killfocus", the new one
    // UIEVENT_SETFOCUS and "setfocus".
    void SetFocus(CControlUI* control);
    CControlUI* GetHover() const;

    void NeedUpdate() { m_bUpdateNeeded = true; }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void Invalidate();
    void Invalidate(const RECT& rc);
    // Lays the tree out now when it needs it.
    void UpdateLayout();
    // The painter the window paints with: a recording painter unless a backend set another.
    IPainter* GetPainter() const { return m_pPainter; }
    void SetPainter(IPainter* painter);
    bool IsWindowInitSent() const { return m_bWindowInitSent; }
    // Frames painted so far (a paint of the hidden window at its initialisation is none).
    int GetFramesPainted() const { return m_nFramesPainted; }

    bool PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void Paint();
    bool OnTimer(UINT_PTR windowId);

    // The helpers: input routing, notifiers and filters, option groups, default attributes,
    // fonts, images and control timers.
    struct Impl;

    HWND m_hWndPaint = nullptr;
    std::wstring m_sName;
    CControlUI* m_pRoot = nullptr;
    const std::unique_ptr<Impl> m_impl;
    int m_nDPI = 96;
    SIZE m_szInitWindowSize;
    SIZE m_szMinWindow;
    RECT m_rcCaption;
    bool m_bUpdateNeeded = true;
    bool m_bWindowInitSent = false;
    int m_nFramesPainted = 0;
    std::unique_ptr<IPainter> m_ownPainter;
    IPainter* m_pPainter = nullptr;
};

}  // namespace platform::ui
