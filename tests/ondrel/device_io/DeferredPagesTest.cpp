// Pages made as the program makes them at start: each device object and its entry at once, the
// page's content only when the page is first needed.

#include <gtest/gtest.h>

#include "DeviceManagerFixture.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiDefines.h"

namespace device_manager_test {
namespace {

// A probe that notes whether its page had its content when the entry's connection check
// reached it.
class ContentCheckingDevice : public ProbeDevice {
public:
    int connectedWithContent = 0;
    void OnDeviceConnected() override {
        ProbeDevice::OnDeviceConnected();
        // Adds 1 only when the page has controls at the moment of the check, so a count equal to
        // `connected` means that no check came before the content.
        connectedWithContent += GetCount() > 0 ? 1 : 0;
    }
};

class DeferredPagesTest : public DeviceManagerFixture {
protected:
    // The factory makes each device a ContentCheckingDevice, which the cast in Page() relies on.
    DeferredPagesTest()
        : DeviceManagerFixture(true, [](int) -> CTessaronUSBDevice* { return new ContentCheckingDevice(); },
                               true) {}

    ContentCheckingDevice* Page(int entry) {
        return dynamic_cast<ContentCheckingDevice*>(Entry(entry)->GetDevice());
    }
    // The page's content: built from its layout, with the page's own option groups.
    static bool HasContent(CTessaronUSBDevice* page) { return page->GetCount() > 0; }
    // The search starts at the entry's own page, because the pages use the same choice names; null
    // when that page has no such control.
    COptionUI* Choice(int entry, int n) {
        CControlUI* control = window_->Manager().FindSubControlByName(
            Entry(entry)->GetDevice(), L"page_choice_" + std::to_wstring(n));
        return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
    }
    // Goes by entry number, not by order of building: when page 4 is built before page 1 the
    // result is still {1, 4}.
    std::vector<int> BuiltPages() {
        std::vector<int> built;
        for (int i = 0; i < manager_->EntryCount(); ++i) {
            if (Entry(i)->GetDevice()->IsPageBuilt()) {
                built.push_back(i);
            }
        }
        return built;
    }
};

TEST_F(DeferredPagesTest, EveryDeviceAndEntryIsMadeAtStartButNoPageContent) {
    ASSERT_EQ(manager_->EntryCount(), 8);
    EXPECT_EQ(Tab(L"device_switch")->GetCount(), 8);
    // Seven mice among eight entries: the one left over is the keyboard's.
    EXPECT_EQ(manager_->Mice().size(), 7u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Page(i)->IsPageBuilt());
        EXPECT_FALSE(HasContent(Page(i)));
        EXPECT_EQ(Entry(i)->GetDevicePageIndex(), i);
        EXPECT_EQ(Page(i)->GetTableIndex(), i);
    }
    EXPECT_TRUE(manager_->HasPendingPages());
}

TEST_F(DeferredPagesTest, WaitingPagesAreBuiltOneAtATimeInTheOrderTheyWereMade) {
    for (int expected = 0; expected < 8; ++expected) {
        ASSERT_TRUE(manager_->BuildNextPendingPage());
        // After the third round, for example, this is {0, 1, 2}; a round that built two pages, or
        // one out of turn, would not match.
        std::vector<int> built;
        for (int i = 0; i <= expected; ++i) {
            built.push_back(i);
        }
        EXPECT_EQ(BuiltPages(), built);
    }
    EXPECT_FALSE(manager_->BuildNextPendingPage());
    EXPECT_FALSE(manager_->HasPendingPages());
    // Built late, each page still has its own option choices, as a page built at once has.
    Choice(1, 0)->Selected(true);
    // Page 1 already has its choice 0 selected. Were the option group shared between pages, this
    // selection on page 2 would clear it.
    Choice(2, 1)->Selected(true);
    EXPECT_TRUE(Choice(1, 0)->IsSelected()) << "another page's choice cleared this page's";
    Choice(2, 0)->Selected(true);
    EXPECT_FALSE(Choice(2, 1)->IsSelected()) << "within a page the group holds one choice";
    EXPECT_TRUE(Choice(1, 0)->IsSelected());
}

TEST_F(DeferredPagesTest, ThePageOfTheShownEntryIsBuiltWhenItIsShownAndTheOthersWait) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
    Pass();
    ASSERT_EQ(SelectedEntry(), 4);
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 4);
    // Plugging made entry 4 the selected one, and that alone built its page; the other seven still
    // wait.
    EXPECT_EQ(BuiltPages(), std::vector<int>{4}) << "only the page on screen is built";
    EXPECT_TRUE(HasContent(Page(4)));
    EXPECT_EQ(manager_->GetCurrentDevice(), Page(4));
}

TEST_F(DeferredPagesTest, AnEntrysTimerBuildsItsPageBeforeTheDeviceIsAskedAnything) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
    Pass();
    // The second mouse gets entry 1 but does not take the selection from entry 4, so its page has
    // had no reason to be built yet.
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x225A)));
    Pass();
    ASSERT_EQ(ShownEntries(), (std::vector<int>{1, 4}));
    ASSERT_EQ(SelectedEntry(), 4);
    EXPECT_FALSE(Page(1)->IsPageBuilt()) << "shown but not chosen: its page waits";

    // Runs the clock to the first connection check of both entries. Page 4 has its content by then
    // from being shown, while page 1 must get it from the timer itself, ahead of the check.
    Advance(CDeviceOptionUI::kConnectFirstMs);
    for (int entry : {1, 4}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(Page(entry)->connected, 1);
        EXPECT_EQ(Page(entry)->connectedWithContent, 1);
    }
    EXPECT_EQ(BuiltPages(), (std::vector<int>{1, 4}));
}

TEST_F(DeferredPagesTest, TheCurrentDeviceHasItsPage) {
    // With nothing shown the current device is the last entry's.
    CTessaronUSBDevice* current = manager_->GetCurrentDevice();
    // Entry 7 is the last of the eight. Nothing was plugged or selected, so the call to
    // GetCurrentDevice() is what built this page, and it built no other.
    ASSERT_EQ(current, Page(7));
    EXPECT_TRUE(current->IsPageBuilt());
    EXPECT_TRUE(HasContent(current));
    EXPECT_EQ(BuiltPages(), std::vector<int>{7});
}

TEST_F(DeferredPagesTest, ChoosingAnotherShownEntryBuildsItsPage) {
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x2289)));
    Pass();
    host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x225A)));
    Pass();
    // Makes sure page 1 still waits, so that the content found below can only come from choosing
    // the entry.
    ASSERT_FALSE(Page(1)->IsPageBuilt());
    // Steps from entry 4 straight to entry 1, as entries 2 and 3 are not shown.
    manager_->SelectPreviousDevice();
    EXPECT_EQ(SelectedEntry(), 1);
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 1);
    EXPECT_TRUE(HasContent(Page(1)));
}

}  // namespace
}  // namespace device_manager_test
