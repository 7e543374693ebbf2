/* SyncSnapshot: the leader's state as a new follower is to be brought up to date with, taken
 * on the owner's (window) thread in one step and encoded later on the follower's thread. The
 * song texts are counted references to immutable texts, so a song the window thread removes
 * or replaces meanwhile stays alive for the snapshots that hold it.
 *
 * forEachSyncMessage gives the full sync in the protocol's order:
 *   5; 7; 1 with 20 for every entry; 4 (88, 14) for every entry with a transpose;
 *   20 (88, 14) for every entry; 8; 14 (14 = block mode); 3 (14 = selected song, -1 none);
 *   6 (14 = block) only in block mode with a block selected.
 *
 * Immutable once shared; any thread may read it. */
#ifndef LEADERSYNC_SYNCSNAPSHOT_H
#define LEADERSYNC_SYNCSNAPSHOT_H

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace leadersync {

struct SyncSong {
    // Null for an entry without a song (a gap or separator line of a song set file): sent as
    // an empty text, so every later index keeps its place.
    std::shared_ptr<const vell::VLString> text;
    int32_t transpose = 0;
    // Beats per minute; 0: the song's own tempo.
    int32_t tempo = 0;
};

struct SyncSnapshot {
    std::vector<SyncSong> songs;
    int32_t selectedSong = -1;
    bool blockMode = false;
    int32_t selectedBlock = -1;
};

using SyncSnapshotPtr = std::shared_ptr<const SyncSnapshot>;

/* Calls send with every message of the full sync in order, each built as it goes; stops at
 * the first send that returns false. True when every message was sent. */
bool forEachSyncMessage(const SyncSnapshot& snapshot,
                        const std::function<bool(const vell::VLMsg&)>& send);

} // namespace leadersync

#endif
