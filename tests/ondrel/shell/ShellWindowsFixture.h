/*
 * Points the program, data, settings and temporary folder variables at one private directory tree,
 * so what a window reads and writes through them stays inside the test. The constructor prepares
 * that tree first, then the skin, the update row control, the texts and the DPI, all before a
 * derived test creates a window. Tests put their input files in place before opening the window
 * and read the results back as raw bytes. The destructor undoes the global state and runs after
 * the derived class's members, including its windows, are gone.
 */
#pragma once
// Headless shell windows on the virtual clock: the shipped skin and English texts, a program
// folder of the test's own (its DefaultData holds the shipped files the case asks for), and
// user-data, settings and temporary folders of its own, all removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "platform/base/Clock.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace shell_test {

using namespace platform::ui;

class ShellWindowsFixture : public ::testing::Test {
protected:
    // The clock override is installed in the initializer list, so the driver and everything set up
    // in the body already run on virtual time.
    ShellWindowsFixture() : clockOverride_(clock_), driver_(clock_) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-shell-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        std::filesystem::create_directories(root_ / "program/DefaultData");
        SetEnv("ONDREL_PROGRAM_DIR", root_ / "program");
        SetEnv("XDG_DATA_HOME", root_ / "data");
        SetEnv("XDG_CONFIG_HOME", root_ / "config");
        SetEnv("TMPDIR", root_ / "tmp");
        std::filesystem::create_directories(root_ / "tmp");
        UiTestDriver::UseSkinFolder(ONDREL_SKIN_DIR_W);
        // The factory creates controls by name, so the row type must be registered before a window
        // asks for it.
        CControlFactory::GetInstance().RegistControl(L"CUpdateInfoListItemUI",
                                                     &CUpdateInfoListItemUI::CreateInstance);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(96);
    }

    ~ShellWindowsFixture() override {
        // Cleared first because a handler left by a test may capture objects that no longer exist.
        MessageQueue::Instance().SetIdleHandler(nullptr);
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
        for (const auto& [name, value] : savedEnv_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Copies a shipped DefaultData file into the test's program folder.
    void ShipDefault(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(ONDREL_DEFAULT_DATA_DIR) / name,
                                   root_ / "program/DefaultData" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Only builds the path; the folder need not exist yet.
    std::filesystem::path UserData(const std::string& name) const {
        return root_ / "data/BRENVO Gaming Mouse Driver" / name;
    }

    void WriteUserData(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(UserData(name).parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement.
        std::ofstream(UserData(name), std::ios::binary) << bytes;
    }

    static std::string ReadBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The type and the interface name have to match, as in Find<CListUI> with DUI_CTR_LIST.
    template <typename T = CControlUI>
    static T* Find(CPaintManagerUI& pm, std::wstring_view name, const wchar_t* interfaceName = DUI_CTR_CONTROL) {
        return UiTestDriver::Find<T>(pm, name, interfaceName);
    }

    // The fourth number is the day of the month, not the third: this is 7 March 2024, written by
    // the settings window as 2024-3-7.
    platform::VirtualClock clock_{1000, platform::LocalTime{2024, 3, 4, 7, 10, 0, 0, 0}};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::filesystem::path root_;

private:
    void SetEnv(const std::string& name, const std::filesystem::path& value) {
        const char* old = getenv(name.c_str());
        // emplace keeps an existing entry, so setting a variable twice still restores its first
        // value. An empty optional records that it was unset.
        savedEnv_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::map<std::string, std::optional<std::string>> savedEnv_;
};

}  // namespace shell_test
