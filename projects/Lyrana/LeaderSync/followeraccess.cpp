// The follower allow-list: parsing the setting and checking a peer at accept.
#include "followeraccess.h"

#include <Hearth/tcpconnection.h>

namespace leadersync {

using vell::VLIPAddress;
using vell::VLString;

FollowerAccess FollowerAccess::fromSetting(const VLString& text)
{
    FollowerAccess access;
    access.m_valid = vell::parseAddressRanges(text, access.m_ranges);
    return access;
}

bool FollowerAccess::isAllowed(VLIPAddress peer, VLIPAddress local) const noexcept
{
    if (util::isLocalPeer(peer, local))
        return true;
    if (!m_valid)
        return false;
    if (m_ranges.empty())
        return true;
    for (const AddressRange& range : m_ranges) {
        if (range.contains(peer))
            return true;
    }
    return false;
}

} // namespace leadersync
