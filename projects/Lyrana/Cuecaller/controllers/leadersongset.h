/* LeaderSongSet: the leader's song set and its selection: song set files (new, load, save),
 * the songs of the set, which song is selected and how it is shown (its settings and its play
 * sequence), the display profile and the changed flag. Each change the followers must see goes
 * out through the broadcast as it is made; in live mode a selection goes out as it is made,
 * otherwise only when sendSelection() is asked for.
 *
 * Threads: the window thread only. */
#ifndef CUECALLER_LEADERSONGSET_H
#define CUECALLER_LEADERSONGSET_H

#include <Cuecaller/controllers/leaderoptions.h>
#include <Cuecaller/controllers/leaderports.h>

#include <Cantica/songdbfileentry.h>
#include <Cantica/songset.h>

#include <vellrt/vlstring.h>
#include <vellrt/vlthreadowner.h>

#include <vector>

namespace cantica {
class SongDisplayProfile;
class SongDatabase;
}

namespace cuecaller {

class LeaderBroadcast;

// Whether a choice is stored in the options, to be taken up again at the next start.
enum class Remember : bool { no, yes };
// Whether replacing the set first asks to save a changed one (and the empty set is remembered).
enum class AskToSave : bool { no, yes };
// Where a save goes: the set's own file (asked for when it has none) or a file asked for.
enum class SaveTarget { currentFile, newFile };
// Whether choosing a profile gives every entry that profile's capo and local transpose.
enum class ProfileDefaults { keep, apply };

// The selected song and what is selected within it; live control steps through it.
struct LeaderSelection {
    int song = -1;
    // The last song selected, kept while nothing is: the next step starts there.
    int lastSong = -1;
    int block = -1;
    // Position in the play sequence, -1 before its first block.
    int sequencePosition = -1;
    // The play sequence as block indexes of the laid-out song, and as section ids.
    std::vector<int> sequence;
    vell::VLString sequenceText;
    // The leader's own copy of the song shown, with the entry's play sequence.
    cantica::SongRef currentSong;
    cantica::SongDisplaySettings settings;
};

class LeaderSongSet {
public:
    /* songDB is where created songs are imported. None is owned; all outlive the set. */
    LeaderSongSet(LeaderOptions options, cantica::SongDatabase& songDB, LeaderBroadcast& broadcast,
                  LeaderWindows& windows, LeaderDialogs& dialogs);
    LeaderSongSet(const LeaderSongSet&) = delete;
    LeaderSongSet& operator=(const LeaderSongSet&) = delete;

    // Song set files.
    void newSongSet(AskToSave ask);
    bool loadSongSet(const vell::VLString& path, Remember remember);
    bool querySaveSongSet();
    void openSongSetFile(const vell::VLString& path);
    void chooseSongSetFile();
    /* True when the set was written. The set's own file is written over only while it is the
     * one read or last saved here (or the version the operator chose to replace); otherwise the
     * operator is asked, again when it changes during the question. */
    bool saveSongSet(SaveTarget target);
    /* For a program that ends with no one to answer the save question: a modified set is
     * written as a song bundle (songs from files inside, database songs by reference) to
     * "Recovered <stamp>-0.songbundle" in folder (made when missing), or "-1", "-2" ... when
     * another copy took that name (a copy never replaces another), whose path is returned. The
     * set stays modified and its window as it was (a window that changes can end a program whose X
     * server went before the copy is named), as do the set's own file and the remembered set.
     * Empty when the set was not modified; status says why a write failed. */
    vell::VLString keepInRecoveryFile(const vell::VLString& folder, const vell::VLString& stamp, vl_status& status);

    // Songs of the set.
    void createSong();
    void addSongFromFile();
    void addSongFromDatabase();
    void editSong(int index);
    void deleteSong(int index);
    void moveSong(int from, int to);
    void selectSong(int index, Remember remember);
    void selectProfile(int index, ProfileDefaults defaults);
    // The profile's capo and local transpose for the entry's key.
    void applyProfileDefaults(cantica::SongSetEntry& entry) const;
    void setModified(bool modified);

    // Whether each selection goes to the followers as it is made.
    void setLiveMode(bool liveMode);
    bool liveMode() const { return m_liveMode; }
    // The selected song and the beat window's tempo, to the followers.
    void sendSelection();
    // The entry's song, appended to or replaced in the followers' set (an invalid index: nothing).
    void sendAddSong(int index);
    void sendUpdateSong(int index);

    // State.
    const cantica::SongSet& songSet() const { return m_set; }
    cantica::SongSet& songSet() { return m_set; }
    bool isValidIndex(int index) const { return index >= 0 && index < m_set.size(); }
    // The selected entry when it has a song, else null.
    cantica::SongSetEntry* currentEntry();
    const LeaderSelection& selection() const { return m_selection; }
    LeaderSelection& selection() { return m_selection; }
    const vell::VLString& songSetFile() const { return m_songSetFile; }
    const vell::VLString& songSetFolder() const { return m_songSetFolder; }
    int selectedSong() const { return m_selection.song; }
    int lastSelectedSong() const { return m_selection.lastSong; }
    int selectedBlock() const { return m_selection.block; }
    int sequencePosition() const { return m_selection.sequencePosition; }
    const std::vector<int>& sequence() const { return m_selection.sequence; }
    const vell::VLString& sequenceText() const { return m_selection.sequenceText; }
    const cantica::SongRef& currentSong() const { return m_selection.currentSong; }
    const cantica::SongDisplaySettings& displaySettings() const { return m_selection.settings; }
    cantica::SongDisplayProfile* profile() const { return m_profile; }
    bool isModified() const { return m_modified; }
    vell::VLString title() const;

private:
    // A song file read for the set is the entry's own; a database song stays the database's.
    enum class SongSource { file, database };
    void appendSong(const cantica::SongRef& song, SongSource source);
    void resetSelection();
    int songTempo(const cantica::SongSetEntry& entry) const;
    void adoptLoadedSet(cantica::SongSet& loaded, const vell::VLString& path, Remember remember);

    LeaderOptions m_options;
    cantica::SongDatabase& m_songDB;
    LeaderBroadcast& m_broadcast;
    LeaderWindows& m_windows;
    LeaderDialogs& m_dialogs;

    cantica::SongSet m_set;
    LeaderSelection m_selection;
    cantica::SongDisplayProfile* m_profile = nullptr;
    vell::VLString m_songSetFile;
    cantica::SongFileStamp m_fileStamp; // m_songSetFile as read or last written here
    vell::VLString m_songSetFolder;
    bool m_liveMode = true;
    bool m_modified = false;
    vell::VLThreadOwner m_owner; // the window thread that made the set
};

} // namespace cuecaller

#endif
