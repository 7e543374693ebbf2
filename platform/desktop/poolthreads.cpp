// The end of Qt's global thread pool, and of every other thread, at exit.
#include "poolthreads.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QThreadPool>

#include <vellrt/vlchildstreams.h>
#include <vellrt/vlstdstreams.h>

namespace desktop {

namespace {

// The name Qt gives each pool thread, as the kernel keeps it (15 characters at most).
constexpr const char* kPoolThreadName = "Thread (pooled)";
// Qt's session bus thread: a global of Qt's that only its own teardown after main ends.
constexpr const char* kBusThreadName = "QDBusConnection";

// The kernel's names of the process's threads other than the calling one.
std::vector<std::string> otherThreads()
{
    const std::string self = std::to_string(::gettid());
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self)
            continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

bool threadRemains(const char* name)
{
    const std::vector<std::string> names = otherThreads();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Qt ends its bus thread in its teardown after main and waits for it, but the thread is
// detached and may still be leaving when the leak checker starts. Registered as this library
// loads, before any of Qt's globals exists, this runs after their teardown and before the leak
// checker, whose handler the sanitizer's runtime registered first.
void waitForBusThreadAtExit()
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadRemains(kBusThreadName) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[maybe_unused]] const int g_busThreadWait = std::atexit(waitForBusThreadAtExit);

} // namespace

void endPoolThreads()
{
    // Gone already when Qt's own globals were torn down first.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return;
    pool->waitForDone();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadRemains(kPoolThreadName) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int endOfMain(int status)
{
    endPoolThreads();
    // The children that run on (an editor, a full-screen Projector) write into nothing from now.
    vell::endChildOutputForwarding();
    // Every thread but Qt's bus thread, which only Qt's teardown ends (waited for at exit), and
    // the standard streams' drain, which serves the children to the process's very end.
    const auto othersThanBus = [] {
        std::vector<std::string> names = otherThreads();
        std::erase(names, std::string(kBusThreadName));
        std::erase(names, std::string(vell::kStreamDrainThreadName));
        return names;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> left = othersThanBus();
    while (!left.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = othersThanBus();
    }
    if (!left.empty()) {
        std::string names;
        for (const std::string& name : left)
            names += " \"" + name + "\"";
        std::fprintf(stderr, "%s%s\n", kThreadsLeftLine, names.c_str());
    }
    return status;
}

} // namespace desktop
