// One controlled Projector: its connection and Reelcast's idea of its player.
#include "projectorrecord.h"

namespace reelcast {

ProjectorRecord::ProjectorRecord(const vell::VLString& host, int32_t port)
{
    setConnectionParameters(host, port);
    // The window waits for every answer: a Projector that does not answer must not hold it
    // for long.
    setConnectTimeoutMs(2000);
    setReplyTimeoutMs(5000);
}

bool ProjectorRecord::reconnect()
{
    if (isConnected())
        return true;
    return connect(host(), port());
}

void ProjectorRecord::takeReportedPosition()
{
    if (isDisplayStatusValid())
        positionText = displayStatus().getMediaPosition();
}

} // namespace reelcast
