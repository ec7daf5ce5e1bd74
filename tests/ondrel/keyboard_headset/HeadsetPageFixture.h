#pragma once
// The headset page as the main window builds it (its layout with both audio panels), over the
// emulated headset (0C76:1630) and our audio library, which lies in the program folder's SDK/
// and is told by each test which endpoints it has. The library's record of the calls it got
// is what the tests read.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "platform/base/DynamicLibrary.h"
#include "platform/ui/ScriptedMessageBoxHost.h"
#include "tests/ondrel/device_model/DevicePageFixture.h"

namespace headset_test {

using namespace page_test;
using namespace platform::ui;

constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\hs6533device.xml";
constexpr uint16_t kHeadsetPid = 0x1630;
// One render endpoint of kind 1 and one capture endpoint whose voice changer can be read.
constexpr const char* kHeadsetScenario =
    R"({"render": [{"name": "render", "kind": 1, "flag": 1}],
        "capture": [{"name": "capture", "kind": 2, "features": "131072,0,0,0,0,0,0"}]})";

// The page window of DevicePageFixture, which also makes the headset's page and panels.
class HeadsetHostWindow : public PageHostWindow {
public:
    explicit HeadsetHostWindow(std::wstring layout) : PageHostWindow(std::move(layout)) {}
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"TessaronHS6533Device")) {
            auto* page = new CTessaronHS6533Device();
            pages.push_back(page);
            return page;
        }
        if (IEquals(tag, L"Voice6533Control")) return new CVoice6533ControlUI();
        if (IEquals(tag, L"MagicControl")) return new CMagicControlUI();
        for (auto [name, file] : {std::pair{L"Voice6533SetControlUI", L"XML\\CustomControlXML\\Voice6533Control.xml"},
                                  std::pair{L"MagicSetControlUI", L"XML\\CustomControlXML\\MagicControl.xml"},
                                  std::pair{L"VirtualSetControlUI", L"XML\\CustomControlXML\\VirtualSet.xml"}}) {
            if (IEquals(tag, name)) {
                CDialogBuilder builder;
                return builder.Create(file, {}, nullptr, &m_pm);
            }
        }
        return PageHostWindow::CreateControl(tag);
    }
};

// The entry points of our audio library that only tests use.
class StandInLibrary {
public:
    StandInLibrary() : library_(platform::DynamicLibrary::Load(ONDREL_CONFLIB_PATH)) {}
    bool IsLoaded() const { return library_ != nullptr; }
    void Reset(const std::string& scenario) {
        library_->FindFunction<void(const char*)>("OsConfStandInReset")(scenario.c_str());
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::istringstream text(library_->FindFunction<const char*()>("OsConfStandInCallRecord")());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
};

class HeadsetPageFixture : public DevicePageFixture {
protected:
    HeadsetPageFixture() {
        headset_ = std::make_shared<devsim::VendorDevice>(devsim::HeadsetSetup());
        model_ = devsim::MakeHeadsetModel(headset_);
        host_.Plug(model_);
        EXPECT_TRUE(library_.IsLoaded());
        UseLibrary(true);
        library_.Reset(kHeadsetScenario);
        SetMessageBoxHost(&boxes_);
    }
    ~HeadsetPageFixture() override { SetMessageBoxHost(nullptr); }

    // Puts the library in the program folder's SDK/ or takes it away.
    void UseLibrary(bool present) {
        const auto sdk = folder_.Root() / "program" / "SDK";
        std::filesystem::remove(sdk);
        if (present) {
            std::filesystem::create_directory_symlink(std::filesystem::path(ONDREL_CONFLIB_PATH).parent_path(), sdk);
        }
    }

    // The page as the device manager configures it; its command channel on the emulated
    // headset when attach is true; then its initialisation (page build and audio start-up).
    CTessaronHS6533Device& Page(bool attach = true) {
        auto window = std::make_unique<HeadsetHostWindow>(kLayout);
        window->Create(nullptr, L"page", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        EXPECT_EQ(window->pages.size(), 1u);
        auto& page = *static_cast<CTessaronHS6533Device*>(window->pages.at(0));
        page.SetPageXmlName(kLayout);
        page.SetModelFolderName(L"HD");
        page.SetConfigName(L"ulmor_light");
        page.SetDeviceIndex(6);
        page.SetKeyCount(0);
        page.SetLedCount(CTessaronHS6533Device::kLedCount);
        page.SetMainWindow(main_.GetHWND());
        DeviceSlot slot{};
        slot.pid = kHeadsetPid;
        slot.kind = CTessaronHS6533Device::kKind;
        page.SetDeviceSlot(slot);
        windows_.push_back(std::move(window));
        if (attach) {
            EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(kHeadsetPid, 2), false));
        }
        page.InitDevicePage();
        return page;
    }

    std::vector<uint8_t> HeadsetMemory() {
        std::lock_guard<std::mutex> lock(headset_->Lock());
        return headset_->Profile();
    }

    // The page's profile file as a fresh profile object reads it.
    HeadsetSystemSettings StoredSettings(CTessaronHS6533Device& page) {
        CHs6533Profiledata file;
        file.SetDefaultProfilePath(page.GetDefaultProfilePath());
        file.LoadDeviceSection(page.GetProfilePath());
        return file.GetSystemSetStages();
    }

    std::shared_ptr<devsim::VendorDevice> headset_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
    StandInLibrary library_;
    ScriptedMessageBoxHost boxes_;
};

}  // namespace headset_test
