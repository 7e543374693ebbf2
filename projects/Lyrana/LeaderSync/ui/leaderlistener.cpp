// A follower window's leader listener: leader messages and connection changes as sent messages.
#include <LeaderSync/ui/leaderlistener.h>

LeaderListener::LeaderListener(desktop::SyncHandover& handover, desktop::WindowId notifyWnd)
    : leadersync::LeaderListener(static_cast<leadersync::LeaderReceiver&>(*this)), m_handover(handover),
      m_notifyWnd(notifyWnd)
{
}

LeaderListener::~LeaderListener()
{
    shutdown();
}

bool LeaderListener::leaderMessage(const vell::VLMsg& message, const KeepWaiting& keepWaiting)
{
    return send(kMsgLeaderMessage, 0, reinterpret_cast<LPARAM>(&message), keepWaiting);
}

void LeaderListener::connectionChanged(leadersync::LeaderConnection state, const KeepWaiting& keepWaiting)
{
    send(kMsgConnectionState, state == leadersync::LeaderConnection::up ? 1 : 0, 0, keepWaiting);
}

void LeaderListener::leaderRefused(int32_t reason, const KeepWaiting& keepWaiting)
{
    send(kMsgLeaderRefused, WPARAM(reason), 0, keepWaiting);
}

bool LeaderListener::send(UINT msg, WPARAM wParam, LPARAM lParam, const KeepWaiting& keepWaiting)
{
    const desktop::WindowId window = m_notifyWnd.load();
    if (window == desktop::WindowId::none)
        return false;
    // The window handles the message before the listener reads the next one.
    m_handover.sendAppMessage(window, msg, wParam, lParam, nullptr, keepWaiting);
    return true;
}
