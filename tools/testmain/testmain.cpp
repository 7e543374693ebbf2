// The main of every GoogleTest program: the tests run in a temporary home of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testmain/testhome.h"

// The system font library keeps caches for the life of the process by design; they are not
// ours to free, so the leak checker ignores them in every program that draws text, also when
// it runs without the test script's suppression file.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
