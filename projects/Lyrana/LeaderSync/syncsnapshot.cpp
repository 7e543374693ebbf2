// The full sync of a new follower, built from a snapshot of the leader's state.
#include "syncsnapshot.h"

#include "leaderprotocol.h"

namespace leadersync {

bool forEachSyncMessage(const SyncSnapshot& snapshot,
                        const std::function<bool(const vell::VLMsg&)>& send)
{
    if (!send(buildActionOnly(ACTION_CLEAR_SONGS)) || !send(buildActionOnly(ACTION_LOADING_BEGINS)))
        return false;
    // A text over the cap would be refused by every follower and shift the later indices:
    // it goes as an empty entry instead, like an entry without a song.
    const vell::VLString noSong;
    for (const SyncSong& song : snapshot.songs) {
        const bool usable = song.text && utf8ByteCount(*song.text) <= kMaxSongTextBytes;
        if (!send(buildAddSong(usable ? *song.text : noSong)))
            return false;
    }
    const int32_t count = static_cast<int32_t>(snapshot.songs.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t transpose = snapshot.songs[size_t(i)].transpose;
        if (transpose != 0 && !send(buildLeaderMessage(ACTION_TRANSPOSE_SONG, i, transpose)))
            return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!send(buildLeaderMessage(ACTION_SONG_TEMPO, i, snapshot.songs[size_t(i)].tempo)))
            return false;
    }
    if (!send(buildActionOnly(ACTION_LOADING_FINISHED))
        || !send(buildActionValue(ACTION_BLOCK_MODE, snapshot.blockMode ? 1 : 0))
        || !send(buildActionValue(ACTION_SELECT_SONG, snapshot.selectedSong)))
        return false;
    if (snapshot.blockMode && snapshot.selectedBlock >= 0)
        return send(buildActionValue(ACTION_SELECT_BLOCK, snapshot.selectedBlock));
    return true;
}

} // namespace leadersync
