/* The one way the suite replaces a file and opens one for reading.
 *
 * VLAtomicFile writes a new temporary file beside the target and renames it over the target
 * only when every byte was written and flushed, so a reader sees the old file or the new one,
 * never a part, and a failed save leaves the old file as it was. It saves as an editor would:
 *   - a symbolic link is followed: the file it leads to is replaced and the link stays
 *     (a dangling link is replaced itself);
 *   - an existing file keeps its permissions; a new one gets those asked for, minus the umask;
 *   - a file marked read-only (no write permission for its owner) is refused with
 *     VL_STATUS_FILE_READ_ONLY even when its folder is writable, and a folder, pipe or device
 *     with VL_STATUS_NOT_A_FILE;
 *   - a failure is reported with the step's status: VL_STATUS_ACCESS_DENIED,
 *     VL_STATUS_READ_ONLY_FILE_SYSTEM, or the errno of a missing folder (ENOENT), a full disk
 *     (ENOSPC), an input/output error and so on;
 *   - and every failed save is logged (failureLog), once, whatever its caller then does with
 *     the status: a save that fails where nobody is told at once (an auto-save, an index that
 *     is written again later) is still on record.
 *
 * commitAsNew publishes a new file instead of replacing one: under the first name of the
 * caller's sequence ("Morning Light.song", "Morning Light 2.song", ...) that no file holds, by
 * a rename that refuses to replace (or a hard link where the file system cannot refuse:
 * moveByLinking), so
 * that a name another process took in the meantime is never overwritten: the next one is
 * tried. Begin such a file with beginNew (the first name's checks do not apply to a file that
 * is never replaced).
 *
 * The temporary file is named "<target>.~<pid>-<n>.tmp" and its writer holds an exclusive flock
 * on it. A writer killed during a save leaves it behind: removeStaleTemporaries removes such
 * files from a folder once their process is gone (on this machine) and nobody holds their lock
 * (a writer on another machine that shares the folder does). begin runs it on the folder it
 * writes in, and a program runs it on a folder it saves into when it opens that folder, so that
 * a program that never saves there again does not keep them for good.
 *
 * openRegularFileForReading is the check every loader makes before it reads: it never blocks
 * on a named pipe (opened without waiting for a writer, then refused) and refuses anything
 * but a regular file with VL_STATUS_NOT_A_FILE. A regular file that another process holds a
 * lease on (a file server whose client has it open) refuses to open at once as well, with the
 * errno EWOULDBLOCK; a reader beside the window thread may ask to wait until the lease is given
 * up instead (LeaseWait::untilGiven), as any reader that opens it plainly does.
 *
 * An object belongs to one thread; the static function may be called from any thread. */
#ifndef VELLRT_VLATOMICFILE_H
#define VELLRT_VLATOMICFILE_H

#include <Basalt/vl_status.h>
#include <vellrt/vllog.h>
#include <vellrt/vlstring.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

namespace vell {

class VLAtomicFile {
public:
    VLAtomicFile() = default;
    VLAtomicFile(const VLAtomicFile&) = delete;
    VLAtomicFile& operator=(const VLAtomicFile&) = delete;
    // Discards a file that was begun and not committed: the target stays untouched.
    ~VLAtomicFile();

    // Checks the target and creates the temporary file. permissions apply to a new file only.
    // 0, or why the file cannot be replaced (see the header comment); VL_STATUS_ALREADY_OPEN
    // when a file is begun already, VL_STATUS_INVALID_ARGUMENT for an empty path.
    vl_status begin(const VLString& path, unsigned permissions = 0666);
    // Creates the temporary file for commitAsNew beside pathInFolder (typically the first name
    // it will try). Nothing there is checked or followed, since nothing is replaced.
    vl_status beginNew(const VLString& pathInFolder, unsigned permissions = 0666);
    // Appends bytes; false after any failure, which commit() then reports.
    bool write(const void* data, size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes the temporary file to disk, renames it over the target and flushes the folder.
    // 0, or the first failure since begin (the target untouched, the temporary file removed).
    vl_status commit();
    // Flushes the temporary file and publishes it under the first of nameFor(0),
    // nameFor(1), ... (paths in the temporary file's folder) that no file, folder or link holds;
    // an existing one is never replaced. chosenPath gets the name taken. 0, or the first
    // failure (a full disk, a refused folder, VL_STATUS_INVALID_ARGUMENT for an empty name),
    // or the errno EEXIST when maxAttempts names were all taken (an answer, not logged as a
    // failed save): then nothing is left behind.
    vl_status commitAsNew(const std::function<VLString(int attempt)>& nameFor, VLString& chosenPath,
                          int maxAttempts = 10000);
    // Drops what was written; the target stays untouched.
    void discard();

    bool isOpen() const noexcept { return m_fd >= 0; }
    // The first failure since begin, 0 when none.
    vl_status status() const noexcept { return m_status; }
    // The file that commit replaces (the end of a symbolic link), UTF-8.
    const std::string& targetPath() const noexcept { return m_target; }

    // Opens path for reading when it is a regular file, without ever blocking (a named pipe
    // with no writer would block open() for ever). On success fd is the open descriptor (the
    // caller closes it) and sizeBytes, when given, the file's size. Otherwise fd is -1 and the
    // status says why: VL_STATUS_NOT_A_FILE, VL_STATUS_ACCESS_DENIED, or the errno (ENOENT ...).
    // Removes the temporary files of this form in folder whose writers died during a save
    // (see the header comment); every other file stays. Best effort: a file that cannot be
    // checked is left.
    static void removeStaleTemporaries(const VLString& folder);

    enum class LeaseWait { none, untilGiven };
    static vl_status openRegularFileForReading(const VLString& path, int& fd, int64_t* sizeBytes = nullptr,
                                               LeaseWait leaseWait = LeaseWait::none);

    // The system calls that make a save durable, in one place so that a test can see their
    // order (the data synced before the rename makes it visible) or make one fail. Defaults
    // are the system's own. Process-wide: change them only while no file is being saved.
    struct SystemCalls {
        std::function<ssize_t(int fd, const void* data, size_t size)> write;
        std::function<int(int fd)> fsync; // the temporary file's, then the folder's after the rename
        std::function<int(const char* from, const char* to)> rename;
        // Moves from to to only when to does not exist (EEXIST otherwise): renameat2 with
        // RENAME_NOREPLACE, or moveByLinking where the file system does not support it. A test
        // sets moveByLinking here to run as on such a file system.
        std::function<int(const char* from, const char* to)> renameNoReplace;
        // The hard link that moveByLinking makes.
        std::function<int(const char* from, const char* to)> link;
        // The removal of a name another process may act on at the same moment: the original in
        // moveByLinking, an editor's lock beside a song. A test slows it to widen the moment.
        std::function<int(const char* path)> unlink;
    };
    static SystemCalls& systemCalls();

    // Moves from to to without ever replacing a file, on a file system that cannot refuse a
    // rename (as most network file systems): links the file under to, then removes from. Of
    // several processes that move one file at once, exactly one gets it: a mover that finds the
    // original gone (another removed it first) removes its own link again and fails with ENOENT.
    // 0, or -1 with errno (EEXIST when to is there).
    // Only for a from that no other process moves or writes (a temporary file of the caller's,
    // a file in a folder of its own): between its look at from and the removal another process
    // could put a file of its own under that name, which the removal would take. A file under a
    // name others share is first renamed to a name of the caller's own (rename(2) onto a name
    // nobody else uses is atomic on every file system), then moved on from there. A mover killed
    // between the link and the removal leaves the file under both names.
    static int moveByLinking(const char* from, const char* to);

    // The log of failed saves (name "save"): one error line per failed save with the file and
    // the status. Standard output until the program gives it another handler; never destroyed,
    // so that saves made while the process ends are logged too. Any thread.
    static VLLog& failureLog();

private:
    vl_status fail(vl_status status);
    vl_status create(unsigned permissions);
    // Syncs and closes the temporary file; the first failure since begin, 0 when none.
    vl_status finishWriting();
    void syncFolder() const;

    int m_fd = -1;
    vl_status m_status = VL_STATUS_SUCCESS;
    std::string m_target;
    std::string m_tempPath;
};

} // namespace vell

#endif
