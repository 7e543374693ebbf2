/* The thread's cache of glyph coverage: each glyph of a font at a size is rasterised once (the
 * painter's own cache stops at 64 pixels and fills larger glyphs from their outlines at every
 * draw), and for outlined text its coverage moved out and in by the pen's half width is kept
 * beside it. Nothing kept depends on a colour. The least recently used glyphs go when the cache
 * outgrows its budget. One cache per thread; masks stay valid until the next beginDraw. */
#ifndef DESKTOP_INTERNAL_GLYPHCACHE_H
#define DESKTOP_INTERNAL_GLYPHCACHE_H

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QRawFont>
#include <QRect>

namespace desktop::internal {

/* An 8-bit coverage image; box places it in pixels relative to the glyph's origin on the
 * baseline. An empty box means the glyph has no ink. */
struct GlyphMask {
    const uchar* bits = nullptr;
    int stride = 0;
    QRect box;

    uchar at(int x, int y) const { return bits[y * stride + x]; } // x, y inside the box, from its corner
};

struct OutlinedGlyph {
    GlyphMask outer; // the coverage with its edge moved out by the radius
    GlyphMask inner; // ... and moved in by it
};

class GlyphCache {
public:
    static GlyphCache& forThisThread();

    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    /* Starts a draw: masks handed out from here on stay valid until the next call, and only
     * glyphs not used since then may be evicted. */
    void beginDraw() noexcept { ++m_clock; }

    /* False (and the mask untouched) when the font gives no 8-bit coverage for the glyph, such
     * as a colour glyph. */
    bool coverage(const QRawFont& font, quint32 glyph, GlyphMask& mask);
    bool outlined(const QRawFont& font, quint32 glyph, qreal radius, OutlinedGlyph& masks);

    /* Drops every glyph kept (between draws only: no mask handed out stays valid). */
    void clear() noexcept;

    std::size_t bytes() const noexcept { return m_bytes; }
    std::size_t fontCount() const noexcept { return m_fonts.size(); }
    std::size_t budgetBytes() const noexcept { return m_budget; }
    void setBudgetBytes(std::size_t bytes) noexcept { m_budget = bytes; }

private:
    struct Entry {
        std::unique_ptr<uchar[]> pixels;
        std::size_t bytes = 0;
        GlyphMask first;  // the coverage, or the outer mask
        GlyphMask second; // the inner mask
        bool drawable = false;
        quint64 lastUsed = 0;
    };
    struct Font;

    Font& fontFor(const QRawFont& font);
    bool inUse(const Font& font) const; // by the current draw
    Entry* find(Font& font, quint64 key);
    Entry& insert(Font& font, quint64 key, Entry entry);
    void evict();

    std::vector<std::unique_ptr<Font>> m_fonts; // most recently used first
    std::size_t m_bytes = 0;
    std::size_t m_budget;
    quint64 m_clock = 1;
};

} // namespace desktop::internal

#endif
