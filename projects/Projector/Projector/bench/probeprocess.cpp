// Process helpers of the Projector probes.
#include "probeprocess.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

// Starts, watches and stops the processes a probe measures, and builds the X server and folders
// they run in. startXSession writes to this process's own environment and spawn passes that
// environment on, so the session has to be set up before any program meant to run in it. The pid
// from spawn then goes to the /proc readers and at last to stop, which also reaps it. A pid of 0
// stands for a program that did not start, and stop accepts it.
extern char** environ;

namespace probeprocess {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: {4, 1, 3, 2} gives 2.5. The argument is a
    // copy, so sorting leaves the caller's order alone.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this value in kB, so 204800 becomes 200 MiB; stod skips the blanks
        // before the number and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0.0;
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The first field is the thread's time on the CPU in nanoseconds. A thread that ended
        // since readdir fails the read and adds nothing, so the sum can fall between two calls.
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double run = 0;
        if (stat >> run)
            ns += run;
    }
    closedir(dir);
    return ns / 1e6;
}

double cpuWhenIdle(pid_t pid, int quietMs)
{
    double last = cpuMs(pid);
    auto stable = Clock::now();
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const double now = cpuMs(pid);
        // Growth of up to 1 ms counts as quiet but does not move last, so slow work still adds up:
        // at 0.3 ms a look, the fourth look is 1.2 ms ahead and starts the quiet time again.
        if (now - last > 1.0) {
            last = now;
            stable = Clock::now();
        } else if (msSince(stable) >= quietMs) {
            break;
        }
    }
    return last;
}

uint16_t freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    // The address still holds port 0, which lets the kernel pick a free one; getsockname then
    // tells which. The result stays 0 if either call fails.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

pid_t spawn(const std::vector<std::string>& words, const std::string& errorFile)
{
    // These pointers borrow from words, which must hold at least the program's path: posix_spawn
    // does not search PATH.
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

void stop(pid_t pid)
{
    // kill with pid 0 would signal this process's whole group, the probe included.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // This both tests for the exit and reaps the child, which would otherwise stay a zombie.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string besideThisProgram(const char* name)
{
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    // readlink adds no terminator, so its count sets the length. After a failure self is empty,
    // rfind gives npos, npos + 1 wraps to 0, and the bare name is returned.
    self.resize(n > 0 ? size_t(n) : 0);
    return self.substr(0, self.rfind('/') + 1) + name;
}

bool connectWithin(Beamlink& link, uint16_t port, int timeoutMs)
{
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        if (link.connect(vell::VLString("127.0.0.1"), port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

XSession startXSession(const std::string& display)
{
    XSession session;
    const std::string displayNumber = display.substr(display.find(':') + 1);
    if (access(("/tmp/.X11-unix/X" + displayNumber).c_str(), F_OK) == 0) {
        std::fprintf(stderr, "display %s is in use: give a free one\n", display.c_str());
        return session;
    }
    char folder[] = "/tmp/projector-probe-XXXXXX";
    if (!mkdtemp(folder))
        return session;
    const std::string root = folder;
    for (const char* sub : {"/home", "/runtime", "/config", "/cache", "/registry", "/tmp"})
        mkdir((root + sub).c_str(), 0700);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("VL_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A desktop session has a bus. Without an address the D-Bus library forks a launcher from
    // the Projector at start-up, which leaves every page it has written copy-on-write: the
    // first write to each afterwards faults, and the first text pays a whole frame of those.
    // An address where no bus listens: the connection fails at once, with no fork.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/runtime/no-bus").c_str(), 1);

    session.root = root;
    session.xserver = spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1920x1080x24", "-r", "-nolisten", "tcp"},
                            root + "/xvfb.log");
    // Waits at most 30 s for the server's socket; the session is returned either way.
    for (int i = 0; i < 300 && access(("/tmp/.X11-unix/X" + displayNumber).c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return session;
}

} // namespace probeprocess
