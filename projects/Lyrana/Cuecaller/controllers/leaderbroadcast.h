/* LeaderBroadcast: the leader's writers of the sync protocol and the record of what the
 * followers were told. Every change goes to the follower server at the moment it is made, in
 * order; the sync snapshot for a joining follower is made of the record, not of the leader's
 * private state: the song texts as last sent, the transposes and tempos sent, and in manual
 * mode the selection sent with Enter.
 *
 * Threads: the window thread only; snapshot() is called there by the follower server. */
#ifndef CUECALLER_LEADERBROADCAST_H
#define CUECALLER_LEADERBROADCAST_H

#include <LeaderSync/syncsnapshot.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlthreadowner.h>

#include <cstdint>

namespace cantica {
class SongSetEntry;
}
namespace leadersync {
class FollowerManager;
}

namespace cuecaller {

// Where the entry at position i is after the entry at from moved to to.
constexpr int positionAfterMove(int i, int from, int to) noexcept
{
    if (i == from)
        return to;
    if (from < i && i <= to)
        return i - 1;
    if (to <= i && i < from)
        return i + 1;
    return i;
}

class LeaderBroadcast {
public:
    LeaderBroadcast() = default;
    LeaderBroadcast(const LeaderBroadcast&) = delete;
    LeaderBroadcast& operator=(const LeaderBroadcast&) = delete;

    // Broadcasts go to server from now on (null: nowhere).
    void setFollowerServer(leadersync::FollowerManager* server);
    // What a joining follower is brought up to date with.
    leadersync::SyncSnapshotPtr snapshot() const;

    // The block mode a joiner starts in, before any message about it was sent.
    void recordBlockMode(bool blockMode);
    void sendLeaderMessage(int32_t action, int32_t index, int32_t value);
    // The entry's song, appended to the followers' set.
    void sendAddSong(const cantica::SongSetEntry& entry);
    // The entry's song in place of the followers' song at index.
    void sendUpdateSong(int index, const cantica::SongSetEntry& entry);

private:
    void broadcast(const vell::VLMsg& message);

    leadersync::FollowerManager* m_server = nullptr;
    // What the followers were told; the snapshot is made of it.
    leadersync::SyncSnapshot m_told;
    vell::VLThreadOwner m_owner; // the window thread that made it
};

} // namespace cuecaller

#endif
