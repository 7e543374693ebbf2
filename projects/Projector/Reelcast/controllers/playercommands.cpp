// The player's command and enabling tables.
#include "playercommands.h"

#include <Beamlink/beamlink.h>

namespace reelcast {

namespace {

// One media subcommand; the state takes newState only when it went through.
bool send(Beamlink& projector, PlayerState& state, int32_t subcommand, int newState)
{
    // On failure the state is left untouched, which lets callers chain sends and keep the last
    // confirmed state.
    if (!projector.mediaCommand(subcommand, 0))
        return false;
    state.playState = newState;
    return true;
}

PlayerState changedVolume(Beamlink& projector, const PlayerState& state, int id)
{
    // While muted, a volume button only lifts the mute: at volume 40, volume up sends 40, and the
    // next press sends 41. The range is not checked here; runPlayerCommand admits only presses
    // that keep the volume within 0 to 100.
    PlayerState next = state;
    if (id == ID_MUTE)
        next.muted = !state.muted;
    else if (state.muted)
        next.muted = false;
    else
        next.volume += id == ID_VOLUME_UP ? 1 : -1;
    // The changed copy counts only if the Projector took the new volume; otherwise the old state
    // is returned whole.
    return projector.mediaSetVolume(next.volumeSent()) ? next : state;
}

} // namespace

PlayerState runPlayerCommand(Beamlink& projector, const PlayerState& state, int id)
{
    PlayerState next = state;
    // True for playing, paused and winding; false when stopped or when nothing was opened yet.
    const bool running = state.playState > STATE_STOPPED;
    switch (id) {
    case ID_PLAY:
        // From stopped, the volume is sent before the file is opened, and a failure of either ends
        // the command before play is sent. From paused, play alone is sent, so the file is not
        // opened again.
        if (state.playState == STATE_STOPPED
            && !(projector.mediaSetVolume(state.volumeSent()) && projector.mediaOpen(state.mediaPath)))
            return state;
        send(projector, next, beamcore::MEDIA_PLAY, STATE_PLAYING);
        break;
    case ID_PAUSE:
        if (state.playState != STATE_PLAYING && state.playState != STATE_WINDING)
            break;
        // Winding goes back to playing before the pause. This first send already sets next to
        // playing, so that is what remains if the pause then fails.
        if (state.playState > STATE_PLAYING && !send(projector, next, beamcore::MEDIA_PLAY, STATE_PLAYING))
            break;
        send(projector, next, beamcore::MEDIA_PAUSE, STATE_PAUSED);
        break;
    case ID_STOP:
        if (running)
            send(projector, next, beamcore::MEDIA_STOP, STATE_STOPPED);
        break;
    case ID_REVERSE:
        if (running)
            send(projector, next, beamcore::MEDIA_FAST_REVERSE, STATE_WINDING);
        break;
    case ID_PREVIOUS:
        // Previous and next leave the player playing even when it was paused.
        if (running)
            send(projector, next, beamcore::MEDIA_PREVIOUS, STATE_PLAYING);
        break;
    case ID_NEXT:
        if (running)
            send(projector, next, beamcore::MEDIA_NEXT, STATE_PLAYING);
        break;
    case ID_FORWARD:
        if (running)
            send(projector, next, beamcore::MEDIA_FAST_FORWARD, STATE_WINDING);
        break;
    case ID_MUTE:
    case ID_VOLUME_DOWN:
        // At volume 0 neither button sends anything, so the step down ends at 0.
        if (state.volume > 0)
            return changedVolume(projector, state, id);
        break;
    case ID_VOLUME_UP:
        if (state.volume < 100)
            return changedVolume(projector, state, id);
        break;
    // An id without a case here, such as ID_OPEN, sends nothing and returns the state unchanged.
    default:
        break;
    }
    return next;
}

bool stopForOpen(Beamlink& projector, PlayerState& state)
{
    // With nothing running there is nothing to stop, so this succeeds without a call to the
    // Projector.
    if (state.playState <= STATE_STOPPED)
        return true;
    return send(projector, state, beamcore::MEDIA_STOP, STATE_STOPPED);
}

void chooseFile(PlayerState& state, const vell::VLString& path)
{
    state.mediaPath = path;
    // Nothing is sent here. The stopped state makes the next ID_PLAY open the new path.
    state.playState = STATE_STOPPED;
}

ButtonStates buttonStatesFor(const PlayerState* state)
{
    // All buttons start disabled, which is already the answer for a null state.
    ButtonStates buttons;
    if (!state)
        return buttons;
    const int play = state->playState;
    // Ids map to indexes from ID_PLAY on: 3 goes to 0 and 13 to 10, the last of the 11 places.
    auto set = [&buttons](int id, bool on) { buttons.enabled[size_t(id - kFirstPlayerButton)] = on; };
    set(ID_OPEN, play < STATE_PLAYING);
    set(ID_PLAY, play != STATE_PLAYING);
    set(ID_PAUSE, play == STATE_PLAYING || play == STATE_WINDING);
    // The same condition as running in runPlayerCommand; the two must change together, or an
    // enabled button would do nothing.
    for (int id : {ID_STOP, ID_REVERSE, ID_PREVIOUS, ID_NEXT, ID_FORWARD})
        set(id, play > STATE_STOPPED);
    set(ID_MUTE, true);
    set(ID_VOLUME_DOWN, state->volume > 0);
    set(ID_VOLUME_UP, state->volume < 100);
    buttons.muteSelected = state->muted;
    return buttons;
}

vell::VLString playStateText(int playState)
{
    switch (playState) {
    case STATE_STOPPED: return vell::VLString("Stopped");
    case STATE_PLAYING: return vell::VLString("Playing");
    case STATE_PAUSED: return vell::VLString("Paused");
    // Covers winding as well as nothing opened yet.
    default: return vell::VLString("Ready");
    }
}

} // namespace reelcast
