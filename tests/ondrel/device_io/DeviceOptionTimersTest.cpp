// The device-bar entry: its timers on the virtual clock, its icons and tooltips by kind, and
// the sync option.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "DeviceManagerFixture.h"
#include "devsim/models/vendor/VendorReceiver.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CVerticalLayoutUI.h"
#include "platform/ui/IWindowHost.h"

namespace device_manager_test {
namespace {

class DeviceOptionTest : public DeviceManagerFixture {
protected:
    COptionUI* DeviceSelect(int entry) {
        return static_cast<COptionUI*>(
            window_->Manager().FindSubControlByName(Entry(entry), L"device_select"));
    }
};

TEST_F(DeviceOptionTest, WiredEntryChecksTheConnectionOnceThenPollsPowerAndSendsFrames) {
    auto model = devsim::MakeWiredMouseModel(Mouse(0x2289));
    host_.Plug(model);
    Pass();
    ProbeDevice* mouse = Device(4);
    ASSERT_NE(mouse, nullptr);
    // Its preview in view (chosen, the window active): frames at the full pace.
    mouse->SetPanelRepaint(true);
    Entry(4)->Select(true);
    Advance(CDeviceOptionUI::kConnectFirstMs - 1);
    EXPECT_EQ(mouse->connected, 0);
    Advance(1);
    EXPECT_EQ(mouse->connected, 1);
    const int framesAtConnection = mouse->frames;  // the choice of the entry showed one

    // Light frames every 10 ms for as long as the channel is open.
    Advance(100);
    EXPECT_EQ(mouse->frames, framesAtConnection + 10);
    // The power poll a second after the check, then every 10 s.
    EXPECT_EQ(mouse->powerQueries, 0);
    Advance(CDeviceOptionUI::kPowerFirstMs - 100);
    EXPECT_EQ(mouse->powerQueries, 1);
    Advance(CDeviceOptionUI::kPowerPollMs);
    EXPECT_EQ(mouse->powerQueries, 2);
    EXPECT_EQ(mouse->connected, 1) << "a wired path is checked once";
    EXPECT_TRUE(window_->linkMessages.empty()) << "no link messages on the cable";

    host_.Unplug(*model);
    Pass();
    const int frames = mouse->frames;
    Advance(100);
    EXPECT_LE(mouse->frames, frames + 1) << "frames stop with the channel";
}

TEST_F(DeviceOptionTest, ReceiverEntryWaitsForTheLinkThenPollsItAndSendsFramesEvery50Ms) {
    auto receiver = devsim::MakeReceiverModel(0x225B, 0x0100, Mouse(0x225A, 0));
    host_.Plug(receiver);
    Pass();
    ProbeDevice* device = Device(1);
    device->SetPanelRepaint(true);
    Entry(1)->Select(true);
    // The device behind the receiver answers only the third connection check.
    device->deadLinkChecks = 2;
    Advance(CDeviceManager::kReceiverPollFirstMs);  // the poll attaches through the receiver
    ASSERT_TRUE(device->CommandChannel().IsReceiverMode());
    Advance(CDeviceOptionUI::kConnectFirstMs + 2 * CDeviceOptionUI::kConnectRetryMs - 100);
    EXPECT_EQ(device->connected, 0);
    EXPECT_TRUE(ShownEntries().empty());
    Advance(200);
    EXPECT_EQ(device->connected, 1);
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});

    // Frames every 50 ms through the receiver.
    const int frames = device->frames;
    Advance(500);
    EXPECT_GE(device->frames - frames, 9);
    EXPECT_LE(device->frames - frames, 10);

    // The link is polled every 3 s: the device going out of range hides its entry at the
    // next poll, and coming back shows it, without a second connection.
    receiver->WithReceiver([](devsim::VendorReceiver& r) { r.SetInRange(false); });
    Advance(CDeviceOptionUI::kLinkPollFirstMs);
    EXPECT_TRUE(ShownEntries().empty());
    receiver->WithReceiver([](devsim::VendorReceiver& r) { r.SetInRange(true); });
    Advance(CDeviceOptionUI::kLinkPollMs);
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
    EXPECT_EQ(device->connected, 2) << "the receiver poll attaches once per link-up";
    EXPECT_GE(device->powerQueries, 1);
}

// While alive, the window host: counts the repaints asked for exactly over one control, and
// those over any other part of a second one.
class RepaintCounter final : public IWindowHost {
public:
    RepaintCounter(HWND window, CControlUI& watched, CControlUI& around)
        : window_(window), watched_(watched), around_(around) {
        SetWindowHost(this);
    }
    ~RepaintCounter() override { SetWindowHost(nullptr); }
    int count = 0;
    int elsewhere = 0;

    bool OnCreate(HWND, const WindowState&) override { return true; }
    void OnDestroy(HWND) override {}
    void OnShow(HWND, int, bool) override {}
    void OnPlace(HWND, const RECT&, bool, bool) override {}
    void OnTitle(HWND, std::wstring_view) override {}
    void OnOwner(HWND, HWND) override {}
    void OnTopMost(HWND, bool) override {}
    void OnEnable(HWND, bool) override {}
    void OnInvalidate(HWND hwnd, const RECT& rect) override {
        RECT overlap;
        if (hwnd != window_) {
            return;
        }
        if (rect == watched_.GetPos()) {
            ++count;
        } else if (IntersectRect(&overlap, rect, around_.GetPos())) {
            ++elsewhere;
        }
    }
    void OnCapture(HWND, bool) override {}
    void OnCursor(HWND, std::string_view) override {}
    IPainter* PainterFor(HWND) override { return nullptr; }

private:
    HWND window_;
    CControlUI& watched_;
    CControlUI& around_;
};

// The select panel of a device page, which the entry repaints as the page's preview.
class PreviewPanel final : public CVerticalLayoutUI {
public:
    std::wstring GetClass() const override { return L"SelectPanel"; }
};

// A probe device whose page is a select panel holding one LED button (LED 1) and one plain
// key button; its entry chosen and the window in use.
class PreviewTest : public DeviceOptionTest {
protected:
    void SetUpPreview(bool sendsFrames) {
        host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
        Pass();
        mouse_ = Device(4);
        ASSERT_NE(mouse_, nullptr);
        mouse_->sendsFrames = sendsFrames;
        panel_ = new PreviewPanel();
        panel_->SetFixedHeight(80);
        led_ = new CDeviceKeyButtonUI();
        led_->SetUserData(L"light_1");
        led_->SetFixedWidth(20);
        led_->SetFixedHeight(20);
        panel_->Add(led_);
        key_ = new CDeviceKeyButtonUI();  // shows no LED: never repainted for a frame
        key_->SetFixedWidth(20);
        key_->SetFixedHeight(20);
        panel_->Add(key_);
        mouse_->Add(panel_);
        mouse_->SetPageXmlName(L"probe.xml");
        mouse_->SetLedCount(3);
        mouse_->InitDevicePage();
        ASSERT_EQ(mouse_->GetSelectPanel(), panel_);
        ASSERT_EQ(mouse_->LedButtons()[1], led_);
        mouse_->SetLightOutput(true);
        mouse_->SetPanelRepaint(true);
        Entry(4)->Select(true);
        Advance(CDeviceOptionUI::kConnectFirstMs);
        ASSERT_EQ(mouse_->connected, 1);
        ASSERT_FALSE(led_->GetPos().IsEmpty()) << "the page is laid out";
        repaints_ = std::make_unique<RepaintCounter>(window_->GetHWND(), *led_, *panel_);
    }
    ProbeDevice* mouse_ = nullptr;
    PreviewPanel* panel_ = nullptr;
    CDeviceKeyButtonUI* led_ = nullptr;
    CDeviceKeyButtonUI* key_ = nullptr;
    std::unique_ptr<RepaintCounter> repaints_;
};

TEST_F(PreviewTest, FramesForTheDeviceGoOutAtTheLinksPaceAndOnlyAChangedLightIsRepainted) {
    ASSERT_NO_FATAL_FAILURE(SetUpPreview(true));
    RepaintCounter& repaints = *repaints_;
    Advance(CDeviceOptionUI::kLightFrameWiredMs);
    EXPECT_EQ(led_->GetLightLevel(), 0) << "the first frame (dark) is on the light";
    const int base = repaints.count - 1;  // the counts below are from the first frame on
    const int frames = mouse_->frames;
    Advance(100);
    EXPECT_EQ(mouse_->frames, frames + 10) << "frames still go out every 10 ms";
    EXPECT_EQ(repaints.count, base + 1) << "an unchanged frame is not repainted";

    struct Step {
        const char* what;
        int led;
        uint32_t entry;
        bool panelRepaint;
        int repaintsAfter;
    };
    const Step steps[] = {
        {"a colour changes", 1, 0xFF0000FF, true, 2},
        {"only a level changes", 1, 0x800000FF, true, 3},
        {"the same entry again", 1, 0x800000FF, true, 3},
        {"an LED without a button changes", 2, 0xFF00FF00, true, 3},
        {"a change while the window is inactive", 1, 0xFF00FF00, false, 3},
        {"the window active again: the change not yet shown", 1, 0xFF00FF00, true, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        mouse_->SetPanelRepaint(step.panelRepaint);
        mouse_->SetLedColor(step.led, step.entry);
        // Long enough for a timer that rests while the window is inactive.
        Advance(CDeviceOptionUI::kLightFrameRestingMs + CDeviceOptionUI::kLightFrameWiredMs);
        EXPECT_EQ(repaints.count, base + step.repaintsAfter);
    }
    // The device shows every frame, so they keep the link's pace while nobody sees the preview.
    for (const bool inactiveWindow : {true, false}) {
        SCOPED_TRACE(inactiveWindow ? "the window inactive" : "another entry chosen");
        mouse_->SetPanelRepaint(!inactiveWindow);
        Entry(4)->Select(inactiveWindow);
        Advance(CDeviceOptionUI::kLightFrameRestingMs);
        const int unseenFrames = mouse_->frames;
        Advance(10 * CDeviceOptionUI::kLightFrameRestingMs);
        EXPECT_EQ(mouse_->frames, unseenFrames + 10 * static_cast<int>(CDeviceOptionUI::kLightFrameRestingMs /
                                                                          CDeviceOptionUI::kLightFrameWiredMs));
    }
    mouse_->SetPanelRepaint(true);
    Entry(4)->Select(true);
    Advance(CDeviceOptionUI::kLightFrameRestingMs);
    EXPECT_EQ(repaints.elsewhere, 0) << "only the light that changed is repainted";

    // A running effect changes the frame at every output: frames still go out every 10 ms, the
    // repaints are spaced by the cap, and none is skipped for longer than the cap.
    const int effectFrames = mouse_->frames;
    int before = repaints.count;
    uint64_t lastRepaintMs = 0;
    bool repainted = false;
    uint32_t colour = 0xFF000001;
    for (int tick = 0; tick < 20; ++tick) {
        mouse_->SetLedColor(1, colour++);
        Advance(CDeviceOptionUI::kLightFrameWiredMs);
        if (repaints.count != before) {
            EXPECT_EQ(repaints.count, before + 1);
            if (repainted) {
                EXPECT_GE(clock_.NowMs() - lastRepaintMs, CDeviceOptionUI::kPreviewRepaintMs);
                EXPECT_LT(clock_.NowMs() - lastRepaintMs,
                          CDeviceOptionUI::kPreviewRepaintMs + CDeviceOptionUI::kLightFrameWiredMs);
            }
            repainted = true;
            lastRepaintMs = clock_.NowMs();
            before = repaints.count;
        }
    }
    EXPECT_EQ(mouse_->frames, effectFrames + 20);
    // The effect stops just after a repaint: its last frame waits for the cap, then is shown.
    for (int tick = 0; tick < 10 && repaints.count == before; ++tick) {
        mouse_->SetLedColor(1, colour++);
        Advance(CDeviceOptionUI::kLightFrameWiredMs);
    }
    ASSERT_EQ(repaints.count, before + 1);
    mouse_->SetLedColor(1, colour);
    Advance(CDeviceOptionUI::kLightFrameWiredMs);
    EXPECT_EQ(repaints.count, before + 1) << "within the cap, the last frame waits";
    Advance(CDeviceOptionUI::kPreviewRepaintMs);
    EXPECT_EQ(repaints.count, before + 2) << "the last frame is shown";
    Advance(200);
    EXPECT_EQ(repaints.count, before + 2);
    EXPECT_EQ(repaints.elsewhere, 0);
}

TEST_F(PreviewTest, AFrameOnlyForThePreviewIsShownWhenItChangesAndCostsNothingWhileItStays) {
    ASSERT_NO_FATAL_FAILURE(SetUpPreview(false));
    RepaintCounter& repaints = *repaints_;
    Advance(CDeviceOptionUI::kLightFrameWiredMs);
    EXPECT_EQ(led_->GetLightLevel(), 0) << "the first frame (dark) is on the light";
    // A frame that stays as it is: the timer rests.
    const int frames = mouse_->frames;
    const int base = repaints.count;
    Advance(1000);
    EXPECT_EQ(mouse_->frames, frames) << "no output while nothing changes";
    EXPECT_EQ(repaints.count, base);

    // A change is shown within the repaint spacing, once.
    mouse_->SetLedColor(1, 0xFF0000FF);
    Advance(CDeviceOptionUI::kPreviewRepaintMs - 1);
    EXPECT_EQ(repaints.count, base);
    Advance(1);
    EXPECT_EQ(repaints.count, base + 1);
    EXPECT_EQ(mouse_->frames, frames + 1);
    Advance(1000);
    EXPECT_EQ(mouse_->frames, frames + 1);

    // A running effect: repaints at the spacing, and the last frame is shown.
    uint32_t colour = 0xFF000001;
    const int before = repaints.count;
    for (int tick = 0; tick < 20; ++tick) {
        mouse_->SetLedColor(1, colour++);
        Advance(CDeviceOptionUI::kLightFrameWiredMs);
    }
    const int duringEffect = repaints.count - before;
    EXPECT_GE(duringEffect, 200 / static_cast<int>(CDeviceOptionUI::kPreviewRepaintMs) - 1);
    EXPECT_LE(duringEffect, 200 / static_cast<int>(CDeviceOptionUI::kPreviewRepaintMs) + 1);
    Advance(CDeviceOptionUI::kPreviewRepaintMs);
    const uint32_t last = colour - 1;  // red | green << 8 | blue << 16 | level << 24
    EXPECT_EQ(led_->GetLightColor(), (last & 0xFF) << 16 | (last & 0xFF00) | (last >> 16 & 0xFF))
        << "the last frame is on the button";
    const int settled = repaints.count;
    Advance(1000);
    EXPECT_EQ(repaints.count, settled);

    // Nobody can see the preview: changes wait, and are shown when it can be seen again.
    struct Case {
        const char* what;
        std::function<void(bool)> seen;
    };
    const Case cases[] = {
        {"the window inactive", [&](bool seen) { mouse_->SetPanelRepaint(seen); }},
        {"another entry chosen", [&](bool seen) { Entry(4)->Select(seen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.seen(false);
        const int hiddenFrames = mouse_->frames;
        const int hiddenRepaints = repaints.count;
        const uint32_t entry = colour++;
        mouse_->SetLedColor(1, entry);
        Advance(1000);
        EXPECT_LE(mouse_->frames, hiddenFrames + 1) << "at most one look, then rest";
        EXPECT_EQ(repaints.count, hiddenRepaints);
        c.seen(true);
        Advance(CDeviceOptionUI::kPreviewRepaintMs);
        EXPECT_GT(repaints.count, hiddenRepaints) << "the change is shown";
        EXPECT_EQ(led_->GetLightColor(),
                  (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF));
        const int shown = repaints.count;
        Advance(1000);
        EXPECT_EQ(repaints.count, shown);
    }
    EXPECT_EQ(repaints.elsewhere, 0) << "only the light that changed is repainted";
}

TEST_F(DeviceOptionTest, SyncRequestArmedFromAWorkerThreadRunsOnTheUiThread) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2271)));
    Pass();
    CDeviceOptionUI* entry = Entry(3);
    std::thread worker([&] {
        window_->Manager().SetTimer(entry, CDeviceOptionUI::kSyncRequestTimerId, 50);
    });
    worker.join();
    Advance(49);
    EXPECT_EQ(Device(3)->syncRequests, 0);
    Advance(1);
    EXPECT_EQ(Device(3)->syncRequests, 1);
    Advance(200);
    EXPECT_EQ(Device(3)->syncRequests, 1) << "once per arming";
}

TEST_F(DeviceOptionTest, IconsAndTooltipFollowTheKind) {
    struct Case {
        int kind;
        int subtype;
        const wchar_t* prefix;  // null: the previous look stays
        const wchar_t* tooltip;
    };
    const Case cases[] = {
        {1, 0, L"kb", L"kb_device_name_text"},     {2, 5, L"ms", L"ms_device_name_text"},
        {10, 0, L"ms", L"ms_device_name_text"},    {3, 0, L"hard_mp", L"hard_mp_device_name_text"},
        {3, 1, L"soft_mp", L"soft_mp_device_name_text"}, {3, 2, nullptr, nullptr},
        {4, 0, L"hd", L"hd_device_name_text"},     {7, 3, L"hd", L"hd_device_name_text"},
        {5, 0, L"hub", L"hub_device_name_text"},   {8, 0, L"unknow", L"unknow_device_name_text"},
    };
    CDeviceOptionUI* entry = Entry(0);
    COptionUI* select = DeviceSelect(0);
    ASSERT_NE(select, nullptr);
    std::wstring prefix = L"kb";
    std::wstring tooltip = L"kb_device_name_text";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.subtype);
        entry->SetDeviceKind(c.kind, c.subtype);
        if (c.prefix) {
            prefix = c.prefix;
            tooltip = c.tooltip;
        }
        EXPECT_EQ(entry->GetDeviceKind(), c.kind == 10 ? 2 : c.kind);
        const std::wstring base = L"common/device_ico/" + prefix;
        EXPECT_EQ(entry->NormalIcon(), base + L"_device_normal.png");
        EXPECT_EQ(entry->SynchroSelectedIcon(), base + L"_device_synchro_selected.png");
        EXPECT_EQ(select->GetNormalImage(), base + L"_device_normal.png");
        EXPECT_EQ(select->GetSelectedImage(), base + L"_device_selected.png");
        EXPECT_EQ(select->GetDisabledImage(), base + L"_device_normal.png");
        EXPECT_EQ(select->GetToolTip(), CResourceManager::GetInstance().GetText(tooltip));
    }
}

TEST_F(DeviceOptionTest, TickingTheSyncOptionSwapsToTheSynchroIcons) {
    CDeviceOptionUI* entry = Entry(1);
    COptionUI* select = DeviceSelect(1);
    entry->ShowSyncOption(true);
    entry->SetSyncChecked(true);
    EXPECT_TRUE(entry->IsSyncChecked());
    EXPECT_EQ(select->GetNormalImage(), L"common/device_ico/ms_device_synchro_normal.png");
    EXPECT_EQ(select->GetSelectedImage(), L"common/device_ico/ms_device_synchro_selected.png");
    // A tick by the user's hand (the option's own notification) does the same.
    auto* sync = static_cast<COptionUI*>(
        window_->Manager().FindSubControlByName(entry, L"synchro_device_select"));
    sync->Selected(false, true);
    driver_.Pump();
    EXPECT_EQ(select->GetNormalImage(), L"common/device_ico/ms_device_normal.png");
    EXPECT_EQ(select->GetSelectedImage(), L"common/device_ico/ms_device_selected.png");
}

TEST_F(DeviceOptionTest, AClickAnywhereOnTheEntryButItsSyncTickChoosesTheDevice) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x225A)));
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
    Pass();
    ASSERT_EQ(ShownEntries(), (std::vector<int>{1, 4}));
    auto child = [&](int entry, const wchar_t* name) {
        return window_->Manager().FindSubControlByName(Entry(entry), name);
    };
    auto chosen = [&] {
        int count = 0;
        for (const auto& [type, name] : window_->notifications) {
            count += type == DUI_MSGTYPE_SELECTCHANGED && name == L"device_select";
        }
        return count;
    };
    // Where the user presses and where the button comes up, and whether entry 4 is chosen.
    struct Case {
        const char* what;
        std::function<POINT()> down;
        std::function<POINT()> up;
        bool chooses;
    };
    auto centre = [](CControlUI* control) {
        const RECT r = control->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    auto nameCentre = [&] { return centre(child(4, L"device_select_name")); };
    auto gap = [&] {  // between the icon and the name
        return POINT{(child(4, L"device_select")->GetPos().right +
                      child(4, L"device_select_name")->GetPos().left) / 2,
                     nameCentre().y};
    };
    auto outside = [&] { return POINT{Entry(4)->GetPos().right + 20, nameCentre().y}; };
    const Case cases[] = {
        {"icon", [&] { return centre(child(4, L"device_select")); },
         [&] { return centre(child(4, L"device_select")); }, true},
        {"name", nameCentre, nameCentre, true},
        {"gap", gap, gap, true},
        {"pressed on the name, released outside", nameCentre, outside, false},
    };
    std::vector<std::pair<std::wstring, std::wstring>> iconClick;  // what a click on the icon tells
    const HWND window = window_->GetHWND();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager_->ShowDeviceEntry(1, true, true);
        window_->notifications.clear();
        driver_.Pump();
        const POINT down = c.down();
        const POINT up = c.up();
        ASSERT_TRUE(Entry(4)->GetPos().Contains(down));
        SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(down.x, down.y));
        SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
        SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
        driver_.Pump();
        EXPECT_EQ(SelectedEntry(), c.chooses ? 4 : 1);
        EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), c.chooses ? 4 : 1);
        // Which control takes the keyboard focus differs; what is chosen must not.
        std::erase_if(window_->notifications,
                      [](const auto& n) { return n.first == DUI_MSGTYPE_SETFOCUS; });
        if (iconClick.empty()) {
            iconClick = window_->notifications;
            EXPECT_GT(chosen(), 0);
        } else if (c.chooses) {
            EXPECT_EQ(window_->notifications, iconClick) << "the main window hears an icon click";
        } else {
            EXPECT_EQ(chosen(), 0);
        }
    }

    // The sync tick keeps its own clicks.
    manager_->ShowDeviceEntry(1, true, true);
    Entry(4)->ShowSyncOption(true);
    driver_.Pump();
    ASSERT_TRUE(driver_.Click(child(4, L"synchro_device_select")));
    EXPECT_TRUE(Entry(4)->IsSyncChecked());
    EXPECT_EQ(SelectedEntry(), 1);

    // While the main window holds the bar (a key edit waits), no part of an entry chooses.
    window_->Manager().FindControl(L"device_select_layout")->SetEnabled(false);
    for (const wchar_t* name : {L"device_select_name", L"device_select", L"synchro_device_select"}) {
        driver_.Click(child(4, name));
        EXPECT_EQ(SelectedEntry(), 1);
    }
    EXPECT_TRUE(Entry(4)->IsSyncChecked());
    window_->Manager().FindControl(L"device_select_layout")->SetEnabled(true);
    ASSERT_TRUE(driver_.Click(child(4, L"device_select_name")));
    EXPECT_EQ(SelectedEntry(), 4);
}

TEST_F(DeviceOptionTest, PowerPageKeepsItsIndexForANegativeOne) {
    CDeviceOptionUI entry;
    EXPECT_EQ(entry.GetPowerPageIndex(), -1);
    entry.SetPowerPage(L"device_power_switch", -1);
    EXPECT_EQ(entry.GetPowerPageIndex(), -1);
    entry.SetPowerPage(L"device_power_switch", 3);
    entry.SetPowerPage(L"device_power_switch", -2);
    EXPECT_EQ(entry.GetPowerPageIndex(), 3);
    EXPECT_EQ(entry.GetPowerPageLayout(), L"device_power_switch");
    // Without its sub-controls the entry answers as having none.
    EXPECT_EQ(entry.GetDevicePageIndex(), -1);
    EXPECT_FALSE(entry.IsSelected());
    EXPECT_FALSE(entry.IsSyncChecked());
}

}  // namespace
}  // namespace device_manager_test
