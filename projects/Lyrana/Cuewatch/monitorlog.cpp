// The monitor's trace list: escaping, the cap and the log file.
#include <Cuewatch/monitorlog.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlvisibletext.h>

#include <algorithm>
#include <string>

namespace cuewatch {

vell::VLString MonitorLog::oneLine(const vell::VLString& text)
{
    // The listener's own lines end in a line feed; what a peer sent is shown as it came.
    std::u16string units = text.utf16();
    while (!units.empty() && (units.back() == u'\n' || units.back() == u'\r'))
        units.pop_back();
    return vell::visibleText(vell::VLString(std::move(units)));
}

vell::VLString MonitorLog::fileStamp(const vell::VLLocalTime& time)
{
    return vell::VLString::format("%04d%02d%02d%02d%02d%02d", time.year(), time.month(), time.day(), time.hour(),
                                  time.minute(), time.second());
}

vell::VLString MonitorLog::clockText(const vell::VLLocalTime& time)
{
    return vell::VLString::format("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

vell::VLString MonitorLog::droppedText(uint64_t count)
{
    return vell::VLString::format("(%llu earlier lines dropped)", static_cast<unsigned long long>(count));
}

void MonitorLog::addLine(const vell::VLString& text)
{
    addLine(text, vell::VLLocalTime::now());
}

void MonitorLog::addLine(const vell::VLString& text, const vell::VLLocalTime& time)
{
    Entry entry{time, oneLine(text)};
    std::lock_guard guard(m_mutex);
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > kMaxEntries)
        dropOldest();
}

void MonitorLog::dropOldest()
{
    // A tenth at a time, so that a flood does not shift the list at every line. The first
    // entry stays the note of how many went.
    const bool haveNote = m_dropped > 0;
    const size_t first = haveNote ? 1 : 0;
    const size_t count = kMaxEntries / 10;
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(first), m_entries.begin() + std::ptrdiff_t(first + count));
    m_dropped += count;
    if (!haveNote) {
        // The note takes the place of one more line.
        m_entries.front() = Entry{m_entries.front().time, droppedText(m_dropped + 1)};
        ++m_dropped;
    } else {
        m_entries.front().text = droppedText(m_dropped);
    }
}

void MonitorLog::clear()
{
    std::lock_guard guard(m_mutex);
    m_entries.clear();
    m_dropped = 0;
}

size_t MonitorLog::size() const
{
    std::lock_guard guard(m_mutex);
    return m_entries.size();
}

uint64_t MonitorLog::dropped() const
{
    std::lock_guard guard(m_mutex);
    return m_dropped;
}

std::vector<MonitorLog::Entry> MonitorLog::entries(size_t first, size_t count) const
{
    std::lock_guard guard(m_mutex);
    std::vector<Entry> result;
    if (first >= m_entries.size())
        return result;
    const size_t last = std::min(m_entries.size(), first + count);
    result.assign(m_entries.begin() + std::ptrdiff_t(first), m_entries.begin() + std::ptrdiff_t(last));
    return result;
}

vl_status MonitorLog::save(const vell::VLString& path) const
{
    std::string bytes;
    {
        std::lock_guard guard(m_mutex);
        for (const Entry& entry : m_entries) {
            bytes += fileStamp(entry.time).toUtf8();
            bytes += ' ';
            bytes += entry.text.toUtf8();
            bytes += '\n';
        }
    }
    return vell::VLFile::writeAtomically(path, bytes.data(), bytes.size());
}

} // namespace cuewatch
