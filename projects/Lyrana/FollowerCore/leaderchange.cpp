// The shared follow-ups of one leader message for the followers with a song list.
#include <FollowerCore/leaderchange.h>

#include <LeaderSync/leaderprotocol.h>

namespace followercore {

void followLeaderChange(const SetChange& change, const FollowerSongSet& set, SongListFollower& follower)
{
    switch (change.action) {
    case leadersync::ACTION_ADD_SONG:
        // While the leader loads a set the list is drawn once, when loading finishes.
        if (!set.isLoading())
            follower.refreshSongList();
        break;
    case leadersync::ACTION_REMOVE_SONG:
        // The displayed index follows its entry; only the shown song's own removal clears it.
        if (change.touchesDisplayed)
            follower.showSong(-1);
        follower.refreshSongList();
        break;
    case leadersync::ACTION_SELECT_SONG:
        follower.markLeaderSong(set.leaderIndex());
        if (follower.followsLeaderSelection())
            follower.showSong(set.leaderIndex());
        break;
    case leadersync::ACTION_TRANSPOSE_SONG:
        follower.updateSongButton(change.index);
        if (change.touchesDisplayed) {
            follower.takeTransposedSong(change.index);
            follower.refreshSong();
        }
        break;
    case leadersync::ACTION_CLEAR_SONGS:
        follower.showSong(-1);
        follower.refreshSongList();
        break;
    case leadersync::ACTION_SELECT_BLOCK:
        if (follower.showsBlockHighlights())
            follower.highlightBlock(change.value);
        break;
    case leadersync::ACTION_LOADING_BEGINS:
        follower.showSong(-1);
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        follower.refreshSongList();
        follower.refreshSong();
        break;
    case leadersync::ACTION_MOVE_SONG:
        follower.refreshSongList();
        break;
    case leadersync::ACTION_UPDATE_SONG:
        if (change.touchesDisplayed)
            follower.takeUpdatedSong(change.index);
        follower.refreshSongList();
        follower.refreshSong();
        break;
    default:
        break;
    }
}

} // namespace followercore
