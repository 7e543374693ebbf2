// Text through XDC: measuring agrees with drawing; alignment, word break, shrink-to-fit by
// geometry; outline and shadow by sampled pixels.
#include <algorithm>
#include <cmath>
#include <string>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

namespace {

using vell::VLString;

// Text drawn through XDC is checked against its own measurements and against sampled pixels, so no
// reference pictures are needed. A drawing test makes a Canvas, chooses font and effects, calls
// drawText, and then reduces the image from finish() to an ink rectangle, a count of pixels near a
// colour, or single samples. The short form of drawText uses the font selected beforehand; the
// long form is given font, colour and minimum size and can report the size it used. Ink positions
// and colour counts get tolerances, because glyph edges are blended with what lies behind them.
const VLString kSentence("The quick brown fox jumps over the lazy dog");

class XdcText : public desktop::testing::QtAppTest {
protected:
    static GFont arial(int points, DWORD color = 0) { return GFont(VLString("Arial"), points, 0, color); }
};

TEST_F(XdcText, DrawnInkLiesInsideTheMeasuredBox)
{
    const UINT flagSets[] = {0, XDC_NOWRAP, XDC_SHADOW, XDC_OUTLINE, XDC_SHADOW | XDC_OUTLINE};
    for (const UINT flags : flagSets) {
        Canvas canvas;
        GFont font = arial(20);
        font.select(*canvas.xdc);
        canvas.xdc->setOutlineWidth(2);
        const int width = 200;
        // Measured with the width and flags that drawText gets below, since wrapping and shadow
        // change the extent.
        const CSize extent = canvas.xdc->getTextExtent(kSentence, width, flags);
        CRect rect(10, 10, 10 + width, 290);
        canvas.xdc->drawText(kSentence, rect, flags);
        const QRect ink = inkBox(canvas.finish());
        ASSERT_FALSE(ink.isNull()) << "flags " << flags;
        // Outlines straddle the glyph edges by half the pen on every side.
        const int slack = (flags & XDC_OUTLINE) ? 1 : 0;
        // With the outline pen of 2 the slack is 1. An extent of 180 x 60 then allows the box from
        // (9, 9) with size 182 x 62.
        const QRect measured(10 - slack, 10 - slack, extent.cx + 2 * slack, extent.cy + 2 * slack);
        EXPECT_TRUE(measured.contains(ink)) << "flags " << flags << " ink " << ink.x() << "," << ink.y() << " "
                                            << ink.width() << "x" << ink.height() << " measured " << extent.cx
                                            << "x" << extent.cy;
        // An unwrapped line may be wider than the width asked for, so the limit holds for wrapped
        // text only.
        if (!(flags & XDC_NOWRAP)) {
            EXPECT_LE(extent.cx, width);
        }
    }
}

TEST_F(XdcText, MeasuresEmptyTextAsZeroAndAddsTheShadow)
{
    Canvas canvas;
    arial(12).select(*canvas.xdc);
    EXPECT_EQ(canvas.xdc->getTextExtent(VLString(), 100, 0), CSize(0, 0));
    // Empty text casts no shadow: the offset must not be added, or the result would be (2, 2).
    EXPECT_EQ(canvas.xdc->getTextExtent(VLString(), 100, XDC_SHADOW), CSize(0, 0));
    EXPECT_EQ(canvas.xdc->GetTextExtent(VLString()), CSize(0, 0));

    // The shadow is measured in a width narrower by its offset, then added to the extent.
    const VLString text("Hello world again");
    // The default shadow offset is 2 each way, so a width of 100 leaves 98 for the text. Measuring
    // the plain text at 98 gives the same line breaks, and the two extents differ by exactly the
    // offset.
    const CSize plain = canvas.xdc->getTextExtent(text, 98, 0);
    const CSize shadowed = canvas.xdc->getTextExtent(text, 100, XDC_SHADOW);
    EXPECT_EQ(shadowed, CSize(plain.cx + 2, plain.cy + 2));
}

TEST_F(XdcText, WordBreakWrapsAndNoWrapKeepsOneLine)
{
    Canvas canvas;
    arial(14).select(*canvas.xdc);
    // One letter in a wide box cannot wrap, so its height serves as the unit in which the other
    // heights are counted.
    const int lineHeight = canvas.xdc->getTextExtent(VLString("X"), 1000, 0).cy;
    const CSize wrapped = canvas.xdc->getTextExtent(kSentence, 120, 0);
    const CSize single = canvas.xdc->getTextExtent(kSentence, 120, XDC_NOWRAP);
    // More than two line heights means at least three lines, and the zero remainder below means
    // that the height is made up of whole lines.
    EXPECT_GT(wrapped.cy, 2 * lineHeight);
    EXPECT_EQ(wrapped.cy % lineHeight, 0);
    EXPECT_LE(wrapped.cx, 120);
    EXPECT_EQ(single.cy, lineHeight);
    // Without wrapping the true width comes back even if it exceeds the width passed in, so a
    // caller cannot take that width as an upper bound.
    EXPECT_GT(single.cx, 120);
    // Explicit line ends break lines also without word break.
    EXPECT_EQ(canvas.xdc->getTextExtent(VLString("one\ntwo\r\nthree"), 500, XDC_NOWRAP).cy, 3 * lineHeight);
    EXPECT_EQ(canvas.xdc->getTextHeight(kSentence, 120, 0), wrapped.cy);
}

TEST_F(XdcText, AlignsByFlags)
{
    struct Case {
        UINT flags;
        int expectX; // -1 left, 0 centre, 1 right
        int expectY; // -1 top, 0 middle, 1 bottom
    };
    // The rows with two flags on one axis fix the precedence: centre wins over right, and middle
    // wins over bottom.
    const Case cases[] = {
        {0, -1, -1},
        {XDC_CENTER, 0, -1},
        {XDC_RIGHT, 1, -1},
        {XDC_CENTER | XDC_RIGHT, 0, -1},
        {XDC_VCENTER, -1, 0},
        {XDC_BOTTOM, -1, 1},
        {XDC_VCENTER | XDC_BOTTOM, -1, 0},
        {XDC_CENTER | XDC_VCENTER, 0, 0},
        {XDC_RIGHT | XDC_BOTTOM, 1, 1},
    };
    const CRect rect(20, 20, 380, 280);
    for (const Case& c : cases) {
        Canvas canvas;
        arial(16).select(*canvas.xdc);
        // Two wrapped lines: vertical placement must work for wrapped text too.
        const VLString text("Alignment of two lines of text in a box");
        const CSize extent = canvas.xdc->getTextExtent(text, 200, 0);
        // The box is as wide as the width used for measuring, so drawing breaks the lines where
        // the extent assumed. Only left, top and bottom come from rect.
        CRect box(rect.left, rect.top, rect.left + 200, rect.bottom);
        canvas.xdc->drawText(text, box, c.flags);
        const QRect ink = inkBox(canvas.finish());
        ASSERT_FALSE(ink.isNull());
        // Glyphs do not fill their advance to the edge, and wrapped lines rarely fill the box, so
        // the ink may miss the ideal position by a few pixels.
        const int tolerance = 6;
        if (c.expectX < 0)
            EXPECT_NEAR(ink.left(), box.left, tolerance) << c.flags;
        else if (c.expectX == 0)
            EXPECT_NEAR(ink.center().x(), (box.left + box.right) / 2, tolerance) << c.flags;
        else
            EXPECT_NEAR(ink.right() + 1, box.right, tolerance) << c.flags;
        // The box runs from 20 to 280. For an extent 50 high, the middle case starts at 20 + (260
        // - 50) / 2 = 125 and the bottom case at 280 - 50 = 230.
        const int textTop = c.expectY < 0 ? box.top
                            : c.expectY == 0 ? box.top + (box.Height() - extent.cy) / 2
                                             : box.bottom - extent.cy;
        EXPECT_GE(ink.top(), textTop) << c.flags;
        EXPECT_LE(ink.bottom(), textTop + extent.cy) << c.flags;
        // The ink starts a little below the top of its line. A quarter of the height allows for
        // that, but for two lines it is only half a line, so text shifted by a whole line fails.
        EXPECT_NEAR(ink.top(), textTop, extent.cy / 4) << c.flags;
    }
}

TEST_F(XdcText, ShrinksToFitWithinLimits)
{
    struct Case {
        const char* text;
        double points;
        double minimum;
        CRect rect;
        double expectedUsed;
    };
    const CRect tiny(0, 0, 30, 6);
    const CRect roomy(0, 0, 390, 290);
    const CRect noHeight(0, 0, 390, 0); // nothing fits at any size
    // The expected sizes follow steps of one point, taken while the size is still above the
    // minimum. From 12.5 with minimum 10 this gives 11.5, 10.5 and then 9.5, because 10.5 is still
    // above 10. The size used can therefore end less than a point below the minimum, while 12 with
    // minimum 8 ends exactly on 8.
    const Case cases[] = {
        {"never fits in this box at all", 12, 8, tiny, 8.0},
        {"fits", 12, 8, roomy, 12.0},
        {"never fits in this box at all", 12.5, 10, tiny, 9.5},
        // Without a usable minimum the font stops at one point.
        {"never fits in this box at all", 6, 0, tiny, 1.0},
        {"never fits in this box at all", 6, -5, tiny, 1.0},
        // A box without height fits no size: only the floor stops the shrinking.
        {"fits", 6, 0, noHeight, 1.0},
        {"fits", 6, -5, noHeight, 1.0},
        // A minimum above the size, or a font already below a point, is never enlarged.
        {"never fits in this box at all", 6, 20, tiny, 6.0},
        {"never fits in this box at all", 0.5, 0, tiny, 0.5},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        GFont font(VLString("Arial"), c.points, 0, 0);
        CRect rect = c.rect;
        // No font size is negative, so a call that reports nothing through the pointer fails the
        // comparison.
        double used = -1;
        canvas.xdc->drawText(VLString(c.text), rect, XDC_SHRINK, font, CLR_DEFAULT, c.minimum, &used);
        EXPECT_DOUBLE_EQ(used, c.expectedUsed) << c.text << " " << c.points << " min " << c.minimum;
    }
}

TEST_F(XdcText, ShrunkTextFitsItsBox)
{
    Canvas canvas;
    GFont font(VLString("Arial"), 48, 0, 0);
    CRect rect(10, 10, 210, 60);
    double used = 0;
    canvas.xdc->drawText(kSentence, rect, XDC_SHRINK | XDC_SHADOW, font, CLR_DEFAULT, 4, &used);
    // Strictly between the minimum and the starting size: the shrinking ended because the text
    // fitted, not because it ran into the limit of 4.
    EXPECT_LT(used, 48);
    EXPECT_GT(used, 4);
    const QRect ink = inkBox(canvas.finish());
    // The same box as rect, written as position and size. The shadow is part of the ink, so its
    // offset has to fit as well.
    EXPECT_TRUE(QRect(10, 10, 200, 50).contains(ink));
}

TEST_F(XdcText, DefaultColourKeepsTheFontColour)
{
    Canvas canvas;
    GFont font(VLString("Arial"), 40, GFONT_BOLD, RGB(255, 0, 0));
    CRect rect(0, 0, 400, 300);
    // The context's own text colour differs from the font's red on purpose: if CLR_DEFAULT meant
    // the context's colour, the first text would come out blue.
    canvas.xdc->SetTextColor(RGB(0, 0, 255));
    canvas.xdc->drawText(VLString("RED"), rect, 0, font, CLR_DEFAULT, 0, nullptr);
    // The second text starts at y = 150, so that the two halves of the image can be counted
    // separately.
    CRect second(0, 150, 400, 300);
    canvas.xdc->drawText(VLString("GRN"), second, 0, font, RGB(0, 255, 0), 0, nullptr);
    const QImage& image = canvas.finish();
    EXPECT_GT(countNear(image.copy(0, 0, 400, 150), QColor(255, 0, 0), 10), 50);
    EXPECT_EQ(countNear(image.copy(0, 0, 400, 150), QColor(0, 0, 255), 10), 0);
    EXPECT_GT(countNear(image.copy(0, 150, 400, 150), QColor(0, 255, 0), 10), 50);
}

TEST_F(XdcText, OutlineAndShadowPaintTheirColours)
{
    const QColor text(255, 0, 0), outline(0, 0, 255), shadow(0, 160, 0);
    struct Case {
        UINT flags;
        bool outlineSeen;
        bool shadowSeen;
    };
    for (const Case& c : {Case{0, false, false}, Case{XDC_OUTLINE, true, false}, Case{XDC_SHADOW, false, true},
                          Case{XDC_OUTLINE | XDC_SHADOW, true, true}}) {
        Canvas canvas;
        canvas.xdc->setOutlineColor(RGB(0, 0, 255));
        canvas.xdc->setOutlineWidth(3);
        canvas.xdc->setShadowColor(RGB(0, 160, 0));
        // An offset of 6 is larger than the 1.5 pixels by which a pen of 3 reaches beyond the
        // glyph, so part of the shadow stays visible beside the outline.
        canvas.xdc->setShadowOffset(6, 6);
        GFont font(VLString("Arial"), 60, GFONT_BOLD, RGB(255, 0, 0));
        CRect rect(10, 10, 390, 290);
        canvas.xdc->drawText(VLString("Il"), rect, c.flags, font, CLR_DEFAULT, 0, nullptr);
        const QImage& image = canvas.finish();
        EXPECT_GT(countNear(image, text, 10), 100) << c.flags;
        // A colour counts as seen from 21 pixels on, so a few blended pixels that happen to come
        // near it do not matter.
        EXPECT_EQ(countNear(image, outline, 10) > 20, c.outlineSeen) << c.flags;
        EXPECT_EQ(countNear(image, shadow, 10) > 20, c.shadowSeen) << c.flags;
        if (c.shadowSeen) {
            // The shadow lies below and right of the text.
            QImage shadowOnly(image.size(), QImage::Format_RGB32);
            shadowOnly.fill(Qt::white);
            // Copied while shadowOnly is still blank, so both masks start white and have the same
            // size.
            QImage textOnly = shadowOnly;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    // Accepts the shadow's (0, 160, 0) but not its soft edge: half blended with
                    // white, that is about (128, 208, 128) and fails the limits for red and blue.
                    if (p.green() > 120 && p.red() < 60 && p.blue() < 60)
                        shadowOnly.setPixel(x, y, qRgb(0, 0, 0));
                    if (p.red() > 200 && p.green() < 60 && p.blue() < 60)
                        textOnly.setPixel(x, y, qRgb(0, 0, 0));
                }
            }
            const QRect s = inkBox(shadowOnly), t = inkBox(textOnly);
            // The offset is positive both ways, so the shadow must reach further right and further
            // down than the text.
            EXPECT_GT(s.right(), t.right()) << c.flags;
            EXPECT_GT(s.bottom(), t.bottom()) << c.flags;
        }
    }
}

TEST_F(XdcText, OutlinedTextFollowsColourChangesAndScaling)
{
    // Outlined glyphs are reused between draws; a change of colour or a scaled painter must
    // still paint what was asked.
    const struct {
        DWORD text;
        DWORD outline;
        qreal scale;
    } cases[] = {{RGB(255, 0, 0), RGB(0, 0, 255), 1.0}, {RGB(0, 255, 0), RGB(0, 0, 0), 1.0},
                 {RGB(0, 255, 0), RGB(0, 0, 0), 2.0}};
    // The order of the rows matters. Font, size and letters stay the same while first only the
    // colours change and then only the scale, so a glyph reused with its old colour or size would
    // show up in the second or third row.
    for (const auto& c : cases) {
        Canvas canvas;
        // The scale is set on the painter, so rectangle, font size and pen width stay in unscaled
        // units for the three rows.
        canvas.painter->scale(c.scale, c.scale);
        canvas.xdc->setOutlineColor(c.outline);
        canvas.xdc->setOutlineWidth(3);
        GFont font(VLString("Arial"), 40, GFONT_BOLD, c.text);
        CRect rect(5, 5, 195, 145);
        canvas.xdc->drawText(VLString("Hm"), rect, XDC_OUTLINE, font, CLR_DEFAULT, 0, nullptr);
        const QImage& image = canvas.finish();
        EXPECT_GT(countNear(image, toQColor(c.text), 10), 100) << c.scale;
        EXPECT_GT(countNear(image, toQColor(c.outline), 10), 20) << c.scale;
        // Red belongs to the first row alone; red in a later row would be left over from an
        // earlier draw.
        EXPECT_EQ(countNear(image, QColor(255, 0, 0), 10) > 0, c.text == RGB(255, 0, 0)) << c.scale;
        const QRect ink = inkBox(image);
        // The gap between 120 and 150 separates the two sizes: glyphs drawn at scale 1 under a
        // doubled painter would not reach past 150.
        if (c.scale > 1) {
            EXPECT_GT(ink.right(), 150);
        } else {
            EXPECT_LT(ink.right(), 120);
        }
    }
}

TEST_F(XdcText, OutlineFromCoverageMatchesTheStrokedPath)
{
    // Outlined text is drawn from the glyphs' coverage when the painter only translates, and
    // by stroking the glyph path otherwise: both must give the same outline and fill, for
    // thin and wide pens.
    for (const int width : {1, 3, 6}) {
        QImage images[2];
        // Route 0 leaves the painter alone. Route 1 scales it by a factor so close to 1 that a
        // point at x = 400 moves by 0.00004 pixels, which changes the way the text is drawn but
        // not where it lands.
        for (int route = 0; route < 2; ++route) {
            Canvas canvas;
            if (route == 1)
                canvas.painter->scale(1.0000001, 1.0000001); // not a translation: the path route
            canvas.xdc->setOutlineColor(RGB(0, 0, 255));
            canvas.xdc->setOutlineWidth(width);
            GFont font(VLString("Arial"), 40, GFONT_BOLD, RGB(255, 0, 0));
            CRect rect(5, 5, 195, 145);
            canvas.xdc->drawText(VLString("Hag"), rect, XDC_OUTLINE, font, CLR_DEFAULT, 0, nullptr);
            // The image is kept outside the loop body, because the canvas is destroyed at the end
            // of each pass.
            images[route] = canvas.finish();
        }
        const QRect coverageInk = inkBox(images[0]);
        const QRect pathInk = inkBox(images[1]);
        // The two routes may round blended edges differently, so each side of the ink may be off
        // by one pixel.
        EXPECT_LE(std::abs(coverageInk.left() - pathInk.left()), 1) << width;
        EXPECT_LE(std::abs(coverageInk.right() - pathInk.right()), 1) << width;
        EXPECT_LE(std::abs(coverageInk.top() - pathInk.top()), 1) << width;
        EXPECT_LE(std::abs(coverageInk.bottom() - pathInk.bottom()), 1) << width;
        for (const QColor colour : {QColor(255, 0, 0), QColor(0, 0, 255)}) {
            // Held as double so that the ratio keeps its fraction: 90 against 100 pixels gives
            // 0.9, within the margin of 0.25, where integer division would give 0.
            const double coverage = countNear(images[0], colour, 60);
            const double path = countNear(images[1], colour, 60);
            EXPECT_GT(path, 20) << width;
            EXPECT_NEAR(coverage / path, 1.0, 0.25) << width << " " << colour.name().toStdString();
        }
    }
}

TEST_F(XdcText, LargeOutlinedTextDrawsLikeTheStrokedPath)
{
    // Far above the sizes the painter keeps glyph images for: drawn from the glyphs' coverage
    // (the painter only translates) and from the stroked path (it scales), the same colours
    // must lie at the same places, sampled along a line across the letters.
    const auto classify = [](QRgb p) {
        // The classes are r for text, b for outline, w for the white ground and a dot for the
        // rest. The dot takes in blended edges and also the shadow, whose green of 160 stays below
        // the limit of 200.
        if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
            return 'r';
        if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60)
            return 'b';
        return qGreen(p) > 200 ? 'w' : '.';
    };
    for (const int points : {100, 160}) {
        QImage images[2];
        for (int route = 0; route < 2; ++route) {
            Canvas canvas(700, 320);
            if (route == 1)
                canvas.painter->scale(1.0000001, 1.0000001);
            canvas.xdc->setOutlineColor(RGB(0, 0, 255));
            canvas.xdc->setOutlineWidth(6);
            canvas.xdc->setShadowColor(RGB(0, 160, 0));
            canvas.xdc->setShadowOffset(5, 5);
            GFont font(VLString("Arial"), points, GFONT_BOLD, RGB(255, 0, 0));
            CRect rect(10, 10, 690, 310);
            canvas.xdc->drawText(VLString("HIM"), rect, XDC_OUTLINE | XDC_SHADOW | XDC_VCENTER, font, CLR_DEFAULT,
                                 0, nullptr);
            images[route] = canvas.finish();
        }
        const QRect ink = inkBox(images[0]);
        ASSERT_FALSE(ink.isNull()) << points;
        // manhattanLength adds the horizontal and the vertical distance, so 2 allows one pixel
        // each way or two in one direction.
        EXPECT_LE((ink.topLeft() - inkBox(images[1]).topLeft()).manhattanLength(), 2) << points;
        EXPECT_LE((ink.bottomRight() - inkBox(images[1]).bottomRight()).manhattanLength(), 2) << points;
        const int y = ink.center().y();
        std::string sampled[2];
        for (int i = 0; i < 2; ++i) {
            // Both images are sampled over the columns of the first one's ink, so the strings have
            // equal length and can be compared index by index.
            for (int x = ink.left(); x <= ink.right(); ++x)
                sampled[i] += classify(images[i].pixel(x, y));
        }
        // Makes sure that the line really crosses text and outline; two samples without letters
        // would otherwise agree with each other.
        EXPECT_GT(std::count(sampled[0].begin(), sampled[0].end(), 'r'), 60) << points;
        EXPECT_GT(std::count(sampled[0].begin(), sampled[0].end(), 'b'), 20) << points;
        int differ = 0;
        // A position counts only if both samples show a clear colour and the colours differ, such
        // as r against b. Blended pixels are left out, since the routes may blend differently.
        for (std::size_t x = 0; x < sampled[0].size(); ++x)
            differ += sampled[0][x] != sampled[1][x] && sampled[0][x] != '.' && sampled[1][x] != '.';
        EXPECT_LE(differ, 4) << points << "\n" << sampled[0] << "\n" << sampled[1];
    }
}

TEST_F(XdcText, FillAndOpaqueBackgroundUseTheBackgroundColour)
{
    Canvas canvas;
    arial(12).select(*canvas.xdc);
    canvas.xdc->SetBkColor(RGB(0, 200, 0));
    CRect filled(0, 0, 100, 100);
    canvas.xdc->drawText(VLString("x"), filled, XDC_FILL);
    CRect opaque(200, 0, 400, 100);
    canvas.xdc->drawText(VLString("opaque"), opaque, XDC_OPAQUE);
    CRect transparent(200, 150, 400, 300);
    canvas.xdc->drawText(VLString("clear"), transparent, 0);
    const QImage& image = canvas.finish();
    EXPECT_EQ(image.pixelColor(99, 99), QColor(0, 200, 0));        // whole rectangle filled
    EXPECT_EQ(image.pixelColor(201, 1), QColor(0, 200, 0));        // behind the text only
    EXPECT_EQ(image.pixelColor(399, 99), QColor(255, 255, 255));
    // Neither XDC_FILL nor XDC_OPAQUE was passed for this text, so the green that is still set on
    // the context must not appear.
    EXPECT_EQ(countNear(image.copy(200, 150, 200, 150), QColor(0, 200, 0), 10), 0);
}

TEST_F(XdcText, ClipsToTheRectangleUnlessAskedNotTo)
{
    for (const UINT flags : {UINT(0), XDC_NOCLIP}) {
        Canvas canvas;
        arial(30).select(*canvas.xdc);
        // At 50 x 20 the box is too small for the word at 30 points, and XDC_NOWRAP keeps the word
        // on one line, so it has to run over the edge.
        CRect rect(10, 10, 60, 30);
        canvas.xdc->drawText(VLString("Overflowing"), rect, flags | XDC_NOWRAP);
        const QRect ink = inkBox(canvas.finish());
        // Checks both directions: the ink must stay inside with flags 0 and must leave the box
        // with XDC_NOCLIP.
        EXPECT_EQ(QRect(10, 10, 50, 20).contains(ink), flags == 0) << flags;
    }
}

} // namespace

namespace {

TEST_F(XdcText, CharacterAdvancesAddUpToTheDrawnText)
{
    Canvas canvas;
    GFont(VLString("Arial"), 24, 0, 0).select(*canvas.xdc);
    EXPECT_TRUE(canvas.xdc->getCharacterAdvances(VLString()).empty());

    // The advances add up to the drawn text's width, and a kerned pair stands closer than the
    // same letter before one that is not kerned.
    const VLString text("AVAWAY To");
    const std::vector<int> advances = canvas.xdc->getCharacterAdvances(text);
    // There is one entry for each unit of the string, so an index into the text is also an index
    // into the advances.
    ASSERT_EQ(int(advances.size()), text.length());
    int sum = 0;
    for (int advance : advances)
        sum += advance;
    // Advances are whole pixels, so their sum may miss the measured width by rounding.
    EXPECT_NEAR(sum, canvas.xdc->GetTextExtent(text).cx, 1);
    EXPECT_LT(canvas.xdc->getCharacterAdvances(VLString("AV"))[0], canvas.xdc->getCharacterAdvances(VLString("AH"))[0]);

    // A character outside the basic plane takes its advance on its first unit.
    const VLString astral(u"a\U0001F600b");
    const std::vector<int> units = canvas.xdc->getCharacterAdvances(astral);
    // An ASSERT, because the checks below index into the vector.
    ASSERT_EQ(units.size(), 4u);
    EXPECT_GT(units[1], 0);
    EXPECT_EQ(units[2], 0);
}

} // namespace
