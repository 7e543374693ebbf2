// Pictures prepared for the screens: decoded within the bound and encoded again when larger,
// kept as they are when they fit, turned as their files say, named after their format, read at
// any bit depth, refused with a reason before decoding, and their pixels let go within one
// budget.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <Trellis/cachedimage.h>
#include <Trellis/internal/imageload.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "deeppngfile.h"
#include "imagefiles.h"

namespace {

using vell::VLString;

// A picture with detail everywhere (a plain one would compress to nothing).
QImage detailedImage(int width, int height, bool transparent)
{
    return makeImage(width, height, [transparent](int x, int y) {
        return QColor((x * 7) % 256, (y * 5) % 256, (x * y) % 256, transparent && x < 8 ? 100 : 255);
    });
}

QImage decoded(const std::vector<std::uint8_t>& bytes, QByteArray* format = nullptr)
{
    QByteArray copy(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreparedPictureTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    void TearDown() override { trellis::PreparedPicture::setPixelBudget(trellis::PreparedPicture::kDefaultPixelBudgetBytes); }
    VLString path(const char* name) const { return VLString(qpath(name).toStdString()); }
    QString qpath(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};

TEST_F(PreparedPictureTest, APictureLargerThanTheBoundIsDecodedAndSentAtTheSizeItTakesThere)
{
    ASSERT_TRUE(writeImage(qpath("photo.jpg"), detailedImage(400, 300, false), "JPEG"));
    ASSERT_TRUE(writeImage(qpath("scan.png"), detailedImage(300, 400, false), "PNG"));
    ASSERT_TRUE(writeImage(qpath("logo.png"), detailedImage(400, 100, true), "PNG"));
    ASSERT_TRUE(writeImage(qpath("old.bmp"), detailedImage(400, 200, false), "BMP"));
    const struct {
        const char* file;
        CSize prepared;
        CSize own;
        const char* format;
        const char* sentAs;
    } cases[] = {
        {"photo.jpg", CSize(200, 150), CSize(400, 300), "jpeg", "photo.jpg"},
        {"scan.png", CSize(150, 200), CSize(300, 400), "jpeg", "scan.png.jpg"}, // opaque: JPEG
        {"logo.png", CSize(200, 50), CSize(400, 100), "png", "logo.png"},       // transparency kept
        {"old.bmp", CSize(200, 100), CSize(400, 200), "jpeg", "old.bmp.jpg"},
    };
    CachedImageManager cache;
    cache.setPreparedBound(CSize(200, 200), 1u << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CachedImageRef image = cache.findOrCreate(path(c.file));
        ASSERT_TRUE(image->isLoaded());
        EXPECT_EQ(image->size(), c.prepared);
        EXPECT_EQ(image->fileSize(), c.own);
        EXPECT_EQ(image->filename(), path(c.file));
        EXPECT_EQ(image->preparedName(), path(c.sentAs));
        QByteArray format;
        const QImage sent = decoded(image->preparedBytes(), &format);
        EXPECT_EQ(format, QByteArray(c.format));
        EXPECT_EQ(sent.size(), QSize(c.prepared.cx, c.prepared.cy));
        EXPECT_EQ(image->image().size(), sent.size()); // the previews show what is sent
    }
}

TEST_F(PreparedPictureTest, APictureThatFitsGoesAsItsFileUnlessItsBytesPassTheLimit)
{
    ASSERT_TRUE(writeImage(qpath("small.png"), detailedImage(120, 90, false), "PNG"));
    const QByteArray own = fileBytes(qpath("small.png"));
    CachedImageManager cache;
    cache.setPreparedBound(CSize(200, 200), std::size_t(own.size()));
    const CachedImageRef kept = cache.findOrCreate(path("small.png"));
    ASSERT_TRUE(kept->isLoaded());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(kept->preparedBytes().data()),
                         qsizetype(kept->preparedBytes().size())),
              own);
    EXPECT_EQ(kept->preparedName(), path("small.png"));

    // A file whose bytes pass the limit (a picture stored uncompressed): encoded again at its
    // own size, within the limit.
    ASSERT_TRUE(writeImage(qpath("plain.bmp"), detailedImage(120, 90, false), "BMP"));
    const std::size_t limit = std::size_t(fileBytes(qpath("plain.bmp")).size()) / 2;
    CachedImageManager tight;
    tight.setPreparedBound(CSize(200, 200), limit);
    const CachedImageRef encoded = tight.findOrCreate(path("plain.bmp"));
    ASSERT_TRUE(encoded->isLoaded()) << encoded->loadStatus();
    EXPECT_LE(encoded->preparedBytes().size(), limit);
    EXPECT_EQ(decoded(encoded->preparedBytes()).size(), QSize(120, 90));
    EXPECT_EQ(encoded->preparedName(), path("plain.bmp.jpg"));

    // Without a bound (a projector's own cache) every file goes as it is.
    CachedImageManager plain;
    EXPECT_EQ(plain.findOrCreate(path("small.png"))->preparedBytes().size(), std::size_t(own.size()));
}

// A phone's portrait photo: stored on its side, with EXIF orientation 6 (turn a quarter
// clockwise), in a JPEG or in a PNG's own eXIf chunk. The previews show it upright, and so does
// what goes to the displays: encoded again upright and without the tag, so that a display that
// reads no tag shows it upright and one that does never turns it twice. A projector's own cache
// (no bound) turns it too.
TEST_F(PreparedPictureTest, APhotoStoredOnItsSideIsPreparedUprightAndSentWithoutItsTurn)
{
    // As stored: 60 x 40, its left half blue and right half red; shown: 40 x 60, blue above red.
    const QImage stored = makeImage(60, 40, [](int x, int) { return x < 30 ? QColor(Qt::blue) : QColor(Qt::red); });
    ASSERT_TRUE(writeBytes(qpath("portrait.jpg"), jpegWithOrientation(stored, 6)));
    ASSERT_TRUE(writeBytes(qpath("portrait.png"), pngWithOrientation(stored, 6)));
    const auto upright = [](const QImage& image) {
        const auto near = [](QRgb pixel, QColor colour) {
            return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40
                   && std::abs(qBlue(pixel) - colour.blue()) < 40;
        };
        const int x = image.width() / 2;
        return !image.isNull() && near(image.pixel(x, image.height() / 5), Qt::blue)
               && near(image.pixel(x, image.height() * 4 / 5), Qt::red);
    };
    const struct {
        const char* what;
        CSize bound;
        std::size_t maxBytes;
        CSize prepared;
    } cases[] = {
        {"within the bound", CSize(200, 200), 1u << 20, CSize(40, 60)},
        {"larger than the bound", CSize(30, 30), 1u << 20, CSize(20, 30)},
        {"a projector's own cache", CSize(0, 0), SIZE_MAX, CSize(40, 60)},
    };
    for (const auto& c : cases) {
        for (const char* file : {"portrait.jpg", "portrait.png"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + file);
            CachedImageManager cache;
            cache.setPreparedBound(c.bound, c.maxBytes);
            const CachedImageRef image = cache.findOrCreate(path(file));
            ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
            EXPECT_EQ(image->fileSize(), CSize(40, 60));
            EXPECT_EQ(image->size(), c.prepared);
            EXPECT_TRUE(upright(image->image())) << "the preview";
            const QImage sent = decoded(image->preparedBytes()); // read as a display that reads no tag
            EXPECT_EQ(sent.size(), QSize(c.prepared.cx, c.prepared.cy));
            EXPECT_TRUE(upright(sent)) << "what goes to the displays";
            // The PNG goes encoded again, turned: as a photo, without transparency.
            EXPECT_EQ(image->preparedName(), path(std::string(file) == "portrait.jpg" ? "portrait.jpg" : "portrait.png.jpg"));
        }
    }
    // Every orientation, as the JPEG decoder takes it.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        QBuffer jpeg, png;
        jpeg.setData(jpegWithOrientation(stored, orientation));
        png.setData(pngWithOrientation(stored, orientation));
        jpeg.open(QIODevice::ReadOnly);
        png.open(QIODevice::ReadOnly);
        QImageReader reader(&jpeg);
        reader.setAutoTransform(true);
        EXPECT_EQ(trellis::internal::pngOrientation(png), reader.transformation());
        EXPECT_EQ(png.pos(), 0);
    }
}

// A picture goes under a name whose extension says its format, so that a display that goes by
// names takes it: a browser's ".jfif", a file without an extension, a PNG saved as ".jpg".
// Its bytes are the file's own.
TEST_F(PreparedPictureTest, APictureGoesUnderANameThatSaysItsFormat)
{
    const QImage picture = detailedImage(40, 30, false);
    const struct {
        const char* file;
        const char* format;
        const char* sentAs;
    } cases[] = {
        {"download.jfif", "JPEG", "download.jfif.jpg"},
        {"IMG_0001", "JPEG", "IMG_0001.jpg"},
        {"Cross.JPEG", "JPEG", "Cross.JPEG"},
        {"saved.jpg", "PNG", "saved.jpg.png"},
        {"logo.png", "PNG", "logo.png"},
        {"old.bmp", "BMP", "old.bmp"},
    };
    CachedImageManager cache;
    cache.setPreparedBound(CSize(200, 200), 1u << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeImage(qpath(c.file), picture, c.format));
        const CachedImageRef image = cache.findOrCreate(path(c.file));
        ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
        EXPECT_EQ(image->preparedName(), path(c.sentAs));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->preparedBytes().data()),
                             qsizetype(image->preparedBytes().size())),
                  fileBytes(qpath(c.file)));
    }
}

// A PNG of 16 bits a channel within the limits is shown whatever its size: its decoder would
// take 8 bytes a pixel (288 MB for 36 megapixels, past the allocation limit), so it is read at
// 8 bits and at the bound, row by row. A projector's own cache reads one of display size whole.
TEST_F(PreparedPictureTest, APngOfSixteenBitsAChannelIsShownAtTheBoundWhateverItsSize)
{
    const QColor above(40, 160, 220), below(230, 120, 20);
    ASSERT_TRUE(writeDeepPng(qpath("deep.png").toStdString(), 6000, 6000,
                             [&](int y) { return y < 3000 ? above : below; }));
    ASSERT_TRUE(writeDeepPng(qpath("small.png").toStdString(), 64, 48,
                             [&](int y) { return y < 24 ? above : QColor(230, 120, 20, 0); }));
    ASSERT_TRUE(writeDeepPng(qpath("opaque.png").toStdString(), 64, 48, [&](int) { return below; }, true));
    ASSERT_TRUE(writeDeepPng(qpath("interlaced.png").toStdString(), 400, 300,
                             [&](int y) { return y < 150 ? above : below; }, false, true));
    const auto near = [](QRgb pixel, QColor colour) {
        return std::abs(qRed(pixel) - colour.red()) <= 1 && std::abs(qGreen(pixel) - colour.green()) <= 1
               && std::abs(qBlue(pixel) - colour.blue()) <= 1 && std::abs(qAlpha(pixel) - colour.alpha()) <= 1;
    };
    CachedImageManager cache;
    cache.setPreparedBound(CSize(1920, 1080), 12u << 20);
    const CachedImageRef deep = cache.findOrCreate(path("deep.png"));
    ASSERT_TRUE(deep->isLoaded()) << pictureProblem(deep->loadStatus()).toUtf8();
    EXPECT_EQ(deep->fileSize(), CSize(6000, 6000));
    EXPECT_EQ(deep->size(), CSize(1080, 1080));
    const QImage shown = deep->image();
    EXPECT_TRUE(near(shown.pixel(540, 100), above)) << std::hex << shown.pixel(540, 100);
    EXPECT_TRUE(near(shown.pixel(540, 1000), below)) << std::hex << shown.pixel(540, 1000);
    EXPECT_EQ(decoded(deep->preparedBytes()).size(), QSize(1080, 1080));

    // At its own size, with the transparency of its lower half.
    CachedImageManager own;
    const CachedImageRef small = own.findOrCreate(path("small.png"));
    ASSERT_TRUE(small->isLoaded()) << pictureProblem(small->loadStatus()).toUtf8();
    EXPECT_EQ(small->size(), CSize(64, 48));
    EXPECT_TRUE(near(small->image().pixel(10, 10), above));
    EXPECT_EQ(qAlpha(small->image().pixel(10, 40)), 0);
    // Without alpha, opaque.
    const CachedImageRef opaque = own.findOrCreate(path("opaque.png"));
    ASSERT_TRUE(opaque->isLoaded()) << pictureProblem(opaque->loadStatus()).toUtf8();
    EXPECT_TRUE(near(opaque->image().pixel(10, 10), below)) << std::hex << opaque->image().pixel(10, 10);
    // Interlaced (its rows come in passes): read whole, then scaled.
    CachedImageManager bounded;
    bounded.setPreparedBound(CSize(200, 200), 1u << 20);
    const CachedImageRef interlaced = bounded.findOrCreate(path("interlaced.png"));
    ASSERT_TRUE(interlaced->isLoaded()) << pictureProblem(interlaced->loadStatus()).toUtf8();
    EXPECT_EQ(interlaced->size(), CSize(200, 150));
    EXPECT_TRUE(near(interlaced->image().pixel(100, 20), above)) << std::hex << interlaced->image().pixel(100, 20);
    EXPECT_TRUE(near(interlaced->image().pixel(100, 130), below)) << std::hex << interlaced->image().pixel(100, 130);
}

// Every PNG of 16 bits a channel is read row by row at the size shown, a grey one without alpha
// too (whole, its scan and then its true-colour copy would take hundreds of megabytes); one of
// 8 bits is read by the image plugin.
TEST_F(PreparedPictureTest, EveryKindOfSixteenBitPngIsReadRowByRow)
{
    const struct {
        const char* what;
        QImage::Format format;
        bool rowByRow;
    } cases[] = {
        {"grey", QImage::Format_Grayscale16, true},
        {"colour", QImage::Format_RGBX64, true},
        {"colour and alpha", QImage::Format_RGBA64, true},
        {"grey of 8 bits", QImage::Format_Grayscale8, false},
        {"colour of 8 bits", QImage::Format_RGB32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(300, 200, c.format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, y < 100 ? QColor(70, 70, 70) : QColor(200, 200, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        EXPECT_EQ(trellis::internal::isReadRowByRow(bytes), c.rowByRow);
        // Read right at the bound, whichever way.
        ASSERT_TRUE(writeBytes(qpath("deep.png"), bytes));
        CachedImageManager cache;
        cache.setPreparedBound(CSize(150, 150), 1u << 20);
        const CachedImageRef image = cache.findOrCreate(path("deep.png"));
        ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
        EXPECT_EQ(image->size(), CSize(150, 100));
        EXPECT_NEAR(qGray(image->image().pixel(75, 20)), 70, 2);
        EXPECT_NEAR(qGray(image->image().pixel(75, 80)), 200, 2);
    }
}

// A picture of palette colours made smaller is scaled in true colour, as any other: its
// decoder would map the scaled pixels back to a palette and dither them. With a transparent
// colour in its palette, that colour stays transparent.
TEST_F(PreparedPictureTest, APalettePictureMadeSmallerKeepsItsColours)
{
    QImage palette(600, 300, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgba(i, (i * 3) % 256, 255 - i, i == 0 ? 0 : 255));
    palette.setColorTable(colours);
    for (int y = 0; y < palette.height(); ++y)
        for (int x = 0; x < palette.width(); ++x)
            palette.setPixel(x, y, x < 60 ? 0 : 1 + (x * 7 / 3 + y / 2) % 255);
    ASSERT_TRUE(writeImage(qpath("palette.png"), palette, "PNG"));
    CachedImageManager cache;
    cache.setPreparedBound(CSize(200, 200), 1u << 20);
    const CachedImageRef image = cache.findOrCreate(path("palette.png"));
    ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
    ASSERT_EQ(image->size(), CSize(200, 100));
    const QImage expected = palette.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(200, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shown = image->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 25; x < 200; ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 8) << "colours mapped to a palette of their own";
    EXPECT_EQ(qAlpha(image->image().pixel(5, 50)), 0) << "the transparent colour";
    EXPECT_EQ(image->preparedName(), path("palette.png")) << "made smaller with its transparency: a PNG";
}

// A picture of a type this suite reads but a display does not take as it is (an icon, a PPM,
// an SVG) goes as a PNG of what it shows, under a name that says so.
TEST_F(PreparedPictureTest, APictureOfATypeNoDisplayTakesGoesAsAPng)
{
    ASSERT_TRUE(writeImage(qpath("logo.ico"), detailedImage(48, 48, true), "ICO"));
    ASSERT_TRUE(writeImage(qpath("scan.ppm"), detailedImage(80, 60, false), "PPM"));
    ASSERT_TRUE(writeBytes(qpath("cross.svg"),
                           QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" height=\"60\">"
                                      "<rect x=\"30\" y=\"0\" width=\"30\" height=\"60\" fill=\"#c00000\"/></svg>")));
    const struct {
        const char* file;
        CSize size;
    } cases[] = {{"logo.ico", CSize(48, 48)}, {"scan.ppm", CSize(80, 60)}, {"cross.svg", CSize(90, 60)}};
    CachedImageManager cache;
    cache.setPreparedBound(CSize(1920, 1080), 12u << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CachedImageRef image = cache.findOrCreate(path(c.file));
        ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(image->preparedName(), path(c.file) + VLString(".png"));
        QByteArray format;
        const QImage sent = decoded(image->preparedBytes(), &format);
        EXPECT_EQ(format, "png");
        ASSERT_EQ(sent.size(), QSize(c.size.cx, c.size.cy));
        EXPECT_EQ(sent.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(20, 20),
                  image->image().convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(20, 20));
    }
    // The SVG as drawn: transparent beside its red bar.
    const CachedImageRef svg = cache.findOrCreate(path("cross.svg"));
    EXPECT_EQ(qAlpha(svg->image().pixel(10, 30)), 0);
    EXPECT_EQ(QColor(svg->image().pixel(45, 30)), QColor(0xc0, 0, 0));
}

// A large scan that decodes fine is shown at the bound, not told as a file that is not there.
TEST_F(PreparedPictureTest, AnEightThousandPixelSquareScanIsShownWithinTheBound)
{
    QImage scan(8000, 8000, QImage::Format_Grayscale8); // a grey scan: a quarter of the memory
    scan.fill(200);
    ASSERT_TRUE(writeImage(qpath("scan.png"), scan, "PNG"));
    CachedImageManager cache;
    cache.setPreparedBound(CSize(1920, 1080), 12u << 20);
    const CachedImageRef image = cache.findOrCreate(path("scan.png"));
    ASSERT_TRUE(image->isLoaded()) << pictureProblem(image->loadStatus()).toUtf8();
    EXPECT_EQ(image->size(), CSize(1080, 1080));
    EXPECT_EQ(image->fileSize(), CSize(8000, 8000));
    EXPECT_EQ(qGray(image->image().pixel(500, 500)), 200);
}

TEST_F(PreparedPictureTest, BadInputIsRefusedWithItsReasonBeforeItIsDecoded)
{
    ASSERT_TRUE(writeImage(qpath("whole.jpg"), detailedImage(200, 150, false), "JPEG"));
    const QByteArray jpeg = fileBytes(qpath("whole.jpg"));
    ASSERT_TRUE(writeBytes(qpath("empty.jpg"), QByteArray()));
    ASSERT_TRUE(writeBytes(qpath("cut.jpg"), jpeg.left(jpeg.size() * 2 / 3)));
    ASSERT_TRUE(writeBytes(qpath("notes.png"), QByteArray("these are words, not a picture")));
    ASSERT_TRUE(writeBytes(qpath("bomb.png"), pngHeaderOnly(100000, 100000)));
    ASSERT_TRUE(writeBytes(qpath("wide.png"), pngHeaderOnly(40000, 10)));
    const struct {
        const char* file;
        vl_status why;
        const char* told;
    } cases[] = {
        {"empty.jpg", VL_STATUS_PARSE_ERROR, "is not a picture this suite reads (or its file is cut short)"},
        {"cut.jpg", VL_STATUS_PARSE_ERROR, "is not a picture this suite reads (or its file is cut short)"},
        {"notes.png", VL_STATUS_PARSE_ERROR, "is not a picture this suite reads (or its file is cut short)"},
        {"bomb.png", VL_STATUS_TOO_LARGE, "is too large"},
        {"wide.png", VL_STATUS_TOO_LARGE, "is too large"},
        {"gone.jpg", VL_STATUS_NOT_FOUND, "is not there"},
    };
    CachedImageManager cache;
    cache.setPreparedBound(CSize(1920, 1080), 12u << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CachedImageRef image = cache.findOrCreate(path(c.file));
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->isLoaded());
        EXPECT_EQ(image->loadStatus(), c.why);
        EXPECT_EQ(pictureProblem(image->loadStatus()).toUtf8(), c.told);
        EXPECT_TRUE(image->preparedBytes().empty());
    }
    EXPECT_TRUE(cache.findOrCreate(path("whole.jpg"))->isLoaded()); // what the cut one was cut from
}

TEST_F(PreparedPictureTest, PixelsBeyondTheBudgetAreLetGoAndDecodedAgainWhenDrawn)
{
    ASSERT_TRUE(writeImage(qpath("a.png"), detailedImage(64, 64, false), "PNG"));
    ASSERT_TRUE(writeImage(qpath("b.png"), detailedImage(64, 64, true), "PNG"));
    trellis::PreparedPicture::setPixelBudget(64 * 64 * 4); // one picture's pixels
    CachedImageManager cache;
    const CachedImageRef a = cache.findOrCreate(path("a.png"));
    const QImage first = a->image();
    EXPECT_TRUE(a->holdsPixels());
    const CachedImageRef b = cache.findOrCreate(path("b.png"));
    EXPECT_TRUE(b->holdsPixels());
    EXPECT_FALSE(a->holdsPixels()); // b's came later
    EXPECT_LE(trellis::PreparedPicture::heldPixelBytes(), std::size_t(64 * 64 * 4));

    // Drawn again, a's pixels are decoded again from what it keeps, as they were.
    Canvas canvas(64, 64, Qt::black);
    a->draw(canvas.xdc.get(), CRect(0, 0, 64, 64), XIMAGE_SCALE, 255);
    EXPECT_TRUE(a->holdsPixels());
    EXPECT_FALSE(b->holdsPixels());
    EXPECT_EQ(canvas.finish().pixel(30, 20), first.pixel(30, 20));
    EXPECT_EQ(a->image(), first);
}

} // namespace
