/* Who holds something (a claim on a new song, a song open in the editor), recorded in a small
 * file beside it, so that another program, on this computer or another one that shares the
 * folder, can tell a live holder from one that is gone and say who it is.
 *
 * The record is UTF-8 text, one "key=value" line per field, at most kMaxRecordBytes; unknown
 * keys are ignored (a later version may add some), a value's control characters dropped:
 *   user=<name>      the holder's user name (at most 255 bytes)
 *   host=<name>      its host name, as gethostname gives it (at most 255 bytes, not empty)
 *   pid=<number>     its process id (> 0)
 *   started=<ticks>  the process's start time, field 22 of /proc/<pid>/stat, so that another
 *                    process given the same id later is not taken for the holder
 *   since=<seconds>  when it took hold, wall-clock seconds since 1970
 * A record that is missing, garbled, too large or unreadable is the "unknown holder": never a
 * crash and never a wait (a named pipe is refused, not opened for reading).
 *
 * Value type; any thread. */
#ifndef VELLRT_VLHOLDER_H
#define VELLRT_VLHOLDER_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace vell {

class VLHolder {
public:
    static constexpr size_t kMaxRecordBytes = 4096;

    // The unknown holder.
    VLHolder() = default;

    // This process, now.
    static VLHolder current();
    // Reads the record at path. false when it is missing, unreadable or garbled: holder is then
    // the unknown holder, held since the file's last change when the file is there (so that a
    // record nobody can read still grows old), else since 0.
    static bool read(const VLString& path, VLHolder& holder);

    // What a lock file holds. garbage: a regular file too large for a record or that holds none
    // (a record is written whole before it is given its name: nothing any holder wrote);
    // unreadable: no permission, or a folder, pipe or device.
    enum class LockFile { missing, record, garbage, unreadable };
    // Reads the lock file at path: what it is, its bytes (to tell later whether it changed since
    // it was judged) and, for a record, its holder.
    static LockFile readLock(const VLString& path, std::vector<uint8_t>& bytes, VLHolder& holder);
    // Moves the file at path aside and removes it when it still holds bytes (those judged); one
    // that took its place meanwhile is put back. So of two that judged one stale file at once,
    // one removes it, and a file made since is never removed.
    static bool removeIfStill(const VLString& path, const std::vector<uint8_t>& bytes);
    // Creates the record at path only when no file is there, whole or not at all: 0, the errno
    // EEXIST when someone holds it already (or any other failure's status).
    vl_status writeExclusive(const VLString& path) const;
    // Replaces the record at path (through VLAtomicFile): 0 or the failure's status.
    vl_status write(const VLString& path) const;

    bool isKnown() const noexcept { return !m_host.isEmpty() && m_pid > 0; }
    // Whether this is the record of the calling process.
    bool isThisProcess() const;
    // Whether the holder can no longer hold: on this host, its process is gone (ended, a
    // zombie, or another process with its id); on another host (or unknown), its record is
    // older than maxAgeOnOtherHostSeconds (or that far in the future: a clock that is wrong).
    bool isGone(int64_t maxAgeOnOtherHostSeconds) const;

    // "NAME on HOST since 10:02" (with the date when not today), or "unknown holder".
    VLString describe() const;

    const VLString& user() const noexcept { return m_user; }
    const VLString& host() const noexcept { return m_host; }
    pid_t pid() const noexcept { return m_pid; }
    uint64_t processStart() const noexcept { return m_processStart; }
    int64_t sinceSeconds() const noexcept { return m_sinceSeconds; }

    // This computer's host name (empty when the system gives none).
    static VLString thisHost();
    // The start time of process pid on this computer (field 22 of /proc/<pid>/stat); 0 when it
    // is gone or a zombie.
    static uint64_t processStartOf(pid_t pid);

private:
    std::string record() const;

    VLString m_user;
    VLString m_host;
    pid_t m_pid = 0;
    uint64_t m_processStart = 0;
    int64_t m_sinceSeconds = 0;
};

} // namespace vell

#endif
