/* followLeaderChange: what a follower with a song list does after one leader message has been
 * applied to its song set: the shown song, the list, the leader's mark and the block
 * highlight follow the change the set reports. SongListFollower is what it asks of the
 * program; a program's own steps (blackout, tempo, status text, auto-save) come after the call.
 *
 * Window thread only (the thread that applies the leader's messages to the set). */
#ifndef FOLLOWERCORE_LEADERCHANGE_H
#define FOLLOWERCORE_LEADERCHANGE_H

#include <FollowerCore/followersongset.h>

namespace followercore {

class SongListFollower {
public:
    virtual ~SongListFollower() = default;
    // Shows entry index (-1 or an invalid index: none) and refreshes the song window.
    virtual void showSong(int index) = 0;
    // The shown entry was transposed or sent anew: the song window takes its song again,
    // without a refresh (the caller refreshes).
    virtual void takeTransposedSong(int index) = 0;
    virtual void takeUpdatedSong(int index) = 0;
    virtual void refreshSong() = 0;
    // Makes the list's buttons afresh with the leader's song (the set's leader index) marked
    // on them again: a refresh must not lose the mark.
    virtual void refreshSongList() = 0;
    virtual void markLeaderSong(int index) = 0;
    virtual void updateSongButton(int index) = 0;
    virtual void highlightBlock(int block) = 0;
    // Whether the shown song follows the leader's selection.
    virtual bool followsLeaderSelection() const = 0;
    virtual bool showsBlockHighlights() const = 0;
};

/* The steps for one valid change; actions it does not know (blackout, tempo, block mode) are
 * left to the caller. set is the song set the change was applied to. */
void followLeaderChange(const SetChange& change, const FollowerSongSet& set, SongListFollower& follower);

} // namespace followercore

#endif
