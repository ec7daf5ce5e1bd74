/*
 * Loads real shared libraries, calls functions looked up in them, and provokes failed loads and
 * lookups. A failure is seen twice: as a null result, and as text in the debug output captured
 * meanwhile.
 */
#include <gtest/gtest.h>

#include "platform/base/DebugOutput.h"
#include "platform/base/DynamicLibrary.h"

using namespace platform;

TEST(DynamicLibrary, ResolvesAnExportedFunctionByName) {
    const auto library = DynamicLibrary::Load(ONDREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    const auto answer = library->FindFunction<int(int)>("OndrelTestLibraryAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(1), 44);

    const auto math = DynamicLibrary::Load("libm.so.6");
    ASSERT_NE(math, nullptr);
    const auto squareRoot = math->FindFunction<double(double)>("sqrt");
    ASSERT_NE(squareRoot, nullptr);
    EXPECT_EQ(squareRoot(81.0), 9.0);
}

TEST(DynamicLibrary, FailuresGiveNullAndTheCauseInTheDebugSink) {
    // The capture must exist before the first failing load, or its message would be missed.
    ScopedDebugCapture capture;
    EXPECT_EQ(DynamicLibrary::Load("/no/such/folder/libnothing.so"), nullptr);
    EXPECT_NE(capture.Joined().find("libnothing.so: cannot open shared object file"),
              std::string::npos);
    EXPECT_EQ(DynamicLibrary::Load("/"), nullptr);  // a folder is no library

    // Emptied so that the texts found below can only come from the symbol lookup, not from the
    // failed loads above.
    capture.Clear();
    const auto library = DynamicLibrary::Load(ONDREL_TEST_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->FindSymbol("ConfLibInit"), nullptr);
    EXPECT_NE(capture.Joined().find("find ConfLibInit"), std::string::npos);
    EXPECT_NE(capture.Joined().find("undefined symbol"), std::string::npos);
}
