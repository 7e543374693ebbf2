// The musicians' screen's commands, keys and leader messages, without widgets.
#include "cuetakercontroller.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/appconfig.h>

#include <cstdlib>

namespace cuetaker {

using followercore::SetChange;
using vell::VLString;

namespace {

// Turns commands, key codes and leader messages into changes of the follower song set and then
// into calls on the view. Keys go through one table, and some of them continue as commands. A
// leader message is applied to the set first; followLeaderChange then gets this controller as its
// SongListFollower, and the switch after it adds what this screen does besides. showSong moves the
// displayed index, the current song, the song settings and the metronome together, and the capo
// and transpose steps rely on those agreeing.
struct KeyBinding {
    int code;
    KeyEffect effect;
};

// One table by code: key-down codes and characters that share a code share its effect.
constexpr KeyBinding kKeyTable[] = {
    {27, KeyEffect::ClearSong},     {32, KeyEffect::ShowLeaderSong}, {40, KeyEffect::NextSong},
    {38, KeyEffect::PreviousSong},  {43, KeyEffect::TransUp},        {107, KeyEffect::TransUp},
    {45, KeyEffect::TransDown},     {109, KeyEffect::TransDown},     {46, KeyEffect::LocalUp},
    {62, KeyEffect::LocalUp},       {44, KeyEffect::LocalDown},      {60, KeyEffect::LocalDown},
    {93, KeyEffect::CapoUp},        {91, KeyEffect::CapoDown},       {120, KeyEffect::ToggleUpdates},
};

// Reads the number at the start and ignores the rest: "6/8" gives 6, and text without a leading
// number gives 0, which songBeat takes as not given.
int decimalPrefix(const VLString& text)
{
    return std::atoi(text.toUtf8().c_str());
}

} // namespace

KeyEffect keyEffect(int code) noexcept
{
    if (code >= 49 && code <= 57)
        return KeyEffect::SongByDigit;
    for (const KeyBinding& binding : kKeyTable)
        if (binding.code == code)
            return binding.effect;
    return KeyEffect::None;
}

Beat songBeat(const cantica::Song& song, int entryTempo)
{
    Beat beat;
    beat.bpm = entryTempo != 0 ? entryTempo : decimalPrefix(song.info().getAttribute(VLString("tempo")));
    beat.beats = decimalPrefix(song.info().getAttribute(VLString("timesignature")));
    if (beat.beats == 0)
        beat.beats = 4;
    return beat;
}

VLString waitingStatus()
{
    return VLString("Waiting for connection to leader...");
}

VLString connectedStatus(const VLString& leaderName)
{
    return leaderName.isEmpty() ? VLString("Connected to leader") : VLString("Connected to leader ") + leaderName;
}

VLString lostStatus()
{
    return VLString("Lost connection to leader");
}

CuetakerController::CuetakerController(followercore::FollowerSongSet& set, CuetakerView& view,
                                       util::VLAppConfig& store, const VLString& optionsGroup)
    : FollowerController(set, view, store, optionsGroup), m_view(view)
{
}

int CuetakerController::readOptions()
{
    // The profile is stored by name, so its index is looked up afresh here. Nothing is applied
    // yet: the caller passes the index to setProfile once the window has its panes.
    const VLString name = m_store.getRegistryString(m_optionsGroup, VLString("SelectedProfile"), VLString("Words"));
    m_showBlockHighlights = m_store.getRegistryInteger(m_optionsGroup, VLString("ShowBlockHighlights"), 1) != 0;
    m_updateMode = m_store.getRegistryInteger(m_optionsGroup, VLString("SelectionMode"), 1) != 0;
    m_view.showUpdateMode(m_updateMode);
    const int index = cantica::SongDisplayProfile::getProfileIndex(name, cantica::SongDisplayProfile::kTargetScreen);
    return index < 0 ? 0 : index;
}

void CuetakerController::applyBeat(int index)
{
    // An index without a song stops the metronome, so the beat of the song before does not run on.
    const cantica::Song* song = m_set.song(index);
    if (!song) {
        m_view.setMetronome(0, 0);
        return;
    }
    const Beat beat = songBeat(*song, m_set.entry(index).tempo());
    m_view.setMetronome(beat.bpm, beat.beats);
}

void CuetakerController::showSong(int index)
{
    // An index the set does not hold clears the screen; the clear command and Escape pass -1 for
    // this. leaderIndex can therefore be handed on without a check.
    m_currentSong = nullptr;
    cantica::SongDisplaySettings& settings = m_view.songSettings();
    if (m_set.isValid(index)) {
        m_set.setDisplayedIndex(index);
        m_currentSong = m_set.song(index);
        m_set.copyEntrySettings(index, settings);
        settings.tempo(m_set.entry(index).tempo());
        applyBeat(index);
    } else {
        m_set.setDisplayedIndex(-1);
        m_set.copyEntrySettings(-1, settings);
        settings.tempo(0);
        m_view.setMetronome(0, 0);
    }
    // The settings are filled in before the song is handed over, and the refresh comes last, when
    // both belong to the same entry.
    m_view.setSong(m_currentSong);
    m_view.refreshSong();
}

void CuetakerController::adjustCapo(int delta)
{
    if (!m_currentSong || !m_profile || !m_profile->showChords())
        return;
    // This lookup relies on showSong having set the displayed index together with m_currentSong.
    cantica::SongSetEntry& entry = m_set.entry(m_set.displayedIndex());
    // The result is tested before anything changes, so a step past either end is dropped, not
    // wrapped: at capo 13 another step up would give 14 and leaves 13.
    const int capo = entry.capo() + delta;
    if (capo < 0 || capo > kMaxCapo)
        return;
    entry.adjustCapo(delta);
    // The entry keeps the value for the next time the song is shown; the song window's settings
    // have to be told separately for this refresh.
    m_view.songSettings().capoPosition(entry.capo());
    m_view.refreshSong();
}

void CuetakerController::adjustLocalTranspose(int delta, bool needsChords)
{
    // The control bar's commands work under any profile; the LocalUp and LocalDown keys pass
    // needsChords and do nothing while chords are hidden.
    if (!m_currentSong || (needsChords && (!m_profile || !m_profile->showChords())))
        return;
    cantica::SongSetEntry& entry = m_set.entry(m_set.displayedIndex());
    const int local = entry.localTranspose() + delta;
    if (local < -kMaxLocalTranspose || local > kMaxLocalTranspose)
        return;
    entry.adjustLocalTranspose(delta);
    m_view.songSettings().localTranspose(entry.localTranspose());
    m_view.refreshSong();
}

void CuetakerController::toggleUpdates()
{
    m_updateMode = !m_updateMode;
    // Stored at once, so the choice does not depend on an orderly exit.
    m_store.setRegistryInteger(m_optionsGroup, VLString("SelectionMode"), m_updateMode ? 1 : 0);
    m_view.showUpdateMode(m_updateMode);
    // Switching on catches up with the leader's song; switching off leaves the shown song where it
    // is.
    if (m_updateMode)
        showSong(m_set.leaderIndex());
}

void CuetakerController::onCommand(int id)
{
    // Every other command ends a blackout, even an id the switch does not know, such as
    // kCmdAppMessage, which does nothing else.
    if (id != kCmdBlackout)
        setBlackout(false);
    // Song buttons carry their index in the id: 1003 shows index 3. This has to stay ahead of the
    // switch, whose own ids all lie below 1000.
    if (id >= kCmdFirstSong) {
        showSong(id - kCmdFirstSong);
        return;
    }
    switch (id) {
    case kCmdCapoUp: adjustCapo(1); break;
    case kCmdCapoDown: adjustCapo(-1); break;
    case kCmdTransUp: adjustLocalTranspose(1, false); break;
    case kCmdTransDown: adjustLocalTranspose(-1, false); break;
    case kCmdUpdates: toggleUpdates(); break;
    case kCmdSelectProfile: {
        const int chosen = m_view.chooseProfile(m_profile);
        if (chosen >= 0 && chosen < cantica::SongDisplayProfile::getProfileCount())
            setProfile(chosen);
        break;
    }
    case kCmdClearText: showSong(-1); break;
    case kCmdBlackout: setBlackout(true); break;
    case kCmdSelectLeader: m_view.chooseLeader(); break;
    default: break;
    }
}

void CuetakerController::onKeyCode(int code)
{
    const int size = m_set.size();
    switch (keyEffect(code)) {
    case KeyEffect::ClearSong: showSong(-1); break;
    case KeyEffect::ShowLeaderSong: showSong(m_set.leaderIndex()); break;
    case KeyEffect::NextSong:
        // Wraps at the end: of 5 songs, index 4 leads to 0. With none shown, -1 + 1 gives the
        // first song. The size test also keeps the remainder from dividing by zero.
        if (size > 0)
            showSong((m_set.displayedIndex() + 1) % size);
        break;
    // The size is added before stepping back so that the remainder cannot be negative: from index
    // 0 of 5, (5 + 0 - 1) % 5 is 4.
    case KeyEffect::PreviousSong:
        // With no song shown, Up starts from the last one.
        if (size > 0)
            showSong(m_set.displayedIndex() < 0 ? size - 1 : (size + m_set.displayedIndex() - 1) % size);
        break;
    case KeyEffect::SongByDigit:
        // Code 49 is '1' and stands for index 0, so '3' (51) shows index 2. A digit beyond the
        // list is ignored and does not clear the screen.
        if (code - 49 < size)
            showSong(code - 49);
        break;
    // Keys sent on through onCommand also end a blackout; LocalUp and LocalDown call the step
    // directly and leave it as it is.
    case KeyEffect::TransUp: onCommand(kCmdTransUp); break;
    case KeyEffect::TransDown: onCommand(kCmdTransDown); break;
    case KeyEffect::LocalUp: adjustLocalTranspose(1, true); break;
    case KeyEffect::LocalDown: adjustLocalTranspose(-1, true); break;
    case KeyEffect::CapoUp: onCommand(kCmdCapoUp); break;
    case KeyEffect::CapoDown: onCommand(kCmdCapoDown); break;
    case KeyEffect::ToggleUpdates: onCommand(kCmdUpdates); break;
    case KeyEffect::None: break;
    }
}

void CuetakerController::onLeaderMessage(const vell::VLMsg& message)
{
    // The set takes the message before the view hears of it, so the calls below read the new
    // state. An invalid message changes nothing on the screen.
    const SetChange change = m_set.apply(message, m_profile);
    if (!change.valid)
        return;
    followercore::followLeaderChange(change, m_set, *this);
    switch (change.action) {
    case leadersync::ACTION_LOADING_BEGINS:
        m_view.refreshSong();
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        m_view.setStatus(VLString(), true);
        break;
    case leadersync::ACTION_BLACKOUT:
        setBlackout(change.value != 0);
        break;
    case leadersync::ACTION_SONG_TEMPO:
        // A tempo for a song not on the screen stays in its entry, where showSong finds it later.
        if (change.touchesDisplayed) {
            applyBeat(change.index);
            m_view.refreshSong();
        }
        break;
    default:
        break;
    }
}

void CuetakerController::refreshSongList()
{
    // The new buttons start unmarked; the set still knows the leader's song after the change.
    m_view.refreshSongList();
    m_view.selectSongInList(m_set.leaderIndex());
}

void CuetakerController::takeTransposedSong(int index)
{
    // A transposed song needs its entry's settings copied again as well as the song itself; a
    // plain update leaves the settings alone.
    takeUpdatedSong(index);
    m_set.copyEntrySettings(index, m_view.songSettings());
}

void CuetakerController::takeUpdatedSong(int index)
{
    m_currentSong = m_set.song(index);
    m_view.setSong(m_currentSong);
}

void CuetakerController::onConnectionChanged(bool connected, const VLString& leaderName)
{
    // Read before it is overwritten: the first down after an up says the connection is lost, a
    // second down in a row says waiting.
    const bool wasConnected = m_leaderConnected;
    m_leaderConnected = connected;
    if (connected) {
        m_view.setStatus(connectedStatus(leaderName), true);
        return;
    }
    // Only a connection that was up can be lost: a leader that refused this follower and then
    // went away never served it, so the follower waits for it as at the start.
    m_view.setStatus(wasConnected ? lostStatus() : waitingStatus(), false);
    refreshSongList();
    m_view.refreshSong();
}

void CuetakerController::onLeaderRefused(int32_t reason)
{
    m_view.setStatus(leadersync::noPlaceText(reason), true);
}

} // namespace cuetaker
