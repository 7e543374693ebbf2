// The follower's copy of the leader's song set and how each leader message changes it.
#include "followersongset.h"

#include <LeaderSync/leaderprotocol.h>

#include <Cantica/canticalog.h>
#include <Hearth/appconfig.h>
#include <vellrt/vllog.h>

namespace followercore {

using leadersync::LeaderMessageReader;

namespace {

// Keeps a song list in step with a leader by applying its messages one at a time. apply() reads
// the message's fields, calls the operation for its action and reports the outcome in a SetChange.
// Each entry of m_set has a partner at the same position in m_extra, so adding, removing, moving
// and clearing change both, and the song count, the byte total and the two followed indexes are
// kept up with them.
void logDropped(const char* why, int index)
{
    cantica::canticaLog().log(vell::VLLog::LevelWarning, "received song at %d kept as an empty entry: %s", index,
                              why);
}

// Gives the entry another song and keeps its own numbers and sequence (set() resets them).
void replaceSong(cantica::SongSetEntry& item, const cantica::SongRef& song)
{
    const cantica::SongSetEntry kept(item);
    item.set(song, cantica::SongOwnership::owned, cantica::SongOrigin::file);
    item.transpose(kept.transpose());
    item.setCapo(kept.capo());
    item.setLocalTranspose(kept.localTranspose());
    item.tempo(kept.tempo());
    item.sequence(kept.sequence());
}

} // namespace

const cantica::Song* FollowerSongSet::song(int i) const
{
    return isValid(i) ? m_set.entry(i).song().get() : nullptr;
}

// With entry 2 removed, index 5 becomes 4, 2 becomes -1 and 1 stays. An index of -1 stays -1.
int FollowerSongSet::followRemoval(int index, int removed)
{
    if (index == removed)
        return -1;
    return index > removed ? index - 1 : index;
}

// Here "to" is the entry's final position. Moving 1 to 4 turns index 1 into 4 and 2 to 4 into 1 to
// 3; moving 4 to 1 turns 1 to 3 into 2 to 4. Indexes outside the span, -1 included, stay.
int FollowerSongSet::followMove(int index, int from, int to)
{
    if (index == from)
        return to;
    if (from < index && index <= to)
        return index - 1;
    if (to <= index && index < from)
        return index + 1;
    return index;
}

void FollowerSongSet::applyProfileDefaults(int i, const cantica::SongDisplayProfile* profile)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(i))
        return;
    cantica::SongSetEntry& item = m_set.entry(i);
    // Without a profile or a song there is no key to look up, so old values are cleared rather
    // than left standing.
    if (!profile || !item.song()) {
        item.setCapo(0);
        item.setLocalTranspose(0);
        return;
    }
    // transpose() edits the song itself for the leader's transpositions, so just the entry's own
    // transpose is passed here.
    const int key = item.song()->info().keyNumber(item.transpose(), true);
    item.setCapo(profile->defaultCapoPosition(key));
    item.setLocalTranspose(profile->defaultLocalTranspose(key));
}

void FollowerSongSet::applyProfileDefaults(const cantica::SongDisplayProfile* profile)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    for (int i = 0; i < size(); ++i)
        applyProfileDefaults(i, profile);
}

int FollowerSongSet::add(const ReceivedSong& received, const cantica::SongDisplayProfile* profile)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (size() >= kMaxEntries) {
        cantica::canticaLog().log(vell::VLLog::LevelWarning, "received song dropped: the set holds %d entries",
                                  size());
        return -1;
    }
    const int index = size();
    cantica::SongRef song = received.song;
    if (!song) {
        logDropped("it did not load", index);
    } else if (m_songCount >= kMaxSongs) {
        logDropped("the set holds the most songs it keeps", index);
        // Empties the local reference only; the entry is still added below, as a placeholder.
        song.reset();
    } else if (received.bytes > kMaxSongBytes - m_songBytes) {
        // The test subtracts instead of adding, so a huge size cannot wrap the sum; m_songBytes
        // never passes the cap, so the difference cannot wrap either. With 60 MiB held, a song of
        // 4 MiB still fits and a larger one does not.
        logDropped("the set holds the most song data it keeps", index);
        song.reset();
    }
    m_set.add(song, cantica::SongOwnership::owned, cantica::SongOrigin::file);
    // A placeholder gets an extra as well, with 0 bytes, or m_extra would fall out of step with
    // m_set.
    EntryExtra extra;
    if (song) {
        extra.bytes = received.bytes;
        m_songBytes += received.bytes;
        ++m_songCount;
    }
    m_extra.push_back(extra);
    applyProfileDefaults(index, profile);
    return index;
}

bool FollowerSongSet::remove(int i)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(i))
        return false;
    // Done before the removals, which take away both the song and its byte count. Placeholders
    // were never counted.
    if (m_set.entry(i).song()) {
        m_songBytes -= m_extra[size_t(i)].bytes;
        --m_songCount;
    }
    m_set.remove(i);
    m_extra.erase(m_extra.begin() + i);
    m_displayed = followRemoval(m_displayed, i);
    m_leader = followRemoval(m_leader, i);
    return true;
}

bool FollowerSongSet::move(int from, int to)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(from) || !isValid(to))
        return false;
    m_set.move(from, to);
    const EntryExtra moved = m_extra[size_t(from)];
    // After the erase "to" is already the final position: with four entries, moving 0 to 3 inserts
    // at the end of the three left.
    m_extra.erase(m_extra.begin() + from);
    m_extra.insert(m_extra.begin() + to, moved);
    m_displayed = followMove(m_displayed, from, to);
    m_leader = followMove(m_leader, from, to);
    return true;
}

void FollowerSongSet::clear()
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    m_set.clear();
    m_extra.clear();
    // m_loading is left alone: ACTION_LOADING_BEGINS sets it and then calls clear().
    m_songCount = 0;
    m_songBytes = 0;
    m_displayed = -1;
    m_leader = -1;
}

bool FollowerSongSet::transpose(int i, int semitones, const cantica::SongDisplayProfile* profile, bool resetCapo)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(i))
        return false;
    // Twelve semitones are the same key: a value of any size from the network is taken by its
    // remainder, so neither the note arithmetic nor the sum kept for updates can overflow.
    semitones %= 12;
    cantica::SongSetEntry& item = m_set.entry(i);
    if (item.song()) {
        cantica::SongRef song = item.song();
        song.edit().transpose(semitones);
        replaceSong(item, song);
    }
    // Summed for a placeholder too, so a song that update() puts there later comes out in the
    // leader's key. The sum stays within -11 to 11: 7 and 8 give 3, -7 and -8 give -3, as % keeps
    // the sign.
    int& sum = m_extra[size_t(i)].leaderTranspose;
    sum = (sum + semitones) % 12;
    // Follows the song's change, because the defaults are looked up by the new key.
    if (resetCapo)
        applyProfileDefaults(i, profile);
    return true;
}

bool FollowerSongSet::update(int i, const ReceivedSong& received)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(i) || !received.song)
        return false;
    cantica::SongSetEntry& item = m_set.entry(i);
    EntryExtra& extra = m_extra[size_t(i)];
    const bool hadSong = static_cast<bool>(item.song());
    // The entry's present song is about to go, so its bytes do not count against the new one. With
    // 60 MiB held, 10 of them here, the new song may take 14.
    const size_t otherBytes = m_songBytes - (hadSong ? extra.bytes : 0);
    // The song cap matters only when a placeholder is filled; replacing a song leaves the count as
    // it is. A refusal leaves the entry untouched.
    if ((!hadSong && m_songCount >= kMaxSongs) || received.bytes > kMaxSongBytes - otherBytes) {
        logDropped("the update passes the set's caps", i);
        return false;
    }
    cantica::SongRef song = received.song;
    // The song comes without the transpositions made since it was added, so their sum is applied
    // before it goes in.
    if (extra.leaderTranspose != 0)
        song.edit().transpose(extra.leaderTranspose);
    replaceSong(item, song);
    m_songBytes = otherBytes + received.bytes;
    extra.bytes = received.bytes;
    if (!hadSong)
        ++m_songCount;
    return true;
}

bool FollowerSongSet::setTempo(int i, int tempo)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    if (!isValid(i))
        return false;
    m_set.entry(i).tempo(tempo);
    return true;
}

void FollowerSongSet::adoptProfile(const cantica::SongDisplayProfile* profile, cantica::SongDisplaySettings& settings,
                                   util::VLAppConfig& store, const vell::VLString& optionsGroup)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    // The defaults go in before the copy below, or the song window would get the previous
    // profile's values.
    applyProfileDefaults(profile);
    if (m_displayed >= 0)
        copyEntrySettings(m_displayed, settings);
    if (profile)
        store.setRegistryString(optionsGroup, vell::VLString("SelectedProfile"), profile->name());
}

cantica::SongDisplayProfile* FollowerSongSet::profileAt(int index)
{
    if (index < 0 || index >= cantica::SongDisplayProfile::getProfileCount())
        return nullptr;
    return cantica::SongDisplayProfile::getProfile(index);
}

void FollowerSongSet::copyEntrySettings(int i, cantica::SongDisplaySettings& settings) const
{
    const bool valid = isValid(i);
    settings.transpose(valid ? m_set.entry(i).transpose() : 0);
    settings.capoPosition(valid ? m_set.entry(i).capo() : 0);
    settings.localTranspose(valid ? m_set.entry(i).localTranspose() : 0);
}

vell::VLString FollowerSongSet::describe() const
{
    // Two entries, the second a placeholder, give for example "size=2 displayed=0 leader=-1
    // loading=0 songs=[Amen (G)|-]".
    vell::VLString line = vell::VLString::format("size=%d displayed=%d leader=%d loading=%d songs=[", size(),
                                                 m_displayed, m_leader, m_loading ? 1 : 0);
    for (int i = 0; i < size(); ++i) {
        if (i > 0)
            line += vell::VLString("|");
        const cantica::SongSetEntry& item = m_set.entry(i);
        if (!item.song()) {
            line += vell::VLString("-");
            continue;
        }
        line += item.song()->info().title() + vell::VLString(" (") + item.song()->info().keyName(item.transpose()) +
                vell::VLString(")");
    }
    return line + vell::VLString("]");
}

SetChange FollowerSongSet::apply(const vell::VLMsg& message, const cantica::SongDisplayProfile* profile,
                                 const ApplyOptions& options)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    SetChange change;
    const LeaderMessageReader reader(message);
    if (!reader.isLeaderMessage())
        return change;
    change.action = reader.action();
    int32_t index = -1;
    // An index outside the set counts as missing, so the cases that need one report an invalid
    // change with index -1.
    const bool hasIndex = reader.songIndex(index) && isValid(index);
    int32_t value = 0;
    const bool hasValue = reader.value(value);
    change.value = value;
    if (hasIndex) {
        change.index = index;
        // Compared before the operation runs: remove() sets m_displayed to -1 when the displayed
        // entry goes, and a later test would miss it.
        change.touchesDisplayed = index == m_displayed;
    }
    switch (change.action) {
    case leadersync::ACTION_ADD_SONG: {
        const ReceivedSong received = loadReceivedSong(message);
        // A message without a song adds nothing, while a song that came but did not load gets a
        // placeholder from add().
        if (!received.present)
            break;
        change.index = add(received, profile);
        change.valid = change.index >= 0;
        // The capo defaults come from the untransposed key; the leader's key follows.
        if (change.valid && hasValue && value != 0)
            transpose(change.index, value, profile, false);
        break;
    }
    case leadersync::ACTION_REMOVE_SONG:
        change.valid = hasIndex && remove(index);
        break;
    case leadersync::ACTION_SELECT_SONG:
        change.valid = hasValue;
        // The selection comes in the value field, not the song index. A value outside the set
        // still makes a valid change and leaves the leader index at -1.
        if (hasValue) {
            setLeaderIndex(value);
            change.index = m_leader;
            change.touchesDisplayed = m_leader >= 0 && m_leader == m_displayed;
        }
        break;
    case leadersync::ACTION_TRANSPOSE_SONG:
        change.valid = hasIndex && hasValue && transpose(index, value, profile, options.resetCapoOnTranspose);
        break;
    case leadersync::ACTION_CLEAR_SONGS:
        clear();
        change.valid = true;
        break;
    case leadersync::ACTION_LOADING_BEGINS:
        m_loading = true;
        clear();
        change.valid = true;
        break;
    case leadersync::ACTION_LOADING_FINISHED:
        m_loading = false;
        change.valid = true;
        break;
    case leadersync::ACTION_MOVE_SONG:
        // The song index is the old position and the value the new one, which move() checks
        // itself.
        change.valid = hasIndex && hasValue && move(index, value);
        if (change.valid)
            change.index = value;
        break;
    case leadersync::ACTION_UPDATE_SONG:
        // Evaluated left to right, so the song is loaded only once the index and the text are
        // known to be there.
        change.valid = hasIndex && reader.songText() && update(index, loadReceivedSong(message));
        break;
    case leadersync::ACTION_SONG_TEMPO:
        change.valid = hasIndex && hasValue && setTempo(index, value);
        break;
    case leadersync::ACTION_SELECT_BLOCK:
    case leadersync::ACTION_BLACKOUT:
    case leadersync::ACTION_BLOCK_MODE:
        // Nothing in the set changes for these; the caller acts on change.value.
        change.valid = hasValue;
        break;
    case leadersync::ACTION_HEARTBEAT:
        change.valid = true;
        break;
    default:
        // An unknown action is reported by its code with valid left false.
        break;
    }
    return change;
}

} // namespace followercore
