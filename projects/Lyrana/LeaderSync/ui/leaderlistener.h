/* LeaderListener: a follower window's leader listener. The protocol side is
 * leadersync::LeaderListener; this receiver sends each leader message synchronously to the
 * notify window (0x8001, lParam the address of the vell::VLMsg, valid during the call), tells
 * it when the connection comes up or goes down (0x8002, wParam 1 or 0) and when the leader has
 * no place for this follower (0x8007, wParam the reason, leadersync::NoPlaceReason). Without a window,
 * messages are received and dropped.
 *
 * Threads: as leadersync::LeaderListener; setNotifyWnd() may be called from any thread. */
#ifndef LEADERSYNCUI_LEADERLISTENER_H
#define LEADERSYNCUI_LEADERLISTENER_H

#include <LeaderSync/leaderlistener.h>

#include <desktop/synchandover.h>
#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>

#include <atomic>

// The receiver comes first among the bases, so it exists before the listener is given it.
class LeaderListener : private leadersync::LeaderReceiver, public leadersync::LeaderListener {
public:
    static constexpr UINT kMsgLeaderMessage = 0x8001;
    static constexpr UINT kMsgConnectionState = 0x8002;
    static constexpr UINT kMsgLeaderRefused = 0x8007;

    /* Not started; the owner calls start(). handover lives on the notify window's thread and
     * outlives the listener's thread. notifyWnd may be none. */
    LeaderListener(desktop::SyncHandover& handover, desktop::WindowId notifyWnd);
    // Stops the thread before the receiver goes.
    ~LeaderListener() override;

    void setNotifyWnd(desktop::WindowId window) { m_notifyWnd.store(window); }

private:
    bool leaderMessage(const vell::VLMsg& message, const KeepWaiting& keepWaiting) override;
    void connectionChanged(leadersync::LeaderConnection state, const KeepWaiting& keepWaiting) override;
    void leaderRefused(int32_t reason, const KeepWaiting& keepWaiting) override;
    // False when there is no window to tell.
    bool send(UINT msg, WPARAM wParam, LPARAM lParam, const KeepWaiting& keepWaiting);

    desktop::SyncHandover& m_handover;
    std::atomic<desktop::WindowId> m_notifyWnd;
};

#endif
