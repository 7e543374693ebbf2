// Log lines, handlers and size-based rotation of log files.
#include "vllog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace vell {

struct VLLog::Handler {
    // Standard output is written outside the log's lock (VLLog::writeLine); the rest below is a
    // file's.
    bool standardOutput = false;
    std::FILE* file = nullptr;
    std::string path;
    int64_t maxBytes = 0;      // 0: no rotation
    int kept = 1;
    int64_t bytes = 0;
    Level maxLevel = LevelTrace;

    ~Handler()
    {
        if (file)
            std::fclose(file);
    }

    vl_status openFile()
    {
        file = std::fopen(path.c_str(), "ae");
        if (!file)
            return static_cast<vl_status>(errno);
        struct stat info {};
        bytes = ::fstat(::fileno(file), &info) == 0 ? info.st_size : 0;
        return VL_STATUS_SUCCESS;
    }

    // Shifts path.(k-1) to path.k down to path -> path.1, dropping the oldest. The file is open.
    void rotate()
    {
        std::fclose(file);
        file = nullptr;
        if (kept <= 1)
            std::remove(path.c_str());
        else
        {
            std::remove((path + "." + std::to_string(kept - 1)).c_str());
            for (int index = kept - 2; index >= 1; --index)
                std::rename((path + "." + std::to_string(index)).c_str(),
                            (path + "." + std::to_string(index + 1)).c_str());
            std::rename(path.c_str(), (path + ".1").c_str());
        }
        openFile();
    }

    void write(const std::string& line, bool autoFlush)
    {
        // A file that could not be opened again after a rotation (its folder gone for a while) is
        // tried again with each line, and never rotated again meanwhile: that would push the
        // kept files out one by one.
        if (!file && openFile() != VL_STATUS_SUCCESS)
            return;
        if (maxBytes > 0 && bytes > 0 &&
            bytes + static_cast<int64_t>(line.size()) > maxBytes)
            rotate();
        if (!file)
            return;
        if (std::fwrite(line.data(), 1, line.size(), file) == line.size())
            bytes += static_cast<int64_t>(line.size());
        if (autoFlush)
            std::fflush(file);
    }
};

VLLog::VLLog(const VLString& name) : m_name(name)
{
    std::unique_ptr<Handler> console;
    makeHandler("stdout:", console);
    m_handlers.push_back(std::move(console));
}

VLLog::~VLLog() = default;

vl_status VLLog::makeHandler(const VLString& text, std::unique_ptr<Handler>& out)
{
    std::string spec = text.toUtf8();
    auto handler = std::make_unique<Handler>();
    if (spec == "stdout:")
    {
        handler->standardOutput = true;
        out = std::move(handler);
        return VL_STATUS_SUCCESS;
    }
    if (spec.rfind("file:", 0) != 0)
        return VL_STATUS_INVALID_ARGUMENT;
    std::string rest = spec.substr(5);
    size_t first = rest.find(';');
    handler->path = rest.substr(0, first);
    if (handler->path.empty())
        return VL_STATUS_INVALID_ARGUMENT;
    if (first != std::string::npos)
    {
        std::string numbers = rest.substr(first + 1);
        size_t second = numbers.find(';');
        long long maxBytes = std::atoll(numbers.substr(0, second).c_str());
        int kept = second == std::string::npos ? 1 : std::atoi(numbers.substr(second + 1).c_str());
        handler->maxBytes = maxBytes <= 0 ? 0 : (maxBytes < 1024 ? 1024 : maxBytes);
        handler->kept = kept < 1 ? 1 : (kept > 1000 ? 1000 : kept);
    }
    vl_status status = handler->openFile();
    if (status != VL_STATUS_SUCCESS)
        return status;
    out = std::move(handler);
    return VL_STATUS_SUCCESS;
}

vl_status VLLog::setHandler(const VLString& handler)
{
    std::unique_ptr<Handler> made;
    vl_status status = makeHandler(handler, made);
    std::lock_guard guard(m_mutex);
    m_handlers.clear();
    if (made)
        m_handlers.push_back(std::move(made));
    return vl_status_setLastError(status);
}

vl_status VLLog::addHandler(const VLString& handler, Level maxLevel)
{
    std::unique_ptr<Handler> made;
    vl_status status = makeHandler(handler, made);
    if (made)
    {
        made->maxLevel = maxLevel;
        std::lock_guard guard(m_mutex);
        m_handlers.push_back(std::move(made));
    }
    return vl_status_setLastError(status);
}

void VLLog::removeHandlers()
{
    std::lock_guard guard(m_mutex);
    m_handlers.clear();
}

void VLLog::setLevel(Level level)
{
    std::lock_guard guard(m_mutex);
    m_level = level;
}

VLLog::Level VLLog::level() const
{
    std::lock_guard guard(m_mutex);
    return m_level;
}

void VLLog::setAutoFlush(bool autoFlush)
{
    std::lock_guard guard(m_mutex);
    m_autoFlush = autoFlush;
}

const char* VLLog::levelName(Level level)
{
    switch (level)
    {
    case LevelError: return "ERROR";
    case LevelWarning: return "WARN ";
    case LevelInfo: return "INFO ";
    case LevelDebug: return "DEBUG";
    case LevelTrace: return "TRACE";
    }
    return "?    ";
}

void VLLog::vlog(Level level, const char* format, va_list args)
{
    {
        std::lock_guard guard(m_mutex);
        if (level > m_level)
            return;
        // Nothing is formatted for a line that no handler takes.
        bool taken = false;
        for (const auto& handler : m_handlers)
            taken = taken || level <= handler->maxLevel;
        if (!taken)
            return;
    }
    VLString text = VLString::vformat(format, args);
    std::string body = text.toUtf8();
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();

    timeval now {};
    ::gettimeofday(&now, nullptr);
    std::tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
    std::string line = stamp;
    line += levelName(level);
    line += ' ';
    if (!m_name.isEmpty())
    {
        // Appended piece by piece: "[" + name would build a temporary and insert at its front.
        line += '[';
        line += m_name.toUtf8();
        line += "] ";
    }
    line += body;
    line += '\n';
    writeLine(line, level);
}

void VLLog::writeLine(const std::string& line, Level level)
{
    int toStandardOutput = 0;
    {
        std::lock_guard guard(m_mutex);
        for (auto& handler : m_handlers) {
            if (level > handler->maxLevel)
                continue;
            if (handler->standardOutput)
                ++toStandardOutput;
            else
                handler->write(line, m_autoFlush);
        }
    }
    // Outside the lock: standard output may be a pipe, socket or terminal that takes no more (one
    // that vell::protectStandardStreams has not made safe waits), and a line waiting for it must
    // not hold the threads that log to files or change the log. Each line is one fwrite, which
    // the stream's own lock keeps whole.
    for (int copy = 0; copy < toStandardOutput; ++copy) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
}

void VLLog::flush()
{
    bool standardOutput = false;
    {
        std::lock_guard guard(m_mutex);
        for (auto& handler : m_handlers) {
            if (handler->standardOutput)
                standardOutput = true;
            else if (handler->file)
                std::fflush(handler->file);
        }
    }
    if (standardOutput)
        std::fflush(stdout);
}

#define VLLOG_FORWARD(method, level)                                                          \
    void VLLog::method(const char* format, ...)                                               \
    {                                                                                         \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        vlog(level, format, args);                                                            \
        va_end(args);                                                                         \
    }
VLLOG_FORWARD(error, LevelError)
VLLOG_FORWARD(warning, LevelWarning)
VLLOG_FORWARD(info, LevelInfo)
VLLOG_FORWARD(debug, LevelDebug)
VLLOG_FORWARD(trace, LevelTrace)
#undef VLLOG_FORWARD

void VLLog::log(Level level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(level, format, args);
    va_end(args);
}

} // namespace vell
