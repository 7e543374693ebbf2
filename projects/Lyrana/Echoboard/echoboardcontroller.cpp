// The stage screen's leader messages, commands and switches, without widgets.
#include "echoboardcontroller.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/appconfig.h>

namespace echoboard {

using vell::VLString;

// The view is also kept here under its own type, as the base class receives it too and this class
// calls the stage screen's functions on it.
EchoboardController::EchoboardController(followercore::FollowerSongSet& set, EchoboardView& view,
                                         util::VLAppConfig& store, const VLString& optionsGroup)
    : FollowerController(set, view, store, optionsGroup), m_view(view)
{
}

// Loads both switches, then picks a profile in falling order: the one named on the command line,
// the stored one ("Words" if none is stored), then the first in the list. The result can be null
// when there are no profiles.
cantica::SongDisplayProfile* EchoboardController::readOptions(const CommandLine& options)
{
    m_blockMode = m_store.getRegistryInteger(m_optionsGroup, VLString("BlockMode"), 0) != 0;
    m_blockHighlights = m_store.getRegistryInteger(m_optionsGroup, VLString("BlockHighlights"), 0) != 0;
    if (options.highlightBlocks)
        m_blockHighlights = *options.highlightBlocks; // this run only
    using Profile = cantica::SongDisplayProfile;
    Profile* profile = options.profileName ? Profile::getProfileByName(*options.profileName, 0) : nullptr;
    if (!profile)
        profile = Profile::getProfileByName(
            m_store.getRegistryString(m_optionsGroup, VLString("SelectedProfile"), VLString("Words")),
            Profile::kTargetScreen);
    if (!profile && Profile::getProfileCount() > 0)
        profile = Profile::getProfile(0);
    return profile;
}

// Shows the entry at index, or nothing for an invalid one such as -1. The view lets go of the old
// song before the displayed index moves, so it never holds a song that no longer matches the set.
void EchoboardController::showSong(int index)
{
    m_view.setSong(nullptr, -1);
    m_currentSong = nullptr;
    m_set.setDisplayedIndex(index);
    if (m_set.isValid(index))
        m_currentSong = m_set.song(index);
    // Reads the index back from the set, so this has to follow setDisplayedIndex, and the settings
    // have to be in place before the view gets the new song.
    m_set.copyEntrySettings(m_set.displayedIndex(), m_view.songSettings());
    m_view.setSong(m_currentSong, blockForNewSong(m_blockMode, m_leaderBlockMode));
}

void EchoboardController::onCommand(int id)
{
    // Runs ahead of the switch, so every other command, even one without a case below, ends a
    // blackout.
    if (id != kCmdBlackout)
        setBlackout(false);
    switch (id) {
    case kCmdSelectProfile: {
        const int chosen = m_view.chooseProfile(m_profile);
        setProfile(chosen);
        break;
    }
    // The switch is stored at once but leaves the song on screen as it is; it counts from the next
    // song or block message.
    case kCmdBlockMode:
        m_blockMode = !m_blockMode;
        m_store.setRegistryInteger(m_optionsGroup, VLString("BlockMode"), m_blockMode ? 1 : 0);
        break;
    case kCmdShowBlockHighlights:
        m_blockHighlights = !m_blockHighlights;
        m_store.setRegistryInteger(m_optionsGroup, VLString("BlockHighlights"), m_blockHighlights ? 1 : 0);
        break;
    case kCmdSelectLeader: m_view.chooseLeader(); break;
    case kCmdExit: m_view.closeMain(); break;
    default: break;
    }
}

// The set takes the change first and the view follows, so the cases below read entries that are
// already up to date. An invalid change leaves the display untouched.
void EchoboardController::onLeaderMessage(const vell::VLMsg& message)
{
    const followercore::SetChange change = m_set.apply(message, m_profile, followercore::ApplyOptions{false});
    if (!change.valid)
        return;
    switch (change.action) {
    case leadersync::ACTION_REMOVE_SONG:
    case leadersync::ACTION_CLEAR_SONGS:
        // Removing some other song keeps the display; clearing blanks it whether or not a song was
        // shown.
        if (change.touchesDisplayed || change.action == leadersync::ACTION_CLEAR_SONGS)
            showSong(-1);
        break;
    case leadersync::ACTION_SELECT_SONG:
        showSong(change.value);
        break;
    case leadersync::ACTION_TRANSPOSE_SONG:
    case leadersync::ACTION_UPDATE_SONG:
        // The old song pointer must not be used past this point, so it is fetched again before the
        // view draws.
        if (change.touchesDisplayed) {
            // The entry holds the song anew; the window keeps its block.
            m_currentSong = m_set.song(change.index);
            m_view.setSong(m_currentSong, m_view.songBlock());
        }
        m_view.refreshSong();
        break;
    case leadersync::ACTION_SELECT_BLOCK:
        // Moving to the block needs both this screen's switch and the leader's mode. With either
        // one off, the block is at most highlighted: own mode on, leader's off and highlights on
        // gives highlightBlock.
        if (m_blockMode && m_leaderBlockMode)
            m_view.showSongBlock(change.value);
        else if (m_blockHighlights)
            m_view.highlightBlock(change.value);
        break;
    // Blanks the display before the new set comes in, so no song of the old one stays up while it
    // loads.
    case leadersync::ACTION_LOADING_BEGINS:
        showSong(-1);
        m_view.refreshSong();
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        m_view.refreshSong();
        break;
    case leadersync::ACTION_BLACKOUT:
        setBlackout(change.value != 0);
        break;
    // Only remembered here; showSong and the next block message take it into account.
    case leadersync::ACTION_BLOCK_MODE:
        m_leaderBlockMode = change.value != 0;
        break;
    default:
        break;
    }
}

} // namespace echoboard
