// The leader's live control: the command dispatcher, keys and characters, stepping through
// songs and blocks, modes, blackout, tempo, transpose, capo, local transpose and sequence
// editing.
#include <Cuecaller/controllers/leaderlive.h>

#include <Cuecaller/controllers/leaderbroadcast.h>
#include <Cuecaller/controllers/leadercommands.h>
#include <Cuecaller/controllers/leadersongset.h>

#include <Cantica/cantica.h>
#include <Cantica/songdisplayprofile.h>
#include <Cantica/songsection.h>

#include <LeaderSync/leaderprotocol.h>

#include <desktop/wintypes.h>

#include <utility>

using vell::VLString;
using namespace leadersync;

namespace cuecaller {

LeaderLive::LeaderLive(LeaderOptions options, LeaderSongSet& songs, LeaderBroadcast& broadcast, LeaderWindows& windows,
                       LeaderDialogs& dialogs)
    : m_options(options), m_songs(songs), m_broadcast(broadcast), m_windows(windows), m_dialogs(dialogs)
{
}

// The selection belongs to the song set; this is a reference to it, so what is written here is
// what the song set sees.
LeaderSelection& LeaderLive::selection()
{
    return m_songs.selection();
}

bool LeaderLive::liveMode() const
{
    return m_songs.liveMode();
}

// Sets both modes without storing them as options or sending a message, unlike the toggles. The
// block mode is only recorded for followers that join later. The buttons are redrawn last because
// their look is read from the modes just set.
void LeaderLive::setModes(bool liveMode, bool blockMode)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_songs.setLiveMode(liveMode);
    m_blockMode = blockMode;
    m_broadcast.recordBlockMode(blockMode);
    m_windows.enableHighlightFade(!blockMode);
    updateSwitchButton(SwitchButton::Updates);
    updateSwitchButton(SwitchButton::Mode);
    updateSwitchButton(SwitchButton::Sequence);
}

// ---- commands ------------------------------------------------------------------------------

void LeaderLive::onCommand(int id)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // While a sequence is edited, the command that ends the editing is the only one let through.
    if (m_editingSequence && id != CMD_EDIT_SEQUENCE)
        return;
    // Any other command lifts the blackout and is then carried out as well. The blackout command
    // is left out, so giving it again during a blackout reaches blackoutOn(), which returns at
    // once.
    if (m_blackout && id != CMD_BLACKOUT)
        blackoutOff();
    // Song buttons carry their position in the id: 1002 selects the song at index 2, the third.
    // This has to come before the switch, which knows the fixed ids only.
    if (id >= kSongButtonBase) {
        m_songs.selectSong(id - kSongButtonBase, Remember::yes);
        return;
    }
    switch (id) {
    case CMD_NEW: m_songs.newSongSet(AskToSave::yes); break;
    case CMD_LOAD: m_songs.chooseSongSetFile(); break;
    case CMD_SAVE: m_songs.saveSongSet(SaveTarget::currentFile); break;
    case CMD_ADD_SONG_FROM_FILE: m_songs.addSongFromFile(); break;
    case CMD_CAPO_UP: adjustCapo(1); break;
    case CMD_CAPO_DOWN: adjustCapo(-1); break;
    case CMD_TRANS_UP: transposeSong(1); break;
    case CMD_TRANS_DOWN: transposeSong(-1); break;
    case CMD_UPDATES: toggleLiveMode(); break;
    case CMD_MODE: toggleBlockMode(); break;
    case CMD_SAVE_AS: m_songs.saveSongSet(SaveTarget::newFile); break;
    case CMD_DELETE_SONG: m_songs.deleteSong(selection().song); break;
    case CMD_SELECT_PROFILE: chooseProfile(); break;
    case CMD_CLEAR_TEXT: m_songs.selectSong(-1, Remember::yes); break;
    case CMD_BLACKOUT: blackoutOn(); break;
    case CMD_EDIT_SONG: m_songs.editSong(selection().song); break;
    case CMD_EDIT_SEQUENCE: toggleEditSequence(); break;
    case CMD_ADD_SONG_FROM_DB: m_songs.addSongFromDatabase(); break;
    case CMD_CREATE_SONG: m_songs.createSong(); break;
    case CMD_RESET_TEMPO: resetTempo(); break;
    default: break;
    }
}

void LeaderLive::onKey(unsigned virtualKey, ShiftKey shift)
{
    const bool shifted = shift == ShiftKey::held;
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Escape ends sequence editing; every other key is swallowed so that the song being edited
    // stays selected.
    if (m_editingSequence) {
        if (virtualKey == VK_ESCAPE)
            toggleEditSequence();
        return;
    }
    const bool empty = m_songs.songSet().size() == 0;
    switch (virtualKey) {
    // Enter matters in manual mode only, where it is what sends the selection to the followers.
    case VK_RETURN:
        if (!liveMode())
            m_songs.sendSelection();
        break;
    // The first Escape clears the selected song; with none selected, or with Shift held, it turns
    // the blackout on. Two presses thus go from a shown song to a blackout.
    case VK_ESCAPE:
        if (!shifted && selection().song >= 0)
            m_songs.selectSong(-1, Remember::yes);
        else
            blackoutOn();
        break;
    case VK_LEFT: previousSong(); break;
    case VK_RIGHT: nextSong(); break;
    case VK_UP:
        if (empty)
            break;
        // Shift moves the selected song one place up in the set instead of stepping. The first
        // song has no place above it, and with nothing selected the index is -1, so both fail the
        // test.
        if (shifted) {
            if (selection().song >= 1)
                m_songs.moveSong(selection().song, selection().song - 1);
        } else if (m_blockMode) {
            previousBlock();
        } else {
            previousSong();
        }
        break;
    case VK_DOWN:
        if (empty)
            break;
        if (shifted) {
            // The last song cannot go further down. The check for 0 is needed as well, since an
            // index of -1 would pass the comparison with the size.
            if (selection().song >= 0 && selection().song < m_songs.songSet().size() - 1)
                m_songs.moveSong(selection().song, selection().song + 1);
        } else if (m_blockMode) {
            nextBlock();
        } else {
            nextSong();
        }
        break;
    case VK_INSERT:
        if (shifted)
            m_songs.addSongFromFile();
        else
            m_songs.addSongFromDatabase();
        break;
    case VK_DELETE: m_songs.deleteSong(selection().song); break;
    // The function key codes are consecutive, so these four cases are F8, F9, F10 and F12.
    case VK_F1 + 7: toggleBlockMode(); break;
    case VK_F1 + 8: toggleLiveMode(); break;
    case VK_F1 + 9: m_windows.toggleFullScreen(); break;
    case VK_F1 + 11: blackoutOn(); break;
    default: break;
    }
}

void LeaderLive::onChar(char32_t character, ShiftKey shift)
{
    const bool shifted = shift == ShiftKey::held;
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence)
        return;
    switch (character) {
    // A carriage return that arrives as a character is handled as an unshifted Enter, so both ways
    // share the manual mode check in onKey.
    case U'\r':
        onKey(VK_RETURN, ShiftKey::released);
        break;
    case U' ':
        if (m_songs.songSet().size() == 0)
            break;
        // Space steps by block in block mode and by song in song mode; Shift swaps the two. The
        // comparison is true when exactly one of block mode and Shift holds.
        if (m_blockMode != shifted)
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
        // Digits count from 1 and indexes from 0, so 3 selects index 2. A digit past the end of
        // the set does nothing.
        if (character >= U'1' && character <= U'9' && m_songs.isValidIndex(static_cast<int>(character - U'1')))
            m_songs.selectSong(static_cast<int>(character - U'1'), Remember::yes);
        break;
    }
}

void LeaderLive::chooseProfile()
{
    cantica::SongDisplayProfile* current = m_songs.profile();
    const int chosen =
        m_dialogs.chooseProfile(cantica::SongDisplayProfile::getProfileIndex(current ? current->name() : VLString(), 0));
    // A negative answer or one past the last profile leaves the current profile as it is.
    if (chosen >= 0 && chosen < cantica::SongDisplayProfile::getProfileCount())
        m_songs.selectProfile(chosen, ProfileDefaults::apply);
}

// ---- songs and blocks ----------------------------------------------------------------------

void LeaderLive::nextSong()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // Steps from lastSong, not from the current selection, and wraps around: in a set of four, 3
    // is followed by (3 + 1) % 4 = 0, and a lastSong of -1 leads to 0. The size check also keeps
    // the remainder from dividing by zero.
    if (m_songs.songSet().size() > 0)
        m_songs.selectSong((selection().lastSong + 1) % m_songs.songSet().size(), Remember::yes);
}

void LeaderLive::previousSong()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const int count = m_songs.songSet().size();
    // Has to come before the remainder below, which would divide by zero. Adding count there keeps
    // the value from going negative: with five songs, stepping back from 0 gives (5 + 0 - 1) % 5 =
    // 4.
    if (count == 0)
        return;
    // With nothing selected yet (or the last selection deleted) the step back is to the last.
    m_songs.selectSong(selection().lastSong < 0 ? count - 1 : (count + selection().lastSong - 1) % count, Remember::yes);
}

// Takes a position in the sequence, not a block number. The same block can stand in a sequence
// several times: with the sequence 0, 1, 0, position 2 selects block 0, and the window is given
// the position too so that it can tell the two apart. A position outside the sequence clears the
// block without a highlight or a message.
void LeaderLive::selectSequenceBlock(int position)
{
    if (position < 0 || position >= static_cast<int>(selection().sequence.size())) {
        selection().block = -1;
        return;
    }
    selection().block = selection().sequence[static_cast<size_t>(position)];
    m_windows.highlightBlock(selection().block, position);
    m_broadcast.sendLeaderMessage(ACTION_SELECT_BLOCK, selection().block, selection().block);
}

void LeaderLive::nextBlock()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (selection().song < 0)
        nextSong();
    // Read after the possible step to a first song, so that the stepping goes on from the state
    // that step leaves.
    int p = selection().sequencePosition;
    if (p < static_cast<int>(selection().sequence.size())) {
        ++p;
        // Past the last block the stepping goes on with the first block of the next song: in a
        // sequence of three, position 1 leads to 2, and 2 leads to the next song's 0.
        if (p >= static_cast<int>(selection().sequence.size())) {
            nextSong();
            p = 0;
        }
    }
    selection().sequencePosition = p;
    selectSequenceBlock(p);
}

void LeaderLive::previousBlock()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    int p = selection().sequencePosition;
    // With no song or no block selected, the step back enters the previous song from behind its
    // end: for a sequence of three, p becomes 3 and the decrement below makes it 2, the last
    // block.
    if (selection().song < 0 || selection().block < 0) {
        previousSong();
        p = static_cast<int>(selection().sequence.size());
    }
    if (p >= 0) {
        --p;
        if (p >= 0) {
            selection().sequencePosition = p;
            selectSequenceBlock(p);
            return;
        }
    }
    // Reached when the step went before the first block. The previous song is then entered at its
    // last block; if its sequence is empty, the position becomes -1 and no block is sent.
    previousSong();
    p = static_cast<int>(selection().sequence.size()) - 1;
    selection().sequencePosition = p;
    if (p >= 0)
        selectSequenceBlock(p);
}

// During sequence editing a click appends the block to the sequence instead of selecting it.
// Otherwise the block is highlighted with position -1, since a click names a block but no place in
// the sequence, and sequencePosition is left as it was.
void LeaderLive::clickBlock(int block)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (m_editingSequence) {
        addSequenceBlock(block);
        return;
    }
    if (!selection().currentSong || block < 0)
        return;
    selection().block = block;
    m_windows.highlightBlock(block, -1);
    m_broadcast.sendLeaderMessage(ACTION_SELECT_BLOCK, block, block);
}

// ---- modes and blackout --------------------------------------------------------------------

SwitchLook switchLook(SwitchButton button, bool on)
{
    // Each button has one caption key and fill for on and one for off; the caption text is looked
    // up by updateSwitchButton. The return after the switch covers a value that is none of the
    // enumerators.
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

// Reads the state at the time of the call, so callers change the mode first and call this
// afterwards.
void LeaderLive::updateSwitchButton(SwitchButton button)
{
    const bool on = button == SwitchButton::Updates ? liveMode()
                    : button == SwitchButton::Mode  ? m_blockMode
                                                    : m_editingSequence;
    const SwitchLook look = switchLook(button, on);
    m_windows.setSwitchButton(button, cantica::theBaseApp.loadString("buttons", look.captionKey, VLString()), look.fill);
}

void LeaderLive::toggleLiveMode()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_songs.setLiveMode(!liveMode());
    m_options.set(kOptionLiveMode, liveMode() ? 1 : 0);
    updateSwitchButton(SwitchButton::Updates);
    // In manual mode the followers may be behind the leader's selection, so going live sends it at
    // once. Going back to manual sends nothing.
    if (liveMode())
        m_songs.sendSelection();
}

void LeaderLive::toggleBlockMode()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_blockMode = !m_blockMode;
    m_options.set(kOptionBlockMode, m_blockMode ? 1 : 0);
    // Sent through sendLeaderMessage so that the mode also enters the record and a follower
    // joining later starts in it.
    m_broadcast.sendLeaderMessage(ACTION_BLOCK_MODE, 0, m_blockMode ? 1 : 0);
    m_windows.enableHighlightFade(!m_blockMode);
    // A block that was already selected is highlighted on entering block mode, without waiting for
    // the next step or click.
    if (m_blockMode && selection().block >= 0)
        m_windows.highlightBlock(selection().block, -1);
    updateSwitchButton(SwitchButton::Mode);
}

void LeaderLive::blackoutOn()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // A repeated call ends here, so the panes are hidden and the followers told once per blackout.
    if (m_blackout)
        return;
    m_blackout = true;
    m_windows.hidePanes();
    m_broadcast.sendLeaderMessage(ACTION_BLACKOUT, 0, 1);
}

// Does nothing without a blackout, so callers can use it ahead of their own work without checking
// the state first.
void LeaderLive::blackoutOff()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!m_blackout)
        return;
    m_blackout = false;
    m_windows.showPanes();
    m_broadcast.sendLeaderMessage(ACTION_BLACKOUT, 0, 0);
}

// ---- tempo, transpose, capo ----------------------------------------------------------------

void LeaderLive::resetTempo()
{
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    if (!entry)
        return;
    // A tempo of 0 means that the entry sets none of its own. The song's own tempo then goes to
    // the time signature display, and the same 0 is sent to the followers.
    entry->tempo(0);
    const int tempo = selection().currentSong->info().getAttribute("tempo").toInt();
    int beats = selection().currentSong->info().getAttribute("timesignature").toInt();
    // A beat count that reads as 0 is replaced by 4, so the display always gets a usable count.
    m_windows.setTimeSignature(tempo, beats == 0 ? 4 : beats);
    selection().settings.tempo(0);
    m_windows.showSong(selection().currentSong, selection().settings);
    m_broadcast.sendLeaderMessage(ACTION_SONG_TEMPO, selection().song, 0);
    m_songs.setModified(true);
}

void LeaderLive::applyTappedTempo(int bpm)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // A tapped tempo does not come through onCommand, so the check for sequence editing and the
    // lifting of the blackout are done here.
    if (m_editingSequence)
        return;
    blackoutOff();
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    if (!entry)
        return;
    // The tempo goes to three places that have to agree: the entry in the song set, the settings
    // the song is shown with, and the followers.
    entry->tempo(bpm);
    selection().settings.tempo(bpm);
    m_windows.showSong(selection().currentSong, selection().settings);
    m_broadcast.sendLeaderMessage(ACTION_SONG_TEMPO, selection().song, bpm);
    m_songs.setModified(true);
}

void LeaderLive::transposeSong(int semitones)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    if (!entry)
        return;
    entry->transpose(semitones);
    // The profile's defaults are applied before the settings are filled. Capo and local transpose
    // are therefore read back from the entry together with the transpose, so that the display
    // shows what the entry holds after both steps.
    m_songs.applyProfileDefaults(*entry);
    selection().settings.transpose(entry->transpose());
    selection().settings.capoPosition(entry->capo());
    selection().settings.localTranspose(entry->localTranspose());
    m_windows.showSong(selection().currentSong, selection().settings);
    m_windows.updateSongButton(selection().song);
    // The followers get the step, not the resulting transpose, because the record adds each value
    // to what it has.
    m_broadcast.sendLeaderMessage(ACTION_TRANSPOSE_SONG, selection().song, semitones);
    m_songs.setModified(true);
}

void LeaderLive::adjustCapo(int delta)
{
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    // The capo can be changed only while the current profile shows chords. The change stays with
    // the leader: no message is sent.
    if (!entry || !m_songs.profile() || !m_songs.profile()->showChords())
        return;
    // With steps of one the capo stays within 0 to 13: from 12 it can still go up to 13, and from
    // 1 down to 0.
    if ((delta > 0 && entry->capo() >= 13) || (delta < 0 && entry->capo() < 1))
        return;
    entry->adjustCapo(delta);
    selection().settings.capoPosition(entry->capo());
    m_windows.showSong(selection().currentSong, selection().settings);
    m_songs.setModified(true);
}

void LeaderLive::adjustLocalTranspose(int delta)
{
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    if (!entry || !m_songs.profile() || !m_songs.profile()->showChords())
        return;
    // Keeps the local transpose within -11 to 11 for steps of one, less than an octave either way.
    // Like the capo, it is not sent to the followers.
    if ((delta > 0 && entry->localTranspose() >= 11) || (delta < 0 && entry->localTranspose() <= -11))
        return;
    entry->adjustLocalTranspose(delta);
    selection().settings.localTranspose(entry->localTranspose());
    m_windows.showSong(selection().currentSong, selection().settings);
    m_songs.setModified(true);
}

// ---- sequence editing ----------------------------------------------------------------------

void LeaderLive::toggleEditSequence()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    // An entry is needed both to begin and to end the editing, so the mode does not change without
    // a selected song.
    if (!entry)
        return;
    m_editingSequence = !m_editingSequence;
    // Editing starts from an empty sequence: the old one is erased at once in the selection, the
    // entry and the song, and the blocks clicked next build the new one. Ending keeps what was
    // built, and there is no way back to the old sequence here.
    if (m_editingSequence) {
        selection().sequence.clear();
        selection().sequenceText = VLString();
        selection().sequencePosition = -1;
        entry->sequence(VLString());
        // The song is opened for editing only when it has a local sequence to clear; otherwise it
        // is left untouched.
        if (!selection().currentSong->localSequence().isEmpty())
            selection().currentSong.edit().setLocalSequence(VLString());
        m_windows.showSong(selection().currentSong, selection().settings);
        m_songs.setModified(true);
    }
    updateSwitchButton(SwitchButton::Sequence);
    if (m_editingSequence) {
        // Each control's state is saved before it is disabled, so that a control that was already
        // disabled is still disabled afterwards. The sequence button is skipped because it is what
        // ends the editing.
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

// Reached from clickBlock during editing. The sequence is kept in two forms that grow together:
// block numbers for stepping, and the section ids joined by commas for the entry and the song.
// Clicking sections with the ids A, B and A gives the text A,B,A; a block may be added repeatedly.
void LeaderLive::addSequenceBlock(int block)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    cantica::SongSetEntry* entry = m_songs.currentEntry();
    if (!entry)
        return;
    const cantica::SongSection* section = selection().currentSong->getSection(block);
    // A block number without a section adds nothing, so the numbers and the text keep the same
    // length.
    if (!section)
        return;
    selection().sequence.push_back(block);
    if (!selection().sequenceText.isEmpty())
        selection().sequenceText += VLString(",");
    selection().sequenceText += section->id();
    // The whole text is written to the entry and the song after each click, so ending the editing
    // has nothing left to store.
    entry->sequence(selection().sequenceText);
    selection().currentSong.edit().setLocalSequence(selection().sequenceText);
    m_windows.showSong(selection().currentSong, selection().settings);
    m_songs.setModified(true);
}

} // namespace cuecaller
