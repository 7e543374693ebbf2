// Peer and image-type checks of the projectors' command server.
#include "projectoraccess.h"

#include "projectorprotocol.h"

#include <algorithm>
#include <string_view>

namespace beamcore {

using vell::VLIPAddress;
using vell::VLString;

ProjectorAccess ProjectorAccess::fromSettings(bool startedByProgram, const VLString& allowedPeers)
{
    ProjectorAccess access;
    access.m_loopbackOnly = startedByProgram;
    // isPeerAllowed reads an empty list as every peer, so a failed parse must leave at least one
    // entry. Loopback passes anyway, so this entry admits nobody new.
    if (!parseAllowedPeers(allowedPeers, access.m_allowedPeers))
        access.m_allowedPeers = {PeerRange{VLIPAddress::loopback()}}; // a broken list never opens the door
    return access;
}

VLString ProjectorAccess::listenHost() const { return m_loopbackOnly ? VLString("127.0.0.1") : VLString(); }

bool ProjectorAccess::isPeerAllowed(VLIPAddress peer) const noexcept
{
    // Tested before the mode and the list, so neither can lock out the local host.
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
    // Two unset addresses would compare equal, hence the isAny test. A match passes even in
    // loopback-only mode.
    return (peer == local && !peer.isAny()) || isPeerAllowed(peer);
}

bool ProjectorAccess::isCommandAllowedFrom(uint32_t command, VLIPAddress peer) noexcept
{
    // The mask lets a full request id (0x20000101) and the bare number 257 from a transaction item
    // meet the same rule.
    return commandOf(command) != CMD_SHUTDOWN || isLoopback(peer);
}

bool ProjectorAccess::parseAllowedPeers(const VLString& text, std::vector<PeerRange>& out)
{
    return vell::parseAddressRanges(text, out);
}

VLString allowedImageExtension(const VLString& path)
{
    const int dot = path.rfind(u'.');
    // The path may use either separator. In C:\pics.old\photo the last dot (index 7) lies before
    // the last slash (index 11), so it belongs to a folder and there is no extension.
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

VLString imageContentExtension(const vell::VLBytes& bytes)
{
    const auto startsWith = [&bytes](size_t offset, std::string_view magic) {
        // The length test comes first, so short input never reads past its end. Both sides are
        // compared as uint8_t because a signed char holding 0xFF would not equal 255.
        return bytes.size() >= offset + magic.size()
               && std::equal(magic.begin(), magic.end(), bytes.begin() + std::ptrdiff_t(offset),
                             [](char a, uint8_t b) { return uint8_t(a) == b; });
    };
    using namespace std::string_view_literals;
    if (startsWith(0, "\xFF\xD8\xFF"sv))
        return VLString("jpg");
    if (startsWith(0, "\x89PNG\r\n\x1A\n"sv))
        return VLString("png");
    if (startsWith(0, "GIF87a"sv) || startsWith(0, "GIF89a"sv))
        return VLString("gif");
    if (startsWith(0, "BM"sv))
        return VLString("bmp");
    // The sv suffix keeps the embedded zero byte; as a plain C string the second mark would shrink
    // to MM.
    if (startsWith(0, "II*\0"sv) || startsWith(0, "MM\0*"sv))
        return VLString("tif");
    // Other formats such as WAV also start with RIFF, so the form name at offset 8 decides; the
    // four size bytes between are skipped.
    if (startsWith(0, "RIFF"sv) && startsWith(8, "WEBP"sv))
        return VLString("webp");
    return VLString();
}

} // namespace beamcore
