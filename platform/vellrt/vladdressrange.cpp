// Parsing allow-list address ranges.
#include "vladdressrange.h"

namespace vell {

// Reads the address before the slash and turns the prefix length after it into a mask; out is
// written only on success.
bool parseAddressRange(const VLString& text, VLAddressRange& out)
{
    const int slash = text.find(u'/');
    VLIPAddress address;
    if (!VLIPAddress::parse(slash < 0 ? text : text.left(slash), address))
        return false;
    uint32_t mask = 0xFFFFFFFFu;
    if (slash >= 0) {
        const VLString bitsText = text.mid(slash + 1);
        // At most two digits keeps bits at 99 or below, so the sum cannot overflow.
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
        // For /24 the shift by 8 gives 0xFFFFFF00; /0 is handled apart because shifting a 32-bit
        // value by 32 is undefined.
        mask = bits == 0 ? 0u : 0xFFFFFFFFu << (32 - bits);
    }
    out = VLAddressRange{address, mask};
    return true;
}

bool parseAddressRanges(const VLString& text, std::vector<VLAddressRange>& out)
{
    out.clear();
    VLString piece;
    for (int i = 0; i <= text.length(); ++i) {
        // One step past the end acts as a comma, so the last entry is parsed too.
        const char16_t c = i < text.length() ? text[i] : u',';
        if (c != u',' && c != u';' && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
            piece += c;
            continue;
        }
        // Adjacent separators, as in "a, b", leave an empty piece.
        if (piece.isEmpty())
            continue;
        VLAddressRange range;
        if (!parseAddressRange(piece, range)) {
            out.clear();
            return false;
        }
        out.push_back(range);
        piece.clear();
    }
    return true;
}

} // namespace vell
