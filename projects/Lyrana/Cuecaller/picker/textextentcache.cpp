// TextExtentCache: cell texts measured once per font, found again in an open-addressing table.
#include <Cuecaller/picker/textextentcache.h>

#include <ListWindow/listrow.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

using vell::VLString;

namespace cuecaller {

TextExtentCache::~TextExtentCache()
{
    // Touches the context if one is still held, so the context must outlive the cache unless end()
    // was called before.
    end();
}

// The measured extents stay. Clearing m_current and m_dc makes the next extentsIn() select its
// font again, and makes a second call do nothing.
void TextExtentCache::end()
{
    if (m_dc)
        m_dc->SelectObject(&m_previous);
    m_dc = nullptr;
    m_current = nullptr;
}

// Whether two fonts make the same platform font (the colour does not count).
bool TextExtentCache::sameFont(const GFont& a, const GFont& b)
{
    const LOGFONT& x = a;
    const LOGFONT& y = b;
    return a.isPointFont() == b.isPointFont() && x.lfHeight == y.lfHeight && x.lfWidth == y.lfWidth
        && x.lfEscapement == y.lfEscapement && x.lfOrientation == y.lfOrientation && x.lfWeight == y.lfWeight
        && x.lfItalic == y.lfItalic && x.lfUnderline == y.lfUnderline && x.lfStrikeOut == y.lfStrikeOut
        && x.lfCharSet == y.lfCharSet && x.lfOutPrecision == y.lfOutPrecision
        && x.lfClipPrecision == y.lfClipPrecision && x.lfQuality == y.lfQuality
        && x.lfPitchAndFamily == y.lfPitchAndFamily
        && std::equal(std::begin(x.lfFaceName), std::end(x.lfFaceName), std::begin(y.lfFaceName));
}

TextExtentCache::FontExtents& TextExtentCache::extentsIn(XDC& dc, const GFont& font)
{
    // Same context and font as last time: the font is still selected, so neither the search nor
    // the selection is needed.
    if (m_current && m_dc == &dc && sameFont(m_current->font, font))
        return *m_current;
    FontExtents* found = nullptr;
    for (const auto& known : m_fonts)
        if (sameFont(known->font, font))
            found = known.get();
    if (!found) {
        // Held by pointer, so m_current stays valid when m_fonts reallocates.
        m_fonts.push_back(std::make_unique<FontExtents>(FontExtents{font, std::vector<Slot>(1024), 0}));
        found = m_fonts.back().get();
    }
    // The old context gets its font back before m_previous is reused for the new one.
    if (m_dc != &dc)
        end();
    // Making the platform font costs more than measuring a short text: once per switch.
    CFont previous = found->font.select(dc);
    // Only the first selection since end() hands back the context's own font; later ones replace a
    // font selected here, which must not overwrite m_previous.
    if (!m_dc) {
        m_previous = std::move(previous);
        m_dc = &dc;
    }
    m_current = found;
    return *found;
}

// The slot holding the text, or the free slot where it goes.
TextExtentCache::Slot& TextExtentCache::slotOf(std::vector<Slot>& table, size_t hash, const char16_t* text,
                                               uint32_t length)
{
    // With 1024 slots the mask is 1023: hash 1030 starts at slot 6, tries 7 next, and wraps from
    // 1023 to 0. The search ends because half the slots or more are free.
    const size_t mask = table.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = table[at];
        if (!slot.used || (slot.hash == hash && slot.length == length
                           && std::memcmp(slot.text, text, length * sizeof(char16_t)) == 0))
            return slot;
    }
}

void TextExtentCache::grow(FontExtents& extents)
{
    // Each text is placed anew, as the mask changes: hash 1030 moves from slot 6 to 1030.
    std::vector<Slot> larger(extents.table.size() * 2);
    for (const Slot& slot : extents.table)
        if (slot.used)
            slotOf(larger, slot.hash, slot.text, slot.length) = slot;
    extents.table = std::move(larger);
}

CSize TextExtentCache::extent(XDC& dc, const GFont& font, const VLString& text)
{
    if (text.isEmpty())
        return CSize(0, 0); // as the context measures it
    FontExtents& inFont = extentsIn(dc, font);
    const std::u16string_view view(text.utf16());
    const size_t hash = std::hash<std::u16string_view>{}(view);
    Slot& slot = slotOf(inFont.table, hash, view.data(), uint32_t(view.size()));
    if (slot.used)
        return slot.extent;
    const CSize extent = dc.getTextExtent(text, kListCellWidthLimit, XDC_NOWRAP);
    slot = Slot{hash, view.data(), uint32_t(view.size()), true, extent};
    ++m_measured;
    // The 513th text in 1024 slots (1026 > 1024) doubles the table.
    if (++inFont.used * 2 > inFont.table.size())
        grow(inFont); // the slot moves
    return extent;
}

} // namespace cuecaller
