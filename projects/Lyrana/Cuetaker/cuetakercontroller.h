/* CuetakerController: the musicians' screen without its widgets. It applies the leader's
 * messages to the follower song set and to the view, carries out the commands of the control
 * bar and the song list, and the keys of one table by code (a key-down code and a character
 * with the same code do the same: Down and '(' are 40, Up and '&' 38, F9 and 'x' 120).
 *
 * Options, group "options/" + program name: "SelectedProfile" (default "Words"),
 * "ShowBlockHighlights" (1), "SelectionMode" (1: the shown song follows the leader).
 *
 * Window thread only. */
#ifndef CUETAKER_CUETAKERCONTROLLER_H
#define CUETAKER_CUETAKERCONTROLLER_H

#include <Cuetaker/cuetakerview.h>

#include <FollowerCore/followercontroller.h>
#include <FollowerCore/followersongset.h>
#include <FollowerCore/leaderchange.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

namespace util {
class VLAppConfig;
}

namespace cuetaker {

enum Command : int {
    kCmdCapoUp = 6,
    kCmdCapoDown = 7,
    kCmdTransUp = 8,
    kCmdTransDown = 9,
    kCmdUpdates = 10,
    kCmdSelectProfile = 16,
    kCmdClearText = 17,
    kCmdBlackout = 18,
    kCmdAppMessage = 29,
    kCmdSelectLeader = 31,
    kCmdFirstSong = 1000,
};

/* What a key code does. */
enum class KeyEffect {
    None,
    ClearSong,         // 27 Escape
    ShowLeaderSong,    // 32 space
    NextSong,          // 40 Down, '('
    PreviousSong,      // 38 Up, '&'
    SongByDigit,       // '1' .. '9'
    TransUp,           // '+', 'k'
    TransDown,         // '-', 'm'
    LocalUp,           // '.', '>' (only when the profile shows chords)
    LocalDown,         // ',', '<'
    CapoUp,            // ']'
    CapoDown,          // '['
    ToggleUpdates,     // 120 F9, 'x'
};
KeyEffect keyEffect(int code) noexcept;

/* The metronome for a song: the entry's tempo, else the song's "tempo" attribute; the beats
 * from "timesignature", 4 when that gives 0. bpm 0 means no beat. */
struct Beat {
    int bpm = 0;
    int beats = 0;
};
Beat songBeat(const cantica::Song& song, int entryTempo);

/* The status texts of the song list. */
vell::VLString waitingStatus();
/* "Connected to leader" with the followed leader's name, "Lost connection to leader" once a
 * connection that was up has gone; a leader without a place for this follower:
 * leadersync::noPlaceText. */
vell::VLString connectedStatus(const vell::VLString& leaderName);
vell::VLString lostStatus();

class CuetakerController : public followercore::FollowerController, private followercore::SongListFollower {
public:
    static constexpr int kMaxCapo = 13;
    static constexpr int kMaxLocalTranspose = 11;

    /* set, view and store outlive the controller. */
    CuetakerController(followercore::FollowerSongSet& set, CuetakerView& view, util::VLAppConfig& store,
                       const vell::VLString& optionsGroup);

    /* Reads the three options; returns the index of the stored profile among the screen
     * profiles (0 when it is not found). */
    int readOptions();

    void showSong(int index) override;
    void onCommand(int id);
    /* A key-down code of Up, Down or F1..F24, or a character. */
    void onKeyCode(int code);
    void onLeaderMessage(const vell::VLMsg& message);
    /* leaderName: the followed leader's display name for the status text. Down after a
     * connection that was up: the connection is lost; down otherwise (a leader that only ever
     * refused this follower went away): the follower waits for the leader again. */
    void onConnectionChanged(bool connected, const vell::VLString& leaderName = vell::VLString());
    /* The leader has no place for this follower (reason: leadersync::NoPlaceReason): the
     * status says so, and the set stays as it was. */
    void onLeaderRefused(int32_t reason);
    /* The known-leader list changed. */
    void leadersChanged(int count) { m_view.enableSelectLeader(count > 0); }

    bool followsLeader() const noexcept { return m_updateMode; }
    bool showsBlockHighlights() const noexcept override { return m_showBlockHighlights; }

private:
    // SongListFollower
    void takeTransposedSong(int index) override;
    void takeUpdatedSong(int index) override;
    void refreshSong() override { m_view.refreshSong(); }
    /* Makes the list's buttons afresh and marks the leader's song on them again. */
    void refreshSongList() override;
    void markLeaderSong(int index) override { m_view.selectSongInList(index); }
    void updateSongButton(int index) override { m_view.updateSongButton(index); }
    void highlightBlock(int block) override { m_view.highlightBlock(block); }
    bool followsLeaderSelection() const override { return m_updateMode; }

    void adjustCapo(int delta);
    void adjustLocalTranspose(int delta, bool needsChords);
    void toggleUpdates();
    void applyBeat(int index);

    CuetakerView& m_view;
    bool m_updateMode = true;
    bool m_showBlockHighlights = true;
    bool m_leaderConnected = false; // up since the last down
};

} // namespace cuetaker

#endif
