// The song window's line about the leader.
#include "leaderstatus.h"

#include <LeaderSync/leaderprotocol.h>

namespace followercore {

vell::VLString statusText(bool connected, bool loading, int32_t refusal)
{
    if (!connected)
        return refusal != 0 ? leadersync::noPlaceText(refusal) : vell::VLString("Waiting for connection to leader...");
    if (loading)
        return vell::VLString("Loading Song Set...");
    return vell::VLString();
}

} // namespace followercore
