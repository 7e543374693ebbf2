// Text components, text windows and the tool bar: sizes, drawing, and the tool bar's layout.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pktext.h>
#include <Panekit/pktoolbarwnd.h>

#include "../internal/textmeasure.h"
#include "paintprobe.h"

namespace {

using pktest::Canvas;
using pktest::countNear;
using pktest::qcolor;

// The tests compare sizes with the library's own measuring functions, so they hold whatever font
// the machine supplies, and check drawing by probing single pixels or counting pixels near a
// colour. Components draw into a Canvas through its device context, while windows are created in a
// plain host widget and grabbed as an image. Layout and measuring come first in each test, since
// the probe positions depend on them.
class Texts : public desktop::testing::QtAppTest {};

// Colours keep red in the lowest byte, so 0x0000FF is red, 0xFF0000 blue and 0x00FFFF yellow.
const GFont kRedFont(vell::VLString("Arial"), 12, 0, 0x0000FF);

TEST_F(Texts, TextComponentMeasuresOnlyWhenAsked)
{
    const vell::VLString words("Amazing grace, how sweet the sound");
    const UINT wrap = 0; // wraps at the width limit
    PKText text(words, kRedFont, wrap, 3, nullptr);
    // The constructor measures once, with the same 10000-pixel limit, so both the size and the
    // minimum size start at this extent.
    const CSize extent = pk::measureTextExtent(kRedFont, words, 10000, wrap);
    EXPECT_EQ(text.size(), extent);
    EXPECT_EQ(text.getMinSize(), extent);
    EXPECT_EQ(text.fgColor(), 0x0000FFu) << "the font's colour";
    EXPECT_EQ(text.bgColor(), CLR_NONE);
    EXPECT_EQ(text.bdColor(), CLR_NONE);

    text.text(vell::VLString("Amazing grace, how sweet the sound that saved a wretch like me"));
    text.font(GFont(vell::VLString("Arial"), 20, 0, 0));
    EXPECT_EQ(text.size(), extent) << "setters do not measure";

    // The canvas only supplies a device context to measure with; its 10 by 10 pixels do not limit
    // the result.
    Canvas canvas(10, 10);
    // This is the first measuring after the setters, so the longer words and the 20 pt font show
    // up only now, and only in the minimum size.
    text.calcSizes(*canvas.xdc, 0);
    const CSize unlimited = text.getMinSize();
    EXPECT_GT(unlimited.cx, extent.cx) << "0 measures with the 10000-pixel limit: one line";
    text.calcSizes(*canvas.xdc, 120);
    EXPECT_LE(text.getMinSize().cx, 120);
    EXPECT_GT(text.getMinSize().cy, unlimited.cy) << "a narrow limit wraps";
    EXPECT_EQ(text.size(), extent) << "calcSizes leaves the size alone";

    PKText empty(vell::VLString(), kRedFont, wrap, 3, nullptr);
    EXPECT_EQ(empty.size(), CSize(0, 0));
}

TEST_F(Texts, TextComponentDrawsColoursOnlyWhenSet)
{
    PKText text(vell::VLString("HYMN"), kRedFont, XDC_CENTER | XDC_VCENTER, 3, nullptr);
    text.setPositionAndSize(10, 10, 100, 40, false);
    {
        Canvas canvas(120, 60);
        // Green replaces the canvas's white, so that a component painting a background of its own,
        // even a white one, would show at the probe.
        canvas.image.fill(Qt::green);
        text.onDraw(*canvas.xdc);
        const QImage& image = canvas.finish();
        EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::green)) << "no fill: the owner's painting shows";
        EXPECT_GT(countNear(image, QColor(Qt::red)), 10) << "the text in the font's colour";
    }
    text.bgColor(0xFF0000);
    text.bdColor(0x000000);
    {
        Canvas canvas(120, 60);
        text.onDraw(*canvas.xdc);
        const QImage& image = canvas.finish();
        // The component covers x 10 to 109 and y 10 to 49. This probe is on its left edge, the
        // next one just inside the frame and away from the centred text, and the last one outside.
        EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::black)) << "the frame";
        EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::blue)) << "the fill";
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "nothing outside the rectangle";
    }
}

TEST_F(Texts, TextWindowIsSizedToItsText)
{
    QWidget host;
    host.resize(400, 200);
    const vell::VLString caption("Playlist");
    PKTextWnd window(caption, kRedFont, 0x00FFFF);
    const CSize extent = pk::measureText(kRedFont, caption);
    EXPECT_EQ(window.size(), extent);
    EXPECT_EQ(window.getMinSize(), extent);
    EXPECT_EQ(window.fgColor(), 0x0000FFu);
    window.fgColor(0x00FF00);
    EXPECT_EQ(window.fgColor(), 0x00FF00u);

    ASSERT_TRUE(window.createAt(30, 20, &host));
    // The window is first made larger than its text, so that resizeToFit has something to undo; it
    // must keep the position and change only the size.
    window.setPositionAndSize(30, 20, 200, 100, false);
    window.resizeToFit();
    EXPECT_EQ(CRect(window.widget()->geometry()), CRect(CPoint(30, 20), extent)) << "resized in place";

    // At 60 pixels high there is free space above a centred line of 12 pt text, so green in the
    // top ten rows would mean that the text is not centred.
    window.setPositionAndSize(30, 20, 200, 60, false);
    const QImage image = window.widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::yellow)) << "the background";
    EXPECT_GT(countNear(image, QColor(Qt::green)), 10) << "the foreground colour";
    EXPECT_EQ(countNear(image.copy(0, 0, 200, 10), QColor(Qt::green)), 0) << "centred vertically";
}

TEST_F(Texts, ToolBarLaysEntriesOutInOneRow)
{
    QTemporaryDir dir;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("open.png"));
    ASSERT_TRUE(picture.save(path));

    QWidget host;
    host.resize(400, 200);
    PKToolBarWnd bar;
    EXPECT_EQ(bar.size(), CSize(48, 32));
    EXPECT_EQ(bar.getMinSize(), CSize(48, 32));
    bar.addButton(1, vell::VLString(path.toStdString()), vell::VLString("Open"));
    bar.addSeparator();
    bar.addButton(2, vell::VLString("/nonexistent.png"), vell::VLString("Save"));
    ASSERT_EQ(bar.getEntryCount(), 3);
    // A cell is 48 by 64 and starts 2 pixels in, and the next one follows after a gap of 2.
    // Entries therefore begin at x 2, 52 and 102, whatever the width of the one before.
    EXPECT_EQ(bar.getEntry(0)->rect, CRect(2, 2, 50, 66));
    EXPECT_EQ(bar.getEntry(1)->rect, CRect(52, 2, 60, 66)) << "a separator is 8 pixels wide";
    EXPECT_EQ(bar.getEntry(2)->rect, CRect(102, 2, 150, 66)) << "but advances by a whole cell";
    EXPECT_TRUE(bar.getEntry(1)->separator);
    EXPECT_EQ(bar.getEntry(2)->id, 2u);
    EXPECT_FALSE(bar.getEntry(2)->image.isLoaded()) << "an image that does not load stays empty";
    EXPECT_EQ(bar.getEntry(3), nullptr);

    bar.setInitialSize(200, 80);
    ASSERT_TRUE(bar.createAt(0, 0, &host));
    const QImage image = bar.widget()->grab().toImage();
    // The 32-pixel image has (48 - 32) / 2 = 8 pixels on each side, so it spans x 10 to 41 in the
    // first cell.
    EXPECT_EQ(image.pixelColor(26, 18), QColor(Qt::blue)) << "the image, centred in its cell";
    EXPECT_EQ(image.pixelColor(56, 18), qcolor(0xC8C8C8)) << "a separator draws nothing";
    EXPECT_EQ(image.pixelColor(126, 18), qcolor(0xC8C8C8)) << "no image, only the caption";
    // The wide tolerance lets the blended edges of small letters count as black.
    EXPECT_GT(countNear(image.copy(100, 35, 50, 30), QColor(Qt::black), 80), 5) << "the caption under it";

    bar.clearButtons();
    EXPECT_EQ(bar.getEntryCount(), 0);
    bar.invalidate();
    const QImage empty = bar.widget()->grab().toImage();
    EXPECT_EQ(countNear(empty, qcolor(0xC8C8C8), 0), empty.width() * empty.height()) << "only the background";
}

} // namespace
