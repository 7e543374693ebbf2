// The message filter test.
#include "commandfilter.h"

#include <Beamcore/projectorprotocol.h>

namespace projector {

bool CommandFilter::isCommandAllowed(uint32_t command) const noexcept
{
    return beamcore::isCommandAccepted(beamcore::commandOf(command), bits());
}

} // namespace projector
