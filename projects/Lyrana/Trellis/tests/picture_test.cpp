// CPicture and CSimpleImage: loading, refusing metafiles, sizes and rendering.
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <Trellis/picture.h>
#include <Trellis/trellisbase.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "imagefiles.h"

namespace {

using vell::VLString;

// Loads pictures from files, a device, bytes, images and resource ids, then checks their kind,
// size, load result and painted pixels. Test files are written into a temporary folder that goes
// away with the fixture. Most tests reuse one CPicture across several loads, so the order matters:
// a check after a failed load also tells whether the earlier picture was kept or dropped.
// Rendering is judged on a Canvas, whose image is read after finish().
class PictureTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    VLString path(const char* name) const { return VLString(qpath(name).toStdString()); }
    QString qpath(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};

TEST_F(PictureTest, LoadsFilesIconsAndBytesAndGivesTheirSize)
{
    ASSERT_TRUE(writeImage(qpath("p.jpg"), solidImage(40, 30, Qt::blue), "JPEG"));
    ASSERT_TRUE(writeImage(qpath("p.ico"), solidImage(16, 16, Qt::green), "ICO"));
    CPicture picture;
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.GetImageSize(), CSize(0, 0));
    ASSERT_TRUE(picture.Load(path("p.jpg")));
    EXPECT_EQ(picture.kind(), CPicture::KindPicture);
    EXPECT_EQ(picture.GetImageSize(), CSize(40, 30));
    long cx = 0;
    long cy = 0;
    picture.GetHIMETRICSize(cx, cy);
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch, here at 96 pixels an inch.
    // Integer division cuts the fraction: 40 pixels give 1058 and 30 give 793.
    EXPECT_EQ(cx, 40 * 2540 / 96);
    EXPECT_EQ(cy, 30 * 2540 / 96);
    ASSERT_TRUE(picture.Load(path("p.ico")));
    EXPECT_EQ(picture.GetImageSize(), CSize(16, 16));

    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(solidImage(5, 6, Qt::red).save(&buffer, "PNG"));
    buffer.close();
    // Reopening puts the read position back at the start; after writing it stood at the end of the
    // PNG.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.Load(buffer));
    EXPECT_EQ(picture.GetImageSize(), CSize(5, 6));
    EXPECT_TRUE(picture.Load(solidImage(3, 3, Qt::red)));
    // A picture handed over as an image counts as a bitmap, while the JPEG file above counted as a
    // picture.
    EXPECT_EQ(picture.kind(), CPicture::KindBitmap);
    picture.Unload();
    EXPECT_FALSE(picture.IsLoaded());
}

TEST_F(PictureTest, FailuresAreReportedClearly)
{
    ASSERT_TRUE(writeImage(qpath("p.png"), solidImage(8, 8, Qt::red), "PNG"));
    ASSERT_TRUE(writeBytes(qpath("drawing.wmf"), placeableMetafileBytes()));
    ASSERT_TRUE(writeBytes(qpath("drawing.emf"), enhancedMetafileBytes()));
    CPicture picture;
    ASSERT_TRUE(picture.Load(path("p.png")));

    // A file that cannot be opened leaves the picture that was loaded.
    EXPECT_FALSE(picture.Load(path("missing.png")));
    EXPECT_EQ(picture.lastResult(), VL_STATUS_NOT_FOUND);
    EXPECT_TRUE(picture.IsLoaded());
    EXPECT_EQ(picture.GetImageSize(), CSize(8, 8));

    // Metafiles are refused, and a refused load does not claim to hold a picture.
    for (const char* name : {"drawing.wmf", "drawing.emf"}) {
        SCOPED_TRACE(name);
        // Loaded afresh for both names, so that IsLoaded() turning false shows the refused load
        // dropped a picture that was there.
        ASSERT_TRUE(picture.Load(path("p.png")));
        EXPECT_FALSE(picture.Load(path(name)));
        EXPECT_EQ(picture.lastResult(), VL_STATUS_NOT_SUPPORTED);
        EXPECT_FALSE(picture.IsLoaded());
    }
    EXPECT_FALSE(picture.Load(QByteArray("no picture here")));
    // Bytes in no known format give a parse error, kept apart from a missing file and from a
    // refused metafile.
    EXPECT_EQ(picture.lastResult(), VL_STATUS_PARSE_ERROR);
    EXPECT_FALSE(picture.IsLoaded());
}

TEST_F(PictureTest, FindsResourcesAfterTheEarlierTypes)
{
    // Resources lie in a folder named after their type, with the id as the file name: 7101 is
    // found under PNG and 7102 under bitmap. The folder also decides the kind checked below, and
    // 7103, which has no file, fails to load.
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("module/PNG")));
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("module/bitmap")));
    ASSERT_TRUE(writeImage(qpath("module/PNG/7101.png"), solidImage(9, 4, Qt::red), "PNG"));
    ASSERT_TRUE(writeImage(qpath("module/bitmap/7102.bmp"), solidImage(2, 2, Qt::red), "BMP"));
    ResourceChain::instance().addModule(QStringLiteral("PictureTest"), qpath("module"),
                                        ResourceChain::Position::ProgramFirst);
    CPicture picture;
    EXPECT_TRUE(picture.Load(7101u));
    EXPECT_EQ(picture.kind(), CPicture::KindPicture);
    EXPECT_EQ(picture.GetImageSize(), CSize(9, 4));
    EXPECT_TRUE(picture.Load(7102u));
    EXPECT_EQ(picture.kind(), CPicture::KindBitmap);
    EXPECT_FALSE(picture.Load(7103u));
    // The chain is shared by the whole process and would otherwise still name this temporary
    // folder after the test.
    ResourceChain::instance().removeModule(QStringLiteral("PictureTest"));
}

TEST_F(PictureTest, RendersAtItsOwnSizeOrStretched)
{
    CPicture picture;
    ASSERT_TRUE(picture.Load(solidImage(20, 10, Qt::red)));
    Canvas own(100, 100);
    // An empty rectangle means the picture's own size at the origin, here 20 by 10.
    EXPECT_TRUE(picture.Render(own.dc.get(), CRect()));
    EXPECT_EQ(inkBox(own.finish()), QRect(0, 0, 20, 10));
    Canvas stretched(100, 100);
    EXPECT_TRUE(picture.Render(stretched.dc.get(), CRect(10, 10, 90, 50)));
    // CRect takes edges and QRect takes a size: from 10 to 90 and from 10 to 50 is 80 by 40. The
    // picture fills it without keeping its 2:1 shape.
    EXPECT_EQ(inkBox(stretched.finish()), QRect(10, 10, 80, 40));
}

TEST_F(PictureTest, DisabledSimpleImageShowsGreyWhereTransparent)
{
    // Left half opaque red, right half transparent.
    ASSERT_TRUE(writeImage(qpath("half.png"),
                           makeImage(10, 10, [](int x, int) { return x < 5 ? QColor(Qt::red) : QColor(0, 0, 0, 0); }),
                           "PNG"));
    CSimpleImage image;
    EXPECT_FALSE(image.loaded());
    ASSERT_TRUE(image.image().load(path("half.png"), 0));
    CRect rect(0, 0, 40, 40);
    Canvas enabled(40, 40);
    image.draw(enabled.dc.get(), rect);
    const QImage& shown = enabled.finish();
    // Ten columns spread over 40 pixels make four pixels a column: x 5 falls in column 1, which is
    // red, and x 35 in column 8, which is transparent and lets the white canvas show.
    EXPECT_EQ(shown.pixelColor(5, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(35, 20), QColor(Qt::white));

    image.enabled(false);
    Canvas disabled(40, 40);
    image.draw(disabled.dc.get(), rect);
    const QImage& greyed = disabled.finish();
    EXPECT_EQ(greyed.pixelColor(5, 20), QColor(Qt::red));
    // Disabling changes what lies behind the transparent half and leaves the opaque red as it was.
    EXPECT_EQ(greyed.pixelColor(35, 20), QColor(240, 240, 240));
    CRect kept;
    image.getImageRect(kept);
    // getImageRect gives back the rectangle of the last draw.
    EXPECT_EQ(kept, rect);
}

} // namespace
