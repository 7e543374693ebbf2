// State guards, boxes and the off-screen buffer.
#include <QPainter>

#include <Trellis/gfont.h>
#include <Trellis/gpadding.h>
#include <Trellis/xdc.h>
#include <Trellis/xmemdc.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

namespace {

using vell::VLString;

// Guards, drawText, boxes and the off-screen buffer are run on a fresh Canvas. State is then read
// back through the XDC or the CDC beneath it, and pixels from the image that finish() returns. The
// guard tests set values, change them in an inner scope and compare after it has closed, so it is
// the destructors that have to restore them. The buffer tests rely on the same scoping, because an
// XMemDC delivers its content when it is destroyed. The padding test stands apart and compares
// plain values without a canvas.
class XdcState : public desktop::testing::QtAppTest {};

TEST_F(XdcState, SaveRestoresColoursFontAndPen)
{
    Canvas canvas;
    XDC& xdc = *canvas.xdc;
    xdc.SetTextColor(RGB(1, 2, 3));
    xdc.SetBkColor(RGB(4, 5, 6));
    GFont(VLString("Arial"), 10, 0, RGB(1, 2, 3)).select(xdc);
    const CPen pen(PS_SOLID, 1, RGB(7, 8, 9));
    xdc.SelectObject(&pen);
    // The extent stands in for the selected font, which is not read back itself: an equal extent
    // after the scope means the 10 point font has returned.
    const CSize before = xdc.GetTextExtent(VLString("Measure"));
    {
        XDCSave guard(xdc);
        const XDCSave copy(guard); // every copy restores the same state
        xdc.SetTextColor(RGB(9, 9, 9));
        xdc.SetBkColor(RGB(8, 8, 8));
        GFont(VLString("Arial"), 30, GFONT_BOLD, RGB(9, 9, 9)).select(xdc);
        const CPen other(PS_SOLID, 4, RGB(0, 0, 0));
        xdc.SelectObject(&other);
        // Shows that the inner font really took effect; otherwise the equal extent after the scope
        // would prove nothing.
        EXPECT_NE(xdc.GetTextExtent(VLString("Measure")), before);
    }
    EXPECT_EQ(canvas.dc->GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(xdc.GetBkColor(), RGB(4, 5, 6));
    EXPECT_EQ(canvas.dc->GetCurrentPen().color(), RGB(7, 8, 9));
    EXPECT_EQ(xdc.GetTextExtent(VLString("Measure")), before);
    // Two guards were alive, so zero also shows that the copy left no saved level behind.
    EXPECT_EQ(canvas.dc->savedStateCount(), 0);

    CDC& dc = *canvas.dc;
    {
        CDCSave guard(dc);
        dc.SetTextColor(RGB(5, 5, 5));
    }
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
}

TEST_F(XdcState, DrawTextLeavesTheContextAsItWas)
{
    Canvas canvas;
    XDC& xdc = *canvas.xdc;
    xdc.SetTextColor(RGB(10, 20, 30));
    const CPen pen(PS_SOLID, 2, RGB(40, 50, 60));
    xdc.SelectObject(&pen);
    CRect rect(0, 0, 200, 100);
    xdc.drawText(VLString("Outlined"), rect, XDC_OUTLINE | XDC_SHADOW | XDC_OPAQUE | XDC_FILL);
    EXPECT_EQ(canvas.dc->GetTextColor(), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc->GetCurrentPen().color(), RGB(40, 50, 60));
    // The test sets no background mode, so OPAQUE is what the context started with, the default of
    // a Windows device context.
    EXPECT_EQ(canvas.dc->GetBkMode(), OPAQUE);
    EXPECT_EQ(canvas.dc->savedStateCount(), 0);
}

TEST_F(XdcState, BoxBorderStaysInsideItsRectangle)
{
    Canvas canvas(100, 100);
    canvas.xdc->drawBox(CRect(10, 10, 50, 50), RGB(0, 0, 0), 3, CLR_NONE, 0);
    const QImage& image = canvas.finish();
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Three pixels wide from the left/top edge, ending at the last pixel inside right/bottom.
    for (int x : {10, 11, 12, 47, 48, 49})
        EXPECT_EQ(image.pixelColor(x, 30), black) << x;
    // Neighbours of the border lines: 9 and 50 lie outside the rectangle, 13 and 46 in the
    // unfilled interior. A pen centred on the edge would spill onto x = 9.
    for (int x : {9, 13, 46, 50})
        EXPECT_EQ(image.pixelColor(x, 30), white) << x;
    for (int y : {10, 12, 47, 49})
        EXPECT_EQ(image.pixelColor(30, y), black) << y;
    for (int y : {9, 13, 46, 50})
        EXPECT_EQ(image.pixelColor(30, y), white) << y;
    EXPECT_EQ(inkBox(image), QRect(10, 10, 40, 40));
}

TEST_F(XdcState, BoxFillAndNothing)
{
    Canvas canvas(100, 100);
    // Without a border or fill colour nothing may be drawn, whatever the width. This box shares
    // its rectangle with the next one, so the white centre at (20, 20) checks both.
    canvas.xdc->drawBox(CRect(0, 0, 40, 40), CLR_NONE, 3, CLR_NONE, 0);
    canvas.xdc->drawBox(CRect(0, 0, 40, 40), RGB(0, 0, 0), 5, CLR_NONE, 8);
    // A width of -1 gives no border: the fill reaches the corner pixels (50, 50) and (79, 89) in
    // blue although black is passed as border colour.
    canvas.xdc->drawBox(CRect(50, 50, 80, 90), RGB(0, 0, 0), -1, RGB(0, 0, 255), 0);
    const QImage& image = canvas.finish();
    EXPECT_EQ(inkBox(image.copy(0, 0, 45, 45)).isNull(), false); // the rounded border only
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 255)); // the corner is rounded off
    // The cut-out starts at 46, clear of the first two boxes, so its ink box is moved back by 46
    // before it is compared.
    const QImage filled = image.copy(46, 46, 54, 54);
    EXPECT_EQ(inkBox(filled).translated(46, 46), QRect(50, 50, 30, 40));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(79, 89), QColor(0, 0, 255));
}

TEST_F(XdcState, MemoryBufferReachesTheTargetOnlyWhenDestroyed)
{
    Canvas canvas(200, 100);
    // A QRect holds width and height, a CRect exclusive edges: 20 + 100 = 120 and 10 + 50 = 60
    // give the buffer area expected below.
    canvas.painter->setClipRect(QRect(20, 10, 100, 50));
    canvas.xdc->SetBkColor(RGB(0, 0, 255));
    {
        XMemDC buffer(*canvas.xdc);
        EXPECT_TRUE(buffer.isBuffering());
        EXPECT_EQ(buffer.area(), CRect(20, 10, 120, 60));
        const CRect red(30, 20, 40, 30);
        buffer.FillRect(&red, RGB(255, 0, 0)); // target coordinates
        // Read from the image directly, while the buffer is still alive: the red square must not
        // have arrived yet.
        EXPECT_EQ(canvas.image.pixelColor(35, 25), QColor(255, 255, 255));
        XDC direct(buffer); // draws on the target, bypassing the buffer
        EXPECT_EQ(direct.dc(), canvas.dc.get());
    }
    const QImage& image = canvas.finish();
    EXPECT_EQ(image.pixelColor(35, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(21, 11), QColor(0, 0, 255)); // filled with the background colour
    EXPECT_EQ(image.pixelColor(10, 5), QColor(255, 255, 255)); // outside the clip box untouched
    EXPECT_EQ(image.pixelColor(150, 80), QColor(255, 255, 255));
}

TEST_F(XdcState, MemoryBufferTextMatchesDirectText)
{
    GFont font(VLString("Times New Roman"), 18, 0, 0);
    const VLString text("Same pixels either way");
    Canvas direct(300, 60), buffered(300, 60);
    CRect rect(5, 5, 295, 55);
    font.select(*direct.xdc);
    direct.xdc->drawText(text, rect, XDC_CENTER);
    {
        // This scope has to close before finish() is called, or the text would still be in the
        // buffer.
        XMemDC buffer(*buffered.xdc);
        font.select(buffer);
        CRect r(5, 5, 295, 55);
        buffer.drawText(text, r, XDC_CENTER);
    }
    EXPECT_EQ(inkBox(direct.finish()), inkBox(buffered.finish()));
}

TEST(Padding, ComparesAllFourSides)
{
    EXPECT_TRUE(GPadding(1, 2, 3, 4) == GPadding(1, 2, 3, 4));
    // The variants differ from the first value in one side each, so a comparison that left out a
    // side would report one of them as equal.
    for (const GPadding& other : {GPadding(9, 2, 3, 4), GPadding(1, 9, 3, 4), GPadding(1, 2, 9, 4), GPadding(1, 2, 3, 9)})
        EXPECT_FALSE(GPadding(1, 2, 3, 4) == other);
    const GMargin margin(1, 2, 3, 4);
    // The argument order is top, bottom, left, right, which is not the order of CRect.
    EXPECT_EQ(margin.top, 1);
    EXPECT_EQ(margin.bottom, 2);
    EXPECT_EQ(margin.left, 3);
    EXPECT_EQ(margin.right, 4);
}

} // namespace
