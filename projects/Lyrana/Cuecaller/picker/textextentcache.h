/* TextExtentCache: the extents of the picker's cell texts, each distinct text measured once per
 * font: most cells of a large database repeat (keys, authors, tempos, categories, dates), and
 * the rest must still be looked up once per cell. A font is selected into the context once for
 * all the texts measured in it, not once per text. The texts are not copied: each must stay
 * unchanged at its place for as long as the cache is used. Window thread. */
#ifndef CUECALLER_PICKER_TEXTEXTENTCACHE_H
#define CUECALLER_PICKER_TEXTEXTENTCACHE_H

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cuecaller {

class TextExtentCache {
public:
    TextExtentCache() = default;
    TextExtentCache(const TextExtentCache&) = delete;
    TextExtentCache& operator=(const TextExtentCache&) = delete;
    ~TextExtentCache();

    /* The extent of text in font (width limit kListCellWidthLimit, one line). Measuring in
     * another font than the last selects it into dc, which keeps it until end(). */
    CSize extent(XDC& dc, const GFont& font, const vell::VLString& text);
    /* Puts back the font dc had before the first text was measured. */
    void end();
    // How many texts were measured (not found in the cache).
    int measured() const noexcept { return m_measured; }

private:
    // One text of a font: open addressing in one array, so a look-up touches one place.
    struct Slot {
        size_t hash = 0;
        const char16_t* text = nullptr;
        uint32_t length = 0;
        bool used = false;
        CSize extent;
    };
    struct FontExtents {
        GFont font;
        std::vector<Slot> table; // a power of two, at most half used
        size_t used = 0;
    };
    FontExtents& extentsIn(XDC& dc, const GFont& font);
    static Slot& slotOf(std::vector<Slot>& table, size_t hash, const char16_t* text, uint32_t length);
    static void grow(FontExtents& extents);
    static bool sameFont(const GFont& a, const GFont& b);

    std::vector<std::unique_ptr<FontExtents>> m_fonts;
    FontExtents* m_current = nullptr;
    XDC* m_dc = nullptr;
    CFont m_previous; // the font dc had before
    int m_measured = 0;
};

} // namespace cuecaller

#endif
