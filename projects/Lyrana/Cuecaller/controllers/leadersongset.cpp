// The leader's song set: new, load, save, the songs of the set, selection, profile choice and
// the changed flag, with the broadcasts that keep the followers in step.
#include <Cuecaller/controllers/leadersongset.h>

#include <Cuecaller/controllers/leaderbroadcast.h>
#include <Cuecaller/controllers/leadercommands.h>

#include <Cantica/cantica.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/unchangedfile.h>

#include <LeaderSync/leaderprotocol.h>

#include <Basalt/vl_status.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlstringarray.h>

#include <filesystem>
#include <system_error>

using vell::VLString;
using namespace leadersync;

namespace cuecaller {

namespace {

// An empty path, which the file dialogs give on cancel, is refused before the file system is
// asked. With the error code passed in, a failed lookup gives false instead of an exception, and
// so does a folder.
bool isExistingFile(const VLString& path)
{
    std::error_code error;
    return !path.isEmpty() && std::filesystem::is_regular_file(path.toUtf8(), error);
}

// "sets/easter.txt" gives "sets"; a bare file name gives an empty folder.
VLString folderOf(const VLString& path)
{
    return VLString(std::filesystem::path(path.toUtf8()).parent_path().string());
}

// Gives the entry another song and keeps everything else it holds.
void replaceSong(cantica::SongSetEntry& entry, cantica::SongRef song)
{
    // Taken before set, because the lines below need the old values after the entry has its new
    // song.
    const cantica::SongSetEntry kept = entry;
    entry.set(std::move(song), kept.owns() ? cantica::SongOwnership::owned : cantica::SongOwnership::shared,
              kept.dbflag() ? cantica::SongOrigin::database : cantica::SongOrigin::file);
    // This call takes a step, not a target, so the difference is passed: with 3 kept and 1 on the
    // entry after set, the step is 2.
    entry.transpose(kept.transpose() - entry.transpose());
    entry.setCapo(kept.capo());
    entry.setLocalTranspose(kept.localTranspose());
    entry.tempo(kept.tempo());
    entry.sequence(kept.sequence());
}

} // namespace

LeaderSongSet::LeaderSongSet(LeaderOptions options, cantica::SongDatabase& songDB, LeaderBroadcast& broadcast,
                             LeaderWindows& windows, LeaderDialogs& dialogs)
    : m_options(options), m_songDB(songDB), m_broadcast(broadcast), m_windows(windows), m_dialogs(dialogs)
{
}

// Records the switch and sends nothing itself. The next selectSong reads it to decide whether the
// followers are told.
void LeaderSongSet::setLiveMode(bool liveMode)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_liveMode = liveMode;
}

// Both tests are needed: an entry may be selected although it holds no song, and then the result
// is null. The pointer leads into m_set, so it must not be held across a change of the set.
cantica::SongSetEntry* LeaderSongSet::currentEntry()
{
    if (!m_selection.currentSong || !isValidIndex(m_selection.song))
        return nullptr;
    return &m_set.entry(m_selection.song);
}

// Clears positions only. The current song, its settings and the sequence text stay until
// selectSong renews them, so callers here follow with selectSong. It also forgets lastSong, which
// selectSong(-1) keeps.
void LeaderSongSet::resetSelection()
{
    m_selection.song = m_selection.lastSong = m_selection.block = m_selection.sequencePosition = -1;
    m_selection.sequence.clear();
}

// The message carries no index, unlike sendUpdateSong, so songs have to be sent in set order for
// later messages that name a position to fit.
void LeaderSongSet::sendAddSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (isValidIndex(index))
        m_broadcast.sendAddSong(m_set.entry(index));
}

void LeaderSongSet::sendUpdateSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (isValidIndex(index))
        m_broadcast.sendUpdateSong(index, m_set.entry(index));
}

// ---- song set files ------------------------------------------------------------------------

bool LeaderSongSet::querySaveSongSet()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // True means that the caller may drop the set: it was unchanged, was written, or the user
    // declined to save. Cancel and a failed save both give false.
    if (!m_modified)
        return true;
    const VLString question = cantica::theBaseApp.loadString("prompts", kSongSetNotSavedKey, VLString());
    switch (m_dialogs.askSave(question)) {
    case SaveAnswer::Yes:
        // Only a set that was written may be let go.
        return saveSongSet(SaveTarget::currentFile);
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

// The argument also separates a user's request from an inner step. With yes the user may refuse
// and the stored options are renewed; with no, as loadSongSet calls it, the question is already
// settled and the options stay as they are.
void LeaderSongSet::newSongSet(AskToSave ask)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (ask == AskToSave::yes && !querySaveSongSet())
        return;
    m_set.clear();
    m_windows.refreshSongList();
    resetSelection();
    // Comes before the clear message, so in live mode the followers are told that nothing is
    // selected before their songs go.
    selectSong(-1, ask == AskToSave::yes ? Remember::yes : Remember::no);
    m_broadcast.sendLeaderMessage(ACTION_CLEAR_SONGS, 0, 0);
    // Path and stamp are dropped together: a later save then finds no path and asks for a name.
    // Both precede setModified, which builds the title from the path.
    m_songSetFile = VLString();
    m_fileStamp = cantica::SongFileStamp();
    setModified(false);
    if (ask == AskToSave::yes)
        m_options.set(kOptionSelectedSongSet, VLString());
}

bool LeaderSongSet::loadSongSet(const VLString& path, Remember remember)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Read first: a set that cannot be read leaves the current one as it is, and its path is
    // neither adopted nor stored, so no later Save overwrites the file with a partial set.
    // Taken before the reading: a file changed while it is read is no longer the one read.
    const cantica::SongFileStamp stamp = cantica::SongFileStamp::of(path);
    cantica::SongSet loaded;
    const vl_status status = loaded.loadFromFile(path);
    if (status != 0) {
        m_dialogs.showError(VLString::format("The song set \"%s\" could not be read: %s.", path.toUtf8().c_str(),
                                             vl_status_getText(status)));
        return false;
    }
    // Asked after the read, so an unreadable file costs the user no question. A refusal here still
    // finds the current set untouched, since the new one is in a local.
    if (remember == Remember::yes && m_modified && !querySaveSongSet())
        return false;
    newSongSet(AskToSave::no);
    adoptLoadedSet(loaded, path, remember);
    // adoptLoadedSet leaves the path empty when songs were left out; the blank stamp from
    // newSongSet then stays.
    if (!m_songSetFile.isEmpty())
        m_fileStamp = stamp;
    return true;
}

// Expects newSongSet to have run just before: the songs are sent as additions, so the followers'
// list has to be empty or the positions in the later messages would not fit.
void LeaderSongSet::adoptLoadedSet(cantica::SongSet& loaded, const VLString& path, Remember remember)
{
    const bool complete = loaded.leftOut().size() == 0;
    m_set = loaded;
    m_windows.refreshSongList();
    m_broadcast.sendLeaderMessage(ACTION_LOADING_BEGINS, 0, 0);
    for (int i = 0; i < m_set.size(); ++i) {
        sendAddSong(i);
        m_broadcast.sendLeaderMessage(ACTION_TRANSPOSE_SONG, i, m_set.entry(i).transpose());
    }
    // Followers that are already connected learn the tempos as a later joiner does.
    for (int i = 0; i < m_set.size(); ++i) {
        if (m_set.entry(i).tempo() != 0)
            m_broadcast.sendLeaderMessage(ACTION_SONG_TEMPO, i, m_set.entry(i).tempo());
    }
    m_broadcast.sendLeaderMessage(ACTION_LOADING_FINISHED, 0, 0);
    if (complete) {
        m_songSetFile = path;
        m_songSetFolder = folderOf(path);
    } else {
        // Songs were left out: saving over the file would lose them, so the set is a new one.
        m_songSetFile = VLString();
        m_songSetFolder = folderOf(path);
        m_dialogs.showError(VLString::format("Some songs of \"%s\" could not be read:\n",
                                             path.toUtf8().c_str())
                            + loaded.leftOut().join(VLString("\n")));
    }
    // An incomplete set starts out as changed, which enables Save and makes leaving it raise the
    // question.
    setModified(!complete);
    resetSelection();
    // For an empty set 0 is not a valid index, so selectSong ends with nothing selected.
    selectSong(0, remember);
    if (remember == Remember::yes && complete) {
        m_options.set(kOptionSelectedSongSet, path);
        m_options.set(kOptionSongSetFolder, m_songSetFolder);
    }
}

void LeaderSongSet::chooseSongSetFile()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!querySaveSongSet())
        return;
    // Cancel returns an empty path, which isExistingFile turns down, so the current set stays.
    const VLString path = m_dialogs.chooseSongSetToOpen(m_songSetFolder);
    if (isExistingFile(path))
        loadSongSet(path, Remember::yes);
}

void LeaderSongSet::openSongSetFile(const VLString& path)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (querySaveSongSet() && isExistingFile(path))
        loadSongSet(path, Remember::yes);
}

// Returns true only once the file is written, which querySaveSongSet relies on. A name chosen in
// the dialog skips the stamp check, because that check concerns the file the set was read from or
// last saved to.
bool LeaderSongSet::saveSongSet(SaveTarget target)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    VLString path = m_songSetFile;
    if (path.isEmpty() || target == SaveTarget::newFile) {
        path = m_dialogs.chooseSongSetToSave(m_songSetFolder);
        if (path.isEmpty())
            return false;
    } else {
        // Checked at the write, and again after the question: another program (a leader on
        // another computer) may have saved the set since it was read or saved here.
        for (cantica::SongFileStamp now = cantica::SongFileStamp::of(path); !cantica::isSameFile(m_fileStamp, now);
             now = cantica::SongFileStamp::of(path)) {
            switch (m_dialogs.askReplaceChangedFile(path)) {
            case SaveAnswer::Yes:
                // The version just accepted becomes the expected one, and the loop then looks
                // again. If the question was about version B and the file is still B, the save
                // goes on; if it has become C meanwhile, the user is asked anew.
                m_fileStamp = now;
                break;
            case SaveAnswer::No:
                // With newFile the call takes the dialog branch above and cannot reach this
                // question again, so the recursion is one level deep.
                return saveSongSet(SaveTarget::newFile);
            case SaveAnswer::Cancel:
                return false;
            }
        }
    }
    // A bundle carries the set's own songs inside; with another ending they are stored by file
    // name, so that set needs those files to stay in place.
    const bool bundle = path.endsWith(VLString(".songbundle"), false);
    const vl_status status =
        m_set.saveToFile(path, bundle ? cantica::OwnSongs::embedded : cantica::OwnSongs::byFilename);
    // On failure the path, the changed flag and the options are left alone, so the set still
    // counts as unsaved.
    if (status != 0) {
        m_dialogs.showError(VLString::format("The song set could not be written to \"%s\": %s.",
                                             path.toUtf8().c_str(), vl_status_getText(status)));
        return false;
    }
    m_songSetFile = path;
    // Taken after the write, so the next save does not mistake this one for another program's
    // change.
    m_fileStamp = cantica::SongFileStamp::of(path);
    m_songSetFolder = folderOf(path);
    setModified(false);
    m_options.set(kOptionSelectedSongSet, path);
    m_options.set(kOptionSongSetFolder, m_songSetFolder);
    return true;
}

// Has three outcomes: an unchanged set gives an empty path with success, a written copy gives its
// path, and a failure gives the first name tried, with the reason in status. The set keeps its own
// path and its changed flag, so the copy does not count as a save.
VLString LeaderSongSet::keepInRecoveryFile(const VLString& folder, const VLString& stamp, vl_status& status)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    status = VL_STATUS_SUCCESS;
    if (!m_modified)
        return VLString();
    const VLString baseName = vell::VLFilename::makeSafeFileName(VLString("Recovered ") + stamp);
    // With the stamp "x", attempt 0 gives "Recovered x-0.songbundle" and attempt 1 ends in
    // "-1.songbundle".
    const auto nameFor = [&](int attempt) {
        return vell::VLFilename::concatPaths(folder, baseName + VLString::format("-%d.songbundle", attempt));
    };
    status = vell::VLFolder::create(folder);
    // Each copy takes a name no other copy has, of this program or of another that ends in the
    // same second. Songs from files inside: the file does not depend on them staying where
    // they are.
    vell::VLTextFile file;
    // Skipped when the folder could not be created, so that the first error is the one reported.
    if (status == VL_STATUS_SUCCESS)
        status = file.openNew(nameFor(0), vell::VLTextFile::ModeWriteText);
    if (status != VL_STATUS_SUCCESS)
        return nameFor(0);
    file.write(m_set.toText(cantica::OwnSongs::embedded, nameFor(0)));
    VLString chosen;
    status = file.closeAsNew(nameFor, chosen);
    return status == VL_STATUS_SUCCESS ? chosen : nameFor(0);
}

// ---- songs of the set ----------------------------------------------------------------------

void LeaderSongSet::applyProfileDefaults(cantica::SongSetEntry& entry) const
{
    if (!m_profile || !entry.song())
        return;
    // The key is asked for with the entry's transposition, so a transposed song gets the capo and
    // local transpose of the key it is now in. Without a profile or a song the entry keeps its
    // values.
    const int key = entry.song()->info().keyNumber(entry.transpose(), true);
    entry.setCapo(m_profile->defaultCapoPosition(key));
    entry.setLocalTranspose(m_profile->defaultLocalTranspose(key));
}

void LeaderSongSet::appendSong(const cantica::SongRef& song, SongSource source)
{
    cantica::SongSetEntry& entry = source == SongSource::file
        ? m_set.add(song, cantica::SongOwnership::owned, cantica::SongOrigin::file)
        : m_set.add(song, cantica::SongOwnership::shared, cantica::SongOrigin::database);
    // Before the sending, so that the entry goes out with its defaults already in place.
    applyProfileDefaults(entry);
    sendAddSong(m_set.size() - 1);
    m_windows.refreshSongList();
    setModified(true);
}

void LeaderSongSet::addSongFromFile()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const cantica::SongRef song = m_dialogs.loadSongFile(m_options.get(kOptionSongFolder, VLString()));
    if (!song)
        return;
    // The folder is remembered only when a song was loaded; a cancelled dialog leaves the old one.
    m_options.set(kOptionSongFolder, folderOf(song->filename()));
    appendSong(song, SongSource::file);
}

void LeaderSongSet::addSongFromDatabase()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const cantica::SongRef song = m_dialogs.pickDatabaseSong();
    if (song)
        appendSong(song, SongSource::database);
}

void LeaderSongSet::createSong()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // The editor works on a file of its own in the database's New Songs folder, which is taken
    // in (or removed) once the editor has ended; a song the editor saves after this program has
    // ended is taken in by the next open of the database.
    const VLString path = m_songDB.makeNewSongFile();
    if (path.isEmpty())
        return;
    const bool saved = m_dialogs.editSongFile(path);
    // The program is ending while the editor has the song open: the file is the editor's.
    if (cantica::SongDatabase::isNewSongOpenInEditor(path))
        return;
    cantica::SongDBFileEntry* entry = saved ? m_songDB.takeInNewSong(path, cantica::IndexWrite::now) : nullptr;
    if (!saved)
        vell::VLFile::remove(path);
    // Covers both an editor that saved nothing and a new song that could not be taken in.
    if (!entry)
        return;
    const cantica::SongRef song = entry->song();
    if (song)
        appendSong(song, SongSource::database);
}

void LeaderSongSet::editSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValidIndex(index) || !m_set.entry(index).song())
        return;
    cantica::SongSetEntry& entry = m_set.entry(index);
    const VLString path = entry.song()->filename();
    // A song without a file name has nothing for the editor to open and goes straight to the
    // update message.
    if (!path.isEmpty() && m_dialogs.editSongFile(path)) {
        // Read into a fresh song, so a failed read leaves the entry with the song it had.
        cantica::Song reread;
        if (reread.loadFromFile(path) == 0) {
            replaceSong(entry, cantica::SongRef(std::move(reread)));
            // Only this caption changes; rebuilding the list would drop the selection.
            m_windows.updateSongButton(index);
            if (index == m_selection.song) {
                // The selection holds a reference of its own, so it has to be pointed at the new
                // song or the window would go on showing the old text.
                m_selection.currentSong = entry.song();
                m_windows.showSong(m_selection.currentSong, m_selection.settings);
            }
        }
    }
    sendUpdateSong(index);
}

void LeaderSongSet::deleteSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValidIndex(index))
        return;
    // Deselected while the index still names this entry. lastSong is cleared by hand because
    // selectSong(-1) leaves it alone.
    if (index == m_selection.song) {
        m_selection.lastSong = -1;
        selectSong(-1, Remember::yes);
    }
    m_set.remove(index);
    // The selection names entries, not positions: it moves with its entry.
    if (m_selection.song > index)
        --m_selection.song;
    if (m_selection.lastSong > index)
        --m_selection.lastSong;
    else if (m_selection.lastSong == index)
        m_selection.lastSong = -1;
    m_broadcast.sendLeaderMessage(ACTION_REMOVE_SONG, index, index);
    m_windows.refreshSongList();
    // Rebuilding the list drops the marked button, so it is marked again at its new position.
    m_windows.selectSongButton(m_selection.song);
    setModified(true);
}

void LeaderSongSet::moveSong(int from, int to)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValidIndex(from) || !isValidIndex(to))
        return;
    // Compared before the move, while the selection still holds the old position.
    const bool movedSelected = from == m_selection.song;
    m_set.move(from, to);
    setModified(true);
    m_broadcast.sendLeaderMessage(ACTION_MOVE_SONG, from, to);
    m_windows.refreshSongList();
    // -1 stands for no song and is kept as it is, since only a real position can be shifted.
    m_selection.lastSong = m_selection.lastSong < 0 ? -1 : positionAfterMove(m_selection.lastSong, from, to);
    // The moved song is selected afresh, which also stores its new position. This follows the move
    // message, so in live mode the followers read the index in the new order.
    if (movedSelected) {
        selectSong(to, Remember::yes);
    } else if (m_selection.song >= 0) {
        // The selected entry keeps being selected where it went; followers moved it too.
        m_selection.song = positionAfterMove(m_selection.song, from, to);
        m_windows.selectSongButton(m_selection.song);
    }
}

// A tempo of 0 on the entry means that it sets none, and the song's own attribute is used: entry 0
// with attribute "96" gives 96, entry 120 gives 120. Without a song the result is the entry's
// value.
int LeaderSongSet::songTempo(const cantica::SongSetEntry& entry) const
{
    if (entry.tempo() != 0 || !entry.song())
        return entry.tempo();
    return entry.song()->info().getAttribute("tempo").toInt();
}

// An index outside the set means no selection and is turned into -1. The order matters: the beat
// window and the song window are set first, because the sequence lookup and sendSelection read
// back from them.
void LeaderSongSet::selectSong(int index, Remember remember)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_selection.currentSong.reset();
    int tempo = 0;
    m_selection.block = m_selection.sequencePosition = -1;
    m_selection.sequence.clear();
    if (isValidIndex(index)) {
        m_selection.song = index;
        cantica::SongSetEntry& entry = m_set.entry(index);
        m_selection.currentSong = entry.song();
        m_selection.settings.transpose(entry.transpose());
        m_selection.settings.capoPosition(entry.capo());
        m_selection.settings.localTranspose(entry.localTranspose());
        m_selection.settings.tempo(entry.tempo());
        m_selection.sequenceText = entry.sequence();
        int beats = 0;
        if (m_selection.currentSong) {
            // The song window shows the leader's own copy with the play sequence of the entry;
            // the song that the set and the database share is left as it is.
            if (m_selection.sequenceText.isEmpty()) {
                // The song is edited only if its sequence differs, so one that already fits is
                // left untouched.
                if (!m_selection.currentSong->localSequence().isEmpty())
                    m_selection.currentSong.edit().setLocalSequence(VLString());
                // The entry has no sequence text of its own, so the one it works out is used for
                // the lookup below. If that is empty too, the sequence stays empty.
                m_selection.sequenceText = entry.getSequence();
            } else if (m_selection.currentSong->localSequence() != m_selection.sequenceText) {
                m_selection.currentSong.edit().setLocalSequence(m_selection.sequenceText);
            }
            tempo = songTempo(entry);
            beats = m_selection.currentSong->info().getAttribute("timesignature").toInt();
            // A song without a usable time signature counts four beats to the bar; with no song at
            // all beats stays 0.
            if (beats == 0)
                beats = 4;
        }
        m_windows.setTimeSignature(tempo, beats);
        // Set only for a real selection, so after a deselection it still names the song that was
        // selected last.
        m_selection.lastSong = index;
    } else {
        m_selection.song = -1;
        m_selection.settings.transpose(0);
        m_selection.settings.capoPosition(0);
        m_selection.settings.localTranspose(0);
        m_selection.settings.tempo(0);
        m_selection.sequenceText = VLString();
        m_windows.setTimeSignature(0, 0);
    }
    // Must come before the lookup below, which searches the blocks as this call laid them out.
    m_windows.showSong(m_selection.currentSong, m_selection.settings);
    if (m_selection.currentSong && !m_selection.sequenceText.isEmpty()) {
        const vell::VLStringArray ids = m_selection.sequenceText.split(VLString(","), false);
        // Turns section ids into block indices and drops ids that are not laid out. If "v1, c, x"
        // has v1 at block 0, c at block 1 and no x, the sequence is 0, 1, so positions in it count
        // the found blocks, not the ids in the text.
        for (int i = 0; i < ids.size(); ++i) {
            const int block = m_windows.findBlockIndexById(ids[i].trimmed());
            if (block >= 0)
                m_selection.sequence.push_back(block);
        }
    }
    m_windows.selectSongButton(m_selection.song);
    if (m_liveMode)
        sendSelection();
    if (remember == Remember::yes)
        m_options.set(kOptionSelectedSong, m_selection.song);
    // Depends on the song, not the index: a selected entry that holds no song leaves these
    // commands disabled too.
    const bool current = static_cast<bool>(m_selection.currentSong);
    for (int id : {CMD_DELETE_SONG, CMD_CLEAR_TEXT, CMD_CAPO_UP, CMD_CAPO_DOWN, CMD_TRANS_UP, CMD_TRANS_DOWN,
                   CMD_EDIT_SONG, CMD_EDIT_SEQUENCE})
        m_windows.enableControl(id, current);
}

// The tempo comes from the beat window, so followers get the one the leader sees; selectSong
// therefore sets that window first. With nothing selected the messages carry -1 and tempo 0.
void LeaderSongSet::sendSelection()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    int tempo = 0;
    if (isValidIndex(m_selection.song))
        tempo = m_selection.currentSong ? m_windows.beatTempo() : 0;
    m_broadcast.sendLeaderMessage(ACTION_SELECT_SONG, m_selection.song, m_selection.song);
    m_broadcast.sendLeaderMessage(ACTION_SONG_TEMPO, m_selection.song, tempo);
}

void LeaderSongSet::selectProfile(int index, ProfileDefaults defaults)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongDisplayProfile* profile = cantica::SongDisplayProfile::getProfile(index);
    // An index without a profile changes nothing, neither the view nor the stored option.
    if (!profile)
        return;
    m_profile = profile;
    if (defaults == ProfileDefaults::apply) {
        for (int i = 0; i < m_set.size(); ++i)
            applyProfileDefaults(m_set.entry(i));
        // The selection's settings are copies of the entry's values, so they are renewed before
        // the song is shown again.
        if (cantica::SongSetEntry* entry = currentEntry()) {
            m_selection.settings.transpose(entry->transpose());
            m_selection.settings.capoPosition(entry->capo());
            m_selection.settings.localTranspose(entry->localTranspose());
        }
    }
    m_windows.setProfileName(m_profile->name());
    m_windows.showSong(m_selection.currentSong, m_selection.settings);
    // Stored by name, not by index, so the choice does not hang on the order of the profiles.
    m_options.set(kOptionSelectedProfile, m_profile->name());
}

// For a program named "Lead" and a changed set in "sets/easter.txt" this gives "Lead -
// easter.txt*". A set without a file shows as "New Song Set".
VLString LeaderSongSet::title() const
{
    VLString name("New Song Set");
    if (!m_songSetFile.isEmpty())
        name = VLString(std::filesystem::path(m_songSetFile.toUtf8()).filename().string());
    return m_options.programName() + VLString(" - ") + name + VLString(m_modified ? "*" : "");
}

// Callers that change the path do so first, since the title built here reads it. The title is
// renewed even if the flag stays the same, because the file name may have changed.
void LeaderSongSet::setModified(bool modified)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_modified = modified;
    m_windows.setTitle(title());
    m_windows.enableControl(CMD_SAVE, modified);
}

} // namespace cuecaller
