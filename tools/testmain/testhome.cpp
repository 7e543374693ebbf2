// The test program's temporary home.
#include "testmain/testhome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace suite_testing {

namespace {

[[noreturn]] void giveUp(const std::string& what)
{
    std::fprintf(stderr, "test home: %s\n", what.c_str());
    std::abort();
}

// Makes root/relative (mode 0700, as the runtime folder must be) and names it in variable.
void pointAt(const char* variable, const std::string& root, const char* relative)
{
    const std::string folder = root + "/" + relative;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::chmod(folder.c_str(), 0700) != 0)
        giveUp("cannot make " + folder);
    ::setenv(variable, folder.c_str(), 1);
}

// Name the home and the process that made it, for the program started again inside it and
// for the programs the tests start (which share it and leave it alone).
const char* const kRootVariable = "SUITE_TEST_HOME";
const char* const kOwnerVariable = "SUITE_TEST_HOME_OWNER";
const char* const kSocketsVariable = "SUITE_TEST_SOCKETS";

// A new folder under /tmp, whatever TMPDIR names; under the home when /tmp cannot be used.
std::string makeSocketFolder(const std::string& root)
{
    std::string pattern = "/tmp/suite-XXXXXX";
    if (::mkdtemp(pattern.data()) && ::chmod(pattern.c_str(), 0700) == 0)
        return pattern;
    const std::string folder = root + "/sockets";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::chmod(folder.c_str(), 0700) != 0)
        giveUp("cannot make a folder for sockets");
    return folder;
}

} // namespace

TemporaryHome::TemporaryHome()
{
    if (const char* root = std::getenv(kRootVariable); root && *root) {
        m_root = root;
        const char* sockets = std::getenv(kSocketsVariable);
        m_sockets = sockets ? sockets : std::string();
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/suite-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        giveUp("cannot make a folder from " + pattern);
    m_root = pattern;
    m_madeNow = true;
    ::setenv(kRootVariable, m_root.c_str(), 1);
    ::setenv(kOwnerVariable, std::to_string(::getpid()).c_str(), 1);
    pointAt("HOME", m_root, "home");
    pointAt("XDG_CONFIG_HOME", m_root, "home/.config");
    pointAt("XDG_DATA_HOME", m_root, "home/.local/share");
    pointAt("XDG_STATE_HOME", m_root, "home/.local/state");
    pointAt("XDG_CACHE_HOME", m_root, "home/.cache");
    pointAt("XDG_DOCUMENTS_DIR", m_root, "home/Documents");
    m_sockets = makeSocketFolder(m_root);
    ::setenv(kSocketsVariable, m_sockets.c_str(), 1);
    pointAt("XDG_RUNTIME_DIR", m_sockets, "runtime");
    // Both settings hives, so a test run by root never writes the machine's own.
    pointAt("VL_REGISTRY_DIR", m_root, "registry");
    // The desktop session's bus would let Qt reach the person's tray, portals and settings: the
    // programs get an address where no bus listens instead. With none at all, a program on an X
    // server (its accessibility bridge asks for the session bus as its first window shows) would
    // have the bus library try to start a bus for the display, which fails where no bus launcher
    // is installed and loses the buffer of the launcher's error output to the leak checker.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_sockets + "/runtime/no-bus").c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    const char* owner = std::getenv(kOwnerVariable);
    if (!owner || std::to_string(::getpid()) != owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    if (!m_sockets.empty())
        std::filesystem::remove_all(m_sockets, ignored);
}

void TemporaryHome::restartInside(char** argv) const
{
    if (!m_madeNow)
        return;
    ::execv("/proc/self/exe", argv);
    std::perror("test home: cannot start the program again inside it");
}

std::string socketFolder()
{
    const char* sockets = std::getenv(kSocketsVariable);
    return sockets ? sockets : std::string();
}

} // namespace suite_testing
