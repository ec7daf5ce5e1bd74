// The key buttons' tooltips and assigned overlays on the keyboard page, connected to the emulated
// keyboard: each button names its key and the function the key list gives it, in English and
// in Chinese, and leaves its texts alone where no name can be given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../device_model/DevicePageFixture.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "platform/base/Folders.h"

namespace page_test {
namespace {

// These tests run the keyboard page against an emulated device and read back what its key buttons
// show. The fixture plugs in the device, builds the page, attaches its command channel and reports
// the connection. A test can then write a macro list for the page to load, and changes a key's
// function through the page's key list. Each change is followed by a relabelling, after which the
// button's title, text and flag are compared.
constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\keyboarddevice.xml";
// The same index picks a key's entry in the key list and its button.
constexpr int kKeyA = 64, kKeyEsc = 0, kKeyEnter = 75;

class KeyboardKeyTextsTest : public DevicePageFixture {
protected:
    KeyboardKeyTextsTest() {
        keyboard_ = std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0));
        host_.Plug(devsim::MakeKeyboardModel(keyboard_));
        page_ = &BuildPage<CTessaronKeyboardDevice>(kLayout, L"keyboard", 4, 170, 170, 0);
        // Google Test's fatal assertions cannot be used in a constructor, so a failed attach is
        // recorded and the setup goes on.
        EXPECT_TRUE(AttachChannel(page_->CommandChannel(), FindCollectionPath(0), false));
        page_->InitDevicePage();
        page_->OnDeviceConnected();
    }

    // Macros named as given, in the order the page numbers them.
    void NameMacros(const std::vector<std::string>& names) {
        const std::filesystem::path userData = platform::PathFromWide(page_->GetUserDataDir());
        // The page gives a full path, while the file is written by a path relative to the test
        // folder's root.
        const std::string folder = std::filesystem::relative(userData, folder_.Root()).generic_string();
        Json::Value config;
        for (size_t i = 0; i < names.size(); ++i) {
            // The index fills the last digit of a two-digit field, so entry 2 gets 02; the width
            // holds for up to ten names.
            config["MacroInfo"][static_cast<int>(i)]["Guid"] = "2024_05_06_07_08_0" + std::to_string(i) + "_000";
            config["MacroInfo"][static_cast<int>(i)]["MacroName"] = names[i];
        }
        folder_.WriteJson(folder + "/macro.config", config);
        // The file must be complete before this call, which makes the page load the new names.
        page_->LoadMacroAndLightLists();
    }

    // Gives key `key` the function (type, value 1, value 2) as the main window does, then relabels.
    void Assign(int key, uint8_t type, uint8_t value1, uint8_t value2) {
        // This is a copy: the edit reaches the page only through SetKeyList, and the buttons only
        // through UpdateKeyTexts. A key outside the list makes at() throw.
        std::vector<KeyListEntry> keys = page_->GetKeyList();
        keys.at(static_cast<size_t>(key)).current.type = type;
        keys.at(static_cast<size_t>(key)).current.value1 = value1;
        keys.at(static_cast<size_t>(key)).current.value2 = value2;
        page_->SetKeyList(keys);
        page_->UpdateKeyTexts();
    }

    CDeviceKeyButtonUI& Button(int key) { return *page_->KeyButtons().at(static_cast<size_t>(key)); }

    std::shared_ptr<devsim::VendorDevice> keyboard_;
    // Not owned here: it points at the page that BuildPage returns by reference.
    CTessaronKeyboardDevice* page_ = nullptr;
};

struct TextCase {
    const char* what;
    uint8_t type, value1, value2;
    const wchar_t* text;  // the tool text of key A; nullptr: the button keeps what it showed
    // 1 where the function's name equals the key's own, ignoring case; 0 in the other rows,
    // including those that yield no name.
    int keySetFlag;
};

TEST_F(KeyboardKeyTextsTest, EachKeyButtonNamesItsKeyAndItsFunction) {
    // For type 0x70, value 1 is the index into these names: 0 is "a", 2 is "Reload", and 3 is past
    // the end.
    NameMacros({"a", "Burst", "Reload"});
    // The order of the rows matters, because a row without a text expects the one left by the row
    // before. The missing macro must leave "Reload" showing, and the reserved type "DPI shift".
    const TextCase cases[] = {
        {"its factory function", 0x20, 0, 0x04, L"A is set to: A", 1},
        {"a modifier chord", 0x20, 0x01, 0x06, L"A is set to: Left Ctrl+C", 0},
        {"a combination key", 0x20, 0x10, 0x06, L"A is set to: Copy (Ctrl+C)", 0},
        {"right Ctrl alone", 0x20, 0x10, 0x00, L"A is set to: Right Ctrl", 0},
        {"no function", 0x00, 0, 0, L"A is set to: Disabled", 0},
        {"a keyboard key with nothing", 0x20, 0, 0, L"A is set to: Disabled", 0},
        {"the wheel down", 0x12, 0x35, 0xFD, L"A is set to: Scroll down", 0},
        {"the wheel up", 0x12, 0x35, 0x03, L"A is set to: Scroll up", 0},
        {"the third macro", 0x70, 2, 0, L"A is set to: Reload", 0},
        {"a macro that does not exist", 0x70, 3, 0, nullptr, 0},
        {"the Fn key", 0xA0, 0x01, 0, L"A is set to: Fn", 0},
        {"a gun key", 0x72, 0, 0, L"A is set to: 关闭", 0},
        {"the DPI shift, whatever its values", 0x16, 0x05, 0x07, L"A is set to: DPI shift", 0},
        {"no show-window row with value 1", 0x23, 0x01, 0, nullptr, 0},
        {"a reserved type", 0x50, 1, 2, nullptr, 0},
        {"a name that is the key's own but for case", 0x70, 0, 0, L"A is set to: a", 1},
    };
    // Starts as the text set during connection and then follows the last row that gave one.
    std::wstring shown = Button(kKeyA).GetUserToolText();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        Assign(kKeyA, c.type, c.value1, c.value2);
        if (c.text) {
            shown = c.text;
        }
        // The title names the key itself, so no assignment may change it.
        EXPECT_EQ(Button(kKeyA).GetUserToolTitle(), L"A");
        EXPECT_EQ(Button(kKeyA).GetUserToolText(), shown);
        EXPECT_EQ(Button(kKeyA).GetKeySetFlag(), c.keySetFlag);
    }
    // Keys nobody changed name themselves and draw no overlay.
    EXPECT_EQ(Button(kKeyEsc).GetUserToolText(), L"Esc is set to: Esc");
    EXPECT_EQ(Button(kKeyEsc).GetKeySetFlag(), 1);
}

TEST_F(KeyboardKeyTextsTest, TheTextsFollowTheLanguageWhenTheKeysAreRelabelled) {
    Assign(kKeyA, 0x20, 0x01, 0x06);
    Assign(kKeyEnter, 0x12, 0x35, 0x03);
    EXPECT_EQ(Button(kKeyEnter).GetUserToolTitle(), L"Enter");
    EXPECT_EQ(Button(kKeyEnter).GetUserToolText(), L"Enter is set to: Scroll up");

    CResourceManager::GetInstance().LoadLanguage(L"lan_cn.xml");
    // The functions stay in the key list across the language change; relabelling only builds their
    // names again from the new language.
    page_->UpdateKeyTexts();
    EXPECT_EQ(Button(kKeyA).GetUserToolTitle(), L"A");
    EXPECT_EQ(Button(kKeyA).GetUserToolText(), L"A 设为：左 Ctrl+C");
    // The flag compares names within one language: A still holds the chord, so it stays 0, while
    // the untouched Esc keeps 1.
    EXPECT_EQ(Button(kKeyA).GetKeySetFlag(), 0);
    EXPECT_EQ(Button(kKeyEnter).GetUserToolTitle(), L"回车");
    EXPECT_EQ(Button(kKeyEnter).GetUserToolText(), L"回车 设为：上滚");
    EXPECT_EQ(Button(kKeyEsc).GetUserToolText(), L"Esc 设为：Esc");
    EXPECT_EQ(Button(kKeyEsc).GetKeySetFlag(), 1);

    // An assignment made after the switch takes its texts from the new language too.
    Assign(kKeyEnter, 0x20, 0x10, 0x06);
    EXPECT_EQ(Button(kKeyEnter).GetUserToolText(), L"回车 设为：复制 (Ctrl+C)");
}

}  // namespace
}  // namespace page_test
