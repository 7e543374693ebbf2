// The end of Qt's global thread pool at exit.
#include "poolthreads.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QThreadPool>

namespace desktop {

namespace {

// The name Qt gives each pool thread, as the kernel keeps it (15 characters at most).
constexpr const char* kPoolThreadName = "Thread (pooled)";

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

bool poolThreadsRemain()
{
    for (const std::string& name : otherThreads()) {
        if (name == kPoolThreadName)
            return true;
    }
    return false;
}

} // namespace

void endPoolThreads()
{
    // Gone already when Qt's own globals were torn down first.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return;
    pool->waitForDone();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (poolThreadsRemain() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int endOfMain(int status)
{
    endPoolThreads();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> left = otherThreads();
    while (!left.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = otherThreads();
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
