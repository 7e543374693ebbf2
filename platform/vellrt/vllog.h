/* The suite's log: printf-style lines at five levels, sent to one or more handlers.
 *
 * Handler texts:
 *   "stdout:"                          standard output (the handler a new log starts with)
 *   "file:" path ";" maxBytes ";" kept a file that rotates before it would pass maxBytes:
 *                                      path -> path.1 -> ... -> path.(kept-1); kept counts the
 *                                      current file, so at most kept files exist (kept >= 1,
 *                                      maxBytes >= 1024; 0 or missing maxBytes: no rotation)
 * Line form: "2026-04-03 14:05:09.123 INFO  [name] text"; a trailing line end in the text is
 * dropped. Every operation may be called from any thread; lines are never interleaved. A line
 * goes to standard output after the log's lock is let go: a standard output that waits holds
 * only the threads that write to it, never one that logs to a file or changes the log. */
#ifndef VELLRT_VLLOG_H
#define VELLRT_VLLOG_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vell {

class VLLog {
public:
    enum Level : int { LevelError = 1, LevelWarning = 2, LevelInfo = 3, LevelDebug = 4, LevelTrace = 5 };

    explicit VLLog(const VLString& name = VLString());
    VLLog(const VLLog&) = delete;
    VLLog& operator=(const VLLog&) = delete;
    ~VLLog();

    // Replaces every handler with the one described; VL_STATUS_INVALID_ARGUMENT for an unknown
    // form, errno when the file cannot be opened (the log then has no handler).
    vl_status setHandler(const VLString& handler);
    // Adds a handler beside the existing ones; it takes only lines at maxLevel or more severe
    // (a console that shows notices and errors while a file keeps the details).
    vl_status addHandler(const VLString& handler, Level maxLevel = LevelTrace);
    void removeHandlers();

    // Lines above this level are dropped; the default keeps every level.
    void setLevel(Level level);
    Level level() const;
    // Flush after every line (files only; standard output is flushed always).
    void setAutoFlush(bool autoFlush);
    const VLString& name() const noexcept { return m_name; }

    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void log(Level level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void vlog(Level level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
    void flush();

    static const char* levelName(Level level);

    struct Handler;

private:
    vl_status makeHandler(const VLString& text, std::unique_ptr<Handler>& out);
    void writeLine(const std::string& line, Level level);

    VLString m_name;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Handler>> m_handlers;
    Level m_level = LevelTrace;
    bool m_autoFlush = false;
};

} // namespace vell

#endif
