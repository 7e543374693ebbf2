// The command ids of the leader's control bar, shared by the controls and the leader's parts.
#ifndef CUECALLER_LEADERCOMMANDS_H
#define CUECALLER_LEADERCOMMANDS_H

namespace cuecaller {

// Song button i sends kSongButtonBase + i.
enum LeaderCommand : int {
    CMD_NEW = 1, CMD_LOAD = 3, CMD_SAVE = 4, CMD_ADD_SONG_FROM_FILE = 5, CMD_CAPO_UP = 6,
    CMD_CAPO_DOWN = 7, CMD_TRANS_UP = 8, CMD_TRANS_DOWN = 9, CMD_UPDATES = 10, CMD_MODE = 13,
    CMD_SAVE_AS = 14, CMD_DELETE_SONG = 15, CMD_SELECT_PROFILE = 16, CMD_CLEAR_TEXT = 17,
    CMD_BLACKOUT = 18, CMD_EDIT_SONG = 21, CMD_EDIT_SEQUENCE = 22, CMD_ADD_SONG_FROM_DB = 23,
    CMD_CREATE_SONG = 26, CMD_RESET_TEMPO = 30, kSongButtonBase = 1000,
};

} // namespace cuecaller

#endif
