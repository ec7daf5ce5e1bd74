// A test whose processes meet in a runtime folder of its own (XDG_RUNTIME_DIR), removed after
// the test, so no peer of another test or of a running program is ever listed or reached.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ipc/IpcFolder.h"

namespace platform::ipc::test {

class PrivateRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ipc-test-XXXXXX").string();
        runtime_ = ::mkdtemp(pattern.data());
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        folder_ = IpcFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    std::filesystem::path runtime_;
    std::filesystem::path folder_;
};

}  // namespace platform::ipc::test
