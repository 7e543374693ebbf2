/* Who may drive a projector, for the projectors' command server to apply. The protocol has
 * no handshake, so there is no shared secret; the server limits its peers instead:
 *  - a projector that another program starts on the same machine listens on loopback only;
 *  - a projector that listens on the network may be limited to an allow-list of peer
 *    addresses and CIDR ranges (the setting "AllowedClients" of group "options"); the local
 *    host is always allowed;
 *  - the shutdown command (257) is taken only from the local host;
 *  - an image sent whole (520, 532) is taken by its content, whatever the sender named it,
 *    and stored only under the extension of its type on the image allow-list, never under a
 *    name that came over the network.
 * Any thread; no state beyond the value. */
#ifndef BEAMCORE_PROJECTORACCESS_H
#define BEAMCORE_PROJECTORACCESS_H

#include <vellrt/vladdressrange.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <cstdint>
#include <vector>

namespace beamcore {

// Registry value of a projector's allow-list: dotted quads with an optional "/bits" (a CIDR
// range, 0..32), separated by commas, semicolons or blanks; empty allows every peer.
inline constexpr const char* kAllowedClientsSetting = "AllowedClients";

// An address with a prefix length: "10.0.4.0/24"; a bare address is /32.
using PeerRange = vell::VLAddressRange;

class ProjectorAccess {
public:
    // startedByProgram: the projector was started by another program on this machine.
    // allowedPeers: the setting's text. A text that does not parse allows the local host only.
    static ProjectorAccess fromSettings(bool startedByProgram, const vell::VLString& allowedPeers);

    // The address to listen on: "127.0.0.1" for loopback only, else "" (every local address).
    vell::VLString listenHost() const;
    bool loopbackOnly() const noexcept { return m_loopbackOnly; }
    const std::vector<PeerRange>& allowedPeers() const noexcept { return m_allowedPeers; }

    // Whether a connection from peer may be served.
    bool isPeerAllowed(vell::VLIPAddress peer) const noexcept;
    // The same for a connection whose local end is local: a peer using one of this host's own
    // addresses (peer == local) is the local host and always passes.
    bool isPeerAllowed(vell::VLIPAddress peer, vell::VLIPAddress local) const noexcept;
    // Whether a peer may send this command (257 only from the local host).
    static bool isCommandAllowedFrom(uint32_t command, vell::VLIPAddress peer) noexcept;
    static bool isLoopback(vell::VLIPAddress address) noexcept { return (address.toUInt32() >> 24) == 127; }

    // Reads an allow-list text; false (out empty) when an entry is neither a dotted quad nor
    // a dotted quad with "/bits".
    static bool parseAllowedPeers(const vell::VLString& text, std::vector<PeerRange>& out);

private:
    bool m_loopbackOnly = false;
    std::vector<PeerRange> m_allowedPeers;
};

// The lower-case extension (without the dot) of a sender's image path when it is one of the
// image types a projector stores (bmp, gif, jpeg, jpg, png, tif, tiff, webp); else empty.
vell::VLString allowedImageExtension(const vell::VLString& path);

// The extension (without the dot) of the image type that bytes hold, told by their first bytes
// and never by a name (a browser's ".jfif", a camera's file without one): jpg, png, gif, bmp,
// tif or webp; empty when they hold none of these.
vell::VLString imageContentExtension(const vell::VLBytes& bytes);

} // namespace beamcore

#endif
