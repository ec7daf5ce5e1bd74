/*
 * Gives the toolkit tests a window that can be watched from outside. Messages pass through
 * HandleCustomMessage, notifications through Notify and unknown layout tags through CreateControl,
 * and each path leaves a trace in a public vector that the test reads afterwards. A test can step
 * into the message path with onCustomMessage, while Notify still hands every notification on to
 * the base class. SkinFolder must be set as the skin folder before a window loads its layout.
 */
#pragma once
// A small skinned window for the toolkit tests: its layout comes from tests/data/ui/skin, its
// creation callback knows "FancyButton" and "SubPanel" (a sub-layout built without callback),
// and it records every notification it gets.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/CButtonUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CProgressUI.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowImplBase.h"

namespace platform::ui::test {

struct Recorded {
    std::wstring type;
    std::wstring sender;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Recorded&) const = default;
};

// Lets a failed comparison print readable values. Each wide character is cut to one byte, so only
// ASCII types and names come out as they are.
inline std::ostream& operator<<(std::ostream& out, const Recorded& r) {
    return out << std::string(r.type.begin(), r.type.end()) << "("
               << std::string(r.sender.begin(), r.sender.end()) << ", " << r.wParam << ", "
               << r.lParam << ")";
}

class FancyButtonUI : public CButtonUI {
public:
    std::wstring GetClass() const override { return L"FancyButton"; }
};

class GaugeUI : public CProgressUI {
public:
    std::wstring GetClass() const override { return L"Gauge"; }
    static CControlUI* Create() { return new GaugeUI(); }
};

class TestWindow : public WindowImplBase {
public:
    explicit TestWindow(std::wstring skin = L"XML_TEST_MAIN") : skin_(std::move(skin)) {}

    std::vector<Recorded> notes;
    std::vector<std::wstring> createdTags;
    std::vector<WPARAM> windowTimerTicks;
    std::vector<std::thread::id> timerThreads;
    bool recordTimers = false;
    // Runs for every message that reaches HandleCustomMessage; may mark it handled.
    std::function<LRESULT(UINT, WPARAM, LPARAM, BOOL&)> onCustomMessage;

    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        // Cleared before the callback runs, so a message counts as unhandled unless the callback
        // sets the flag itself.
        bHandled = FALSE;
        if (msg == WM_TIMER) {
            windowTimerTicks.push_back(wParam);
        }
        if (onCustomMessage) {
            return onCustomMessage(msg, wParam, lParam, bHandled);
        }
        return 0;
    }

    void Notify(TNotifyUI& msg) override {
        // The thread is noted even when recordTimers is false, so a test can check where timers
        // fire without timer entries among its notes.
        if (msg.sType == DUI_MSGTYPE_TIMER) {
            timerThreads.push_back(std::this_thread::get_id());
        }
        if (msg.sType != DUI_MSGTYPE_TIMER || recordTimers) {
            // A notification without a sender is stored with an empty name. The copy is made
            // before the base class runs, so it holds the values as they arrived.
            notes.push_back(Recorded{msg.sType, msg.pSender ? msg.pSender->GetName() : L"",
                                     msg.wParam, msg.lParam});
        }
        WindowImplBase::Notify(msg);
    }

    CControlUI* CreateControl(const wchar_t* tag) override {
        // Stored before the tag is looked up, so tags answered with null are listed too.
        createdTags.push_back(tag);
        if (IEquals(tag, L"FancyButton")) {
            return new FancyButtonUI();
        }
        if (IEquals(tag, L"SubPanel")) {
            CDialogBuilder builder;
            return builder.Create(L"XML\\Custom\\sub_panel.xml", {}, nullptr, &m_pm);
        }
        return nullptr;
    }

    // Removes the recorded notifications of one type (paint-time ones, say).
    std::vector<Recorded> TakeNotes() {
        // The swap leaves notes empty, so the next call returns just what came in after this one.
        std::vector<Recorded> taken;
        taken.swap(notes);
        return taken;
    }

protected:
    std::wstring GetWindowClassName() const override { return L"TestWnd"; }
    std::wstring GetSkinFile() override { return skin_; }

private:
    std::wstring skin_;
};

inline std::wstring SkinFolder() {
    // The two literals join at compile time, so the macro has to expand to a string literal and
    // not to a variable.
    return std::wstring(ONDREL_TEST_DATA_DIR L"/ui/skin");
}

}  // namespace platform::ui::test
