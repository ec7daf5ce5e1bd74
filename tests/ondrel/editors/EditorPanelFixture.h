/*
 * Each test builds a fresh shared environment in the constructor, then calls Open with layout
 * text. Creating the window makes the host supply a filled panel for each of the three editor
 * tags, and the pump brings the window to its first paint. Tests then look controls up by name and
 * read the notes the host has gathered. Open must come before the Find helpers, because they
 * dereference window_, which starts out null.
 */
#pragma once
// Headless windows for the editors' controls: the skin of data/skin, the English texts, the
// editors' controls registered, and a window whose creation callback fills the panels from
// their layout files, as the main window does. Runs on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "ondrel/editors/KeyAndLightControls.h"
#include "ondrel/editors/PanelLayout.h"
#include "platform/base/Clock.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace editors_test {

using namespace platform::ui;
using platform::ScopedClockOverride;
using platform::VirtualClock;

inline std::wstring SkinDir() {
    return std::wstring(ONDREL_SKIN_DIR_W);
}

class PanelHostWindow : public WindowImplBase {
public:
    explicit PanelHostWindow(std::wstring layout) : layout_(std::move(layout)) {}

    // The tag match decides which panel class is paired with which layout file. Null means the tag
    // is not one of these three panels.
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"KeySetControl")) {
            return Fill(new CKeySetControlUI(), kKeySetControlLayout);
        }
        if (IEquals(tag, L"LightControl")) {
            return Fill(new CLightControlUI(), kLightControlLayout);
        }
        if (IEquals(tag, L"MpDevicePower")) {
            return Fill(new CMpDevicePowerUI(), kMpDevicePowerLayout);
        }
        return nullptr;
    }

    void Notify(TNotifyUI& msg) override {
        // Recorded before the base class handles the message, so a notification raised during that
        // handling lands after the one that caused it. A message without a sender is kept as its
        // type and a bare colon, such as "click:".
        notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
        WindowImplBase::Notify(msg);
    }

    std::vector<std::wstring> notes;

protected:
    std::wstring GetWindowClassName() const override { return L"EditorPanelHost"; }
    std::wstring GetSkinFile() override { return layout_; }

private:
    // The children are built with this window's own paint manager, the same one the fixture's
    // lookups search by name.
    CControlUI* Fill(CContainerUI* panel, const wchar_t* file) {
        BuildPanelLayout(*panel, file, &m_pm);
        return panel;
    }
    std::wstring layout_;
};

class EditorPanelFixture : public ::testing::Test {
protected:
    EditorPanelFixture() : clockOverride_(clock_), driver_(clock_) {
        UiTestDriver::UseSkinFolder(SkinDir());
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(96);
        RegisterKeyAndLightControls();
    }

    ~EditorPanelFixture() override {
        // The window goes while the language resources and the virtual clock are still in place.
        // The pump then runs what its destruction left pending, and only after that are the
        // resources released.
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
    }

    // A visible window holding the layout text (a <Window> element), painted once.
    PanelHostWindow& Open(std::wstring layout) {
        window_ = std::make_unique<PanelHostWindow>(std::move(layout));
        window_->Create(nullptr, L"editor test", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        return *window_;
    }

    template <typename T>
    T* Find(std::wstring_view name, const wchar_t* interfaceName = DUI_CTR_CONTROL) {
        return UiTestDriver::Find<T>(window_->GetPaintManager(), name, interfaceName);
    }
    CControlUI* FindControl(std::wstring_view name) {
        return UiTestDriver::FindControl(window_->GetPaintManager(), name);
    }

    // Members are built in declaration order, so the clock exists before the override and the
    // driver that take it.
    VirtualClock clock_{1000};
    ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::unique_ptr<PanelHostWindow> window_;
};

}  // namespace editors_test
