/* The lock beside the auto-saved playlist: the hidden file ".<file name>.presenter" beside it
 * holds a record of the Presenter that keeps it (vellrt's VLHolder: user, computer, process and
 * since when). One Presenter per user is kept apart on one computer by the single-instance lock
 * in the runtime folder; this lock keeps apart Presenters on two computers that share one home
 * (a roaming home), where each computer has a runtime folder of its own and both would write
 * the one auto-saved playlist.
 *
 * A lock is stale, and taken over, when its process is gone (on this computer), when it was not
 * refreshed for kStaleOnOtherHostSeconds (on another computer: the Presenter holding it touches
 * it every kRefreshSeconds while it runs, so one switched off lets go within minutes), or when it
 * holds no record (garbage). A lock that cannot be written (a read-only folder) never keeps the
 * Presenter from starting: the caller is told and goes on.
 *
 * One object per Presenter; window thread. */
#ifndef PRESENTER_APP_AUTOSAVELOCK_H
#define PRESENTER_APP_AUTOSAVELOCK_H

#include <Basalt/vl_status.h>
#include <vellrt/vlholder.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace presenter {

class AutosaveLock {
public:
    // How often a running Presenter touches its lock, and how long a lock of another computer
    // holds without being touched.
    static constexpr int kRefreshSeconds = 60;
    static constexpr int64_t kStaleOnOtherHostSeconds = 10 * 60;

    enum class Outcome {
        taken,       // this process holds the lock now (a stale one was replaced)
        heldByOther, // a live Presenter keeps the playlist: holder() says which
        notLocked,   // the lock could not be written or read: status() says why
    };

    AutosaveLock() = default;
    // Gives the lock up.
    ~AutosaveLock();
    AutosaveLock(const AutosaveLock&) = delete;
    AutosaveLock& operator=(const AutosaveLock&) = delete;

    // The lock file of an auto-saved playlist.
    static vell::VLString lockPathOf(const vell::VLString& playlistPath);

    // Gives up a lock held and locks playlistPath (its folder made when missing).
    Outcome take(const vell::VLString& playlistPath);
    // Touches the lock held, as a sign of life for other computers. False when it is no longer
    // this process's (another Presenter judged it stale and took it over).
    bool refresh();
    // Deletes the lock file when this object holds it (only a record of this process).
    void release();

    bool held() const noexcept { return !m_lockPath.isEmpty(); }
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

} // namespace presenter

#endif
