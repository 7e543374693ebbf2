/* FollowerSongSet: a follower's copy of the leader's song set, with the entry shown and the
 * entry the leader last selected. Leader messages change it one at a time (apply); whatever a
 * program shows follows from the change it reports.
 *
 * Positions always match the leader's: a received song that does not load, or that comes past
 * a cap (kMaxSongs songs, kMaxSongBytes of song data), still takes its place as an empty
 * placeholder entry (logged), so every later index names the same song as on the leader.
 * The displayed and leader indexes follow their entries through remove and move (-1 when the
 * entry goes). Each entry keeps the sum of the leader's transpositions of its song (in twelve
 * semitones, the same key), which is applied again when the leader sends the song anew
 * (update), so it stays in the key the leader shows. Capo and local transpose live in the
 * entries; they take the display profile's defaults for the song's key when the song comes
 * (before a transposition the message carries).
 *
 * Window thread only (the thread that applies the leader's messages). */
#ifndef FOLLOWERCORE_FOLLOWERSONGSET_H
#define FOLLOWERCORE_FOLLOWERSONGSET_H

#include <FollowerCore/receivedsong.h>

#include <Stanzaview/songlistwnd.h>

#include <Cantica/songdisplayprofile.h>
#include <Cantica/songset.h>
#include <Cantica/songtextstyle.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlthreadowner.h>

#include <cstddef>
#include <vector>

namespace util {
class VLAppConfig;
}

namespace followercore {

/* What one leader message did to the set. */
struct SetChange {
    int action = 0;                // the action code; 0 for a message that is none
    bool valid = false;            // its required fields were there and its indexes valid
    int index = -1;                // the entry concerned (add: the new one; move: where it went)
    int value = 0;                 // field 14 when present
    bool touchesDisplayed = false; // the entry concerned was the displayed one
};

/* How a program takes the leader's transposition (action 4). */
struct ApplyOptions {
    // Reset the entry's capo and local transpose to the profile's defaults for the new key
    // (Cuetaker, Stagemirror); otherwise they stay (Echoboard).
    bool resetCapoOnTranspose = true;
};

class FollowerSongSet : public stanzaview::SongListEntries {
public:
    static constexpr int kMaxSongs = 1000;
    static constexpr size_t kMaxSongBytes = size_t(64) << 20;
    // Placeholders past the song cap keep positions up to here; later adds are dropped.
    static constexpr int kMaxEntries = 65536;

    FollowerSongSet() = default;

    /* Applies one leader message. The profile (null for none) gives the capo defaults. */
    SetChange apply(const vell::VLMsg& message, const cantica::SongDisplayProfile* profile,
                    const ApplyOptions& options = {});

    int size() const noexcept { return m_set.size(); }
    bool isValid(int i) const noexcept { return i >= 0 && i < size(); }
    cantica::SongSetEntry& entry(int i) { return m_set.entry(i); }
    const cantica::SongSetEntry& entry(int i) const { return m_set.entry(i); }
    /* The song of entry i; null for a placeholder or outside the set. */
    const cantica::Song* song(int i) const;
    bool isPlaceholder(int i) const { return isValid(i) && !m_set.entry(i).song(); }
    int leaderTranspose(int i) const { return isValid(i) ? m_extra[size_t(i)].leaderTranspose : 0; }
    int songCount() const noexcept { return m_songCount; }
    size_t songBytes() const noexcept { return m_songBytes; }

    int displayedIndex() const noexcept { return m_displayed; }
    /* i when it is valid, else -1. */
    void setDisplayedIndex(int i) noexcept { m_displayed = isValid(i) ? i : -1; }
    int leaderIndex() const noexcept { return m_leader; }
    void setLeaderIndex(int i) noexcept { m_leader = isValid(i) ? i : -1; }
    bool isLoading() const noexcept { return m_loading; }

    /* The operations apply uses, for programs and tests. */
    int add(const ReceivedSong& received, const cantica::SongDisplayProfile* profile);
    bool remove(int i);
    bool move(int from, int to);
    void clear();
    bool transpose(int i, int semitones, const cantica::SongDisplayProfile* profile, bool resetCapo);
    /* The entry's song anew, in the key the leader shows; capo, local transpose and tempo stay.
     * A song that does not load leaves the entry as it was. */
    bool update(int i, const ReceivedSong& received);
    bool setTempo(int i, int tempo);
    /* Capo and local transpose of entry i (or of every entry) from the profile's defaults for
     * the song's key. */
    void applyProfileDefaults(int i, const cantica::SongDisplayProfile* profile);
    void applyProfileDefaults(const cantica::SongDisplayProfile* profile);

    /* A new display profile: every entry takes its defaults (manual capo and local transpose
     * changes go) and the shown entry's settings go to settings. The name is stored as
     * "SelectedProfile" in optionsGroup. */
    void adoptProfile(const cantica::SongDisplayProfile* profile, cantica::SongDisplaySettings& settings,
                      util::VLAppConfig& store, const vell::VLString& optionsGroup);
    /* The profile of the process-wide list at index; null outside it. */
    static cantica::SongDisplayProfile* profileAt(int index);

    /* Entry i's transpose, capo and local transpose into a song window's settings; 0 for each
     * when i is not valid. */
    void copyEntrySettings(int i, cantica::SongDisplaySettings& settings) const;

    /* One line: the size, the displayed and leader indexes, the loading flag and each entry
     * (title, or "-" for a placeholder, with its key) for the state trace. */
    vell::VLString describe() const;

    // SongListEntries
    int getEntryCount() const override { return size(); }
    const cantica::Song* getEntrySong(int index) const override { return song(index); }
    int getEntryTranspose(int index) const override { return isValid(index) ? m_set.entry(index).transpose() : 0; }

private:
    struct EntryExtra {
        int leaderTranspose = 0;
        size_t bytes = 0;
    };

    static int followRemoval(int index, int removed);
    static int followMove(int index, int from, int to);

    cantica::SongSet m_set;
    std::vector<EntryExtra> m_extra; // one per entry of m_set
    int m_songCount = 0;
    size_t m_songBytes = 0;
    int m_displayed = -1;
    int m_leader = -1;
    bool m_loading = false;
    vell::VLThreadOwner m_owner; // the window thread that made the set
};

} // namespace followercore

#endif
