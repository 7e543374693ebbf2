// The streams a started child gets: its output and errors read by the parent as it writes them
// and forwarded to the parent's standard error as lines, whatever that is (full, or its reader
// gone), so the child goes on; nothing as its standard input; no other descriptor of the parent.
// Each case runs the parent in a process of its own, whose standard error the case chooses.
#include <vellrt/vlchildstreams.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlstdstreams.h>

#include "childstreams.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace vell;

namespace {

enum class ParentsError { fullPipe, fullSocket, readerGone, pipeWithRoom };

struct Ends {
    int read = -1;
    int write = -1;
    ~Ends()
    {
        for (const int fd : {read, write})
            if (fd >= 0)
                ::close(fd);
    }
};

// The parent's standard error as the case wants it; the test keeps the reading end (when the
// reader has not gone).
bool makeStream(ParentsError state, Ends& ends)
{
    int fds[2];
    const bool socket = state == ParentsError::fullSocket;
    if ((socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) : ::pipe2(fds, O_CLOEXEC)) != 0)
        return false;
    ends.read = fds[0];
    ends.write = fds[1];
    if (state == ParentsError::readerGone) {
        ::close(ends.read);
        ends.read = -1;
    } else if (state == ParentsError::fullSocket) {
        const char block[4096] = {};
        while (::send(ends.write, block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
        }
        return errno == EAGAIN;
    } else if (state == ParentsError::fullPipe) {
        return fillPipe(ends.write);
    }
    return true;
}

/* Runs parent() in a process of its own whose standard error is errorFd, made safe as every
 * program of the suite makes it; parent's return value is that process's exit status. The wait
 * status of that process. */
int runAsParent(int errorFd, const std::function<int()>& parent)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(errorFd, STDERR_FILENO) != STDERR_FILENO)
            ::_exit(100);
        protectStandardStreams();
        ::_exit(parent());
    }
    return waitForChild(pid);
}

// Starts the shell script as a child with its output to the parent's log, waits for it: 0 when
// it ended with status 0 within a minute.
int runScript(const std::string& script)
{
    VLProcess child;
    if (child.start(VLString("sh"), {"-c", VLString(script.c_str())}) != VL_STATUS_SUCCESS)
        return 101;
    const vl_status waited = child.wait(60000);
    if (waited != VL_STATUS_SUCCESS)
        child.terminate(true);
    endChildOutputForwarding();
    return waited != VL_STATUS_SUCCESS ? 102 : child.exitCode();
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(count));
    return text;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

TEST(ChildStreams, AChildThatWritesMuchGoesOnWhateverTheParentsStandardErrorIs)
{
    const struct {
        const char* name;
        ParentsError state;
    } cases[] = {
        {"a full pipe", ParentsError::fullPipe},
        {"a full socket", ParentsError::fullSocket},
        {"a pipe whose reader has gone", ParentsError::readerGone},
    };
    // As a converter that warns on and on: far more than any pipe or socket holds, on both.
    const std::string script = "i=0; while [ $i -lt 3000 ]; do echo \"warning $i: a font was replaced\" >&2;"
                               " echo \"note $i\"; i=$((i+1)); done";
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Ends ends;
        ASSERT_TRUE(makeStream(item.state, ends));
        const int status = runAsParent(ends.write, [&] { return runScript(script); });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
}

TEST(ChildStreams, TheChildsLinesReachTheParentsStandardErrorAfterItsName)
{
    Ends ends;
    ASSERT_TRUE(makeStream(ParentsError::pipeWithRoom, ends));
    const int status = runAsParent(ends.write, [] {
        // Output and errors in the order written; a line without its end still arrives.
        return runScript("printf 'one\\n'; printf 'two\\r\\n' >&2; printf 'unended'");
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    ::close(std::exchange(ends.write, -1));
    EXPECT_EQ(readAll(ends.read), "sh: one\nsh: two\nsh: unended\n");
}

TEST(ChildStreams, AChildThatTakesSigpipeAsTheSuitesProgramsDoOutlivesTheReading)
{
    // The parent ends while the child runs; the child writes afterwards, as the song editor
    // does after the Presenter ended.
    ScopedTempFolder temp("childstreams");
    ASSERT_TRUE(temp.made());
    const std::string go = temp.path("go").toUtf8();
    const std::string done = temp.path("done").toUtf8();
    Ends ends;
    ASSERT_TRUE(makeStream(ParentsError::pipeWithRoom, ends));
    const int status = runAsParent(ends.write, [&] {
        VLProcess child;
        const std::string script = "trap '' PIPE; while [ ! -e '" + go + "' ]; do sleep 0.05; done;"
                                   " i=0; while [ $i -lt 100 ]; do echo after; echo more >&2; i=$((i+1)); done;"
                                   " : > '" + done + "'";
        if (child.start(VLString("sh"), {"-c", VLString(script.c_str())}) != VL_STATUS_SUCCESS)
            return 101;
        endChildOutputForwarding();
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    ::close(::open(go.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_TRUE(suite_testing::waitUntil([&] { return exists(done); }, std::chrono::seconds(60)));
}

TEST(ChildStreams, AChildGetsNothingAsInputAndNoOtherDescriptorOfTheParent)
{
    // A descriptor opened without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const std::string check = "[ ! -e /proc/$$/fd/" + std::to_string(leaked) + " ]"
                              " && [ \"$(readlink /proc/$$/fd/0)\" = /dev/null ]";
    const struct {
        ChildOutput output;
        const char* outputIs;
    } cases[] = {{ChildOutput::log, "pipe:*"}, {ChildOutput::nothing, "/dev/null"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.outputIs);
        const std::string script = check + " && case \"$(readlink /proc/$$/fd/1)\" in " + item.outputIs
                                   + ") exit 0;; *) exit 1;; esac";
        VLProcess child;
        ASSERT_EQ(child.start(VLString("sh"), {"-c", VLString(script.c_str())}, VLString(), item.output),
                  VL_STATUS_SUCCESS);
        ASSERT_EQ(child.wait(60000), VL_STATUS_SUCCESS);
        EXPECT_EQ(child.exitCode(), 0);
    }
    ::close(leaked);
}
