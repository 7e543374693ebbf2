// Glyph coverage rasterised once per font, size and glyph, with the outlined masks beside it.
#include "glyphcache.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include <QImage>

#include "coveragespread.h"

namespace desktop::internal {

namespace {

// Enough for the glyphs of several slides at projection sizes; a 200-pixel glyph with its
// outline masks takes about 100 kB.
constexpr std::size_t kDefaultBudgetBytes = std::size_t(32) << 20;
// What an entry costs besides its pixels (map node, bookkeeping).
constexpr std::size_t kEntryOverheadBytes = 128;
// A kept font holds the painter's font engine for its size (the face's tables and glyphs) open:
// past this many, the least recently used fonts go whatever their glyphs weigh.
constexpr std::size_t kKeptFonts = 32;

// The key of a glyph's coverage (radius 0) or of its outlined masks, radius in 1/16 pixel.
quint64 keyOf(quint32 glyph, quint32 radiusSixteenths)
{
    return (quint64(glyph) << 32) | radiusSixteenths;
}

bool holdsCoverageBytes(QImage::Format format)
{
    return format == QImage::Format_Alpha8 || format == QImage::Format_Grayscale8
           || format == QImage::Format_Indexed8;
}

// Copies rows of an 8-bit image into tightly packed memory at `to`.
void copyRows(const QImage& from, const QRect& area, uchar* to)
{
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(area.width()), from.constScanLine(area.top() + y) + area.left(),
                    std::size_t(area.width()));
}

} // namespace

struct GlyphCache::Font {
    QRawFont font;
    std::unordered_map<quint64, Entry> glyphs;
};

GlyphCache& GlyphCache::forThisThread()
{
    thread_local GlyphCache cache;
    return cache;
}

GlyphCache::GlyphCache() : m_budget(kDefaultBudgetBytes) {}

GlyphCache::~GlyphCache() = default;

void GlyphCache::clear() noexcept
{
    m_fonts.clear();
    m_bytes = 0;
}

GlyphCache::Font& GlyphCache::fontFor(const QRawFont& font)
{
    // A font is its engine (one per face and size); a frame uses few, so a short list will do.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i]->font == font) {
            if (i > 0)
                std::rotate(m_fonts.begin(), m_fonts.begin() + std::ptrdiff_t(i), m_fonts.begin() + std::ptrdiff_t(i) + 1);
            return *m_fonts.front();
        }
    }
    while (m_fonts.size() >= kKeptFonts && !inUse(*m_fonts.back())) {
        for (const auto& [key, entry] : m_fonts.back()->glyphs)
            m_bytes -= entry.bytes;
        m_fonts.pop_back();
    }
    m_fonts.insert(m_fonts.begin(), std::make_unique<Font>());
    m_fonts.front()->font = font;
    return *m_fonts.front();
}

bool GlyphCache::inUse(const Font& font) const
{
    return std::any_of(font.glyphs.begin(), font.glyphs.end(),
                       [this](const auto& glyph) { return glyph.second.lastUsed == m_clock; });
}

GlyphCache::Entry* GlyphCache::find(Font& font, quint64 key)
{
    const auto it = font.glyphs.find(key);
    if (it == font.glyphs.end())
        return nullptr;
    it->second.lastUsed = m_clock;
    return &it->second;
}

GlyphCache::Entry& GlyphCache::insert(Font& font, quint64 key, Entry entry)
{
    entry.lastUsed = m_clock;
    entry.bytes += kEntryOverheadBytes;
    m_bytes += entry.bytes;
    Entry& placed = font.glyphs.insert_or_assign(key, std::move(entry)).first->second;
    if (m_bytes > m_budget)
        evict();
    return placed;
}

void GlyphCache::evict()
{
    // Down to three quarters of the budget, so that eviction runs now and then rather than at
    // every new glyph; what the current draw uses stays.
    std::vector<std::tuple<quint64, Font*, quint64>> candidates;
    for (const auto& font : m_fonts) {
        for (const auto& [key, entry] : font->glyphs) {
            if (entry.lastUsed < m_clock)
                candidates.emplace_back(entry.lastUsed, font.get(), key);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    const std::size_t target = m_budget / 4 * 3;
    for (const auto& [stamp, font, key] : candidates) {
        if (m_bytes <= target)
            break;
        const auto it = font->glyphs.find(key);
        m_bytes -= it->second.bytes;
        font->glyphs.erase(it);
    }
    std::erase_if(m_fonts, [](const std::unique_ptr<Font>& font) { return font->glyphs.empty(); });
}

bool GlyphCache::coverage(const QRawFont& font, quint32 glyph, GlyphMask& mask)
{
    Font& cached = fontFor(font);
    const quint64 key = keyOf(glyph, 0);
    Entry* entry = find(cached, key);
    if (!entry) {
        Entry made;
        const QImage image = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
        if (image.isNull() || image.width() == 0 || image.height() == 0) {
            made.drawable = true; // no ink (a space)
        } else if (holdsCoverageBytes(image.format())) {
            // The font's own bounds of the glyph are the whole-pixel box its image fills.
            const QRectF bounds = font.boundingRect(glyph);
            const QRect box(qRound(bounds.x()), qRound(bounds.y()), image.width(), image.height());
            made.bytes = std::size_t(box.width()) * std::size_t(box.height());
            made.pixels = std::make_unique_for_overwrite<uchar[]>(made.bytes);
            copyRows(image, image.rect(), made.pixels.get());
            made.first = GlyphMask{made.pixels.get(), box.width(), box};
            made.drawable = true;
        }
        entry = &insert(cached, key, std::move(made));
    }
    if (!entry->drawable)
        return false;
    mask = entry->first;
    return true;
}

bool GlyphCache::outlined(const QRawFont& font, quint32 glyph, qreal radius, OutlinedGlyph& masks)
{
    GlyphMask cover;
    if (!coverage(font, glyph, cover))
        return false;
    Font& cached = fontFor(font);
    const quint32 sixteenths = quint32(std::clamp<qreal>(std::round(radius * 16), 1, 0xFFFFFF));
    const quint64 key = keyOf(glyph, sixteenths);
    Entry* entry = find(cached, key);
    if (!entry) {
        Entry made;
        made.drawable = true;
        if (!cover.box.isEmpty()) {
            const qreal r = sixteenths / 16.0;
            const int reach = spreadReach(r);
            // The spread needs a margin of twice its reach around the ink: one for the edge
            // moving out, one that it leaves untouched.
            const int margin = 2 * reach;
            const QSize size(cover.box.width() + 2 * margin, cover.box.height() + 2 * margin);
            QImage padded = scratchMask(ScratchSlot::GlyphCoverage, size);
            padded.fill(0);
            for (int y = 0; y < cover.box.height(); ++y)
                std::memcpy(padded.scanLine(margin + y) + margin, cover.bits + std::size_t(y) * std::size_t(cover.stride),
                            std::size_t(cover.box.width()));
            QImage outer = scratchMask(ScratchSlot::GlyphOuter, size);
            QImage inner = scratchMask(ScratchSlot::GlyphInner, size);
            spreadCoverage(padded, outer, &inner, r);
            const QRect outerArea(reach, reach, cover.box.width() + 2 * reach, cover.box.height() + 2 * reach);
            const QRect innerArea(margin, margin, cover.box.width(), cover.box.height());
            const std::size_t outerBytes = std::size_t(outerArea.width()) * std::size_t(outerArea.height());
            made.bytes = outerBytes + std::size_t(innerArea.width()) * std::size_t(innerArea.height());
            made.pixels = std::make_unique_for_overwrite<uchar[]>(made.bytes);
            copyRows(outer, outerArea, made.pixels.get());
            copyRows(inner, innerArea, made.pixels.get() + outerBytes);
            made.first = GlyphMask{made.pixels.get(), outerArea.width(), cover.box.adjusted(-reach, -reach, reach, reach)};
            made.second = GlyphMask{made.pixels.get() + outerBytes, innerArea.width(), cover.box};
        }
        entry = &insert(cached, key, std::move(made));
    }
    masks.outer = entry->first;
    masks.inner = entry->second;
    return true;
}

} // namespace desktop::internal
