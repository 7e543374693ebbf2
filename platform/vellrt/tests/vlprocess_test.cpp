// Child processes: arguments passed whole, exit codes, time-limited waits.
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace vell;

TEST(VLProcess, ArgumentsWithBlanksAndQuotesArriveWhole)
{
    ScopedTempFolder temp("vlprocess");
    ASSERT_TRUE(temp.made());
    VLString out = temp.path("args.txt");
    VLStringArray arguments{"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0\"",
                            out, "two words", "it's \"quoted\"", "$HOME;rm -rf /", ""};
    VLProcess process;
    ASSERT_EQ(process.start("/bin/sh", arguments), VL_STATUS_SUCCESS);
    ASSERT_EQ(process.wait(30000), VL_STATUS_SUCCESS);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(readFileBytes(out), "[two words][it's \"quoted\"][$HOME;rm -rf /][]");
}

TEST(VLProcess, ExitCodesAndTimeLimitedWaits)
{
    int exitCode = -1;
    ASSERT_EQ(VLProcess::run("sh", {"-c", "exit 3"}, 30000, exitCode), VL_STATUS_SUCCESS);
    EXPECT_EQ(exitCode, 3);

    VLProcess sleeper;
    ASSERT_EQ(sleeper.start("/bin/sleep", {"30"}), VL_STATUS_SUCCESS);
    EXPECT_EQ(sleeper.wait(50), VL_STATUS_TIMEOUT);
    EXPECT_TRUE(sleeper.isRunning());
    EXPECT_TRUE(VLProcess::isRunning(sleeper.pid()));
    EXPECT_TRUE(VLProcess::getExecutablePath(sleeper.pid()).endsWith("sleep"));
    ASSERT_EQ(sleeper.terminate(), VL_STATUS_SUCCESS);
    ASSERT_EQ(sleeper.wait(30000), VL_STATUS_SUCCESS);
    EXPECT_EQ(sleeper.exitCode(), 128 + 15);
    EXPECT_FALSE(sleeper.isRunning());

    VLProcess missing;
    EXPECT_EQ(missing.start("/nonexistent/program", {}), static_cast<vl_status>(ENOENT));
    EXPECT_EQ(missing.wait(0), VL_STATUS_NOT_STARTED);
    EXPECT_EQ(VLProcess::getExecutablePath(VLProcess::currentPid()), VLFilename::getProgramPath());
}
