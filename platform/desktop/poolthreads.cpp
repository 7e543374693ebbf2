// The end of Qt's global thread pool at exit.
#include "poolthreads.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <QThreadPool>

namespace desktop {

namespace {

// The name Qt gives each pool thread, as the kernel keeps it (15 characters at most).
constexpr const char* kPoolThreadName = "Thread (pooled)";

bool poolThreadsRemain()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kPoolThreadName)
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

} // namespace desktop
