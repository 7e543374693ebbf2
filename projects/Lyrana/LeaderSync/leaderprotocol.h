/* The leader sync protocol: one way, from the leader to its followers (the follower programs,
 * the monitor and the Presenter). Every leader message is a VLMsg with id 2304 in the core
 * library's byte form (vellrt/vlmsgcodec.h); followers connect by TCP to the advertised port
 * (10700 unless a setting moves it), are brought up to date by a full sync and then receive
 * every change in the order the leader made it. A follower never writes to the socket.
 *
 * Fields (followers look each up by number; the first of a number counts):
 *   field  type             meaning
 *   47     32-bit integer   action code (LeaderAction); always present, always first
 *   88     32-bit integer   song index: a position in the leader's song set, from 0
 *   14     32-bit integer   the action's value (an index, semitones, a tempo, a switch 0/1)
 *   20     text             a song in the XML song form, at most kMaxSongTextBytes as UTF-8
 *   42     bytes            a song file's bytes, at most kMaxSongFileBytes (read, never sent)
 *
 * Shapes the leader sends:
 *   broadcast     47, 88, 14 (88 and 14 are 0 where the action does not use them)
 *   add song      47 = 1, 20
 *   update song   47 = 19, 88, 20
 *   sync          47 alone (5, 7, 8, heartbeat 11); 47, 14 (3, 6, 14); 47, 88, 14 (4, 20)
 *   no place      47 = 21, 14 = why (NoPlaceReason): the only message to a follower the leader
 *                 has no place for, just before it closes the connection (a follower that does
 *                 not know the action ignores it and sees the connection close)
 *
 * Reading (LeaderMessageReader): an integer field of another type, or one whose value does
 * not fit a signed 32-bit integer, counts as missing; so does a text or byte string over its
 * cap. Receivers cap whole frames at kMaxFrameBytes.
 *
 * Any thread; no state. */
#ifndef LEADERSYNC_LEADERPROTOCOL_H
#define LEADERSYNC_LEADERPROTOCOL_H

#include <Hearth/advert.h>

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstddef>
#include <cstdint>

namespace leadersync {

inline constexpr uint32_t kLeaderMessageId = 2304;
// The kind of service in the leader's advert, which followers and the Presenter filter on.
inline constexpr const char* kLeaderServiceId = util::VLAdvert::kLeaderServiceId;
inline constexpr int32_t kDefaultLeaderPort = 10700;

inline constexpr uint32_t kFieldAction = 47;
inline constexpr uint32_t kFieldSongIndex = 88;
inline constexpr uint32_t kFieldValue = 14;
inline constexpr uint32_t kFieldSongText = 20;
inline constexpr uint32_t kFieldSongFileData = 42;

inline constexpr size_t kMaxSongTextBytes = 2u * 1024u * 1024u;
inline constexpr size_t kMaxSongFileBytes = 4u * 1024u * 1024u;
// The largest leader message frame: a song file at its cap and the other fields.
inline constexpr uint32_t kMaxFrameBytes = kMaxSongFileBytes + 64u * 1024u;

enum LeaderAction : int32_t {
    ACTION_ADD_SONG = 1,
    ACTION_REMOVE_SONG = 2,
    ACTION_SELECT_SONG = 3,
    ACTION_TRANSPOSE_SONG = 4,
    ACTION_CLEAR_SONGS = 5,
    ACTION_SELECT_BLOCK = 6,
    ACTION_LOADING_BEGINS = 7,
    ACTION_LOADING_FINISHED = 8,
    ACTION_HEARTBEAT = 11,
    ACTION_MOVE_SONG = 12,
    ACTION_BLACKOUT = 13,
    ACTION_BLOCK_MODE = 14,
    ACTION_UPDATE_SONG = 19,
    ACTION_SONG_TEMPO = 20,
    ACTION_NO_PLACE = 21,
};

// Why the leader has no place for a follower (the value of ACTION_NO_PLACE).
enum NoPlaceReason : int32_t {
    NO_PLACE_HOST_SHARE = 1, // the follower's computer holds its whole share of the places
    NO_PLACE_FULL = 2,       // every place open to the follower's computer is taken
};

// The follower's line for a refusal: "The leader has no place for this follower: ...".
vell::VLString noPlaceText(int32_t reason);

// Broadcast shape: 47 = action, 88 = songIndex, 14 = value, in that order.
vell::VLMsg buildLeaderMessage(int32_t action, int32_t songIndex, int32_t value);
// 47 = 1, 20 = the song text.
vell::VLMsg buildAddSong(const vell::VLString& songText);
// 47 = 19, 88 = songIndex, 20 = the song text.
vell::VLMsg buildUpdateSong(int32_t songIndex, const vell::VLString& songText);
// Sync shapes: 47 alone; 47 and 14.
vell::VLMsg buildActionOnly(int32_t action);
vell::VLMsg buildActionValue(int32_t action, int32_t value);

// "tcp:" + host name + ":" + port in decimal, the advert's connection string.
vell::VLString leaderConnectionString(const vell::VLString& hostName, int32_t port);
// Bytes of text in UTF-8, the form it travels in.
size_t utf8ByteCount(const vell::VLString& text) noexcept;

/* Whether a follower that has not applied earlier yet may skip it because later follows at
 * once: both select a song, or both select a block. A selection names its target whole, so of
 * a run of them only the last one shows, and a flood of selects costs one layout. */
bool supersedes(const vell::VLMsg& later, const vell::VLMsg& earlier) noexcept;
// A leader message that selects a song or a block.
bool isSelection(const vell::VLMsg& message) noexcept;

/* The checked reader of one received message; it keeps a reference to the message, which
 * must outlive it. */
class LeaderMessageReader {
public:
    explicit LeaderMessageReader(const vell::VLMsg& message) noexcept : m_message(message) {}

    // Id 2304 with a usable action field.
    bool isLeaderMessage() const noexcept;
    // The action code; 0 when missing (no action has that code).
    int32_t action() const noexcept;
    bool songIndex(int32_t& out) const noexcept { return readInt(m_message, kFieldSongIndex, out); }
    bool value(int32_t& out) const noexcept { return readInt(m_message, kFieldValue, out); }
    // Null when missing, of another type or over its cap.
    const vell::VLString* songText() const noexcept;
    const vell::VLBytes* songFileData() const noexcept;

    // The first field of that number as a signed 32-bit integer; false (out unchanged) when
    // missing, not an integer or out of range.
    static bool readInt(const vell::VLMsg& message, uint32_t field, int32_t& out) noexcept;

private:
    const vell::VLMsg& m_message;
};

} // namespace leadersync

#endif
