// The leader's live control: the command dispatcher, keys and characters, stepping through
// songs and blocks, modes, blackout, tempo, transpose, capo, local transpose and sequence
// editing; and the protocol writers with the record of what the followers were told.
#include <Cuecaller/controllers/leadercontroller.h>

#include <Cantica/cantica.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songsection.h>

#include <LeaderSync/followermanager.h>
#include <LeaderSync/leaderprotocol.h>

#include <desktop/wintypes.h>

#include <utility>

using vell::VLString;
using namespace leadersync;

namespace cuecaller {

// ---- commands ------------------------------------------------------------------------------

void LeaderController::onCommand(int id)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence && id != CMD_EDIT_SEQUENCE)
        return;
    if (m_blackout && id != CMD_BLACKOUT)
        blackoutOff();
    if (id >= kSongButtonBase) {
        selectSong(id - kSongButtonBase, true);
        return;
    }
    switch (id) {
    case CMD_NEW: newSongSet(true); break;
    case CMD_LOAD: chooseSongSetFile(); break;
    case CMD_SAVE: saveSongSet(false); break;
    case CMD_ADD_SONG_FROM_FILE: addSongFromFile(); break;
    case CMD_CAPO_UP: adjustCapo(1); break;
    case CMD_CAPO_DOWN: adjustCapo(-1); break;
    case CMD_TRANS_UP: transposeSong(1); break;
    case CMD_TRANS_DOWN: transposeSong(-1); break;
    case CMD_UPDATES: toggleLiveMode(); break;
    case CMD_MODE: toggleBlockMode(); break;
    case CMD_SAVE_AS: saveSongSet(true); break;
    case CMD_DELETE_SONG: deleteSong(m_selectedSong); break;
    case CMD_SELECT_PROFILE: {
        const int chosen = m_dialogs.chooseProfile(cantica::SongDisplayProfile::getProfileIndex(
            m_profile ? m_profile->name() : VLString(), 0));
        if (chosen >= 0 && chosen < cantica::SongDisplayProfile::getProfileCount())
            selectProfile(chosen, true);
        break;
    }
    case CMD_CLEAR_TEXT: selectSong(-1, true); break;
    case CMD_BLACKOUT: blackoutOn(); break;
    case CMD_EDIT_SONG: editSong(m_selectedSong); break;
    case CMD_EDIT_SEQUENCE: toggleEditSequence(); break;
    case CMD_ADD_SONG_FROM_DB: addSongFromDatabase(); break;
    case CMD_CREATE_SONG: createSong(); break;
    case CMD_RESET_TEMPO: resetTempo(); break;
    default: break;
    }
}

void LeaderController::onKey(unsigned virtualKey, bool shift)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence) {
        if (virtualKey == VK_ESCAPE)
            toggleEditSequence();
        return;
    }
    const bool empty = m_set.size() == 0;
    switch (virtualKey) {
    case VK_RETURN:
        if (!m_liveMode)
            sendSelection();
        break;
    case VK_ESCAPE:
        if (!shift && m_selectedSong >= 0)
            selectSong(-1, true);
        else
            blackoutOn();
        break;
    case VK_LEFT: previousSong(); break;
    case VK_RIGHT: nextSong(); break;
    case VK_UP:
        if (empty)
            break;
        if (shift) {
            if (m_selectedSong >= 1)
                moveSong(m_selectedSong, m_selectedSong - 1);
        } else if (m_blockMode) {
            previousBlock();
        } else {
            previousSong();
        }
        break;
    case VK_DOWN:
        if (empty)
            break;
        if (shift) {
            if (m_selectedSong >= 0 && m_selectedSong < m_set.size() - 1)
                moveSong(m_selectedSong, m_selectedSong + 1);
        } else if (m_blockMode) {
            nextBlock();
        } else {
            nextSong();
        }
        break;
    case VK_INSERT:
        if (shift)
            addSongFromFile();
        else
            addSongFromDatabase();
        break;
    case VK_DELETE: deleteSong(m_selectedSong); break;
    case VK_F1 + 7: toggleBlockMode(); break;
    case VK_F1 + 8: toggleLiveMode(); break;
    case VK_F1 + 9: m_windows.toggleFullScreen(); break;
    case VK_F1 + 11: blackoutOn(); break;
    default: break;
    }
}

void LeaderController::onChar(char32_t character, bool shift)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence)
        return;
    switch (character) {
    case U'\r':
        onKey(VK_RETURN, false);
        break;
    case U' ':
        if (m_set.size() == 0)
            break;
        if (m_blockMode != shift)
            nextBlock();
        else
            nextSong();
        break;
    case U'+': transposeSong(1); break;
    case U'-': transposeSong(-1); break;
    case U',':
    case U'<': adjustLocalTranspose(-1); break;
    case U'.':
    case U'>': adjustLocalTranspose(1); break;
    case U'[': adjustCapo(-1); break;
    case U']': adjustCapo(1); break;
    default:
        if (character >= U'1' && character <= U'9' && validIndex(static_cast<int>(character - U'1')))
            selectSong(static_cast<int>(character - U'1'), true);
        break;
    }
}

// ---- songs and blocks ----------------------------------------------------------------------

void LeaderController::nextSong()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_set.size() > 0)
        selectSong((m_lastSelectedSong + 1) % m_set.size(), true);
}

void LeaderController::previousSong()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int count = m_set.size();
    if (count == 0)
        return;
    // With nothing selected yet (or the last selection deleted) the step back is to the last.
    selectSong(m_lastSelectedSong < 0 ? count - 1 : (count + m_lastSelectedSong - 1) % count, true);
}

void LeaderController::selectSequenceBlock(int position)
{
    if (position < 0 || position >= static_cast<int>(m_sequence.size())) {
        m_selectedBlock = -1;
        return;
    }
    m_selectedBlock = m_sequence[static_cast<size_t>(position)];
    m_windows.highlightBlock(m_selectedBlock, position);
    sendLeaderMessage(ACTION_SELECT_BLOCK, m_selectedBlock, m_selectedBlock);
}

void LeaderController::nextBlock()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_selectedSong < 0)
        nextSong();
    int p = m_sequencePosition;
    if (p < static_cast<int>(m_sequence.size())) {
        ++p;
        if (p >= static_cast<int>(m_sequence.size())) {
            nextSong();
            p = 0;
        }
    }
    m_sequencePosition = p;
    selectSequenceBlock(p);
}

void LeaderController::previousBlock()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    int p = m_sequencePosition;
    if (m_selectedSong < 0 || m_selectedBlock < 0) {
        previousSong();
        p = static_cast<int>(m_sequence.size());
    }
    if (p >= 0) {
        --p;
        if (p >= 0) {
            m_sequencePosition = p;
            selectSequenceBlock(p);
            return;
        }
    }
    previousSong();
    p = static_cast<int>(m_sequence.size()) - 1;
    m_sequencePosition = p;
    if (p >= 0)
        selectSequenceBlock(p);
}

void LeaderController::clickBlock(int block)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence) {
        addSequenceBlock(block);
        return;
    }
    if (!m_currentSong || block < 0)
        return;
    m_selectedBlock = block;
    m_windows.highlightBlock(block, -1);
    sendLeaderMessage(ACTION_SELECT_BLOCK, block, block);
}

// ---- modes and blackout --------------------------------------------------------------------

SwitchLook switchLook(SwitchButton button, bool on)
{
    switch (button) {
    case SwitchButton::Updates:
        return on ? SwitchLook{"UpdatesAuto", 0x00F000} : SwitchLook{"UpdatesManual", 0x0000F0};
    case SwitchButton::Mode:
        return on ? SwitchLook{"ModeBlock", 0xFFC8C8} : SwitchLook{"ModeSong", 0xC8FFC8};
    case SwitchButton::Sequence:
        return on ? SwitchLook{"EndEditSequence", 0x00FFFF} : SwitchLook{"EditSequence", 0x0080FF};
    }
    return {"", 0};
}

void LeaderController::updateSwitchButton(SwitchButton button)
{
    const bool on = button == SwitchButton::Updates ? m_liveMode
                    : button == SwitchButton::Mode  ? m_blockMode
                                                    : m_editingSequence;
    const SwitchLook look = switchLook(button, on);
    m_windows.setSwitchButton(button, cantica::theBaseApp.loadString("buttons", look.captionKey, VLString()), look.fill);
}

void LeaderController::toggleLiveMode()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_liveMode = !m_liveMode;
    setOption(kOptionLiveMode, m_liveMode ? 1 : 0);
    updateSwitchButton(SwitchButton::Updates);
    if (m_liveMode)
        sendSelection();
}

void LeaderController::toggleBlockMode()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_blockMode = !m_blockMode;
    setOption(kOptionBlockMode, m_blockMode ? 1 : 0);
    sendLeaderMessage(ACTION_BLOCK_MODE, 0, m_blockMode ? 1 : 0);
    m_windows.enableHighlightFade(!m_blockMode);
    if (m_blockMode && m_selectedBlock >= 0)
        m_windows.highlightBlock(m_selectedBlock, -1);
    updateSwitchButton(SwitchButton::Mode);
}

void LeaderController::blackoutOn()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_blackout)
        return;
    m_blackout = true;
    m_windows.hidePanes();
    sendLeaderMessage(ACTION_BLACKOUT, 0, 1);
}

void LeaderController::blackoutOff()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_blackout)
        return;
    m_blackout = false;
    m_windows.showPanes();
    sendLeaderMessage(ACTION_BLACKOUT, 0, 0);
}

// ---- tempo, transpose, capo ----------------------------------------------------------------

void LeaderController::resetTempo()
{
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry)
        return;
    entry->tempo(0);
    const int tempo = m_currentSong->info().getAttribute("tempo").toInt();
    int beats = m_currentSong->info().getAttribute("timesignature").toInt();
    m_windows.setTimeSignature(tempo, beats == 0 ? 4 : beats);
    m_settings.tempo(0);
    m_windows.showSong(m_currentSong, m_settings);
    sendLeaderMessage(ACTION_SONG_TEMPO, m_selectedSong, 0);
    setModified(true);
}

void LeaderController::applyTappedTempo(int bpm)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence)
        return;
    blackoutOff();
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry)
        return;
    entry->tempo(bpm);
    m_settings.tempo(bpm);
    m_windows.showSong(m_currentSong, m_settings);
    sendLeaderMessage(ACTION_SONG_TEMPO, m_selectedSong, bpm);
    setModified(true);
}

void LeaderController::transposeSong(int semitones)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry)
        return;
    entry->transpose(semitones);
    applyProfileDefaults(*entry);
    m_settings.transpose(entry->transpose());
    m_settings.capoPosition(entry->capo());
    m_settings.localTranspose(entry->localTranspose());
    m_windows.showSong(m_currentSong, m_settings);
    m_windows.updateSongButton(m_selectedSong);
    sendLeaderMessage(ACTION_TRANSPOSE_SONG, m_selectedSong, semitones);
    setModified(true);
}

void LeaderController::adjustCapo(int delta)
{
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry || !m_profile || !m_profile->showChords())
        return;
    if ((delta > 0 && entry->capo() >= 13) || (delta < 0 && entry->capo() < 1))
        return;
    entry->adjustCapo(delta);
    m_settings.capoPosition(entry->capo());
    m_windows.showSong(m_currentSong, m_settings);
    setModified(true);
}

void LeaderController::adjustLocalTranspose(int delta)
{
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry || !m_profile || !m_profile->showChords())
        return;
    if ((delta > 0 && entry->localTranspose() >= 11) || (delta < 0 && entry->localTranspose() <= -11))
        return;
    entry->adjustLocalTranspose(delta);
    m_settings.localTranspose(entry->localTranspose());
    m_windows.showSong(m_currentSong, m_settings);
    setModified(true);
}

// ---- sequence editing ----------------------------------------------------------------------

void LeaderController::toggleEditSequence()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry)
        return;
    m_editingSequence = !m_editingSequence;
    if (m_editingSequence) {
        m_sequence.clear();
        m_sequenceText = VLString();
        m_sequencePosition = -1;
        entry->sequence(VLString());
        if (!m_currentSong->localSequence().isEmpty())
            m_currentSong.edit().setLocalSequence(VLString());
        m_windows.showSong(m_currentSong, m_settings);
        setModified(true);
    }
    updateSwitchButton(SwitchButton::Sequence);
    if (m_editingSequence) {
        m_savedControlStates.clear();
        for (int id : m_windows.controlIds()) {
            if (id == CMD_EDIT_SEQUENCE)
                continue;
            m_savedControlStates.emplace_back(id, m_windows.isControlEnabled(id));
            m_windows.enableControl(id, false);
        }
    } else {
        for (const auto& [id, enabled] : m_savedControlStates)
            m_windows.enableControl(id, enabled);
        m_savedControlStates.clear();
    }
    m_windows.enableSongList(!m_editingSequence);
}

void LeaderController::addSequenceBlock(int block)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = currentEntry();
    if (!entry)
        return;
    const cantica::SongSection* section = m_currentSong->getSection(block);
    if (!section)
        return;
    m_sequence.push_back(block);
    if (!m_sequenceText.isEmpty())
        m_sequenceText += VLString(",");
    m_sequenceText += section->id();
    entry->sequence(m_sequenceText);
    m_currentSong.edit().setLocalSequence(m_sequenceText);
    m_windows.showSong(m_currentSong, m_settings);
    setModified(true);
}

// ---- the writers and what the followers were told ------------------------------------------

void LeaderController::broadcast(const vell::VLMsg& message)
{
    if (m_server)
        m_server->broadcast(message);
}

std::shared_ptr<const VLString> LeaderController::songTextOf(int index) const
{
    // An entry without a song (a gap or a separator line) goes out as an empty untitled song,
    // so that every later position stays the leader's. So does a song whose text is past what
    // followers take: they would drop it and every later index would name another song.
    cantica::Song copy;
    if (const cantica::SongRef& song = m_set.entry(index).song())
        copy = *song;
    VLString text = copy.saveToText(1, true);
    if (utf8ByteCount(text) > kMaxSongTextBytes)
        text = cantica::Song().saveToText(1, true);
    return std::make_shared<const VLString>(std::move(text));
}

void LeaderController::sendLeaderMessage(int32_t action, int32_t index, int32_t value)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    auto& songs = m_told.songs;
    const auto valid = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < songs.size(); };
    switch (action) {
    case ACTION_REMOVE_SONG:
        if (valid(index))
            songs.erase(songs.begin() + index);
        break;
    case ACTION_SELECT_SONG:
        m_told.selectedSong = value;
        m_told.selectedBlock = -1;
        break;
    case ACTION_TRANSPOSE_SONG:
        if (valid(index))
            songs[static_cast<size_t>(index)].transpose += value;
        break;
    case ACTION_CLEAR_SONGS:
        songs.clear();
        m_told.selectedSong = m_told.selectedBlock = -1;
        break;
    case ACTION_SELECT_BLOCK: m_told.selectedBlock = value; break;
    case ACTION_MOVE_SONG:
        if (valid(index) && valid(value)) {
            SyncSong moved = std::move(songs[static_cast<size_t>(index)]);
            songs.erase(songs.begin() + index);
            songs.insert(songs.begin() + value, std::move(moved));
            if (m_told.selectedSong >= 0)
                m_told.selectedSong = positionAfterMove(m_told.selectedSong, index, value);
        }
        break;
    case ACTION_BLOCK_MODE: m_told.blockMode = value != 0; break;
    case ACTION_SONG_TEMPO:
        if (valid(index))
            songs[static_cast<size_t>(index)].tempo = value;
        break;
    default: break;
    }
    if (action == ACTION_REMOVE_SONG && m_told.selectedSong >= 0) {
        if (m_told.selectedSong == index)
            m_told.selectedSong = -1;
        else if (m_told.selectedSong > index)
            --m_told.selectedSong;
    }
    broadcast(buildLeaderMessage(action, index, value));
}

void LeaderController::sendAddSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!validIndex(index))
        return;
    SyncSong song;
    song.text = songTextOf(index);
    m_told.songs.push_back(song);
    broadcast(buildAddSong(*song.text));
}

void LeaderController::sendUpdateSong(int index)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!validIndex(index))
        return;
    auto text = songTextOf(index);
    if (static_cast<size_t>(index) < m_told.songs.size())
        m_told.songs[static_cast<size_t>(index)].text = text;
    broadcast(buildUpdateSong(index, *text));
}

SyncSnapshotPtr LeaderController::snapshot() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return std::make_shared<const SyncSnapshot>(m_told);
}

} // namespace cuecaller
