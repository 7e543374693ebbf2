// The leader's changes after which a follower's song list is made afresh or loses its mark,
// each with the marks it must show afterwards: the followers' song list tests run the same
// table.
#ifndef FOLLOWERCORE_TESTS_REFRESHMARKS_H
#define FOLLOWERCORE_TESTS_REFRESHMARKS_H

#include "followertestsupport.h"

#include <Stanzaview/songlistwnd.h>

#include <gtest/gtest.h>

#include <vector>

namespace followertest {

/* Where each case starts: four songs, the leader's song 1; the musician then shows song 2, so
 * that the two marks differ. */
inline std::vector<vell::VLMsg> fourSongsLeaderOnSecond()
{
    return {action(leadersync::ACTION_CLEAR_SONGS, 0, 0), addSong("Alpha"), addSong("Bravo"), addSong("Charlie"),
            addSong("Delta"), action(leadersync::ACTION_SELECT_SONG, 0, 1)};
}

struct RefreshCase {
    const char* name;
    std::vector<vell::VLMsg> messages; // none: the connection to the leader is lost
    int leader;                        // the leader's song afterwards, marked in the list
    int displayed;                     // the song shown afterwards
};

inline std::vector<RefreshCase> refreshCases()
{
    using namespace leadersync;
    return {
        {"add a song", {addSong("Echo")}, 1, 2},
        {"update the leader's song", {buildUpdateSong(1, songText("Bravo", "D", "D"))}, 1, 2},
        {"update the shown song", {buildUpdateSong(2, songText("Charlie", "E", "E"))}, 1, 2},
        {"remove a song before both", {action(ACTION_REMOVE_SONG, 0, 0)}, 0, 1},
        {"remove a song after both", {action(ACTION_REMOVE_SONG, 3, 0)}, 1, 2},
        {"move the leader's song to the end", {action(ACTION_MOVE_SONG, 1, 3)}, 3, 1},
        {"loading finished", {action(ACTION_LOADING_FINISHED, 0, 0)}, 1, 2},
        {"clear the set", {action(ACTION_CLEAR_SONGS, 0, 0)}, -1, -1},
        {"lose the connection", {}, 1, 2},
        // A song the list has no button for: the mark goes, none stays on the song before (the
        // followers follow the leader's selection, so they show none).
        {"the leader selects a song past the set", {action(ACTION_SELECT_SONG, 0, 9)}, -1, -1},
        {"the leader selects no song", {action(ACTION_SELECT_SONG, 0, -1)}, -1, -1},
    };
}

/* The list marks the song at index alone (none for -1). */
inline void expectMarkedAlone(const stanzaview::SongListWnd& list, int index)
{
    EXPECT_EQ(list.getSelectedSong(), index);
    for (int i = 0; i < list.getButtonCount(); ++i)
        EXPECT_EQ(list.getButton(i)->isSelected(), i == index) << "button " << i;
}

} // namespace followertest

#endif
