/* Songs received from the leader (action 1 and the update of action 19): the song text of
 * field 20, or else a song file's bytes of field 42. The bytes are read in memory (encoding by
 * their byte-order mark or XML declaration); nothing is written to disk. */
#ifndef FOLLOWERCORE_RECEIVEDSONG_H
#define FOLLOWERCORE_RECEIVEDSONG_H

#include <Cantica/songref.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstddef>

namespace followercore {

struct ReceivedSong {
    cantica::SongRef song;      // null when there was none or it did not load
    vl_status status = VL_STATUS_SUCCESS;
    bool present = false;       // the message carried a song (field 20 or 42)
    size_t bytes = 0;           // the size of the song data as received
};

/* The song of an add or update message: field 20 when present, else field 42. */
ReceivedSong loadReceivedSong(const vell::VLMsg& message);
/* A song from a song file's bytes, in memory. */
vl_status loadSongFromBytes(cantica::Song& song, const vell::VLBytes& bytes);

} // namespace followercore

#endif
