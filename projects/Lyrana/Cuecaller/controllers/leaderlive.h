/* LeaderLive: the leader's live control of the service: the control bar's commands, keys and
 * characters, stepping through songs and blocks, live and block mode, blackout, tempo,
 * transpose, capo, local transpose and editing the play sequence. It acts on the song set and
 * tells the followers through the broadcast.
 *
 * Threads: the window thread only. */
#ifndef CUECALLER_LEADERLIVE_H
#define CUECALLER_LEADERLIVE_H

#include <Cuecaller/controllers/leaderoptions.h>
#include <Cuecaller/controllers/leaderports.h>

#include <vellrt/vlthreadowner.h>

#include <utility>
#include <vector>

namespace cantica {
class SongSetEntry;
}

namespace cuecaller {

class LeaderBroadcast;
class LeaderSongSet;
struct LeaderSelection;

// Whether Shift was held with a key or character.
enum class ShiftKey : bool { released, held };

class LeaderLive {
public:
    // None is owned; all outlive the live control.
    LeaderLive(LeaderOptions options, LeaderSongSet& songs, LeaderBroadcast& broadcast, LeaderWindows& windows,
               LeaderDialogs& dialogs);
    LeaderLive(const LeaderLive&) = delete;
    LeaderLive& operator=(const LeaderLive&) = delete;

    // Start-up state: options read by the start-up decisions.
    void setModes(bool liveMode, bool blockMode);

    void onCommand(int id);
    void onKey(unsigned virtualKey, ShiftKey shift);
    void onChar(char32_t character, ShiftKey shift);
    void nextSong();
    void previousSong();
    void nextBlock();
    void previousBlock();
    void toggleLiveMode();
    void toggleBlockMode();
    void transposeSong(int semitones);
    void toggleEditSequence();
    void addSequenceBlock(int block);
    void blackoutOn();
    void blackoutOff();
    // A block clicked on the song window outside sequence editing.
    void clickBlock(int block);
    /* A tempo tapped on the beat window: nothing while the sequence is edited; otherwise ends
     * a blackout, then gives the current song that tempo and tells the followers. */
    void applyTappedTempo(int bpm);

    bool liveMode() const;
    bool blockMode() const { return m_blockMode; }
    bool blackout() const { return m_blackout; }
    bool editingSequence() const { return m_editingSequence; }

private:
    LeaderSelection& selection();
    void adjustCapo(int delta);
    void adjustLocalTranspose(int delta);
    void resetTempo();
    void chooseProfile();
    void selectSequenceBlock(int position);
    void updateSwitchButton(SwitchButton button);

    LeaderOptions m_options;
    LeaderSongSet& m_songs;
    LeaderBroadcast& m_broadcast;
    LeaderWindows& m_windows;
    LeaderDialogs& m_dialogs;

    bool m_blockMode = false;
    bool m_blackout = false;
    bool m_editingSequence = false;
    // The control bar's enabled states while the sequence is edited.
    std::vector<std::pair<int, bool>> m_savedControlStates;
    vell::VLThreadOwner m_owner; // the window thread that made it
};

} // namespace cuecaller

#endif
