// The record of who holds something: written whole, read without trusting a byte of it.
#include "vlholder.h"

#include "vlatomicfile.h"
#include "vlfile.h"
#include "vltime.h"

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vell {
namespace {

// Builds, stores and judges a small text record of a process that holds something. current()
// gathers the facts from the system, record() turns them into lines, and writeExclusive() or
// write() puts them on disk; read() parses them back. isThisProcess() and isGone() compare a
// record with the live system through thisHost() and processStartOf(), the same functions that
// filled it in, so both sides must derive these values alike. For a stale lock file, the bytes
// readLock() returned go to removeIfStill(), which removes only a file that still matches them.
constexpr size_t kMaxValueBytes = 255;

// A value as it may stand on one line: no control characters, at most kMaxValueBytes.
std::string cleanValue(const std::string& value)
{
    std::string clean;
    // The cast keeps UTF-8 text whole: where char is signed, a byte such as 0xC3 would be
    // negative, compare below 0x20 and be dropped.
    for (const char c : value)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            clean += c;
    if (clean.size() > kMaxValueBytes)
        clean.resize(kMaxValueBytes);
    return clean;
}

// A decimal number of at most 19 digits (no sign), or false.
bool parseNumber(const std::string& text, uint64_t& value)
{
    // The largest 19-digit number, 9999999999999999999, still fits in 64 bits (the limit is
    // 18446744073709551615), so std::stoull cannot throw out of range below.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return true;
}

VLString userName()
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 with found null when the id has no entry, so both are tested. The name
    // points into buffer, which must live until it is copied.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return VLString::fromUtf8(cleanValue(found->pw_name));
    if (const char* user = std::getenv("USER"); user && *user)
        return VLString::fromUtf8(cleanValue(user));
    return VLString::number(static_cast<unsigned long>(::geteuid()));
}

} // namespace

VLString VLHolder::thisHost()
{
    // One byte more than gethostname is told of, so the name stays null-terminated even when it is
    // cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return VLString();
    return VLString::fromUtf8(cleanValue(name));
}

uint64_t VLHolder::processStartOf(pid_t pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // "pid (command) state ppid ...": the command may hold blanks and parentheses, so the
    // fields are counted from the last ')'. The state is field 3, the start time field 22.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    // The first field after the ')' is field 3, so field 22 lands at index 19 and 20 fields are
    // enough.
    std::vector<std::string> fields;
    size_t at = close + 1;
    while (fields.size() < 20)
    {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos)
            return 0;
        const size_t end = line.find(' ', at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // On the last field end is npos; the next search from there finds nothing, so a line that
        // is too short returns 0 before fields is indexed.
        at = end;
    }
    // A zombie (or a dead task) holds nothing any more: only its parent has not reaped it.
    if (fields[0] == "Z" || fields[0] == "X" || fields[0] == "x")
        return 0;
    uint64_t start = 0;
    return parseNumber(fields[19], start) ? start : 0;
}

VLHolder VLHolder::current()
{
    VLHolder holder;
    holder.m_user = userName();
    holder.m_host = thisHost();
    holder.m_pid = ::getpid();
    holder.m_processStart = processStartOf(holder.m_pid);
    holder.m_sinceSeconds = VLTime::now().seconds();
    return holder;
}

bool VLHolder::read(const VLString& path, VLHolder& holder)
{
    holder = VLHolder();
    std::vector<uint8_t> bytes;
    if (VLFile::readAll(path, bytes, kMaxRecordBytes) != VL_STATUS_SUCCESS)
    {
        holder.m_sinceSeconds = std::max<int64_t>(VLFileInfo::getModifiedTime(path), 0);
        return false;
    }
    // Filled apart from holder, so a record that breaks off halfway never leaves some of its
    // fields with the caller.
    VLHolder parsed;
    bool hasPid = false, hasStart = false, hasSince = false;
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Split at the first '=' only: "user=a=b" gives the user "a=b".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = cleanValue(line.substr(equals + 1));
        uint64_t number = 0;
        // A number that fails its check, such as "pid=0", falls through like an unknown key and
        // leaves its flag false. When a key is repeated, its last valid line wins.
        if (key == "user")
            parsed.m_user = VLString::fromUtf8(value);
        else if (key == "host")
            parsed.m_host = VLString::fromUtf8(value);
        else if (key == "pid" && parseNumber(value, number) && number > 0 && number <= INT_MAX)
            parsed.m_pid = static_cast<pid_t>(number), hasPid = true;
        else if (key == "started" && parseNumber(value, number))
            parsed.m_processStart = number, hasStart = true;
        else if (key == "since" && parseNumber(value, number) && number <= static_cast<uint64_t>(INT64_MAX))
            parsed.m_sinceSeconds = static_cast<int64_t>(number), hasSince = true;
    }
    // The user name is not required; describe() puts "someone" in its place.
    if (!hasPid || !hasStart || !hasSince || parsed.m_host.isEmpty())
    {
        holder.m_sinceSeconds = std::max<int64_t>(VLFileInfo::getModifiedTime(path), 0);
        return false;
    }
    holder = parsed;
    return true;
}

// Values are cleaned here as well as on reading: a line end inside a name would otherwise start a
// new "key=value" line.
std::string VLHolder::record() const
{
    return "user=" + cleanValue(m_user.toUtf8()) + "\nhost=" + cleanValue(m_host.toUtf8()) + "\npid="
        + std::to_string(m_pid) + "\nstarted=" + std::to_string(m_processStart) + "\nsince="
        + std::to_string(m_sinceSeconds) + "\n";
}

vl_status VLHolder::writeExclusive(const VLString& path) const
{
    // Written to a temporary file and linked under path only when no file is there, so that a
    // reader never finds a record half written, even from a holder killed while it wrote.
    const std::string bytes = record();
    VLAtomicFile file;
    const vl_status begun = file.beginNew(path, 0644);
    if (begun != VL_STATUS_SUCCESS)
        return begun;
    file.write(bytes);
    VLString chosen;
    // The chooser returns path whatever number it is given, so the record cannot land under
    // another name.
    return file.commitAsNew([&path](int) { return path; }, chosen, 1);
}

vl_status VLHolder::write(const VLString& path) const
{
    const std::string bytes = record();
    return VLFile::writeAtomically(path, bytes.data(), bytes.size(), 0644);
}

bool VLHolder::isThisProcess() const
{
    // The pid alone proves nothing: another host, or an earlier process on this one, may have had
    // the same number.
    return isKnown() && m_pid == ::getpid() && m_host == thisHost() && m_processStart == processStartOf(m_pid);
}

bool VLHolder::isGone(int64_t maxAgeOnOtherHostSeconds) const
{
    if (isKnown() && m_host == thisHost())
    {
        // Age does not count on this host, so a long-running holder keeps its hold. If the record
        // says 5000 and the pid now started at 9000, the id was reused and the holder is gone.
        const uint64_t start = processStartOf(m_pid);
        return start == 0 || start != m_processStart;
    }
    const int64_t age = VLTime::now().seconds() - m_sinceSeconds;
    // With a limit of 60, ages from -60 to 60 still hold, while 61 and -61 are gone. An unknown
    // holder with since 0 has an age of decades.
    return age > maxAgeOnOtherHostSeconds || age < -maxAgeOnOtherHostSeconds;
}

VLString VLHolder::describe() const
{
    if (!isKnown())
        return VLString("unknown holder");
    const VLLocalTime since(VLTime::fromSeconds(m_sinceSeconds));
    const VLLocalTime today = VLLocalTime::now();
    // The day of the year repeats every year, so the year is compared too.
    const bool sameDay = since.year() == today.year() && since.dayOfYear() == today.dayOfYear();
    const std::string when = sameDay ? VLString::format("%02d:%02d", since.hour(), since.minute()).toUtf8()
                                     : VLString::format("%04d-%02d-%02d %02d:%02d", since.year(), since.month(),
                                                        since.day(), since.hour(), since.minute()).toUtf8();
    const VLString user = m_user.isEmpty() ? VLString("someone") : m_user;
    return VLString::format("%s on %s since %s", user.toUtf8().c_str(), m_host.toUtf8().c_str(), when.c_str());
}

VLHolder::LockFile VLHolder::readLock(const VLString& path, std::vector<uint8_t>& bytes, VLHolder& holder)
{
    bytes.clear();
    const vl_status read = VLFile::readAll(path, bytes, kMaxRecordBytes);
    if (read == vl_status_getFileErrorStatusForCode(ENOENT))
        return LockFile::missing;
    // Tested before the general failure below, which would report an oversized file as unreadable
    // instead of garbage.
    if (read == VL_STATUS_TOO_LARGE)
        return LockFile::garbage;
    if (read != VL_STATUS_SUCCESS)
        return LockFile::unreadable;
    return VLHolder::read(path, holder) ? LockFile::record : LockFile::garbage;
}

bool VLHolder::removeIfStill(const VLString& path, const std::vector<uint8_t>& bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::string from = path.toUtf8();
    // The pid separates processes and the counter separates calls within one, including calls from
    // several threads.
    const std::string aside = from + ".~gone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // A rename is atomic: of two callers racing for the same file, one moves it and the other
    // fails here.
    if (::rename(from.c_str(), aside.c_str()) != 0)
        return false;
    std::vector<uint8_t> moved;
    const VLString asidePath = VLString::fromUtf8(aside);
    // Compared only after the move, since a check made under the old name could be outdated by the
    // time of the rename.
    if (VLFile::readAll(asidePath, moved, kMaxRecordBytes) == VL_STATUS_SUCCESS && moved == bytes) {
        VLFile::remove(asidePath);
        return true;
    }
    if (VLAtomicFile::systemCalls().renameNoReplace(aside.c_str(), from.c_str()) != 0)
        VLFile::remove(asidePath);
    return false;
}

} // namespace vell
