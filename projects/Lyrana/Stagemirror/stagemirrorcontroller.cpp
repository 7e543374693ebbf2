// The words follower's action table and its auto-save, options and clipboard commands.
#include <Stagemirror/stagemirrorcontroller.h>

#include <FollowerCore/followersongset.h>
#include <LeaderSync/leaderprotocol.h>

#include <Cantica/song.h>
#include <Cantica/songdisplayprofile.h>
#include <Hearth/appconfig.h>

namespace stagemirror {

using vell::VLString;

// Turns the leader's messages, connection changes and menu commands into calls on the view and the
// auto-saver. A leader message changes the shared song set first, then followLeaderChange calls
// back into the SongListFollower overrides, and last the action decides whether files are written
// or deleted. m_current points at a song of the set, so each change of the shown song fetches it
// again and hands it to the view. The constructor reads no settings: the defaults hold until
// readOptions runs.
StagemirrorController::StagemirrorController(followercore::FollowerSongSet& set, StagemirrorView& view,
                                             util::VLAppConfig& store, const VLString& optionsGroup)
    : m_set(set), m_view(view), m_store(store), m_group(optionsGroup)
{
}

void StagemirrorController::readOptions()
{
    // A value not stored yet counts as 1, so both switches are on until a 0 is stored.
    m_showBlockHighlights = m_store.getRegistryInteger(m_group, VLString("ShowBlockHighlights"), 1) != 0;
    m_followSelection = m_store.getRegistryInteger(m_group, VLString("SelectionMode"), 1) != 0;
    m_autoSaver.setOptions(AutoSaveOptions::read(m_store, m_group));
}

// A null profile reaches the view but leaves the stored name alone, so the last real choice is
// kept.
void StagemirrorController::setProfile(cantica::SongDisplayProfile* profile)
{
    m_profile = profile;
    m_view.setSongProfile(profile);
    m_view.refreshSong();
    if (profile)
        m_store.setRegistryString(m_group, VLString("SelectedProfile"), profile->name());
}

void StagemirrorController::showSong(int index)
{
    m_current = nullptr;
    if (m_set.isValid(index)) {
        m_set.setDisplayedIndex(index);
        // The capo belongs to the set's entry; it must be in the view's settings before the
        // refresh below draws the song.
        m_view.songSettings().capoPosition(m_set.entry(index).capo());
        m_current = m_set.song(index);
    } else {
        m_set.setDisplayedIndex(-1);
    }
    m_view.setSong(m_current);
    m_view.refreshSong();
}

void StagemirrorController::autoSaveEntry(int index)
{
    const cantica::Song* song = m_set.song(index);
    if (!song || !m_autoSaver.isOn())
        return;
    // The set's songs are shared and never changed: the file is written from a copy, which
    // also takes the uuid a song without one gets.
    cantica::Song copy(*song);
    m_autoSaver.autoSaveSong(copy);
}

void StagemirrorController::autoSaveAll()
{
    for (int i = 0; i < m_set.size(); ++i)
        autoSaveEntry(i);
}

void StagemirrorController::onLeaderMessage(const vell::VLMsg& message)
{
    const followercore::SetChange change = m_set.apply(message, m_profile, followercore::ApplyOptions{true});
    if (!change.valid)
        return;
    // Runs after apply, because the callbacks look songs up in the changed set by their new
    // indexes.
    followercore::followLeaderChange(change, m_set, *this);
    switch (change.action) {
    case leadersync::ACTION_ADD_SONG:
        autoSaveEntry(change.index);
        break;
    case leadersync::ACTION_CLEAR_SONGS:
    case leadersync::ACTION_LOADING_BEGINS:
        m_autoSaver.deleteAutoSavedFiles();
        break;
    // Other actions touch no files: a removed song's file stays until the next deletion of them
    // all.
    default:
        break;
    }
}

void StagemirrorController::refreshSongList()
{
    // The new buttons start unmarked; the set still knows the leader's song after the change.
    m_view.refreshSongList();
    m_view.markLeaderSong(m_set.leaderIndex());
}

void StagemirrorController::takeUpdatedSong(int index)
{
    m_current = m_set.song(index);
    m_view.setSong(m_current);
}

void StagemirrorController::onConnectionChanged(bool connected)
{
    if (connected)
        return;
    // The set and the saved files stay; the shown song goes until the leader is back.
    m_current = nullptr;
    m_view.setSong(nullptr);
    // Goes through the controller's own method rather than the view's, so that the leader's mark
    // is put on the new buttons.
    refreshSongList();
    m_view.refreshSong();
}

void StagemirrorController::toggleAutoSave()
{
    if (!m_autoSaver.folderExists()) {
        showOptions();
        return;
    }
    if (m_autoSaver.isOn()) {
        m_autoSaver.setOn(false);
        m_autoSaver.deleteAutoSavedFiles();
    } else {
        // Must come before autoSaveAll, as autoSaveEntry skips every song while the saver is off.
        m_autoSaver.setOn(true);
        autoSaveAll();
    }
    m_store.setRegistryInteger(m_group, VLString("AutoSave"), m_autoSaver.isOn() ? 1 : 0);
}

void StagemirrorController::showOptions()
{
    // Deletes while the saver still has its old options; readOptions below may give it another
    // folder. A cancelled dialog takes the same path, so the set is then saved anew under the
    // stored options.
    m_autoSaver.deleteAutoSavedFiles();
    AutoSaveOptions options = AutoSaveOptions::read(m_store, m_group);
    if (m_view.runOptionsDialog(options))
        options.write(m_store, m_group);
    readOptions();
    if (m_autoSaver.isOn())
        autoSaveAll();
}

// CR LF and a lone CR each become one LF: "a\r\nb\rc" gives "a\nb\nc", six units becoming five.
// The text never grows, so the reserved size is enough.
VLString StagemirrorController::clipboardText(const cantica::Song& song)
{
    std::u16string text = song.toString().utf16();
    std::u16string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            lines += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return VLString(std::move(lines));
}

void StagemirrorController::copySongText()
{
    if (m_current)
        m_view.setClipboardText(clipboardText(*m_current));
}

void StagemirrorController::saveSongAs()
{
    if (m_current)
        m_view.saveSongAs(*m_current);
}

void StagemirrorController::exit()
{
    m_autoSaver.deleteAutoSavedFiles();
}

} // namespace stagemirror
