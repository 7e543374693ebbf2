// The record of who holds something: written whole and exclusively, read without trusting it,
// and a holder that is gone told from a live one on this computer and on another.
#include "atomicfilefaults.h"
#include "tempfolder.h"

#include <vellrt/vlholder.h>
#include <vellrt/vltime.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vell;

namespace {

class Holder : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.made()); }
    VLString path(const char* name) const { return m_temp.path(name); }
    void writeText(const VLString& file, const std::string& text) { std::ofstream(file.toUtf8()) << text; }
    // A record of a holder with the given host, pid, start time and age.
    std::string record(const std::string& host, pid_t pid, uint64_t started, int64_t ageSeconds) const
    {
        return "user=ann\nhost=" + host + "\npid=" + std::to_string(pid) + "\nstarted=" + std::to_string(started)
            + "\nsince=" + std::to_string(VLTime::now().seconds() - ageSeconds) + "\n";
    }

    ScopedTempFolder m_temp{"vlholder"};
};

// A process's start time as /proc shows it, a zombie's too (field 22 of /proc/<pid>/stat,
// counted after the command's closing parenthesis); 0 when it cannot be read.
uint64_t startTimeInProc(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number)
        if (number == 22)
            return std::stoull(field);
    return 0;
}

TEST_F(Holder, ThisProcessIsWrittenAndReadBack)
{
    const VLHolder me = VLHolder::current();
    ASSERT_TRUE(me.isKnown());
    EXPECT_EQ(me.pid(), ::getpid());
    EXPECT_NE(me.processStart(), 0u);
    ASSERT_EQ(me.write(path("holder")), VL_STATUS_SUCCESS);

    VLHolder read;
    ASSERT_TRUE(VLHolder::read(path("holder"), read));
    EXPECT_EQ(read.user(), me.user());
    EXPECT_EQ(read.host(), VLHolder::thisHost());
    EXPECT_EQ(read.pid(), me.pid());
    EXPECT_EQ(read.processStart(), me.processStart());
    EXPECT_EQ(read.sinceSeconds(), me.sinceSeconds());
    EXPECT_TRUE(read.isThisProcess());
    EXPECT_FALSE(read.isGone(0));

    const VLLocalTime since(VLTime::fromSeconds(me.sinceSeconds()));
    const std::string text = read.describe().toUtf8();
    EXPECT_EQ(text, me.user().toUtf8() + " on " + me.host().toUtf8() + " since "
                        + VLString::format("%02d:%02d", since.hour(), since.minute()).toUtf8());
}

TEST_F(Holder, ExclusiveWriteFailsWhileSomeoneHolds)
{
    const VLString file = path("holder");
    writeText(file, record("another-computer", 4242, 17, 10));
    EXPECT_EQ(VLHolder::current().writeExclusive(file), vl_status_getFileErrorStatusForCode(EEXIST));
    VLHolder read;
    ASSERT_TRUE(VLHolder::read(file, read));
    EXPECT_EQ(read.pid(), 4242);
    EXPECT_TRUE(atomicfaults::temporaryFilesIn(m_temp.folder()).empty());

    ASSERT_EQ(VLFile::remove(file), VL_STATUS_SUCCESS);
    EXPECT_EQ(VLHolder::current().writeExclusive(file), VL_STATUS_SUCCESS);
    ASSERT_TRUE(VLHolder::read(file, read));
    EXPECT_TRUE(read.isThisProcess());

    // A full disk leaves no record, not an empty one that would look held.
    ASSERT_EQ(VLFile::remove(file), VL_STATUS_SUCCESS);
    {
        atomicfaults::ScopedSaveFault full(atomicfaults::SaveFault::diskFull);
        EXPECT_EQ(VLHolder::current().writeExclusive(file), vl_status_getFileErrorStatusForCode(ENOSPC));
    }
    EXPECT_EQ(VLFolder::list(m_temp.folder()).size(), 0);
}

// Whatever lies where a record should be, reading it neither crashes nor waits: the unknown
// holder, growing old with the file.
TEST_F(Holder, UnreadableRecordIsTheUnknownHolder)
{
    const std::string good = record("another-computer", 4242, 17, 10);
    const struct {
        const char* what;
        std::string text;
    } garbled[] = {
        {"empty", ""},
        {"binary", std::string("\0\xff\x01=\n\x80", 6)},
        {"no host", "user=ann\npid=5\nstarted=1\nsince=5\n"},
        {"pid not a number", "user=ann\nhost=h\npid=abc\nstarted=1\nsince=5\n"},
        {"negative pid", "user=ann\nhost=h\npid=-5\nstarted=1\nsince=5\n"},
        {"pid too large", "user=ann\nhost=h\npid=99999999999999999999\nstarted=1\nsince=5\n"},
        {"no time", "user=ann\nhost=h\npid=5\nstarted=1\n"},
        {"too large", good + std::string(VLHolder::kMaxRecordBytes, '#')},
    };
    for (const auto& test : garbled)
    {
        SCOPED_TRACE(test.what);
        writeText(path("holder"), test.text);
        VLHolder read = VLHolder::current();
        EXPECT_FALSE(VLHolder::read(path("holder"), read));
        EXPECT_FALSE(read.isKnown());
        EXPECT_EQ(read.describe(), VLString("unknown holder"));
        EXPECT_FALSE(read.isGone(3600)); // just written: as young as a live record
    }
    // Old enough, it is gone.
    const struct timeval old[2] = {{VLTime::now().seconds() - 7200, 0}, {VLTime::now().seconds() - 7200, 0}};
    ASSERT_EQ(::utimes(path("holder").toUtf8().c_str(), old), 0);
    VLHolder read;
    EXPECT_FALSE(VLHolder::read(path("holder"), read));
    EXPECT_TRUE(read.isGone(3600));

    // Not a file at all: a pipe that nobody writes, a folder, nothing.
    ASSERT_EQ(::mkfifo(path("pipe").toUtf8().c_str(), 0644), 0);
    ASSERT_EQ(VLFolder::create(path("folder")), VL_STATUS_SUCCESS);
    for (const char* name : {"pipe", "folder", "missing"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(VLHolder::read(path(name), read));
        EXPECT_FALSE(read.isKnown());
    }
    EXPECT_TRUE(read.isGone(3600)); // a missing record holds nothing

    // Control characters in a value never reach a line of its own; unknown keys are ignored.
    writeText(path("holder"), "future=1\n" + good + "user=a\x01" "b\r\n");
    ASSERT_TRUE(VLHolder::read(path("holder"), read));
    EXPECT_EQ(read.user(), VLString("ab"));
}

TEST_F(Holder, HolderOnThisComputerIsGoneWithItsProcess)
{
    const VLString host = VLHolder::thisHost();
    const pid_t ended = atomicfaults::endedProcessId();
    ASSERT_GT(ended, 0);
    // A child that ended and was not reaped yet holds nothing either.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0)
        ::_exit(0);
    siginfo_t info {};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);

    const uint64_t myStart = VLHolder::processStartOf(::getpid());
    ASSERT_NE(startTimeInProc(zombie), 0u);
    EXPECT_EQ(startTimeInProc(::getpid()), myStart);
    const struct {
        const char* what;
        pid_t pid;
        uint64_t started;
        bool gone;
    } cases[] = {
        {"a live process", ::getpid(), myStart, false},
        {"an ended process", ended, 1, true},
        // Judged with its real start time: the record is the zombie's own.
        {"a zombie", zombie, startTimeInProc(zombie), true},
        {"another process under the same id", ::getpid(), myStart + 1, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        // However old the record: on this computer only the process counts.
        writeText(path("holder"), record(host.toUtf8(), test.pid, test.started, 86400 * 30));
        VLHolder read;
        ASSERT_TRUE(VLHolder::read(path("holder"), read));
        EXPECT_EQ(read.isGone(60), test.gone);
    }
    ::waitpid(zombie, nullptr, 0);
}

TEST_F(Holder, HolderOnAnotherComputerIsGoneAfterTheAgeGiven)
{
    const struct {
        const char* what;
        int64_t ageSeconds;
        bool gone;
    } cases[] = {
        {"recent", 100, false},
        {"older than an hour", 3700, true},
        {"from a clock far ahead", -7200, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The process id of this very process means nothing on another computer.
        writeText(path("holder"), record("another-computer", ::getpid(), VLHolder::processStartOf(::getpid()),
                                         test.ageSeconds));
        VLHolder read;
        ASSERT_TRUE(VLHolder::read(path("holder"), read));
        EXPECT_FALSE(read.isThisProcess());
        EXPECT_EQ(read.isGone(3600), test.gone);
    }
}

// A program on another computer, made real: a process in a host-name namespace of its own
// writes its record, which then counts by its age, not by a process of this computer.
TEST_F(Holder, RecordWrittenUnderAnotherHostName)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        static const char kHost[] = "choir-loft";
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(kHost, sizeof kHost - 1) != 0)
            ::_exit(77);
        ::_exit(VLHolder::current().writeExclusive(path("holder")) == VL_STATUS_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "this machine lets no test make a host-name namespace (needs root)";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    VLHolder read;
    ASSERT_TRUE(VLHolder::read(path("holder"), read));
    EXPECT_EQ(read.host(), VLString("choir-loft"));
    EXPECT_EQ(read.pid(), child);
    // Its process has ended, yet on another computer only the age tells.
    EXPECT_FALSE(read.isGone(3600));
    EXPECT_TRUE(read.isGone(-1));
    EXPECT_NE(read.describe().toUtf8().find(" on choir-loft since "), std::string::npos);
}

} // namespace
