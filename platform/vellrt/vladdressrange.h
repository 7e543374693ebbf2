/* Address ranges of allow-lists: "192.168.1.20" or "10.0.4.0/24", and lists of them separated
 * by commas, semicolons or blanks, as the servers' allow-list settings hold them.
 *
 * Value types and pure functions; any thread. */
#ifndef VELLRT_VLADDRESSRANGE_H
#define VELLRT_VLADDRESSRANGE_H

#include <vellrt/vlsocket.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <vector>

namespace vell {

// An address with a prefix length; a bare address is /32.
struct VLAddressRange {
    VLIPAddress network;
    uint32_t mask = 0xFFFFFFFFu;

    bool contains(VLIPAddress address) const noexcept
    {
        return (address.toUInt32() & mask) == (network.toUInt32() & mask);
    }
};

// One entry: a dotted quad with an optional "/bits" (0..32).
bool parseAddressRange(const VLString& text, VLAddressRange& out);

// A whole list; empty text gives an empty list. False, with out empty, when any entry does not
// parse: callers decide what a broken list allows.
bool parseAddressRanges(const VLString& text, std::vector<VLAddressRange>& out);

} // namespace vell

#endif
