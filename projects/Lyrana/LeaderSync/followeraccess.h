/* Which hosts may follow the leader: the setting "AllowedFollowers" (group "options/" + the
 * program name) lists addresses and CIDR ranges ("192.168.1.20", "10.0.4.0/24"), separated
 * by commas, semicolons or blanks. Empty allows every host; the local host is always allowed.
 * A list with an entry that does not parse allows the local host only, so a typo never opens
 * the leader to the whole network.
 *
 * A value type; any thread. */
#ifndef LEADERSYNC_FOLLOWERACCESS_H
#define LEADERSYNC_FOLLOWERACCESS_H

#include <vellrt/vladdressrange.h>
#include <vellrt/vlstring.h>

#include <vector>

namespace leadersync {

inline constexpr const char* kAllowedFollowersSetting = "AllowedFollowers";

using AddressRange = vell::VLAddressRange;

class FollowerAccess {
public:
    // Every host allowed.
    FollowerAccess() = default;
    // From the setting's text; valid() tells whether it parsed.
    static FollowerAccess fromSetting(const vell::VLString& text);

    // local: this end's address of the connection (a peer using one of this host's own
    // addresses counts as local).
    bool isAllowed(vell::VLIPAddress peer, vell::VLIPAddress local) const noexcept;
    bool valid() const noexcept { return m_valid; }
    const std::vector<AddressRange>& ranges() const noexcept { return m_ranges; }

    // One entry: a dotted quad with an optional "/bits" (0..32).
    static bool parseRange(const vell::VLString& text, AddressRange& out)
    {
        return vell::parseAddressRange(text, out);
    }

private:
    bool m_valid = true;
    std::vector<AddressRange> m_ranges; // empty and valid: every host
};

} // namespace leadersync

#endif
