// Glyphs drawn from the coverage cache: large text really draws, glyphs that touch share one
// fill, the cache keeps what is in use and stays within its budget.
#include <algorithm>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include "../internal/glyphcache.h"
#include "../internal/outlinedglyphs.h"

namespace {

using desktop::internal::GlyphCache;
using desktop::internal::GlyphMask;
using desktop::internal::PlacedGlyph;

class GlyphCoverage : public desktop::testing::QtAppTest {
protected:
    // The raw font and glyphs of a text laid out in Liberation Sans at a pixel size.
    static std::vector<PlacedGlyph> glyphsOf(const QString& text, int pixels)
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(pixels);
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(10000);
        layout.endLayout();
        std::vector<PlacedGlyph> glyphs;
        for (const QGlyphRun& run : line.glyphRuns()) {
            for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                glyphs.push_back({run.rawFont(), run.glyphIndexes()[i], run.positions()[i]});
        }
        return glyphs;
    }
    static QImage whiteImage(int width, int height)
    {
        QImage image = desktop::newImage(QSize(width, height));
        image.fill(Qt::white);
        return image;
    }
};

TEST_F(GlyphCoverage, LargeTextDrawsWhereThePainterWould)
{
    // Far above the painter's own glyph cache; drawn by the cache and by the painter's path
    // filling (a scaled painter), the ink must agree.
    const std::vector<PlacedGlyph> glyphs = glyphsOf(QStringLiteral("Hg"), 240);
    QImage images[2] = {whiteImage(400, 320), whiteImage(400, 320)};
    {
        QPainter painter(&images[0]);
        painter.translate(20, 10);
        ASSERT_TRUE(desktop::internal::drawOutlinedGlyphs(painter, glyphs, Qt::NoPen, QBrush(Qt::red)));
    }
    {
        QPainter painter(&images[1]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(20, 10);
        for (const PlacedGlyph& g : glyphs)
            painter.fillPath(g.font.pathForGlyph(g.glyph).translated(g.position), Qt::red);
    }
    int reds[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 400; ++x)
                reds[i] += images[i].pixel(x, y) == qRgb(255, 0, 0);
    }
    EXPECT_GT(reds[1], 5000);
    EXPECT_NEAR(double(reds[0]) / reds[1], 1.0, 0.05);
    // The H's left stem, sampled across: white, red inside, white again, at the same places
    // (give or take the antialiased edge pixels).
    const int y = 10 + int(glyphs[0].position.y()) - 60;
    int differ = 0;
    int inside = 0;
    for (int x = 20; x < 120; ++x) {
        const bool red = qGreen(images[0].pixel(x, y)) < 128;
        differ += red != (qGreen(images[1].pixel(x, y)) < 128);
        inside += red;
    }
    EXPECT_GT(inside, 20);
    EXPECT_LE(differ, 2);
}

TEST_F(GlyphCoverage, TouchingGlyphsShareOneFill)
{
    // Two stems that just meet read as one wide stem: the outline goes around both, never
    // through the joint (as it would if each glyph's fill were narrowed on its own).
    std::vector<PlacedGlyph> glyphs = glyphsOf(QStringLiteral("l"), 120);
    ASSERT_EQ(glyphs.size(), 1u);
    const QRectF stem = glyphs[0].font.boundingRect(glyphs[0].glyph);
    PlacedGlyph second = glyphs[0];
    second.position.rx() += stem.width() - 1;
    glyphs.push_back(second);
    QImage image = whiteImage(200, 200);
    {
        QPainter painter(&image);
        painter.translate(40, 20);
        QPen pen(Qt::blue, 6);
        ASSERT_TRUE(desktop::internal::drawOutlinedGlyphs(painter, glyphs, pen, QBrush(Qt::red)));
    }
    const int y = 20 + int(glyphs[0].position.y() + stem.center().y());
    const int firstRightEdge = 40 + int(glyphs[0].position.x() + stem.right());
    for (int x = firstRightEdge - 3; x <= firstRightEdge + 3; ++x)
        EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0)) << x;
    const QRgb outside = image.pixel(40 + int(second.position.x() + stem.right()) + 1, y);
    EXPECT_GT(qBlue(outside), 200);
    EXPECT_LT(qRed(outside), 60);
}

TEST_F(GlyphCoverage, CacheKeepsWhatIsInUseWithinItsBudget)
{
    GlyphCache cache;
    cache.setBudgetBytes(64 * 1024);
    const std::vector<PlacedGlyph> glyphs = glyphsOf(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 100);
    cache.beginDraw();
    GlyphMask kept;
    ASSERT_TRUE(cache.coverage(glyphs[0].font, glyphs[0].glyph, kept));
    for (int round = 0; round < 3; ++round) {
        for (const PlacedGlyph& g : glyphs) {
            cache.beginDraw();
            GlyphMask again;
            ASSERT_TRUE(cache.coverage(glyphs[0].font, glyphs[0].glyph, again));
            EXPECT_EQ(again.bits, kept.bits); // used in every draw: never rasterised again
            GlyphMask mask;
            desktop::internal::OutlinedGlyph outlined;
            ASSERT_TRUE(cache.coverage(g.font, g.glyph, mask));
            ASSERT_TRUE(cache.outlined(g.font, g.glyph, 2.0, outlined));
            EXPECT_FALSE(mask.box.isEmpty());
            EXPECT_TRUE(outlined.outer.box.contains(mask.box));
            EXPECT_LE(cache.bytes(), cache.budgetBytes());
        }
    }
}

TEST_F(GlyphCoverage, CacheLetsGoOfFontsNoLongerDrawn)
{
    // Each size is a font of its own that holds the painter's font engine open: a fit that
    // tries many sizes must not keep them all.
    GlyphCache cache;
    std::size_t most = 0;
    for (int pixels = 20; pixels < 120; ++pixels) {
        const std::vector<PlacedGlyph> glyphs = glyphsOf(QStringLiteral("a"), pixels);
        cache.beginDraw();
        GlyphMask mask;
        ASSERT_TRUE(cache.coverage(glyphs[0].font, glyphs[0].glyph, mask));
        most = std::max(most, cache.fontCount());
    }
    EXPECT_GE(most, 8u);
    EXPECT_LE(most, 32u);
}

} // namespace
