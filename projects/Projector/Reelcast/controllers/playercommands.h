/* The player's rules without a window: what each button sends to a Projector and how it
 * changes Reelcast's idea of the player, and which buttons are enabled in each state.
 *
 * Play states (Reelcast's own, not the Projector's numbers): -1 nothing opened yet, 0 stopped,
 * 1 playing, 2 paused, 3 winding (fast forward or reverse).
 *
 *   id  button        condition         sends (subcommand of the media command)   new state
 *   3   play          -                 state 0: volume, open path; then play (1) 1
 *   4   pause         state 1 or 3      state 3: play (1) first; pause (2)         2
 *   5   stop          state > 0         stop (3)                                   0
 *   6   reverse       state > 0         fast reverse (5)                           3
 *   7   previous      state > 0         previous (7)                               1
 *   8   next          state > 0         next (6)                                   1
 *   9   forward       state > 0         fast forward (4)                           3
 *   11  mute          volume > 0        the volume (0 while muted)                 muted flips
 *   12  volume down   volume > 0        muted: unmute; else volume - 1; the volume
 *   13  volume up     volume < 100      muted: unmute; else volume + 1; the volume
 *
 * Results count: the state follows only the calls that succeeded, so a failed call leaves
 * the state as the Projector last confirmed it (a pause whose play went through but whose
 * pause failed leaves "playing"). The open button (10) is split in two: stopForOpen before
 * the file dialog, chooseFile after it.
 *
 * Threads: any; a call uses only its arguments. */
#ifndef REELCAST_PLAYERCOMMANDS_H
#define REELCAST_PLAYERCOMMANDS_H

#include <vellrt/vlstring.h>

#include <array>

class Beamlink;

namespace reelcast {

enum ButtonId : int {
    ID_MINIMIZE = 1,
    ID_CLOSE = 2,
    ID_PLAY = 3,
    ID_PAUSE = 4,
    ID_STOP = 5,
    ID_REVERSE = 6,
    ID_PREVIOUS = 7,
    ID_NEXT = 8,
    ID_FORWARD = 9,
    ID_OPEN = 10,
    ID_MUTE = 11,
    ID_VOLUME_DOWN = 12,
    ID_VOLUME_UP = 13,
};
inline constexpr int kFirstPlayerButton = ID_PLAY;
inline constexpr int kLastPlayerButton = ID_VOLUME_UP;

enum PlayState : int { STATE_NOTHING_OPENED = -1, STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_PAUSED = 2, STATE_WINDING = 3 };

struct PlayerState {
    vell::VLString mediaPath;
    int playState = STATE_NOTHING_OPENED;
    int volume = 100;
    bool muted = false;

    // The volume the Projector is given: 0 while muted.
    int volumeSent() const noexcept { return muted ? 0 : volume; }
    bool operator==(const PlayerState&) const = default;
};

// Runs button id (3 to 13 but 10) against the Projector; returns the new state.
PlayerState runPlayerCommand(Beamlink& projector, const PlayerState& state, int id);
// The open button's first half: a running player is stopped. False when that stop failed
// (the dialog is then not shown).
bool stopForOpen(Beamlink& projector, PlayerState& state);
// The open button's second half: the chosen file becomes the media path, the state 0.
void chooseFile(PlayerState& state, const vell::VLString& path);

// Which player buttons are enabled (index id - 3) and whether mute shows selected; every
// player button is disabled without a record (state null).
struct ButtonStates {
    std::array<bool, kLastPlayerButton - kFirstPlayerButton + 1> enabled{};
    bool muteSelected = false;

    bool isEnabled(int id) const { return enabled[size_t(id - kFirstPlayerButton)]; }
};
ButtonStates buttonStatesFor(const PlayerState* state);

// The state line of the window: "Stopped", "Playing", "Paused", else "Ready".
vell::VLString playStateText(int playState);

} // namespace reelcast

#endif
