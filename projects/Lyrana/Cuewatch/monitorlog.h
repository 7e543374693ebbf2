/* MonitorLog: the monitor's trace list without its window. Lines come from the discovery
 * thread, the leader listener's thread and the window thread; each is one line of the log
 * (control and direction characters escaped), stamped with the local time when it is added. The list keeps
 * the newest kMaxEntries lines; the first entry then says how many earlier ones were dropped.
 * Every operation takes the list's own mutex; none waits for anything else. */
#ifndef CUEWATCH_MONITORLOG_H
#define CUEWATCH_MONITORLOG_H

#include <Basalt/vl_status.h>

#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace cuewatch {

class MonitorLog {
public:
    static constexpr size_t kMaxEntries = 100000;

    struct Entry {
        vell::VLLocalTime time;
        vell::VLString text;
    };

    // Any thread.
    void addLine(const vell::VLString& text);
    // A line stamped with the time its event came, not the time it is listed.
    void addLine(const vell::VLString& text, const vell::VLLocalTime& time);
    void clear();
    size_t size() const;
    // Lines dropped from the front since the last clear.
    uint64_t dropped() const;
    // Up to count entries from first on (fewer at the end), copied under the mutex.
    std::vector<Entry> entries(size_t first, size_t count) const;
    /* Writes the log as text: one line per entry, "%Y%m%d%H%M%S" and a blank before the text,
     * line feeds between. Written through a temporary file, so a failed save leaves any
     * earlier file as it was. */
    vl_status save(const vell::VLString& path) const;

    // text as one line: trailing line ends dropped, then control and direction characters as
    // visible escapes (vell::visibleText).
    static vell::VLString oneLine(const vell::VLString& text);
    // "%Y%m%d%H%M%S", the log file's stamp, and "%H:%M:%S", the window's.
    static vell::VLString fileStamp(const vell::VLLocalTime& time);
    static vell::VLString clockText(const vell::VLLocalTime& time);
    // The text of the entry that stands for dropped lines.
    static vell::VLString droppedText(uint64_t count);

private:
    void dropOldest();

    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
    uint64_t m_dropped = 0;
};

} // namespace cuewatch

#endif
