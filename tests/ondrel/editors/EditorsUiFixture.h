/*
 * Recorded notifications are the main evidence here: a test opens a layout, acts through the
 * driver or raw mouse messages, and compares the window's notes with expected values. The
 * constructor sets up process-wide state (skin folder, control factory, language, DPI) before any
 * window exists, since building a layout depends on it. OpenWindow must run before Find, Mouse or
 * any use of window_. The destructor takes the window down first and the shared resources after
 * it.
 */
#pragma once
// A headless window for the editor controls: the shipped skin and English texts, our controls
// registered with the control factory, a layout given as text, the recoil editor's sub-layout
// built for its tag as the main window builds it, and every notification recorded. Runs on the
// virtual clock and leaves no window behind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ondrel/editors/CAudioRecordUI.h"
#include "ondrel/editors/CChartViewUI.h"
#include "ondrel/editors/CCircleProgressUI.h"
#include "ondrel/editors/CComboEditContainerElementUI.h"
#include "ondrel/editors/CDPIEditUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/editors/CWndUI.h"
#include "platform/base/Clock.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace editors_test {

using namespace platform::ui;

// Equality covers all four fields, so an expected Note{L"click", L"dpi_edit"} matches only a
// message whose wParam and lParam are both 0. Messages that carry values need them spelled out, as
// in Note{L"selectchanged", L"elsewhere", 1}.
struct Note {
    std::wstring type;
    std::wstring sender;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Note&) const = default;
};

// Wide characters are narrowed one by one, which is readable only for plain ASCII names. The
// parameters are not printed, so two notes that differ only there look the same in a failure
// message.
inline std::ostream& operator<<(std::ostream& out, const Note& n) {
    return out << std::string(n.type.begin(), n.type.end()) << "("
               << std::string(n.sender.begin(), n.sender.end()) << ")";
}

class EditorWindow : public WindowImplBase {
public:
    explicit EditorWindow(std::wstring layout) : layout_(std::move(layout)) {}

    std::vector<Note> notes;

    void Notify(TNotifyUI& msg) override {
        // Timer, window-init and focus messages are kept out of the notes but still reach the base
        // class below.
        if (msg.sType != DUI_MSGTYPE_TIMER && msg.sType != DUI_MSGTYPE_WINDOWINIT &&
            msg.sType != DUI_MSGTYPE_SETFOCUS && msg.sType != DUI_MSGTYPE_KILLFOCUS) {
            notes.push_back(Note{msg.sType, msg.pSender ? msg.pSender->GetName() : L"", msg.wParam,
                                 msg.lParam});
        }
        WindowImplBase::Notify(msg);
    }

    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"ShootKeySetControlUI")) {
            CDialogBuilder builder;
            // Passing this window as the callback and its own paint manager ties the sub-layout to
            // the same window as the rest, so its controls can be found by name there.
            return builder.Create(kShootControlLayout, {}, this, &m_pm);
        }
        return nullptr;
    }

    CPaintManagerUI& Manager() { return m_pm; }

protected:
    std::wstring GetWindowClassName() const override { return L"EditorTestWnd"; }
    std::wstring GetSkinFile() override { return layout_; }

private:
    std::wstring layout_;
};

inline std::wstring SkinFolder() {
    // The empty wide literal joins with the macro's narrow one at compile time and makes the whole
    // path wide, so the macro must expand to a string literal.
    return std::wstring(L"" ONDREL_SKIN_DIR);
}

class EditorsUiFixture : public ::testing::Test {
protected:
    EditorsUiFixture() : clockOverride_(clock_), driver_(clock_) {
        UiTestDriver::UseSkinFolder(SkinFolder());
        CControlFactory& factory = CControlFactory::GetInstance();
        // Keys are full class names, while layouts write the short tag: the tag CircleProgress is
        // served by the key CCircleProgressUI.
        factory.RegistControl(L"CCircleProgressUI", &CCircleProgressUI::CreateInstance);
        factory.RegistControl(L"CChartViewUI", &CChartViewUI::CreateInstance);
        factory.RegistControl(L"CWndUI", &CWndUI::CreateInstance);
        factory.RegistControl(L"CAudioRecordUI", &CAudioRecordUI::CreateInstance);
        factory.RegistControl(L"CShootControlUI", &CShootControlUI::CreateInstance);
        factory.RegistControl(L"CComboEditContainerElementUI",
                              &CComboEditContainerElementUI::CreateInstance);
        factory.RegistControl(L"CDPIEditUI", &CDPIEditUI::CreateInstance);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        // 96 DPI means no scaling, so pixel numbers in a layout can be compared directly with
        // control rectangles.
        CPaintManagerUI::SetAllDPI(96);
    }

    ~EditorsUiFixture() override {
        window_.reset();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
    }

    // Opens a window of the given layout text (a <Window> element), visible, painted once.
    EditorWindow& OpenWindow(const std::wstring& layout) {
        // A second call replaces the earlier window, which also discards its notes and leaves old
        // control pointers dangling.
        window_ = std::make_unique<EditorWindow>(layout);
        window_->Create(nullptr, L"editor test", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        return *window_;
    }

    template <typename T = CControlUI>
    T* Find(std::wstring_view name, const wchar_t* interfaceName = DUI_CTR_CONTROL) {
        return UiTestDriver::Find<T>(window_->Manager(), name, interfaceName);
    }

    // A mouse message at a window point, as the user's hand would send it.
    void Mouse(UINT msg, POINT pt, WPARAM keys = 0) {
        // The point is in client coordinates, and keys carries the modifier flags, such as 0x0008
        // for Ctrl. SendMessage returns after the window has handled the message; the pump then
        // runs what that left pending.
        SendMessage(window_->GetHWND(), msg, keys, MAKELPARAM(pt.x, pt.y));
        driver_.Pump();
    }

    static POINT Centre(CControlUI* control) {
        const RECT& rc = control->GetPos();
        // For a control at 10,50,310,132 this gives the point 160,91.
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    platform::VirtualClock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::unique_ptr<EditorWindow> window_;
};

}  // namespace editors_test
