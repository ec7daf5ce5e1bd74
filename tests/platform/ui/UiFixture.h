#pragma once
// Every toolkit test runs on the virtual clock with the test skin and the English texts, and
// leaves no window, timer or message behind.

#include <gtest/gtest.h>

#include <memory>

#include "UiTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace platform::ui::test {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : clockOverride_(clock_), driver_(clock_) {
        UiTestDriver::UseSkinFolder(SkinFolder());
        CControlFactory::GetInstance().RegistControl(L"CGaugeUI", &GaugeUI::Create);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(96);
    }

    ~UiFixture() override {
        window_.reset();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
    }

    // Creates the test window visible and paints it once.
    TestWindow& OpenWindow(std::wstring skin = L"XML_TEST_MAIN") {
        window_ = std::make_unique<TestWindow>(std::move(skin));
        window_->Create(nullptr, L"test window", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        return *window_;
    }

    template <typename T = CControlUI>
    T* Find(std::wstring_view name, const wchar_t* interfaceName = nullptr) {
        return UiTestDriver::Find<T>(window_->GetPaintManager(), name, interfaceName);
    }

    VirtualClock clock_{1000};
    ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::unique_ptr<TestWindow> window_;
};

}  // namespace platform::ui::test
