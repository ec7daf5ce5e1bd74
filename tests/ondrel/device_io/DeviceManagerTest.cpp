/*
 * Plugs simulated devices into the in-process host and checks how the device manager's entries,
 * tabs, channels and window messages follow. A test changes a model, then calls Pass(), which
 * finds the change and sends the slot messages to the window, and then Advance() where a timer has
 * to fire. A wired device needs just the pass. A mouse behind a receiver also needs the receiver
 * poll, which attaches it, and the connection check, which shows its entry. Two numberings run
 * through the expected values: entry indexes 0 to 7, and slot indexes, where a command slot is
 * followed by its input slot, such as 8 and 9.
 */
#include <gtest/gtest.h>

#include "DeviceManagerFixture.h"
#include "devsim/models/vendor/VendorReceiver.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiDefines.h"

#include <atomic>
#include <thread>

namespace device_manager_test {
namespace {

class DeviceManagerTest : public DeviceManagerFixture {};

TEST_F(DeviceManagerTest, StartMakesOneHiddenEntryPerDeviceTypeWithAnInterfaceRow) {
    // The keyboard, the four wired mice and the three receivers' mice; the pad and the
    // headset have no interface row and so no object.
    ASSERT_EQ(manager_->EntryCount(), 8);
    // One keyboard and seven mice make up the eight entries. The seven are the four wired mice at
    // entries 1 to 4 and the receivers' mice at 5 to 7.
    EXPECT_EQ(manager_->Keyboards().size(), 1u);
    EXPECT_EQ(manager_->Mice().size(), 7u);
    EXPECT_TRUE(manager_->Pads().empty());
    EXPECT_TRUE(manager_->Headsets().empty());
    EXPECT_EQ(Tab(L"device_switch")->GetCount(), 8);
    EXPECT_EQ(Tab(L"device_power_switch")->GetCount(), 8);
    EXPECT_TRUE(ShownEntries().empty());
    for (int i = 0; i < 8; ++i) {
        // Entry, device page, power page and table row share one number here because the fixture
        // ships a page for the keyboard. Without that page the keyboard makes no object, and later
        // entries sit one place before their table row.
        EXPECT_EQ(Entry(i)->GetDevicePageIndex(), i);
        EXPECT_EQ(Entry(i)->GetPowerPageIndex(), i);
        EXPECT_EQ(Entry(i)->GetDevice()->GetTableIndex(), i) << "table index is the entry index";
    }
    EXPECT_EQ(Entry(0)->GetDeviceKind(), 1);
    EXPECT_EQ(Entry(5)->GetDeviceKind(), 2) << "a receiver's mouse is shown as a mouse";
    // With nothing shown the current device is the last entry's, as the shell expects.
    EXPECT_EQ(manager_->GetCurrentDevice(), Entry(7)->GetDevice());
}

TEST_F(DeviceManagerTest, EachPageKeepsItsOwnOptionChoices) {
    // Every page is built from a layout with the option group "page_choice"; the mouse pages
    // share one layout file, all of them one window.
    auto option = [&](int entry, int n) {
        // The same control names occur in each page, so the search starts at the entry's own
        // device. A search by name over the whole window could not tell the pages apart.
        CControlUI* control = window_->Manager().FindSubControlByName(
            Entry(entry)->GetDevice(), L"page_choice_" + std::to_wstring(n));
        // A missing control gives null, so the ASSERT_NE checks below report it and end the test
        // before anything calls Selected() on it.
        return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
    };
    // This is an ASSERT because the lookups below dereference entries 0 to 2.
    ASSERT_GE(manager_->EntryCount(), 3);
    for (int entry = 0; entry < 3; ++entry) {
        ASSERT_NE(option(entry, 0), nullptr);
        ASSERT_NE(option(entry, 1), nullptr);
    }
    // Entry 1 takes choice 0, then entry 2 takes choice 1. If the group covered the whole window,
    // the second call would clear the first, which the next check would show.
    option(1, 0)->Selected(true);
    option(2, 1)->Selected(true);
    EXPECT_TRUE(option(1, 0)->IsSelected()) << "another page's choice cleared this page's";
    EXPECT_TRUE(option(2, 1)->IsSelected());
    option(2, 0)->Selected(true);  // within a page the group still holds one choice
    EXPECT_FALSE(option(2, 1)->IsSelected());
    EXPECT_TRUE(option(1, 0)->IsSelected());
    // Entry 0 was not touched, so a choice showing here would have leaked in from another page.
    EXPECT_FALSE(option(0, 0)->IsSelected());
}

TEST_F(DeviceManagerTest, EachWiredProductShowsItsOwnEntryWhilePluggedIn) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<devsim::DeviceModel>()> make;
        int entry;
        // Index in slots_ of the interface the device's commands go through, which is a different
        // number from the entry index.
        int commandSlot;
    };
    // Slots come in pairs and the receivers' pairs lie between the mice's. Entry 1 has command
    // slot 4, the receiver 0x225B has 6, and so entry 2 has 8. A new row in the device table can
    // shift these numbers, and the tests below use them too.
    const Case cases[] = {
        {"keyboard", [] { return devsim::MakeKeyboardModel(std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0))); }, 0, 0},
        {"mouse 225A", [] { return devsim::MakeWiredMouseModel(Mouse(0x225A)); }, 1, 4},
        {"mouse 226D", [] { return devsim::MakeWiredMouseModel(Mouse(0x226D)); }, 2, 8},
        {"mouse 2271", [] { return devsim::MakeWiredMouseModel(Mouse(0x2271)); }, 3, 12},
        {"mouse 2289", [] { return devsim::MakeWiredMouseModel(Mouse(0x2289)); }, 4, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = c.make();
        // Plugging changes just the simulated bus; the window learns of it in the pass that
        // follows.
        host_.Plug(model);
        Pass();
        EXPECT_EQ(ShownEntries(), std::vector<int>{c.entry});
        EXPECT_EQ(SelectedEntry(), c.entry) << "the first shown entry is selected";
        EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), c.entry);
        EXPECT_FALSE(NoDeviceShown());
        EXPECT_TRUE(Tab(L"device_power_switch")->IsVisible());
        EXPECT_EQ(Tab(L"device_power_switch")->GetCurSel(), c.entry);
        // The pointer is used again after the unplug. That works because unplugging hides the
        // entry and closes the channels but keeps the device object.
        CTessaronUSBDevice* device = Entry(c.entry)->GetDevice();
        EXPECT_EQ(manager_->GetCurrentDevice(), device);
        EXPECT_TRUE(device->CommandChannel().IsOpen());
        EXPECT_FALSE(device->CommandChannel().IsReceiverMode());
        EXPECT_TRUE(device->InputChannel().IsOpen()) << "the input interface is opened too";
        EXPECT_EQ(device->GetDeviceSlot(), slots_.Get(c.commandSlot));

        host_.Unplug(*model);
        Pass();
        EXPECT_TRUE(ShownEntries().empty());
        EXPECT_FALSE(device->CommandChannel().IsOpen());
        EXPECT_FALSE(device->InputChannel().IsOpen());
        EXPECT_TRUE(NoDeviceShown());
        // Page 0 is the resting page of both tabs and also the keyboard's page, so the index alone
        // does not tell "no device" from "keyboard shown". The label and the power tab's
        // visibility make that difference.
        EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 0);
        EXPECT_EQ(Tab(L"device_power_switch")->GetCurSel(), 0);
        EXPECT_FALSE(Tab(L"device_power_switch")->IsVisible()) << "no device's link or battery";
    }
    EXPECT_EQ(manager_->EntryCount(), 8) << "objects stay for the life of the window";
}

}  // namespace
}  // namespace device_manager_test

namespace device_manager_test {
namespace {

// Tests of a mouse reached through a receiver, where arrival of the slots alone shows nothing. The
// entry appears after the receiver poll has attached the mouse and the connection check has found
// its link alive.
class ReceiverTest : public DeviceManagerFixture {
protected:
    // The receiver 0x225B with a mouse behind it reporting `wirelessMode`, plugged and polled
    // once: the poll attaches the mouse through the receiver.
    void PlugReceiver(uint8_t wirelessMode) {
        // The mouse model is 0x225A whatever mode is asked for, so a test that varies the mode
        // sees the effect of the mode and not of the product id.
        radioMouse_ = Mouse(0x225A, wirelessMode);
        receiver_ = devsim::MakeReceiverModel(0x225B, 0x0100, radioMouse_);
        host_.Plug(receiver_);
        Pass();
        Advance(CDeviceManager::kReceiverPollFirstMs);
    }
    // Changes just the model, so the window notices at a later timer poll and the caller has to
    // advance the clock. PlugReceiver must have run first, since receiver_ is empty until then.
    void SetInRange(bool inRange) {
        receiver_->WithReceiver([inRange](devsim::VendorReceiver& r) { r.SetInRange(inRange); });
    }

    void CableBeforeTheReceiverCarriesTheMouse(bool receiverLinked, bool onePass);

    // Kept as a member so that a test can put the same mouse on a cable while it is still behind
    // the receiver.
    std::shared_ptr<devsim::VendorDevice> radioMouse_;
    std::shared_ptr<devsim::VendorProtocolModel> receiver_;
};

TEST_F(ReceiverTest, MouseBehindTheReceiverShowsWhenItsLinkAnswersAndHidesOutOfRange) {
    PlugReceiver(0);
    // The input slot 7 is announced before the command slot 6. Removals come the other way round,
    // command slot first, as the replug test below shows.
    EXPECT_EQ(window_->slotMessages,
              (std::vector<std::pair<UINT, WPARAM>>{{WM_DEVICE_ARRIVED_MSG, 7},
                                                    {WM_DEVICE_ARRIVED_MSG, 6}}));
    EXPECT_EQ(manager_->Receiver().slot, 6);
    EXPECT_EQ(manager_->Receiver().pairingMode, 0);
    // The wired 0x225A mouse's object takes the receiver path: its entry waits for the link.
    ProbeDevice* mouse = Device(1);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->CommandChannel().IsOpen());
    EXPECT_TRUE(mouse->CommandChannel().IsReceiverMode());
    EXPECT_TRUE(mouse->InputChannel().IsReceiverMode()) << "the receiver's input interface";
    // PlugReceiver stops before the connection check, so this is the state in between: the
    // channels already go through the receiver while the entry is still hidden.
    EXPECT_TRUE(ShownEntries().empty());
    EXPECT_EQ(manager_->EntryCount(), 8) << "the receiver's mouse already has its object";

    Advance(CDeviceOptionUI::kConnectFirstMs);
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
    EXPECT_EQ(SelectedEntry(), 1);
    EXPECT_EQ(mouse->connected, 1);
    ASSERT_FALSE(window_->linkMessages.empty());
    // A link message carries the entry index first and then 1 for link up or 0 for link down, so
    // this pair reads "entry 1 is up".
    EXPECT_EQ(window_->linkMessages.back(), (std::pair<WPARAM, LPARAM>{1, 1}));

    SetInRange(false);
    Advance(CDeviceOptionUI::kLinkPollFirstMs);
    EXPECT_TRUE(ShownEntries().empty());
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_EQ(window_->linkMessages.back(), (std::pair<WPARAM, LPARAM>{1, 0}));
    EXPECT_EQ(manager_->Receiver().linked, 0) << "the receiver poll saw the link go";

    SetInRange(true);
    Advance(CDeviceOptionUI::kLinkPollMs);
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
    EXPECT_EQ(manager_->Receiver().linked, 1);
    // One attach came from the first link-up and one from the return into range. A count of 3
    // would mean that two timers both attached the mouse for the same link-up.
    EXPECT_EQ(mouse->connected, 2) << "attached again once for the new link-up";

    host_.Unplug(*receiver_);
    Pass();
    EXPECT_TRUE(ShownEntries().empty());
    EXPECT_FALSE(mouse->CommandChannel().IsOpen());
    EXPECT_FALSE(mouse->InputChannel().IsReceiverMode());
    // A slot of -1 stands for no receiver.
    EXPECT_EQ(manager_->Receiver().slot, -1) << "the poll no longer speaks to the gone receiver";
}

TEST_F(ReceiverTest, PairingModeChoosesThePartnerThatTakesTheReceiverPath) {
    struct Case {
        uint8_t wirelessMode;
        int entry;  // the wired partner's object
    };
    // Modes 0 and 4 both lead to entry 1, mode 2 to entry 2 and mode 3 to entry 3, although the
    // same 0x225A mouse is behind the receiver each time.
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.wirelessMode);
        PlugReceiver(c.wirelessMode);
        Advance(CDeviceOptionUI::kConnectFirstMs);
        EXPECT_EQ(manager_->Receiver().pairingMode, c.wirelessMode);
        EXPECT_EQ(ShownEntries(), std::vector<int>{c.entry});
        EXPECT_TRUE(Device(c.entry)->CommandChannel().IsReceiverMode());
        host_.Unplug(*receiver_);
        Pass();
        EXPECT_TRUE(ShownEntries().empty());
    }
}

TEST_F(ReceiverTest, EachReceiverShowsItsPartnerMouseAndThePadAndHeadsetClaimNothing) {
    struct Case {
        uint16_t receiverPid;
        uint16_t mousePid;
        int commandSlot;
        int entry;  // the wired partner's object, which the receiver path takes
    };
    // All three mice report mode 0, yet the entry differs: receivers 0x225B and 0x2260 lead to
    // entry 1, and 0x228A leads to entry 4. The mode alone therefore does not settle the partner.
    for (const Case& c : {Case{0x225B, 0x225A, 6, 1}, Case{0x2260, 0x225A, 10, 1},
                          Case{0x228A, 0x2289, 16, 4}}) {
        SCOPED_TRACE(c.receiverPid);
        auto receiver = devsim::MakeReceiverModel(c.receiverPid, 0x0100, Mouse(c.mousePid, 0));
        host_.Plug(receiver);
        Pass();
        EXPECT_EQ(manager_->Receiver().slot, c.commandSlot);
        Advance(CDeviceManager::kReceiverPollFirstMs);  // the poll attaches
        Advance(CDeviceOptionUI::kConnectFirstMs);      // the link check shows the entry
        EXPECT_EQ(ShownEntries(), std::vector<int>{c.entry});
        EXPECT_TRUE(Device(c.entry)->CommandChannel().IsReceiverMode());
        host_.Unplug(*receiver);
        Pass();
        EXPECT_TRUE(ShownEntries().empty());
        EXPECT_FALSE(Device(c.entry)->CommandChannel().IsOpen());
    }
    // The pad and the headset have no interface rows: nothing is claimed, nothing shown.
    window_->slotMessages.clear();
    host_.Plug(devsim::MakeMousePadModel(
        std::make_shared<devsim::VendorDevice>(devsim::MousePadSetup())));
    host_.Plug(devsim::MakeHeadsetModel(
        std::make_shared<devsim::VendorDevice>(devsim::HeadsetSetup())));
    Pass();
    EXPECT_TRUE(window_->slotMessages.empty());
    EXPECT_TRUE(ShownEntries().empty());
}

// One mouse is reachable over two paths at once. The cable has priority while it is in, and
// pulling it must leave the mouse attached through the receiver with its entry still shown.
TEST_F(ReceiverTest, WiredMouseTakesOverFromTheReceiverAndHandsBack) {
    PlugReceiver(0);
    Advance(CDeviceOptionUI::kConnectFirstMs);
    ProbeDevice* mouse = Device(1);
    ASSERT_TRUE(mouse->CommandChannel().IsReceiverMode());
    // Cleared so that the list compared below holds just what the cable's arrival sends.
    window_->linkMessages.clear();

    auto cable = devsim::MakeWiredMouseModel(radioMouse_);
    host_.Plug(cable);
    Pass();
    EXPECT_TRUE(mouse->CommandChannel().IsOpen());
    EXPECT_FALSE(mouse->CommandChannel().IsReceiverMode());
    EXPECT_EQ(std::wstring(mouse->CommandChannel().WiredEndpoint().DevicePath()),
              slots_.Get(4).devicePath);
    // Exactly one link-up and no link-down: the change of path is not reported as a loss of the
    // mouse.
    EXPECT_EQ(window_->linkMessages, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}}));
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
    EXPECT_TRUE(mouse->InputChannel().IsOpen()) << "the cable's input interface";

    host_.Unplug(*cable);
    Pass();
    EXPECT_TRUE(mouse->CommandChannel().IsOpen()) << "back through the receiver";
    EXPECT_TRUE(mouse->CommandChannel().IsReceiverMode());
    // The two channels end up different: the command channel is open through the receiver, while
    // the input channel, opened on the cable's interface, is closed with it.
    EXPECT_FALSE(mouse->InputChannel().IsOpen());
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
}

// The receiver is there when the cable comes but does not carry the mouse yet: the cable
// takes the mouse as if no receiver were there, and hands it to the receiver when it goes.
void ReceiverTest::CableBeforeTheReceiverCarriesTheMouse(bool receiverLinked, bool onePass) {
    // With receiverLinked the mouse is in range from the start. With onePass the receiver and the
    // cable are found in the same pass; otherwise the receiver gets a pass and its timers first.
    // Entry 4 has the cable on command slot 14 and the receiver on 16.
    auto mouse = Mouse(0x2289, 0);
    auto receiver = devsim::MakeReceiverModel(0x228A, 0x0100, mouse);
    auto cable = devsim::MakeWiredMouseModel(mouse);
    receiver->WithReceiver([&](devsim::VendorReceiver& r) { r.SetInRange(receiverLinked); });
    host_.Plug(receiver);
    if (!onePass) {
        Pass();
        Advance(CDeviceManager::kReceiverPollFirstMs + CDeviceOptionUI::kConnectFirstMs);
    }
    host_.Plug(cable);
    Pass();
    // Long enough for the first link poll and one repeat, so a poll that wrongly moved the mouse
    // to the receiver would have done so before the checks.
    Advance(CDeviceOptionUI::kLinkPollFirstMs + CDeviceOptionUI::kLinkPollMs);
    CHidCommandChannel& channel = Device(4)->CommandChannel();
    EXPECT_EQ(ShownEntries(), std::vector<int>{4});
    EXPECT_EQ(SelectedEntry(), 4);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.IsReceiverMode()) << "the cable carries the mouse";
    EXPECT_EQ(std::wstring(channel.WiredEndpoint().DevicePath()), slots_.Get(14).devicePath);

    // The mouse must be in range before the cable goes, or the receiver would have nothing to take
    // over. Where it was in range from the start this changes nothing.
    receiver->WithReceiver([](devsim::VendorReceiver& r) { r.SetInRange(true); });
    host_.Unplug(*cable);
    Pass();
    Advance(CDeviceOptionUI::kLinkPollFirstMs + CDeviceOptionUI::kLinkPollMs);
    EXPECT_EQ(ShownEntries(), std::vector<int>{4});
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(channel.IsReceiverMode());
}

TEST_F(ReceiverTest, ALinkFoundDeadByTheConnectionCheckMovesTheSelectionOn) {
    auto wired = devsim::MakeWiredMouseModel(Mouse(0x225A));
    auto receiver = devsim::MakeReceiverModel(0x228A, 0x0100, Mouse(0x2289, 0));
    host_.Plug(wired);
    host_.Plug(receiver);
    Pass();
    // This single wait also covers the receiver poll and the connection check, so entry 4 is
    // already up when it ends.
    Advance(CDeviceOptionUI::kLinkPollFirstMs);
    ASSERT_EQ(ShownEntries(), (std::vector<int>{1, 4}));
    // The wired mouse, shown first, holds the selection. Entry 4 has to be the selected one for
    // its loss to move the selection.
    manager_->ShowDeviceEntry(4, true, true);
    ASSERT_EQ(manager_->GetCurrentDevice(), Device(4));

    // The link drops between an attach and its connection check.
    Device(4)->deadLinkChecks = 1;
    // Starts the check by hand, as an attach would. The probe answers "no link" once, which uses
    // up deadLinkChecks, and from then on asks the receiver, whose mouse is still in range. The
    // first check therefore fails and the retry succeeds.
    Entry(4)->StartConnectTimer();
    Advance(CDeviceOptionUI::kConnectFirstMs);
    EXPECT_EQ(ShownEntries(), std::vector<int>{1});
    EXPECT_EQ(SelectedEntry(), 1) << "the selection does not stay on a hidden entry";
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 1);
    EXPECT_EQ(manager_->GetCurrentDevice(), Device(1)) << "controls reach the shown device";
    EXPECT_EQ(window_->linkMessages.back(), (std::pair<WPARAM, LPARAM>{4, 0}));

    // The check retries and the entry comes back, beside the selected one.
    Advance(CDeviceOptionUI::kConnectRetryMs);
    EXPECT_EQ(ShownEntries(), (std::vector<int>{1, 4}));
    // The returning entry does not take the selection back, so the user stays on the device that
    // was chosen when it went.
    EXPECT_EQ(SelectedEntry(), 1);
}

// Receiver linked and both found in one pass: the link is up, but no timer has yet attached the
// mouse through the receiver when the cable arrives.
TEST_F(ReceiverTest, ACableListedAfterItsReceiverInOnePassIsAttachedOnTheCable) {
    CableBeforeTheReceiverCarriesTheMouse(true, true);
}

// The receiver has been polled and found without a link before the cable arrives, so the manager
// already knows of a receiver that carries nothing.
TEST_F(ReceiverTest, ACablePluggedWhileTheReceiverHasNoLinkIsAttachedOnTheCable) {
    CableBeforeTheReceiverCarriesTheMouse(false, false);
}

}  // namespace
}  // namespace device_manager_test

namespace device_manager_test {
namespace {

class DeviceBarTest : public DeviceManagerFixture {};

TEST_F(DeviceBarTest, ReplugWithinOnePassIsSeenAsRemovedThenArrived) {
    auto mouse = Mouse(0x226D);
    auto cable = devsim::MakeWiredMouseModel(mouse);
    host_.Plug(cable);
    Pass();
    CTessaronUSBDevice* device = Entry(2)->GetDevice();
    // Copied into a string of its own, because the endpoint is closed and opened on another path
    // before the comparison.
    const std::wstring before = device->CommandChannel().WiredEndpoint().DevicePath();
    window_->slotMessages.clear();

    host_.Unplug(*cable);
    host_.Plug(cable);  // a new connection before the capture thread looks again
    Pass();
    // The pass that sees the replug reports just the removals of slots 8 and 9. The arrivals wait
    // for the next pass, so the old channels are closed before the new connection is opened.
    EXPECT_EQ(window_->slotMessages,
              (std::vector<std::pair<UINT, WPARAM>>{{WM_DEVICE_REMOVED_MSG, 8},
                                                    {WM_DEVICE_REMOVED_MSG, 9}}));
    EXPECT_TRUE(ShownEntries().empty());
    EXPECT_FALSE(device->CommandChannel().IsOpen());
    Pass();
    EXPECT_EQ(ShownEntries(), std::vector<int>{2});
    EXPECT_TRUE(device->CommandChannel().IsOpen());
    // The new connection has another device path. A channel still holding the old path would look
    // open but speak to a connection that is gone.
    EXPECT_NE(std::wstring(device->CommandChannel().WiredEndpoint().DevicePath()), before);
    std::array<uint8_t, 36> info{};
    EXPECT_EQ(device->CommandChannel().ReadDeviceInfo(info), 1) << "the new connection answers";
}

TEST_F(DeviceBarTest, HidingTheSelectedEntrySelectsTheNextShownOneAndSyncNeedsTwo) {
    auto first = devsim::MakeWiredMouseModel(Mouse(0x225A));
    auto second = devsim::MakeWiredMouseModel(Mouse(0x2289));
    host_.Plug(first);
    host_.Plug(second);
    Pass();
    EXPECT_EQ(ShownEntries(), (std::vector<int>{1, 4}));
    EXPECT_EQ(SelectedEntry(), 1);
    EXPECT_EQ(manager_->GetCurrentDevice(), Entry(1)->GetDevice());
    // The step goes from entry 1 straight to 4, passing over the hidden entries 2 and 3.
    manager_->SelectNextDevice();
    EXPECT_EQ(SelectedEntry(), 4);
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 4);
    manager_->SelectNextDevice();
    EXPECT_EQ(SelectedEntry(), 4) << "nothing after the last shown entry";
    // While the main window holds the bar (a key edit waits), the arrows do not move it.
    CControlUI* bar = window_->Manager().FindControl(L"device_select_layout");
    bar->SetEnabled(false);
    manager_->SelectPreviousDevice();
    EXPECT_EQ(SelectedEntry(), 4);
    bar->SetEnabled(true);
    manager_->SelectPreviousDevice();
    EXPECT_EQ(SelectedEntry(), 1);
    // The forward step is tried while disabled from entry 1, where it would otherwise move to 4.
    // At entry 4 it does nothing in any case, so a check there would prove nothing.
    bar->SetEnabled(false);
    manager_->SelectNextDevice();
    EXPECT_EQ(SelectedEntry(), 1);
    bar->SetEnabled(true);
    // Copies the selected entry's index and device kind into Selected(), which the next two lines
    // read.
    manager_->ApplySelectedEntry();
    EXPECT_EQ(manager_->Selected().index, 1);
    EXPECT_EQ(manager_->Selected().kind, 2);

    // Two shown: synchronised lighting is offered; the flags stay.
    Entry(1)->GetDevice()->CommandChannel().SetLightSync(1);
    Entry(4)->GetDevice()->CommandChannel().SetLightSync(1);
    Entry(1)->SetSyncChecked(true);
    Entry(4)->SetSyncChecked(true);
    // The isDeviceSelectEnabled hook returns this flag. While it is false, losing the selected
    // device must send the key hook message and call endKeyCapture.
    selectEnabled_ = false;  // a key capture is running on the selected device

    host_.Unplug(*first);
    Pass();
    EXPECT_EQ(ShownEntries(), std::vector<int>{4});
    EXPECT_EQ(SelectedEntry(), 4) << "the first other shown entry takes the selection";
    EXPECT_EQ(window_->keyHookMessages, 1) << "the capture on the gone device is ended";
    EXPECT_EQ(captureEnds_, 1);
    // One shown: no synchronisation, every flag and tick cleared.
    EXPECT_EQ(Entry(4)->GetDevice()->CommandChannel().IsLightSync(), 0);
    // The unplugged device's flag is cleared too, so it does not come back with synchronisation
    // still on when it is plugged in again.
    EXPECT_EQ(Entry(1)->GetDevice()->CommandChannel().IsLightSync(), 0);
    EXPECT_FALSE(Entry(4)->IsSyncChecked());
    EXPECT_FALSE(Entry(1)->IsSyncChecked());

    // With selection enabled again the second unplug has no capture to end, so the message count
    // has to stay at 1.
    selectEnabled_ = true;
    host_.Unplug(*second);
    Pass();
    EXPECT_EQ(SelectedEntry(), -1);
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_EQ(window_->keyHookMessages, 1) << "nothing to end without a capture";
    // With no entry shown, the current device falls back to the last entry's object even though
    // that entry is hidden, so callers still get a device.
    EXPECT_EQ(manager_->GetCurrentDevice(), Entry(7)->GetDevice());
}

// A second thread is held inside a read while the test thread unplugs the device and runs the
// removal. The read must return a failure, and the channel must close once without a deadlock
// between the two threads.
TEST_F(DeviceBarTest, UnplugDuringAnExchangeEndsItWithAFailureAndDetachesOnce) {
    auto mouse = Mouse(0x2271);
    auto cable = devsim::MakeWiredMouseModel(mouse);
    host_.Plug(cable);
    Pass();
    CTessaronUSBDevice* device = Entry(3)->GetDevice();
    cable->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
        plan.Add({devsim::VendorFault::NoReply, 0x03, 0, 1});  // the information read hangs
    });
    // The attach has already sent requests. Without clearing them the wait below would end before
    // the thread's own request is out.
    cable->ClearRequests();
    std::atomic<int> result{99};
    std::atomic<bool> done{false};
    std::thread exchange([&] {
        std::array<uint8_t, 36> info{};
        result = device->CommandChannel().ReadDeviceInfo(info);
        // Set after the result, so once the test thread sees done the result is there to read.
        done = true;
    });
    // The request is out and the exchange waits for its reply.
    while (cable->Requests().empty()) {
        std::this_thread::yield();
    }
    window_->slotMessages.clear();
    host_.Unplug(*cable);
    Pass();
    // The exchange's own pauses and time-outs run on the test's time.
    while (!done) {
        // The clock is virtual and the exchange waits on it. If the test did not move it on, the
        // time-out would not expire and this loop would not end.
        clock_.Advance(10);
        std::this_thread::yield();
    }
    exchange.join();
    EXPECT_NE(result.load(), 1);
    EXPECT_FALSE(device->CommandChannel().IsOpen());
    EXPECT_TRUE(ShownEntries().empty());
    Pass();
    // Covers both passes since the list was cleared: slots 12 and 13 go in the first, and the
    // second adds nothing.
    EXPECT_EQ(window_->slotMessages,
              (std::vector<std::pair<UINT, WPARAM>>{{WM_DEVICE_REMOVED_MSG, 12},
                                                    {WM_DEVICE_REMOVED_MSG, 13}}))
        << "each slot is removed once";
    std::array<uint8_t, 36> info{};
    EXPECT_EQ(device->CommandChannel().ReadDeviceInfo(info), 0) << "a closed channel does nothing";
}

TEST_F(DeviceBarTest, MessagesForSlotsOrEntriesOutsideTheVectorAreIgnored) {
    // 18 lies just past the last slot and is also beyond the eight entries that link messages
    // index. The cast of -1 gives the largest WPARAM, which turns back into -1 if a handler
    // narrows it to int, so the lower bound is tested as well.
    for (WPARAM bad : {WPARAM{18}, WPARAM{1000}, static_cast<WPARAM>(-1)}) {
        SendMessage(window_->GetHWND(), WM_DEVICE_ARRIVED_MSG, bad, 0);
        SendMessage(window_->GetHWND(), WM_DEVICE_REMOVED_MSG, bad, 0);
        SendMessage(window_->GetHWND(), WM_DEVICE_LINK_MSG, bad, 1);
    }
    // A slot that is not claimed arrives with no path: nothing opens, the entry still shows.
    SendMessage(window_->GetHWND(), WM_DEVICE_ARRIVED_MSG, 14, 0);
    // Showing the entry of a wired device and opening its channel are separate steps: the arrival
    // message for slot 14 shows entry 4 although there is no path to open.
    EXPECT_FALSE(Entry(4)->GetDevice()->CommandChannel().IsOpen());
    EXPECT_EQ(ShownEntries(), std::vector<int>{4});
    EXPECT_EQ(manager_->EntryCount(), 8);
}

TEST_F(DeviceBarTest, DestroyRemovesEveryEntryPageAndPowerView) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
    Pass();
    // Called while a device is plugged in, shown and selected. The fixture's destructor calls it
    // again, so a second call on an empty manager has to work too.
    manager_->DestroyAllDevices();
    EXPECT_EQ(manager_->EntryCount(), 0);
    EXPECT_EQ(Tab(L"device_switch")->GetCount(), 0);
    EXPECT_EQ(Tab(L"device_power_switch")->GetCount(), 0);
    EXPECT_TRUE(manager_->Mice().empty());
    EXPECT_TRUE(manager_->SyncLightDevices().empty());
    // The fallback to the last entry's device ends here: with no entries left the result is null.
    EXPECT_EQ(manager_->GetCurrentDevice(), nullptr);
}

}  // namespace
}  // namespace device_manager_test
