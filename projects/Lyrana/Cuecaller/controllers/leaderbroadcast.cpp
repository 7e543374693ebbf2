// The leader's protocol writers and the record of what the followers were told.
#include <Cuecaller/controllers/leaderbroadcast.h>

#include <Cantica/songfiletype.h>
#include <Cantica/songset.h>

#include <LeaderSync/followermanager.h>
#include <LeaderSync/leaderprotocol.h>

#include <memory>
#include <utility>

using vell::VLString;
using namespace leadersync;

namespace cuecaller {

// The server is borrowed and replaces the one before it. Nothing is resent here: it gets the
// messages broadcast from now on.
void LeaderBroadcast::setFollowerServer(leadersync::FollowerManager* server)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_server = server;
}

// Only the record changes and no message goes out; a later change of mode goes through
// sendLeaderMessage, which does both.
void LeaderBroadcast::recordBlockMode(bool blockMode)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_told.blockMode = blockMode;
}

// Without a server the message is dropped, but the senders have already updated the record, so
// snapshot() stays complete.
void LeaderBroadcast::broadcast(const vell::VLMsg& message)
{
    if (m_server)
        m_server->broadcast(message);
}

namespace {

std::shared_ptr<const VLString> songTextOf(const cantica::SongSetEntry& entry)
{
    // An entry without a song (a gap or a separator line) goes out as an empty untitled song,
    // so that every later position stays the leader's. So does a song whose text is past what
    // followers take: they would drop it and every later index would name another song.
    cantica::Song copy;
    if (const cantica::SongRef& song = entry.song())
        copy = *song;
    VLString text = copy.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write);
    // The limit counts UTF-8 bytes, not characters, so a text with many non-ASCII letters reaches
    // it with fewer characters.
    if (utf8ByteCount(text) > kMaxSongTextBytes)
        text = cantica::Song().saveToText(cantica::kSongFileSong, cantica::XmlProlog::write);
    return std::make_shared<const VLString>(std::move(text));
}

} // namespace

// Applies the action to the record first, then broadcasts it. An action without a case here, such
// as ACTION_BLACKOUT, is sent but not recorded.
void LeaderBroadcast::sendLeaderMessage(int32_t action, int32_t index, int32_t value)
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
        // A block number belongs to one song, so a new song selection drops the recorded block.
        m_told.selectedSong = value;
        m_told.selectedBlock = -1;
        break;
    case ACTION_TRANSPOSE_SONG:
        // The value is a step and is added up, while a tempo replaces the one before: steps 1, 1
        // and -1 leave a transpose of 1.
        if (valid(index))
            songs[static_cast<size_t>(index)].transpose += value;
        break;
    case ACTION_CLEAR_SONGS:
        songs.clear();
        m_told.selectedSong = m_told.selectedBlock = -1;
        break;
    case ACTION_SELECT_BLOCK: m_told.selectedBlock = value; break;
    case ACTION_MOVE_SONG:
        // Both positions are those before and after the move. With A B C D, moving 0 to 2 erases A
        // and inserts it at 2, giving B C A D; a selection on B goes from 1 to 0.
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
    // The selection follows its song when an earlier one goes: with 3 selected, removing 1 makes
    // it 2. Removing the selected song itself leaves -1.
    if (action == ACTION_REMOVE_SONG && m_told.selectedSong >= 0) {
        if (m_told.selectedSong == index)
            m_told.selectedSong = -1;
        else if (m_told.selectedSong > index)
            --m_told.selectedSong;
    }
    broadcast(buildLeaderMessage(action, index, value));
}

void LeaderBroadcast::sendAddSong(const cantica::SongSetEntry& entry)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    SyncSong song;
    song.text = songTextOf(entry);
    m_told.songs.push_back(song);
    broadcast(buildAddSong(*song.text));
}

// Only the text is replaced; the transpose and tempo recorded for the song stay. The cast turns a
// negative index into a huge one, so the one comparison covers both ends.
void LeaderBroadcast::sendUpdateSong(int index, const cantica::SongSetEntry& entry)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    auto text = songTextOf(entry);
    if (static_cast<size_t>(index) < m_told.songs.size())
        m_told.songs[static_cast<size_t>(index)].text = text;
    broadcast(buildUpdateSong(index, *text));
}

// Copies the record, so later changes do not reach a snapshot already handed out. The song texts
// are shared constant strings and are not duplicated.
SyncSnapshotPtr LeaderBroadcast::snapshot() const
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    return std::make_shared<const SyncSnapshot>(m_told);
}

} // namespace cuecaller
