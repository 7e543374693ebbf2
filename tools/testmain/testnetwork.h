// A second host for tests that need one: two network namespaces of the test's own, joined by
// a veth pair. The calling thread moves into the first ("this host", 10.199.0.1, with its own
// loopback); the other holds the remote host's addresses (10.199.0.2 and up). Sockets belong
// to the namespace of the thread that opened them, and threads inherit their creator's, so a
// server made on the test's thread serves this host, and what onRemoteHost() opens comes from
// the remote one; a program started from this host's thread runs on this host too. Nothing
// reaches the machine's own network. Needs root (or CAP_NET_ADMIN) and the ip tool;
// available() says why not where it cannot be set up, and onTestNetwork() skips the test then.
#ifndef TESTMAIN_TESTNETWORK_H
#define TESTMAIN_TESTNETWORK_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace suite_testing {

class TestNetwork {
public:
    static constexpr const char* kThisHost = "10.199.0.1";

    // Call on the thread that is to be this host (never the test program's main thread: the
    // move cannot be undone). remoteHosts addresses are given to the remote side.
    explicit TestNetwork(int remoteHosts = 1)
    {
        if (::unshare(CLONE_NEWNET) != 0) {
            m_why = "no network namespace can be made here (needs root)";
            return;
        }
        std::thread([this] {
            if (::unshare(CLONE_NEWNET) == 0)
                m_remote = ::open(("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/ns/net").c_str(),
                                  O_RDONLY | O_CLOEXEC);
        }).join();
        const std::string remote = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(m_remote);
        bool ok = m_remote >= 0 && run({"ip", "link", "set", "lo", "up"})
            && run({"ip", "link", "add", "vhere", "type", "veth", "peer", "name", "vthere"})
            && run({"ip", "link", "set", "vthere", "netns", remote})
            && run({"ip", "addr", "add", std::string(kThisHost) + "/24", "dev", "vhere"})
            && run({"ip", "link", "set", "vhere", "up"});
        onRemoteHost([&] {
            ok = ok && run({"ip", "link", "set", "lo", "up"});
            for (int i = 0; ok && i < remoteHosts; ++i)
                ok = run({"ip", "addr", "add", remoteHost(i) + "/24", "dev", "vthere"});
            ok = ok && run({"ip", "link", "set", "vthere", "up"});
        });
        if (!ok)
            m_why = "the test network could not be set up (is the ip tool installed?)";
    }
    ~TestNetwork()
    {
        if (m_remote >= 0)
            ::close(m_remote);
    }
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    bool available() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }

    static std::string remoteHost(int index) { return "10.199.0." + std::to_string(2 + index); }

    // Runs work on a thread of the remote host and waits for it.
    void onRemoteHost(const std::function<void()>& work)
    {
        std::thread([&] {
            if (m_remote >= 0 && ::setns(m_remote, CLONE_NEWNET) == 0)
                work();
        }).join();
    }

    // The remote host drops off the network without a word: nothing it held is closed, and
    // nothing sent to it arrives any more.
    void unplugRemoteHost()
    {
        onRemoteHost([] { run({"ip", "link", "set", "vthere", "down"}); });
    }

private:
    // Runs a command found on the path (the ip tool lives in /usr/sbin) in this thread's
    // network; true when it exits with 0.
    static bool run(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string program = "/usr/sbin/" + args[0];
        pid_t pid = -1;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    int m_remote = -1;
    std::string m_why;
};

// Runs body on a thread of its own that becomes this host of a new test network; the test is
// skipped, with the reason, where no such network can be made.
inline void onTestNetwork(int remoteHosts, const std::function<void(TestNetwork&)>& body)
{
    std::string skipped;
    std::thread([&] {
        TestNetwork network(remoteHosts);
        if (!network.available()) {
            skipped = network.why();
            return;
        }
        body(network);
    }).join();
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

} // namespace suite_testing

#endif
