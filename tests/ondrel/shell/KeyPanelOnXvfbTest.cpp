// The key panel of the mouse page in the real window: a function picked in a combo is the
// key's new function at once (Apply sends it, Cancel takes it back), a macro picked for a key
// whose saved macro is gone runs once, and deleting a macro renumbers the keys being edited.

#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/SystemKeyTable.h"
#include "tests/ondrel/shell/MainWndOnXvfb.h"

namespace shell_display_test {
namespace {

constexpr uint8_t kRunMacro = 0x70;

class KeyPanelOnXvfbTest : public MainWndOnXvfb {
protected:
    CKeySetControlUI* Keys() { return FindAs<CKeySetControlUI>(L"KeySetControlItem"); }
    KeyAssignment KeyOnPage(int key) { return Mouse()->GetKeyList().at(static_cast<size_t>(key)).current; }
    bool ChooseFunction(int id) { return ChooseRow(L"keyset_function_combo", Keys()->FindFunctionRow(id)); }
    bool ChooseKey(int key) {
        const bool chosen = Click(L"key_" + std::to_wstring(key)) &&
               Pump([&] { return Mouse()->GetSelectedKey() == key && Find(L"keyset_layout")->IsVisible(); });
        if (!chosen) {
            const KeyAssignment a = KeyOnPage(key);
            ADD_FAILURE() << "selected " << Mouse()->GetSelectedKey() << " layout " << Find(L"keyset_layout")->IsVisible()
                          << " type " << int(a.type) << " " << int(a.value1) << " " << int(a.value2) << " keys " << Mouse()->GetKeyList().size();
        }
        return chosen;
    }
    // Macros named "macro 1" to "macro count" (no steps).
    void GiveMacros(int count) {
        Json::Value list;
        for (int n = 1; n <= count; ++n) {
            Json::Value entry;
            entry["Guid"] = "2026_01_02_03_04_05_00" + std::to_string(n);
            entry["MacroName"] = "macro " + std::to_string(n);
            list["MacroInfo"].append(entry);
        }
        userFiles_.emplace_back("mouse/macro.config", Json::StyledWriter().write(list));
    }
    // The device's key table row (three bytes) at index row.
    std::vector<uint8_t> DeviceRow(int row) {
        const std::vector<uint8_t> table = DeviceKeyTable();
        return {table.begin() + 3 * row, table.begin() + 3 * row + 3};
    }
    // The page's key whose function is `type` with value 1, or -1.
    int KeyWith(uint8_t type, uint8_t value1) {
        const std::vector<KeyListEntry> keys = Mouse()->GetKeyList();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].current.type == type && keys[i].current.value1 == value1) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(KeyPanelOnXvfbTest, AFunctionPickedIsTheKeysAtOnceApplySendsItAndCancelTakesItBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<uint8_t> before = DeviceKeyTable();
    const KeyAssignment media = MediaKeyTable[1];
    const KeyAssignment system = SystemKeyTable[0];

    // Picked and applied without OK: the device gets the new function.
    ASSERT_TRUE(ChooseKey(3));
    ASSERT_TRUE(ChooseFunction(KEYSET_FUNCTION_MEDIA));
    ASSERT_TRUE(ChooseRow(L"keyset_media_combo", 1));
    EXPECT_TRUE(Pump([&] { return KeyOnPage(3) == media; }));
    ASSERT_TRUE(Click(L"key_butt_prosave"));
    ASSERT_TRUE(Pump([&] { return DeviceKeyTable() != before; })) << "the key table was not sent";
    int changed = 0;
    const std::vector<uint8_t> after = DeviceKeyTable();
    for (size_t row = 0; row + 3 <= after.size(); row += 3) {
        if (!std::equal(after.begin() + row, after.begin() + row + 3, before.begin() + row)) {
            ++changed;
            EXPECT_EQ(after[row], media.type);
            EXPECT_EQ(after[row + 1], media.value1);
            EXPECT_EQ(after[row + 2], media.value2);
        }
    }
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(Find(L"key_butt_prosave")->IsEnabled());

    // Picked, then cancelled: the key and the panel are back at the applied function, and
    // nothing more went to the device.
    ASSERT_TRUE(ChooseFunction(KEYSET_FUNCTION_SYSTEM));
    ASSERT_TRUE(ChooseRow(L"keyset_system_combo", 0));
    ASSERT_TRUE(Pump([&] { return KeyOnPage(3) == system; }));
    ASSERT_TRUE(Click(L"key_butt_keycancel"));
    EXPECT_TRUE(Pump([&] { return KeyOnPage(3) == media; }));
    EXPECT_EQ(Keys()->GetFunctionIdAt(Keys()->GetFunctionSel()), KEYSET_FUNCTION_MEDIA);
    EXPECT_EQ(DeviceKeyTable(), after);
}

TEST_F(KeyPanelOnXvfbTest, AMacroPickedForAKeyWhoseSavedMacroIsGoneRunsOnce) {
    GiveMacros(1);
    // The device's key 4 runs macro 5, which the list no longer has.
    beforePlug_ = [](devsim::VendorDevice& device) {
        device.KeyTable().at(3 * 4) = kRunMacro;
        device.KeyTable().at(3 * 4 + 1) = 5;
        device.KeyTable().at(3 * 4 + 2) = 0;
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    const int key = KeyWith(kRunMacro, 5);
    ASSERT_GE(key, 0) << "no key of the page runs the missing macro";
    ASSERT_TRUE(ChooseKey(key));
    ASSERT_TRUE(ChooseRow(L"keyset_macro_combo", 0));
    ASSERT_TRUE(Click(L"key_butt_prosave"));
    EXPECT_TRUE(Pump([&] { return DeviceRow(4) != std::vector<uint8_t>{kRunMacro, 5, 0}; }));
    EXPECT_EQ(DeviceRow(4), (std::vector<uint8_t>{kRunMacro, 0, 0})) << "run once is mode 0";
}

TEST_F(KeyPanelOnXvfbTest, DeletingAMacroRenumbersTheKeysBeingEdited) {
    GiveMacros(3);
    ASSERT_NO_FATAL_FAILURE(Start());
    // Two keys given macros in the panel, not yet applied: 3 runs macro 2, 5 runs macro 3.
    for (const auto& [key, macroRow] : {std::pair{3, 1}, std::pair{5, 2}}) {
        ASSERT_TRUE(ChooseKey(key));
        ASSERT_TRUE(ChooseFunction(KEYSET_FUNCTION_MACRO));
        ASSERT_TRUE(ChooseRow(L"keyset_macro_combo", macroRow));
        ASSERT_TRUE(Pump([&] { return KeyOnPage(key).type == kRunMacro && KeyOnPage(key).value1 == macroRow; }));
    }
    const KeyAssignment defaultOf3 = Mouse()->GetKeyList().at(3).defaults;

    // Macro 2 deleted, both questions confirmed.
    ASSERT_TRUE(Click(L"mouse_device_seting_option_4"));
    auto* names = FindAs<CListUI>(L"macro_name_list");
    ASSERT_TRUE(Pump([&] { return names->GetCount() == 3; }));
    ASSERT_TRUE(Click(names->GetItemAt(1)));
    ASSERT_TRUE(Pump([&] { return names->GetCurSel() == 1; }));
    AnswerBoxes(L"confirm_btn");
    ASSERT_TRUE(Click(L"macro_btn_name_sub"));
    ASSERT_TRUE(Pump([&] { return names->GetCount() == 2; }));
    ASSERT_GE(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], LanguageText(L"message_text_4"));
    EXPECT_EQ(asked_[1], LanguageText(L"message_text_2")) << "the key on the macro was not asked about";
    // The key on it falls back to its default, the key on macro 3 now runs the second macro.
    EXPECT_EQ(KeyOnPage(3), defaultOf3);
    EXPECT_EQ(KeyOnPage(5).type, kRunMacro);
    EXPECT_EQ(KeyOnPage(5).value1, 1);
}

}  // namespace
}  // namespace shell_display_test
