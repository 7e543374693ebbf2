// The follower allow-list: parsing the setting and checking a peer at accept.
#include "followeraccess.h"

#include <Hearth/tcpconnection.h>

namespace leadersync {

using vell::VLIPAddress;
using vell::VLString;

bool FollowerAccess::parseRange(const VLString& text, AddressRange& out)
{
    const int slash = text.find(u'/');
    const VLString host = slash < 0 ? text : text.left(slash);
    VLIPAddress address;
    if (!VLIPAddress::parse(host, address))
        return false;
    uint32_t mask = 0xFFFFFFFFu;
    if (slash >= 0) {
        const VLString bitsText = text.mid(slash + 1);
        if (bitsText.isEmpty() || bitsText.length() > 2)
            return false;
        int bits = 0;
        for (int i = 0; i < bitsText.length(); ++i) {
            const char16_t c = bitsText[i];
            if (c < u'0' || c > u'9')
                return false;
            bits = bits * 10 + (c - u'0');
        }
        if (bits > 32)
            return false;
        mask = bits == 0 ? 0u : 0xFFFFFFFFu << (32 - bits);
    }
    out = AddressRange{address, mask};
    return true;
}

FollowerAccess FollowerAccess::fromSetting(const VLString& text)
{
    FollowerAccess access;
    VLString piece;
    for (int i = 0; i <= text.length(); ++i) {
        const char16_t c = i < text.length() ? text[i] : u',';
        if (c != u',' && c != u';' && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
            piece += c;
            continue;
        }
        if (piece.isEmpty())
            continue;
        AddressRange range;
        if (!parseRange(piece, range)) {
            access.m_valid = false;
            access.m_ranges.clear();
            return access;
        }
        access.m_ranges.push_back(range);
        piece.clear();
    }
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
