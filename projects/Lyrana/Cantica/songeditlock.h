/* The lock beside a song file open in the song editor: the file ".<file name>.editing" in the
 * song's folder holds a record of who has it open (vellrt's VLHolder: user, computer, process and
 * its start, since when). A second editor, a removal and the take-in of a new song read it, on
 * this computer and on another one that shares the folder. A lock whose process is gone (on this
 * computer), or that is older than a day on another computer, is stale and is taken over or
 * ignored; a lock file that holds no record (garbage: no editor wrote it, since a record is
 * written whole before it gets its name) is replaced too, and keeps nobody from removing the song
 * or taking it into the database. A lock that cannot be written (a
 * read-only folder) or read (no permission, a folder or pipe) never keeps anyone from editing:
 * the editor is told it could not lock and goes on.
 *
 * Replacing or removing a lock that is there is done in turn: the editor first creates the file
 * ".<file name>.editing.turn" beside it (a record of its own, created only where none is), then
 * looks at the lock again and replaces or removes it only while it is what it judged (the stale
 * record, or its own), and then removes the turn. So of ten editors that find one stale lock at
 * once exactly one takes it over, and a release never removes a lock another editor holds. A
 * turn whose editor is gone (on this computer, or a minute old on another one) is taken away, and
 * so is one that holds no record (empty or garbage, which no editor leaves) once it has not
 * changed for a moment: it never keeps a take or a release waiting longer than their wait.
 *
 * One object per open song; window thread of its program. */
#ifndef CANTICA_SONGEDITLOCK_H
#define CANTICA_SONGEDITLOCK_H

#include <Basalt/vl_status.h>
#include <vellrt/vlholder.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace cantica {

class SongEditLock {
public:
    // How long a lock of another computer holds without its holder being seen: a day.
    static constexpr int64_t kStaleOnOtherHostSeconds = 24 * 60 * 60;
    // How long a turn of another computer holds: a turn lasts a few writes.
    static constexpr int64_t kTurnStaleOnOtherHostSeconds = 60;

    // What take found.
    enum class Outcome {
        taken,      // this process holds the lock now (a stale one was replaced)
        heldByOther, // a live holder has the song open: holder() says who
        notLocked,  // the lock could not be written or read: editing goes on without it
    };

    SongEditLock() = default;
    // Gives the lock up.
    ~SongEditLock();
    SongEditLock(const SongEditLock&) = delete;
    SongEditLock& operator=(const SongEditLock&) = delete;

    // The lock file of a song file.
    static vell::VLString lockPathOf(const vell::VLString& songPath);
    /* Whether another live holder, or one not stale yet, has the song open; who it is goes to
     * holder when given. A lock this process holds does not count; a stale one is said to be
     * so (false). */
    static bool isOpenElsewhere(const vell::VLString& songPath, vell::VLHolder* holder = nullptr);
    /* What a removal of the song tells the user instead of deleting it while another editor has
     * it open ("The song is open in the editor of NAME on HOST since 10:02 ..."); empty when no
     * other editor has it open. Plain text. */
    static vell::VLString refusalToRemove(const vell::VLString& songPath);

    /* Gives up a lock held and locks songPath: a lock that is there already is taken over only
     * when it is stale or garbage (heldByOther, with its editor, while another editor takes it
     * over). status() says why a lock could not be written or read. */
    Outcome take(const vell::VLString& songPath);
    // Deletes the lock file when this object holds it (only a record of this process).
    void release();
    /* Removes the lock of songPath when it is stale or garbage, as a song taken into the song
     * database from its New Songs folder takes the lock its killed editor left with it. True when
     * no lock is left. */
    static bool removeIfStale(const vell::VLString& songPath);

    bool held() const noexcept { return !m_lockPath.isEmpty(); }
    // Whether take replaced a stale lock (holder() says whose).
    bool tookOverStale() const noexcept { return m_tookOverStale; }
    // The other holder take found (heldByOther), or the stale one it replaced.
    const vell::VLHolder& holder() const noexcept { return m_holder; }
    vl_status status() const noexcept { return m_status; }

private:
    vell::VLString m_lockPath; // empty while nothing is held
    vell::VLHolder m_holder;
    bool m_tookOverStale = false;
    vl_status m_status = VL_STATUS_SUCCESS;
};

} // namespace cantica

#endif
