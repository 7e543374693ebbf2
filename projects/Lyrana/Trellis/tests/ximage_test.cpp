// XImage and MXImage: loading from files, bytes and resources, equality, surfaces, and drawing
// by the placement flags into real images.
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <Trellis/mximage.h>
#include <Trellis/trellisbase.h>
#include <Trellis/ximage.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "imagefiles.h"

namespace {

using vell::VLString;

// Images are loaded, copied, compared and drawn, with input files written on the spot into a
// temporary folder owned by the fixture. Files are written under qpath() and loaded under path(),
// which name the same place in two string types. Pixels made in memory enter an MXImage through
// copy(); where a test needs an XImage from a file, they are saved as PNG and loaded again.
// Drawing goes to a Canvas whose pixels are read after finish(). The surface test goes the other
// way and draws into an image through the context from GetDC().
class XImageTest : public desktop::testing::QtAppTest {
protected:
    // A failed ASSERT here keeps the test body from running, which could not write its files
    // without the folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    VLString path(const char* name) const { return VLString(m_folder.filePath(QString::fromLatin1(name)).toStdString()); }
    QString qpath(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // GoogleTest builds a new fixture for each test, so tests do not see each other's files; the
    // folder is deleted with the fixture.
    QTemporaryDir m_folder;
};

TEST_F(XImageTest, LoadsEachFormatIntoPremultipliedPixels)
{
    struct Format {
        const char* file;
        const char* format;
        CSize size;
    };
    // Qt reads GIF but does not write it, so this file comes from ready-made bytes and its row
    // below has no format name, which makes the loop skip writeImage.
    ASSERT_TRUE(writeBytes(qpath("a.gif"), redPixelGif()));
    for (const Format& f : {Format{"a.png", "PNG", {12, 7}}, Format{"a.jpg", "JPEG", {12, 7}},
                            Format{"a.gif", nullptr, {1, 1}}, Format{"a.ico", "ICO", {12, 7}},
                            Format{"a.bmp", "BMP", {12, 7}}}) {
        SCOPED_TRACE(f.file);
        if (f.format) {
            ASSERT_TRUE(writeImage(qpath(f.file), solidImage(12, 7, Qt::red), f.format));
        }
        XImage image;
        ASSERT_TRUE(image.load(path(f.file), 42));
        EXPECT_EQ(image.type(), XImage::KindFile);
        EXPECT_EQ(image.id(), 42u);
        EXPECT_EQ(image.filename(), path(f.file));
        EXPECT_EQ(image.getImageSize(), f.size);
        EXPECT_EQ(image.size(), f.size);
        EXPECT_EQ(image.image().format(), QImage::Format_ARGB32_Premultiplied);
        // Samples the centre, (6, 3) for 12 x 7 and (0, 0) for the single pixel. JPEG is lossy, so
        // red is only required to be above 200.
        EXPECT_GT(qRed(image.image().pixel(f.size.cx / 2, f.size.cy / 2)), 200);
    }
}

TEST_F(XImageTest, FailedLoadsLeaveTheImageEmptyButNamedAndSayWhy)
{
    ASSERT_TRUE(writeBytes(qpath("garbage.png"), QByteArray("not an image at all")));
    ASSERT_TRUE(writeBytes(qpath("drawing.wmf"), placeableMetafileBytes()));
    ASSERT_TRUE(writeBytes(qpath("drawing.emf"), enhancedMetafileBytes()));
    struct Case {
        const char* file;
        vl_status status;
    };
    // Three kinds of failure are told apart: no such file, bytes that cannot be decoded, and
    // metafiles, which are reported as an unsupported kind and not as damaged.
    for (const Case& c : {Case{"missing.png", VL_STATUS_NOT_FOUND}, Case{"garbage.png", VL_STATUS_PARSE_ERROR},
                          Case{"drawing.wmf", VL_STATUS_NOT_SUPPORTED}, Case{"drawing.emf", VL_STATUS_NOT_SUPPORTED}}) {
        SCOPED_TRACE(c.file);
        XImage image;
        EXPECT_FALSE(image.load(path(c.file), 3));
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.loadStatus(), c.status);
        // The id passed to load() is not kept on failure; only the file name outlives it.
        EXPECT_EQ(image.id(), 0u);
        EXPECT_EQ(image.type(), XImage::KindNone);
        // Its name stays: a setting or a row that names it is written back with it.
        EXPECT_EQ(image.filename(), path(c.file));
    }
}

TEST_F(XImageTest, LoadsBytesAndResourcesInTypeOrder)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        solidImage(4, 4, Qt::blue).save(&buffer, "PNG");
    }
    XImage fromBytes;
    ASSERT_TRUE(fromBytes.loadFromData(png, 9));
    EXPECT_EQ(fromBytes.type(), XImage::KindCopy);
    EXPECT_EQ(fromBytes.getImageSize(), CSize(4, 4));

    // A program module with one picture under "PNG" only and another under both "PNG" and
    // "GIF": the search tries the image types in order, GIF before PNG.
    QDir root(m_folder.path());
    // A module is a folder with one subfolder for each image type, and the file's base name is the
    // resource id: module/PNG/7001.png is picture 7001 of type PNG.
    ASSERT_TRUE(root.mkpath(QStringLiteral("module/PNG")) && root.mkpath(QStringLiteral("module/GIF")));
    ASSERT_TRUE(writeImage(qpath("module/PNG/7001.png"), solidImage(3, 2, Qt::blue), "PNG"));
    ASSERT_TRUE(writeImage(qpath("module/PNG/7002.png"), solidImage(3, 2, Qt::blue), "PNG"));
    ASSERT_TRUE(writeBytes(qpath("module/GIF/7002.gif"), redPixelGif()));
    ResourceChain::instance().addModule(QStringLiteral("ImageTest"), qpath("module"),
                                        ResourceChain::Position::ProgramFirst);
    XImage png7001;
    EXPECT_TRUE(png7001.loadResource(7001));
    EXPECT_EQ(png7001.type(), XImage::KindResource);
    EXPECT_EQ(png7001.id(), 7001u);
    MXImage gif7002(7002u);
    // The size tells which file was found: the GIF is 1 x 1, the PNG with the same id 3 x 2.
    EXPECT_EQ(gif7002.getImageSize(), CSize(1, 1));
    MXImage askedForPng;
    // Naming the type bypasses the search order, so the PNG is found although a GIF has the same
    // id.
    EXPECT_TRUE(askedForPng.load(7002, QStringLiteral("PNG")));
    EXPECT_EQ(askedForPng.getImageSize(), CSize(3, 2));
    MXImage missing;
    EXPECT_FALSE(missing.load(7003, QString()));
    // The chain is shared by the whole process, so the module has to be taken out again before its
    // folder goes away. Between adding and removing there are only EXPECT checks, because a failed
    // ASSERT would return before this line.
    ResourceChain::instance().removeModule(QStringLiteral("ImageTest"));
}

TEST_F(XImageTest, EqualityCopiesAndClear)
{
    ASSERT_TRUE(writeImage(qpath("same.png"), solidImage(6, 6, Qt::red), "PNG"));
    // On a file system that ignores case this overwrites same.png with the same pixels, so both
    // loads succeed there too and only the names differ.
    ASSERT_TRUE(writeImage(qpath("Same.png"), solidImage(6, 6, Qt::red), "PNG"));
    const XImage a(path("same.png"), 1);
    const XImage b(path("same.png"), 2);
    const XImage otherCase(path("Same.png"), 1);
    // The ids 1 and 2 differ, so the id plays no part in equality. The next check shows that the
    // case of the name does, even with the same pixels.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == otherCase);
    EXPECT_TRUE(XImage() == XImage());

    XImage assigned;
    assigned = a;
    EXPECT_TRUE(assigned == a);
    EXPECT_EQ(assigned.id(), 1u);
    EXPECT_EQ(assigned.type(), XImage::KindFile);

    XImage copy1;
    copy1.copy(a);
    XImage copy2 = copy1;
    EXPECT_EQ(copy1.type(), XImage::KindCopy);
    EXPECT_EQ(copy1.getImageSize(), CSize(6, 6));
    // Equality does not go by pixels: two images of KindCopy differ even when one was made from
    // the other, while the assigned file image above equals its source.
    EXPECT_FALSE(copy1 == copy2);

    copy1.clear();
    EXPECT_FALSE(copy1.isLoaded());
    // clear() drops the pixels but leaves size() at its last value, while getImageSize() goes to
    // zero. A size() other than zero therefore does not mean that an image is loaded.
    EXPECT_EQ(copy1.size(), CSize(6, 6));
    EXPECT_EQ(copy1.getImageSize(), CSize(0, 0));
}

TEST_F(XImageTest, GreyCopyWeighsTheChannels)
{
    XImage image;
    image.copy(XImage());
    ASSERT_FALSE(image.isLoaded());
    EXPECT_FALSE(image.grayCopy().isLoaded());

    MXImage source;
    // The left pixel is opaque red, the right one fully transparent, so one image tests both the
    // weighting and the alpha.
    source.copy(makeImage(2, 1, [](int x, int) { return x == 0 ? QColor(255, 0, 0) : QColor(128, 128, 128, 0); }));
    XImage red;
    ASSERT_TRUE(writeImage(qpath("g.png"), source.image(), "PNG"));
    ASSERT_TRUE(red.load(path("g.png"), 0));
    const XImage grey = red.grayCopy();
    ASSERT_TRUE(grey.isLoaded());
    const QRgb first = grey.image().pixel(0, 0);
    // With the usual weight of 0.299 for red, 255 becomes 76.2 and so 76; a plain average of the
    // three channels would give 85.
    EXPECT_EQ(qRed(first), 76);
    EXPECT_EQ(qGreen(first), 76);
    EXPECT_EQ(qBlue(first), 76);
    EXPECT_EQ(qAlpha(grey.image().pixel(1, 0)), 0);
}

// A 100 x 200 image, red above and blue below.
QImage redOverBlue()
{
    return makeImage(100, 200, [](int, int y) { return y < 100 ? QColor(Qt::red) : QColor(Qt::blue); });
}

TEST_F(XImageTest, FitWidthShowsThePartThatFitsInsteadOfSqueezing)
{
    XImage image;
    MXImage pixels;
    pixels.copy(redOverBlue());
    ASSERT_TRUE(writeImage(qpath("tall.png"), pixels.image(), "PNG"));
    ASSERT_TRUE(image.load(path("tall.png"), 0));

    Canvas canvas(100, 100);
    CRect drawn;
    image.draw(canvas.xdc.get(), CRect(0, 0, 100, 100), 0xD00000, 255, &drawn);
    const QImage& out = canvas.finish();
    EXPECT_EQ(drawn, CRect(0, 0, 100, 100));
    // At full width the image is 200 high in a box of 100. Its upper half alone fills the box with
    // red; squeezed to fit, it would show 50 rows of blue.
    EXPECT_EQ(countNear(out, Qt::blue), 0);
    EXPECT_EQ(countNear(out, Qt::red), 100 * 100);
}

TEST_F(XImageTest, ActualSizeIsCutNotSqueezed)
{
    // Columns below 50 green, from 50 on yellow: squeezing 100 columns into 80 would put
    // yellow at x = 45.
    MXImage pixels;
    pixels.copy(makeImage(100, 50, [](int x, int) { return x < 50 ? QColor(Qt::green) : QColor(Qt::yellow); }));
    Canvas canvas(80, 80);
    // Without XIMAGE_SCALE the image keeps its 100 x 50 pixels: columns 80 to 99 are cut off, and
    // the rows from 50 down stay white.
    pixels.draw(canvas.xdc.get(), CRect(0, 0, 80, 80), XIMAGE_KEEP_ASPECT);
    Canvas centred(80, 80);
    // Centring cuts (100 - 80) / 2 = 10 columns on each side, so the first yellow column, 50,
    // lands at x = 40.
    pixels.draw(centred.xdc.get(), CRect(0, 0, 80, 80), XIMAGE_KEEP_ASPECT | XIMAGE_HALIGN_CENTER);
    const QImage& out = canvas.finish();
    EXPECT_EQ(out.pixelColor(45, 10), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(55, 10), QColor(Qt::yellow));
    EXPECT_EQ(out.pixelColor(10, 60), QColor(Qt::white)); // below the image: untouched
    // Centred shows columns 10 to 89: green up to x = 39.
    EXPECT_EQ(centred.finish().pixelColor(39, 10), QColor(Qt::green));
    EXPECT_EQ(centred.image.pixelColor(40, 10), QColor(Qt::yellow));
}

TEST_F(XImageTest, TilesFromTheTopLeftCorner)
{
    XImage tile;
    MXImage pixels;
    // The blue pixel marks the corner of each tile, so the sampled points show where tiles begin.
    pixels.copy(makeImage(10, 10, [](int x, int y) { return x == 0 && y == 0 ? QColor(Qt::blue) : QColor(Qt::red); }));
    ASSERT_TRUE(writeImage(qpath("tile.png"), pixels.image(), "PNG"));
    ASSERT_TRUE(tile.load(path("tile.png"), 0));
    Canvas canvas(60, 60);
    // Tiling counts from the corner of the rectangle, not of the canvas: the corners lie at 5, 15,
    // 25 and 35 in both directions.
    tile.draw(canvas.xdc.get(), CRect(5, 5, 45, 45), XIMAGE_TILE);
    const QImage& out = canvas.finish();
    for (const QPoint p : {QPoint(5, 5), QPoint(15, 5), QPoint(35, 25)})
        EXPECT_EQ(out.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    EXPECT_EQ(out.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::white));
}

TEST_F(XImageTest, OnlyMXImageAppliesConstantAlpha)
{
    MXImage white;
    white.copy(solidImage(10, 10, Qt::white));
    XImage whiteX;
    ASSERT_TRUE(writeImage(qpath("w.png"), white.image(), "PNG"));
    ASSERT_TRUE(whiteX.load(path("w.png"), 0));
    Canvas blended(10, 10, Qt::black);
    // White at alpha 128 over black gives 255 x 128 / 255 = 128, with a margin of 2 for rounding.
    // The plain XImage below gets the same argument and still draws at full strength.
    white.draw(blended.xdc.get(), CRect(0, 0, 10, 10), 0, 128);
    Canvas opaque(10, 10, Qt::black);
    whiteX.draw(opaque.xdc.get(), CRect(0, 0, 10, 10), 0, 128);
    EXPECT_NEAR(blended.finish().pixelColor(5, 5).red(), 128, 2);
    EXPECT_EQ(opaque.finish().pixelColor(5, 5).red(), 255);
}

TEST_F(XImageTest, EmptyImagesDrawNothing)
{
    const XImage empty;
    Canvas canvas(20, 20);
    // Arbitrary values, to show that draw() leaves this rectangle unwritten for an empty image; a
    // caller has to initialise it. render() returns an empty rectangle instead.
    CRect drawn(1, 2, 3, 4);
    empty.draw(canvas.xdc.get(), CRect(0, 0, 20, 20), XIMAGE_SCALE, 255, &drawn);
    CRect dest(0, 0, 20, 20);
    EXPECT_EQ(empty.render(*canvas.xdc, dest, XIMAGE_SCALE), CRect(0, 0, 0, 0));
    EXPECT_EQ(drawn, CRect(1, 2, 3, 4));
    EXPECT_TRUE(inkBox(canvas.finish()).isNull());
}

TEST_F(XImageTest, SizedSurfaceDrawsThroughItsContext)
{
    MXImage surface;
    // With arguments size() creates a surface, which starts out black; without arguments it
    // reports the size.
    surface.size(20, 10);
    EXPECT_EQ(surface.type(), MXImage::KindCopy);
    EXPECT_EQ(surface.getImageSize(), CSize(20, 10));
    EXPECT_EQ(surface.image().pixelColor(3, 3), QColor(Qt::black));
    CDC* dc = surface.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(surface.GetDC(), dc); // nested uses share one context
    const CRect left(0, 0, 10, 10);
    dc->FillSolidRect(&left, RGB(255, 0, 0));
    // Two GetDC() calls need two ReleaseDC() calls. The pixels are read only after the second,
    // when the drawing is over.
    surface.ReleaseDC();
    surface.ReleaseDC();
    EXPECT_EQ(surface.image().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(surface.image().pixelColor(15, 3), QColor(Qt::black));

    // Sizing to the same size keeps the pixels; another size starts afresh.
    surface.size(20, 10);
    EXPECT_EQ(surface.image().pixelColor(3, 3), QColor(Qt::red));
    surface.size(CSize(5, 5));
    // This pixel was red before the change of size, so black shows that the old content was not
    // carried over.
    EXPECT_EQ(surface.image().pixelColor(3, 3), QColor(Qt::black));

    MXImage copy(surface);
    EXPECT_EQ(copy.getImageSize(), CSize(5, 5));
    // An image without pixels has nothing to draw on, so callers must be ready for a null context.
    EXPECT_EQ(MXImage().GetDC(), nullptr);
}

} // namespace
