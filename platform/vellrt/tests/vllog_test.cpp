// The log: levels, handlers, file rotation, and standard output written outside its lock.
#include <vellrt/vlfile.h>
#include <vellrt/vllog.h>

#include "childstreams.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vell;

TEST(VLLog, FileRotationKeepsTheConfiguredNumberOfFiles)
{
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const VLString& folder = temp.folder();
    VLString path = temp.path("TesselServer.log");
    {
        VLLog log("test");
        ASSERT_EQ(log.setHandler(VLString("file:") + path + VLString(";1024;3")), VL_STATUS_SUCCESS);
        for (int i = 0; i < 200; ++i)
            log.info("line %03d of a log that must rotate several times\n", i);
        log.debug("last line");
        log.setLevel(VLLog::LevelInfo);
        log.debug("dropped by level");
    }
    VLStringArray files = VLFolder::list(folder);
    EXPECT_EQ(files.join(","), VLString("TesselServer.log,TesselServer.log.1,TesselServer.log.2"));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_LE(VLFileInfo::getSize(VLFilename::concatPaths(folder, files[i])), 1024);
    std::string current = readFileBytes(path);
    EXPECT_NE(current.find("DEBUG [test] last line\n"), std::string::npos);
    EXPECT_EQ(current.find("dropped by level"), std::string::npos);
    EXPECT_NE(readFileBytes(path + VLString(".1")).find("INFO  [test] line 1"), std::string::npos);

    VLLog log;
    EXPECT_EQ(log.setHandler("unknown:"), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_NE(log.setHandler(VLString("file:") + folder + VLString("/missing/x.log;0;1")),
              VL_STATUS_SUCCESS);
    log.error("goes nowhere, harmlessly");
}

// A rotation whose new file cannot be opened (the log's folder went away for a while) leaves the
// log without a file: the next line over the limit must neither crash nor rotate the kept files
// away, and the log writes again once the folder is back.
TEST(VLLog, ALogWhoseFileCouldNotBeOpenedAgainWritesOnceItCan)
{
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const std::string logs = temp.path("logs").toUtf8();
    ASSERT_EQ(::mkdir(logs.c_str(), 0700), 0);
    const VLString path = temp.path("logs/Presenter.log");
    VLLog log("test");
    ASSERT_EQ(log.setHandler(VLString("file:") + path + VLString(";1024;3")), VL_STATUS_SUCCESS);
    log.info("a first line %s\n", std::string(1000, 'x').c_str()); // most of the 1024 bytes
    // The folder goes: the rotation's reopen fails, and so does every line until it is back.
    ASSERT_EQ(::rename(logs.c_str(), (logs + ".away").c_str()), 0);
    log.info("a line over the limit, written while the folder is away\n");
    log.info("another line over the limit, written while the folder is away\n");
    ASSERT_EQ(::rename((logs + ".away").c_str(), logs.c_str()), 0);
    log.info("back\n");
    log.flush();
    EXPECT_NE(readFileBytes(path).find("back"), std::string::npos);
    EXPECT_NE(readFileBytes(path + VLString(".1")).find("a first line"), std::string::npos);
}

TEST(VLLog, AHandlerTakesOnlyTheLevelsGivenIt)
{
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const VLString details = temp.path("details.log");
    const VLString notices = temp.path("notices.log");
    {
        VLLog log("test");
        ASSERT_EQ(log.setHandler(VLString("file:") + details), VL_STATUS_SUCCESS);
        ASSERT_EQ(log.addHandler(VLString("file:") + notices, VLLog::LevelInfo), VL_STATUS_SUCCESS);
        log.debug("a detail");
        log.info("a notice");
        log.error("an error");
    }
    const std::string all = readFileBytes(details);
    EXPECT_NE(all.find("a detail"), std::string::npos);
    EXPECT_NE(all.find("a notice"), std::string::npos);
    const std::string some = readFileBytes(notices);
    EXPECT_EQ(some.find("a detail"), std::string::npos);
    EXPECT_NE(some.find("a notice"), std::string::npos);
    EXPECT_NE(some.find("an error"), std::string::npos);
}

namespace {

// Whether the thread of this process waits in a write now.
bool waitsInWrite(pid_t thread)
{
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string number;
    return call >> number && number == std::to_string(SYS_write);
}

} // namespace

TEST(VLLog, ALineWaitingForStandardOutputHoldsNoOtherThread)
{
    // In a child whose standard output is a full pipe that nobody reads: one thread's notice
    // waits there for good, while another thread logs a detail to the file and sets the level.
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const VLString path = temp.path("details.log");
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_TRUE(fillPipe(ends[1]));
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO)
            ::_exit(10);
        VLLog log("test");
        if (log.setHandler(VLString("file:") + path) != VL_STATUS_SUCCESS
            || log.addHandler(VLString("stdout:"), VLLog::LevelInfo) != VL_STATUS_SUCCESS)
            ::_exit(11);
        log.setAutoFlush(true);
        std::atomic<pid_t> writer{0};
        std::thread([&] {
            writer.store(::gettid());
            log.info("a notice");
        }).detach();
        if (!suite_testing::waitUntil([&] { return writer.load() != 0 && waitsInWrite(writer.load()); },
                                      std::chrono::seconds(60)))
            ::_exit(12);
        log.debug("a detail");
        log.setLevel(VLLog::LevelInfo);
        // The writer still waits: it ends with the process.
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    const int status = waitForChild(pid);
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_NE(status, -1) << "a thread that logs to the file waited for standard output";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    const std::string details = readFileBytes(path);
    EXPECT_NE(details.find("INFO  [test] a notice"), std::string::npos) << details;
    EXPECT_NE(details.find("DEBUG [test] a detail"), std::string::npos) << details;
}
