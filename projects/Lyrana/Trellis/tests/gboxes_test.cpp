// Rectangles, pictures and text boxes: sizes by flags, where pictures are placed and what part
// of the image they show, frames drawn pixel by pixel, and text box sizes with the
// fixed-advance measure.
#include <QTemporaryDir>

#include <Trellis/gpicture.h>
#include <Trellis/grect.h>
#include <Trellis/gtextbox.h>
#include <Trellis/gtextmeasure.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"
#include "imagefiles.h"

namespace {

using vell::VLString;

// Checks boxes that share two steps: fit() works out the size for an area and returns 0 when it
// fits or -1 when it does not, and draw() paints into a rectangle. The size is set even when fit()
// returns -1. Results are read from size(), from the pixels of a Canvas, or from the calls
// recorded by FixedAdvanceMeasure, which makes text sizes independent of installed fonts.
class Boxes : public desktop::testing::QtAppTest {
protected:
    QTemporaryDir dir;
    /* A PNG of the size, red, written into the temporary folder. */
    VLString writePng(int width, int height)
    {
        // The size is part of the name, so pictures of different sizes do not overwrite each
        // other.
        const QString path = dir.filePath(QStringLiteral("picture-%1x%2.png").arg(width).arg(height));
        EXPECT_TRUE(QImage(makeImage(width, height, [](int, int) { return QColor(Qt::red); })).save(path));
        return VLString(path.toStdString());
    }
};

TEST_F(Boxes, RectFramesBorderWidthTimesAndFillsTheRest)
{
    Canvas canvas(40, 40);
    GRect rect(20, 10, RGB(0, 0, 255), RGB(255, 0, 0), 3);
    // The rectangle keeps its 20 x 10 whatever the area: a width of 20 just holds it, 19 is one
    // short.
    EXPECT_EQ(rect.fit(canvas.dc.get(), CRect(0, 0, 20, 100)), 0);
    EXPECT_EQ(rect.fit(canvas.dc.get(), CRect(0, 0, 19, 100)), -1);
    EXPECT_EQ(rect.size(), CSize(20, 10));
    rect.draw(canvas.dc.get(), CRect(5, 5, 25, 15));
    const QImage& image = canvas.finish();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // Right and bottom edges are exclusive. From 5 to 25 with a border of 3, the frame covers
    // columns 5 to 7 and 22 to 24, the fill 8 to 21, and column 25 is still paper.
    for (int x = 5; x < 8; ++x)
        EXPECT_EQ(image.pixel(x, 10), red) << "frame column " << x;
    EXPECT_EQ(image.pixel(8, 10), blue);
    EXPECT_EQ(image.pixel(21, 10), blue);
    EXPECT_EQ(image.pixel(22, 10), red);
    EXPECT_EQ(image.pixel(24, 10), red);
    EXPECT_EQ(image.pixel(25, 10), qRgb(255, 255, 255));
    EXPECT_EQ(inkBox(image), QRect(5, 5, 20, 10));
}

struct PictureCase {
    unsigned flags;
    CSize fitted;
    CRect dest; // in the area (0, 0, 100, 100)
    CRect src;
};

TEST_F(Boxes, PictureSizesAndDisplayRectanglesFollowTheFlags)
{
    const VLString path = writePng(400, 200);
    const unsigned aspect = GOBJ_SCALE | GOBJ_KEEP_ASPECT;
    // The image is 400 x 200 and the box 100 x 100. Keeping the aspect scales by 100/400 to 100 x
    // 50. Fitting the height scales by 100/200 to 200 x 100, wider than the area, so dest is cut
    // to 100 and src to the 200 image columns that fill it. The natural size is not cut: its dest
    // reaches beyond the area.
    const PictureCase cases[] = {
        {aspect, CSize(100, 50), CRect(0, 0, 100, 50), CRect(0, 0, 400, 200)},
        {aspect | GOBJ_FIT_HEIGHT, CSize(200, 100), CRect(0, 0, 100, 100), CRect(0, 0, 200, 200)},
        {aspect | GOBJ_FIT_WIDTH, CSize(100, 50), CRect(0, 0, 100, 50), CRect(0, 0, 400, 200)},
        {GOBJ_SCALE, CSize(100, 100), CRect(0, 0, 100, 100), CRect(0, 0, 400, 200)},
        {GOBJ_NATURAL_SIZE, CSize(400, 200), CRect(0, 0, 400, 200), CRect(0, 0, 400, 200)},
        {0, CSize(100, 100), CRect(0, 0, 100, 100), CRect(0, 0, 400, 200)},
        // Centred and middle: the dest moves into the middle of the area.
        {aspect | 2 | 8, CSize(100, 50), CRect(0, 25, 100, 75), CRect(0, 0, 400, 200)},
    };
    Canvas canvas;
    for (const PictureCase& c : cases) {
        GPicture picture(path, 100, 100);
        ASSERT_TRUE(picture.loaded());
        // Set before fit(), whose result depends on the flags.
        picture.setFlags(c.flags);
        EXPECT_EQ(picture.fit(canvas.dc.get(), CRect(0, 0, 1000, 1000)), 0);
        EXPECT_EQ(picture.size(), c.fitted) << std::hex << c.flags;
        CRect dest;
        CRect src;
        picture.GetDisplayRect(CRect(0, 0, 100, 100), dest, src);
        EXPECT_EQ(dest, c.dest) << std::hex << c.flags;
        EXPECT_EQ(src, c.src) << std::hex << c.flags;
    }
}

TEST_F(Boxes, PictureDrawsAtItsPlaceAndAMissingFileDrawsNothing)
{
    Canvas canvas(200, 200);
    GPicture picture(writePng(400, 200), 100, 100);
    picture.setFlags(GOBJ_SCALE | GOBJ_KEEP_ASPECT);
    picture.setHAlign(3);
    picture.setVAlign(12);
    // One unit too narrow, but the size of 100 x 50 is still set, and draw() uses it.
    EXPECT_EQ(picture.fit(canvas.dc.get(), CRect(0, 0, 99, 100)), -1);
    picture.draw(canvas.dc.get(), CRect(0, 0, 200, 200));
    GPicture missing(VLString(dir.filePath(QStringLiteral("none.png")).toStdString()), 100, 100);
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.fit(canvas.dc.get(), CRect(0, 0, 1, 1)), 0);
    EXPECT_EQ(missing.size(), CSize(0, 0));
    // Drawn on the same canvas, so ink outside the first picture would widen the box checked next.
    missing.draw(canvas.dc.get(), CRect(0, 0, 200, 200));
    // Aligned to the right and bottom of the 200 x 200 area: 200 - 100 = 100 and 200 - 50 = 150.
    EXPECT_EQ(inkBox(canvas.finish()), QRect(100, 150, 100, 50));
}

struct TextBoxCase {
    const char* text;
    int width;
    CSize size;
    int result;
};

TEST_F(Boxes, TextBoxIsItsWrappedTextPlusPaddings)
{
    // Has to outlive the fit and draw calls below, because its scope member puts it in place as
    // the text measure for as long as it exists.
    FixedAdvanceMeasure measure;
    Canvas canvas; // 96 DPI: screen pixels are device units
    const int screenX = gScreenDpiX();
    if (screenX != 96)
        GTEST_SKIP() << "the screen is not 96 DPI";
    // Block padding 2 each side, text padding 4 + 4 by 1 + 1: 12 wide and 6 high around the text.
    const TextBoxCase cases[] = {
        {"", 100, CSize(12, 26), 0},
        {"one two", 100, CSize(82, 26), 0},
        {"one two", 60, CSize(42, 46), 0},
        {"enormous", 50, CSize(92, 26), -1},
    };
    // At 10 units a character "one two" is 70 wide, 82 with paddings. A width of 60 leaves 48 for
    // text, so it breaks into two lines of 30: 42 by 2 * 20 + 6 = 46. "enormous" has no space to
    // break at, so its 80 + 12 = 92 exceeds 50 and gives -1. Empty text still takes one line.
    for (const TextBoxCase& c : cases) {
        GTextBox box{VLString(c.text)};
        EXPECT_EQ(box.fit(canvas.dc.get(), CRect(0, 0, c.width, 500)), c.result) << c.text;
        EXPECT_EQ(box.size(), c.size) << c.text << " in " << c.width;
    }
    GTextBox box{VLString("one two")};
    box.fit(canvas.dc.get(), CRect(0, 0, 100, 500));
    box.draw(canvas.dc.get(), CRect(10, 10, 92, 36));
    ASSERT_EQ(measure.drawn.size(), 1u);
    // Both paddings come off each side: 10 + 2 + 4 = 16 and 92 - 6 = 86 across, 10 + 2 + 1 = 13
    // and 36 - 3 = 33 down.
    EXPECT_EQ(measure.drawn[0].rect, CRect(16, 13, 86, 33));
    EXPECT_EQ(measure.drawn[0].format, UINT(DT_NOPREFIX | DT_WORDBREAK | DT_CENTER | DT_VCENTER));
}

} // namespace
