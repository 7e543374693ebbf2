/* The line a follower's song window shows instead of a song while there is none to show: why it
 * is not served by its leader, or that a set is loading. Any thread; no state. */
#ifndef FOLLOWERCORE_LEADERSTATUS_H
#define FOLLOWERCORE_LEADERSTATUS_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace followercore {

/* While not connected: the leader's refusal (leadersync::noPlaceText, refusal being the
 * listener's refusal()) or "Waiting for connection to leader..."; else "Loading Song Set..."
 * while a set loads; else empty (the song is drawn). */
vell::VLString statusText(bool connected, bool loading, int32_t refusal);

} // namespace followercore

#endif
