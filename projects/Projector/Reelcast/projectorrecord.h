/* ProjectorRecord: one Projector that Reelcast controls: the connection (a Beamlink) and
 * Reelcast's own idea of that Projector's player (PlayerState), plus the media position text
 * last reported, kept apart from the connection's cached status so that the window reads it
 * only on its own thread.
 *
 * Threads: the window thread; the connection may be driven by OffThread's work while the
 * window thread leaves the record alone. */
#ifndef REELCAST_PROJECTORRECORD_H
#define REELCAST_PROJECTORRECORD_H

#include <Reelcast/controllers/playercommands.h>

#include <Beamlink/beamlink.h>

namespace reelcast {

class ProjectorRecord : public Beamlink {
public:
    // Not connected; connect() and reconnect() use host and port.
    ProjectorRecord(const vell::VLString& host, int32_t port);

    // Connects to the record's host and port unless connected; true when connected after.
    bool reconnect();
    // The position text of the connection's cached status, taken over after an exchange.
    void takeReportedPosition();

    PlayerState player;
    // The media position text of the last reported status (empty before any).
    vell::VLString positionText;
};

} // namespace reelcast

#endif
