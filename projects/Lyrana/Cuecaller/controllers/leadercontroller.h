/* LeaderController: the leader's state (song set, selection, modes) and every operation on it:
 * song set files, the songs of the set, selection, profile choice (leadersongset.cpp) and the
 * commands, keys and live control of the service (leaderlive.cpp). Every change the followers
 * must see is broadcast through the follower server at the moment it is made, in order.
 *
 * The sync snapshot is what the followers were last told, not the leader's private state: the
 * song texts as last sent, the transposes and tempos sent, and in manual mode the selection
 * sent with Enter.
 *
 * Threads: the window thread only; snapshot() is called there by the follower server. */
#ifndef CUECALLER_LEADERCONTROLLER_H
#define CUECALLER_LEADERCONTROLLER_H

#include <Cuecaller/controllers/leaderports.h>

#include <Cantica/songset.h>

#include <LeaderSync/syncsnapshot.h>

#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace util {
class VLAppConfig;
}
namespace leadersync {
class FollowerManager;
}
namespace cantica {
class SongDisplayProfile;
class SongDatabase;
}

namespace cuecaller {

// Command ids of the control bar; song button i sends kSongButtonBase + i.
enum LeaderCommand : int {
    CMD_NEW = 1, CMD_LOAD = 3, CMD_SAVE = 4, CMD_ADD_SONG_FROM_FILE = 5, CMD_CAPO_UP = 6,
    CMD_CAPO_DOWN = 7, CMD_TRANS_UP = 8, CMD_TRANS_DOWN = 9, CMD_UPDATES = 10, CMD_MODE = 13,
    CMD_SAVE_AS = 14, CMD_DELETE_SONG = 15, CMD_SELECT_PROFILE = 16, CMD_CLEAR_TEXT = 17,
    CMD_BLACKOUT = 18, CMD_EDIT_SONG = 21, CMD_EDIT_SEQUENCE = 22, CMD_ADD_SONG_FROM_DB = 23,
    CMD_CREATE_SONG = 26, CMD_RESET_TEMPO = 30, kSongButtonBase = 1000,
};

// Option names of group "options/" + the program name.
inline constexpr const char* kOptionSelectedProfile = "SelectedProfile";
inline constexpr const char* kOptionLiveMode = "LiveMode";
inline constexpr const char* kOptionBlockMode = "BlockMode";
inline constexpr const char* kOptionSelectedSongSet = "SelectedSongSet";
inline constexpr const char* kOptionSelectedSong = "SelectedSong";
inline constexpr const char* kOptionSongSetFolder = "SongSetFolder";
inline constexpr const char* kOptionSongFolder = "SongFolder";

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

class LeaderController {
public:
    /* config holds the options (group "options/" + its program name); songDB is where
     * created songs are imported. None is owned; all outlive the controller. */
    LeaderController(util::VLAppConfig& config, cantica::SongDatabase& songDB, LeaderWindows& windows,
                     LeaderDialogs& dialogs);
    LeaderController(const LeaderController&) = delete;
    LeaderController& operator=(const LeaderController&) = delete;

    // Broadcasts go to server from now on (null: nowhere).
    void setFollowerServer(leadersync::FollowerManager* server) { m_server = server; }
    // What a joining follower is brought up to date with.
    leadersync::SyncSnapshotPtr snapshot() const;

    // Start-up state: options read by the start-up decisions.
    void setModes(bool liveMode, bool blockMode);

    // Song set files.
    void newSongSet(bool ask);
    bool loadSongSet(const vell::VLString& path, bool remember);
    bool querySaveSongSet();
    void openSongSetFile(const vell::VLString& path);
    void chooseSongSetFile();
    // True when the set was written.
    bool saveSongSet(bool saveAs);

    // Songs of the set.
    void createSong();
    void addSongFromFile();
    void addSongFromDatabase();
    void editSong(int index);
    void deleteSong(int index);
    void moveSong(int from, int to);
    void selectSong(int index, bool remember);
    void selectProfile(int index, bool applyDefaults);
    void setModified(bool modified);

    // Commands, keys and live control.
    void onCommand(int id);
    void onKey(unsigned virtualKey, bool shift);
    void onChar(char32_t character, bool shift);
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

    // The writers of the protocol.
    void sendLeaderMessage(int32_t action, int32_t index, int32_t value);
    void sendAddSong(int index);
    void sendUpdateSong(int index);

    // State.
    const cantica::SongSet& songSet() const { return m_set; }
    cantica::SongSet& songSet() { return m_set; }
    const vell::VLString& songSetFile() const { return m_songSetFile; }
    const vell::VLString& songSetFolder() const { return m_songSetFolder; }
    int selectedSong() const { return m_selectedSong; }
    int lastSelectedSong() const { return m_lastSelectedSong; }
    int selectedBlock() const { return m_selectedBlock; }
    int sequencePosition() const { return m_sequencePosition; }
    const std::vector<int>& sequence() const { return m_sequence; }
    const vell::VLString& sequenceText() const { return m_sequenceText; }
    const cantica::SongRef& currentSong() const { return m_currentSong; }
    const cantica::SongDisplaySettings& displaySettings() const { return m_settings; }
    cantica::SongDisplayProfile* profile() const { return m_profile; }
    bool liveMode() const { return m_liveMode; }
    bool blockMode() const { return m_blockMode; }
    bool blackout() const { return m_blackout; }
    bool editingSequence() const { return m_editingSequence; }
    bool isModified() const { return m_modified; }
    vell::VLString title() const;

private:
    vell::VLString option(const char* name, const vell::VLString& fallback) const;
    int32_t option(const char* name, int32_t fallback) const;
    void setOption(const char* name, const vell::VLString& value);
    void setOption(const char* name, int32_t value);

    bool validIndex(int index) const { return index >= 0 && index < m_set.size(); }
    cantica::SongSetEntry* currentEntry();
    void appendSong(const cantica::SongRef& song, bool owns, bool fromDatabase);
    void applyProfileDefaults(cantica::SongSetEntry& entry) const;
    void resetSelection();
    void showCurrentSong();
    int songTempo(const cantica::SongSetEntry& entry) const;
    void adjustCapo(int delta);
    void adjustLocalTranspose(int delta);
    void resetTempo();
    void sendSelection();
    void selectSequenceBlock(int position);
    void updateSwitchButton(SwitchButton button);
    void broadcast(const vell::VLMsg& message);
    std::shared_ptr<const vell::VLString> songTextOf(int index) const;
    void adoptLoadedSet(cantica::SongSet& loaded, const vell::VLString& path, bool remember);

    util::VLAppConfig& m_config;
    cantica::SongDatabase& m_songDB;
    LeaderWindows& m_windows;
    LeaderDialogs& m_dialogs;
    leadersync::FollowerManager* m_server = nullptr;

    cantica::SongSet m_set;
    cantica::SongRef m_currentSong;
    cantica::SongDisplayProfile* m_profile = nullptr;
    cantica::SongDisplaySettings m_settings;
    vell::VLString m_songSetFile;
    vell::VLString m_songSetFolder;
    int m_selectedSong = -1;
    int m_lastSelectedSong = -1;
    int m_selectedBlock = -1;
    int m_sequencePosition = -1;
    std::vector<int> m_sequence;
    vell::VLString m_sequenceText;
    bool m_liveMode = true;
    bool m_modified = false;
    bool m_blockMode = false;
    bool m_blackout = false;
    bool m_editingSequence = false;
    std::vector<std::pair<int, bool>> m_savedControlStates;

    // What the followers were told; the snapshot is made of it.
    leadersync::SyncSnapshot m_told;
    vell::VLThreadOwner m_owner; // the window thread that made the controller
};

} // namespace cuecaller

#endif
