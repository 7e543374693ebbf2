// Peer and image-type checks of the projectors' command server.
#include "projectoraccess.h"

#include "projectorprotocol.h"

#include <algorithm>

namespace beamcore {

using vell::VLIPAddress;
using vell::VLString;

ProjectorAccess ProjectorAccess::fromSettings(bool startedByProgram, const VLString& allowedPeers)
{
    ProjectorAccess access;
    access.m_loopbackOnly = startedByProgram;
    if (!parseAllowedPeers(allowedPeers, access.m_allowedPeers))
        access.m_allowedPeers = {PeerRange{VLIPAddress::loopback()}}; // a broken list never opens the door
    return access;
}

VLString ProjectorAccess::listenHost() const { return m_loopbackOnly ? VLString("127.0.0.1") : VLString(); }

bool ProjectorAccess::isPeerAllowed(VLIPAddress peer) const noexcept
{
    if (isLoopback(peer))
        return true;
    if (m_loopbackOnly)
        return false;
    if (m_allowedPeers.empty())
        return true;
    for (const PeerRange& allowed : m_allowedPeers) {
        if (allowed.contains(peer))
            return true;
    }
    return false;
}

bool ProjectorAccess::isPeerAllowed(VLIPAddress peer, VLIPAddress local) const noexcept
{
    return (peer == local && !peer.isAny()) || isPeerAllowed(peer);
}

bool ProjectorAccess::isCommandAllowedFrom(uint32_t command, VLIPAddress peer) noexcept
{
    return commandOf(command) != CMD_SHUTDOWN || isLoopback(peer);
}

bool ProjectorAccess::parseAllowedPeers(const VLString& text, std::vector<PeerRange>& out)
{
    return vell::parseAddressRanges(text, out);
}

VLString allowedImageExtension(const VLString& path)
{
    const int dot = path.rfind(u'.');
    const int slash = std::max(path.rfind(u'/'), path.rfind(u'\\'));
    if (dot < 0 || dot < slash)
        return VLString();
    const VLString extension = path.mid(dot + 1).toLower();
    static const char* const kAllowed[] = {"bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff", "webp"};
    for (const char* allowed : kAllowed) {
        if (extension == VLString(allowed))
            return extension;
    }
    return VLString();
}

} // namespace beamcore
