// The leaders seen through discovery, Select Leader, and the messages of the followed leader:
// its song set mirrored in the leader songs and in the playlist's leader items. The first
// leader seen is followed automatically; what it sends is capped and range-checked.
#include <Presenter/app/leaderfollower.h>

#include <Presenter/app/presenterdialogs.h>
#include <Presenter/ipresenter.h>
#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>

#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/song.h>
#include <Cantica/songconfig.h>

#include <algorithm>

namespace presenter {

namespace {

using leadersync::LeaderMessageReader;

// The text of a song file's bytes: UTF-16 by its mark, else UTF-8 (a UTF-8 mark dropped).
vell::VLString decodeSongBytes(const vell::VLBytes& bytes)
{
    const size_t size = bytes.size();
    // The size tests come first, so an empty or one-byte file never has missing mark bytes read
    // and goes on to the UTF-8 branch.
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        std::u16string text;
        // Room for the whole units after the mark. The loop stops at the same number, because i +
        // 1 < size leaves out an odd last byte: FF FE 41 00 42 00 43 reserves (7 - 2) / 2 = 2
        // units, yields "AB" and drops the 43.
        text.reserve((size - 2) / 2);
        for (size_t i = 2; i + 1 < size; i += 2)
            text.push_back(little ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]));
        return vell::VLString(std::move(text));
    }
    size_t start = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    return vell::VLString::fromUtf8(reinterpret_cast<const char*>(bytes.data()) + start, size - start);
}

// A count of 0 refuses every index, and -1, which the callers start from, is refused for any
// count.
bool inRange(int index, int count) { return index >= 0 && index < count; }

} // namespace

// The listener stays null until setListener; until then leaders are collected but none is
// connected to.
LeaderFollower::LeaderFollower(IPresenter& app, PresenterDialogs& dialogs, cantica::SongConfig& store,
                               vell::VLString optionsKey)
    : m_app(app)
    , m_dialogs(dialogs)
    , m_store(store)
    , m_optionsKey(std::move(optionsKey))
{
}

std::vector<Connection> LeaderFollower::leaders() const
{
    // The guard outlives the making of the returned copy, so another thread can't change the list
    // halfway through it.
    std::lock_guard guard(m_leadersMutex);
    return m_leaders;
}

void LeaderFollower::addLeader(const Connection& connection)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Decided under the lock and acted on after it is released: the mutex is not recursive, so a
    // listener or view that called leaders() from inside these calls would otherwise deadlock.
    bool first = false;
    {
        std::lock_guard guard(m_leadersMutex);
        // A leader announced again is not added twice, and first stays false for it.
        if (std::find(m_leaders.begin(), m_leaders.end(), connection) == m_leaders.end()) {
            m_leaders.push_back(connection);
            // True only for the leader that takes the list from empty to one, which can happen
            // again after every leader has gone.
            first = m_leaders.size() == 1;
        }
    }
    if (first && m_listener && !m_listener->isConnected())
        m_listener->connect(connection);
    if (IPlaylistView* const playlistView = m_app.playlistView())
        playlistView->updateControls();
}

void LeaderFollower::removeLeader(const Connection& connection)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    std::vector<Connection> remaining;
    {
        std::lock_guard guard(m_leadersMutex);
        m_leaders.erase(std::remove(m_leaders.begin(), m_leaders.end(), connection), m_leaders.end());
        // Copied for use outside the lock; front() is then the leader known longest among those
        // left.
        remaining = m_leaders;
    }
    if (!remaining.empty() && m_listener)
        m_listener->connect(remaining.front());
    if (IPlaylistView* const playlistView = m_app.playlistView())
        playlistView->updateControls();
}

bool LeaderFollower::leadersKnown() const
{
    std::lock_guard guard(m_leadersMutex);
    return !m_leaders.empty();
}

std::vector<cantica::SongRef> LeaderFollower::leaderSongList() const
{
    // Read without a lock, unlike the leaders: the mirrored songs belong to the window thread.
    std::vector<cantica::SongRef> songs;
    for (int i = 0; i < m_leaderSongs.size(); ++i)
        songs.push_back(m_leaderSongs.entry(i).song());
    return songs;
}

void LeaderFollower::selectLeader(QWidget* parent)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // A copy: the list dialog is modal, and no lock is held across it.
    const std::vector<Connection> known = leaders();
    if (known.empty())
        return;
    // Rows are added in the order of known, so the row picked in the dialog is also the index into
    // known.
    vell::VLStringArray rows;
    for (const Connection& leader : known)
        rows.add(leader.getDisplayString());
    vell::VLStringArray columns;
    columns.add(vell::VLString("description"));
    int index = -1;
    // The range is tested before the cast to size_t below, where a -1 would turn into a huge
    // index.
    if (!m_dialogs.selectFromList(vell::VLString("Select Cuecaller"), columns, rows, index, parent) ||
        !inRange(index, int(known.size())))
        return;
    const Connection& chosen = known[size_t(index)];
    // The choice is stored even when no listener is set; only the lines below need one.
    m_store.setRegistryString(m_optionsKey, vell::VLString("PreferredCuecaller"), chosen.hostname());
    if (m_listener) {
        m_listener->setConnection(chosen);
        m_listener->disconnect(leadersync::RecordedLeader::keep);
    }
}

cantica::SongRef LeaderFollower::songFromMessage(const vell::VLMsg& message)
{
    // Song text wins when a message carries both forms; the file bytes are decoded only without
    // it.
    const LeaderMessageReader reader(message);
    vell::VLString text;
    if (const vell::VLString* songText = reader.songText())
        text = *songText;
    else if (const vell::VLBytes* bytes = reader.songFileData())
        text = decodeSongBytes(*bytes); // read in memory: nothing is written to disk
    else
        return {};
    cantica::Song song;
    // Text that can't be loaded gives the same empty reference as a message with no song, so
    // callers need just one test.
    if (song.loadFromText(text) != VL_STATUS_SUCCESS)
        return {};
    return cantica::SongRef(std::move(song));
}

void LeaderFollower::leaderAddSong(const vell::VLMsg& message)
{
    // Tested before the song is decoded and parsed, so songs beyond the limit cost no such work.
    if (m_leaderSongs.size() >= kMaxLeaderSongs)
        return;
    cantica::SongRef song = songFromMessage(message);
    if (!song)
        return;
    // A missing, zero or out-of-range value doesn't reject the song, which is then added in its
    // own key: -3 transposes it, 12 leaves it as sent.
    int32_t semitones = 0;
    if (LeaderMessageReader(message).value(semitones) && semitones != 0 && semitones >= -kMaxTranspose &&
        semitones <= kMaxTranspose)
        song.edit().transpose(semitones);
    // The set holds its own reference; playlist items and the live copy hold theirs.
    m_leaderSongs.add(song, cantica::SongOwnership::owned, cantica::SongOrigin::file);
    IPlaylistView* const playlistView = m_app.playlistView();
    // During a bulk load the playlist is not told of each song; ACTION_LOADING_FINISHED brings it
    // up to date once.
    if (!m_leaderBulk && playlistView)
        playlistView->addLeaderSong(song, LeaderRefresh::Now);
}

void LeaderFollower::leaderReplaceSong(const vell::VLMsg& message)
{
    int32_t index = -1;
    // The index is checked before any parsing, and a replacement must come as text: file bytes
    // alone are refused here, though songFromMessage could read them.
    if (!LeaderMessageReader(message).songIndex(index) || !inRange(index, m_leaderSongs.size()) ||
        !LeaderMessageReader(message).songText())
        return;
    cantica::SongRef song = songFromMessage(message);
    if (!song)
        return;
    // The entry is refilled in place, so the other songs' indexes and m_leaderSelected still hold.
    cantica::SongSetEntry& entry = m_leaderSongs.entry(index);
    entry.set(song, cantica::SongOwnership::owned, cantica::SongOrigin::file);
    if (IPlaylistView* const playlistView = m_app.playlistView())
        playlistView->replaceLeaderSong(song, LeaderRefresh::Now);
}

void LeaderFollower::onLeaderConnection(bool)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Coming up and going down are handled alike. The mirrored songs are kept; only the leader's
    // marks are dropped.
    m_leaderSelected = -1;
    if (ICurrentItemView* const liveView = m_app.liveView())
        liveView->markLeaderSection(-1);
}

void LeaderFollower::onLeaderMessage(const vell::VLMsg& message)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    IPlaylistView* const playlistView = m_app.playlistView();
    ICurrentItemView* const liveView = m_app.liveView();
    const LeaderMessageReader reader(message);
    int32_t index = -1;
    int32_t value = 0;
    // The number of songs before this message takes effect, which is what the indexes below are
    // checked against.
    const int count = m_leaderSongs.size();
    switch (reader.action()) {
    case leadersync::ACTION_ADD_SONG: leaderAddSong(message); break;
    case leadersync::ACTION_REMOVE_SONG:
        if (reader.songIndex(index) && inRange(index, count)) {
            // The item lets go of its own reference; the song lives on while others hold it.
            const cantica::SongRef song = m_leaderSongs.entry(index).song();
            if (playlistView)
                playlistView->removeLeaderSong(song, LeaderRefresh::Now);
            m_leaderSongs.remove(index);
            // Keeps the mark on the same song as later ones shift down: with song 3 selected,
            // removing 1 makes it 2, removing 3 clears it, and removing 4 changes nothing.
            if (m_leaderSelected == index)
                m_leaderSelected = -1;
            else if (m_leaderSelected > index)
                --m_leaderSelected;
        }
        break;
    case leadersync::ACTION_SELECT_SONG:
        if (reader.value(value)) {
            // Stored without a range check, so every use as an index tests it first, here and in
            // ACTION_SELECT_BLOCK.
            m_leaderSelected = value;
            if (inRange(value, count) && playlistView)
                playlistView->markLeaderItem(m_leaderSongs.entry(value).song(), LeaderRefresh::Now);
        }
        break;
    case leadersync::ACTION_CLEAR_SONGS:
        for (int i = 0; i < count; ++i) {
            // The view catches up once, with the last song.
            const LeaderRefresh refresh = i == count - 1 ? LeaderRefresh::Now : LeaderRefresh::Deferred;
            if (playlistView)
                playlistView->removeLeaderSong(m_leaderSongs.entry(i).song(), refresh);
        }
        // Cleared only after the loop, which still reads each song from its entry.
        m_leaderSongs.clear();
        m_leaderSelected = -1;
        break;
    case leadersync::ACTION_SELECT_BLOCK:
        // The range test must stand before entry(). A section is marked only while the live song
        // is the one the leader selected; otherwise the message is ignored.
        if (reader.value(value) && liveView && inRange(m_leaderSelected, count) &&
            liveView->liveSong() == m_leaderSongs.entry(m_leaderSelected).song())
            liveView->markLeaderSection(value);
        break;
    case leadersync::ACTION_LOADING_BEGINS:
        // Stays set until ACTION_LOADING_FINISHED; songs added in between go into the set alone.
        m_leaderBulk = true;
        m_leaderSongs.clear(); // the playlist's leader items keep their songs
        m_leaderSelected = -1;
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        m_leaderBulk = false;
        if (playlistView)
            playlistView->syncLeaderItems(LeaderRefresh::Now);
        break;
    case leadersync::ACTION_MOVE_SONG:
        // Both positions must be existing ones: with 5 songs, 0 to 4 are accepted and 5 is
        // refused.
        if (reader.songIndex(index) && reader.value(value) && inRange(index, count) && inRange(value, count))
            m_leaderSongs.move(index, value);
        break;
    case leadersync::ACTION_UPDATE_SONG: leaderReplaceSong(message); break;
    // An action not listed here changes nothing.
    default: break;
    }
}

} // namespace presenter
