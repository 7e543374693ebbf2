// The self-painted statics: border widths, colours and transparency, embossed text, the stored
// text, the progress bar's geometry and two-coloured text, the text static's shadow and the
// picture static's placement.
#include <QImage>
#include <QPainter>

#include <Trellis/colorstatic.h>
#include <Trellis/internal/staticpaint.h>
#include <Trellis/picturectrl.h>
#include <Trellis/progressstatic.h>
#include <Trellis/textstatic.h>
#include <Trellis/xdc.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "imagefiles.h"

namespace {

using vell::VLString;

// Paints the static controls off-screen and checks the results as pixels, recorded rectangles or
// computed geometry. The painting tests configure a control, give it a size, call grab() and then
// sample or count colours in the image, so no window has to be shown. Border widths are read
// through a probe subclass that notes the rectangle handed to its text painter. Bar edges and
// picture placement are also checked straight through static functions, using tables of inputs and
// expected results.
class StaticsTest : public desktop::testing::QtAppTest {};

/* Remembers the rectangle its text was given. */
class ProbeStatic : public CColorStatic {
public:
    using CColorStatic::CColorStatic;
    // Copies the rectangle before calling the base class, because it arrives as a non-const
    // reference that the base painter is free to change.
    void paintText(CDC& dc, CRect& rect) override
    {
        textRect = rect;
        CColorStatic::paintText(dc, rect);
    }
    // Holds the rectangle from the latest paint only, so a control must be painted before this is
    // read.
    CRect textRect;
};

// Compares each channel separately, and the limit itself still counts as near: with tolerance 2,
// green 130 matches green 128 but 131 does not. Alpha is ignored.
bool isNear(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Derives each border's width from how far the text rectangle is moved in from the edges of a 20
// by 20 control.
TEST_F(StaticsTest, BordersTakeTheirWidthFromTheTextArea)
{
    using B = CColorStatic::BorderStyle;
    // The rows also pin down how settings combine. Padding adds to the border, so an etched border
    // of 2 with padding 3 gives 5. SS_SUNKEN adds nothing by itself, but raises a static edge from
    // 1 to 2 and a client edge from 2 to 4. WS_BORDER takes one pixel even with BorderNone.
    const struct {
        B border;
        DWORD style;
        DWORD exStyle;
        int padding;
        // Expected distance from each of the four sides, in pixels.
        int inset;
    } cases[] = {
        {B::BorderNone, 0, 0, 0, 0},
        {B::BorderFlat, 0, 0, 0, 1},
        {B::BorderSunken, 0, 0, 0, 1},
        {B::BorderRaised, 0, 0, 0, 1},
        {B::BorderEtched, 0, 0, 0, 2},
        {B::BorderBump, 0, 0, 0, 2},
        {B::BorderEtched, 0, 0, 3, 5},
        {B::BorderFromStyles, SS_SUNKEN, 0, 0, 0},
        {B::BorderFromStyles, 0, WS_EX_STATICEDGE, 0, 1},
        {B::BorderFromStyles, SS_SUNKEN, WS_EX_STATICEDGE, 0, 2},
        {B::BorderFromStyles, 0, WS_EX_CLIENTEDGE, 0, 2},
        {B::BorderFromStyles, SS_SUNKEN, WS_EX_CLIENTEDGE, 0, 4},
        {B::BorderNone, WS_BORDER, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // A new control for each row keeps the style bits and padding of one case out of the next.
        ProbeStatic control(CLR_DEFAULT, CLR_DEFAULT, c.border);
        control.ModifyStyle(0, c.style);
        control.ModifyStyleEx(0, c.exStyle);
        control.SetPadding(c.padding);
        control.resize(20, 20);
        // The returned pixmap is not needed; the call matters because it paints at once and so
        // fills textRect.
        control.grab();
        // With inset 5 the expected rectangle is (5, 5, 15, 15).
        EXPECT_EQ(control.textRect, CRect(c.inset, c.inset, 20 - c.inset, 20 - c.inset))
            << "border " << c.border << " style " << c.style << " ex " << c.exStyle;
    }
}

TEST_F(StaticsTest, ColorStaticPaintsItsColoursCentredAndEmbossedWhenDisabled)
{
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);
    CColorStatic control(RGB(255, 0, 0), RGB(0, 128, 0), CColorStatic::BorderNone);
    control.resize(120, 40);
    control.SetFontInfo(VLString("Arial"), 14, GFONT_BOLD);
    control.SetWindowText(VLString("WWW"));
    // The two styles centre on different axes, SS_CENTER horizontally and SS_CENTERIMAGE
    // vertically; the checks on the ink's centre below depend on both.
    control.ModifyStyle(0, SS_CENTER | SS_CENTERIMAGE);

    const QImage image = control.grab().toImage();
    // The centred text stays away from the corner, so this pixel shows the plain background.
    EXPECT_TRUE(isNear(image.pixelColor(0, 0), green, 2));
    const QRect ink = inkBox(image, green.rgb());
    ASSERT_FALSE(ink.isNull());
    // Half of 120 by 40 is (60, 20). The few pixels of tolerance allow for glyph shapes that do
    // not fill their cells evenly.
    EXPECT_NEAR(ink.center().x(), 60, 3);
    EXPECT_NEAR(ink.center().y(), 20, 4);
    EXPECT_GT(countNear(image, red), 0);

    // Disabling must replace the text colour altogether: no red may remain, and the system's grey
    // text colour must appear instead.
    control.setEnabled(false);
    const QImage disabled = control.grab().toImage();
    EXPECT_EQ(countNear(disabled, red), 0);
    const QColor grey = toQColor(trellis::internal::sysColor(trellis::internal::SysColor::GrayText));
    EXPECT_GT(countNear(disabled, grey, 30), 0);

    // Transparent: what lies below shows through.
    control.setEnabled(true);
    control.UseDefaultBackgroundColor();
    QImage below(control.size(), QImage::Format_RGB32);
    below.fill(Qt::blue);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which would otherwise let Qt
    // fill the widget's area first and hide the blue.
    control.render(&below, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(below.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_GT(countNear(below, red), 0);
}

TEST_F(StaticsTest, StoredTextReadsBackIntoABuffer)
{
    CColorStatic control;
    control.SetWindowText(VLString("Hello"));
    // Filling the buffer with x means the terminator has to come from the call. A buffer of 4
    // holds three characters and the terminator, and the returned count leaves the terminator out.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(control.GetWindowText(buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"Hel");
    EXPECT_EQ(control.GetWindowText(buffer, 0), 0);
    // The length is that of the whole stored text, unaffected by the shortened copy above.
    EXPECT_EQ(control.GetWindowTextLength(), 5);
}

TEST_F(StaticsTest, ProgressBarEdgeIsComputedIn64BitsFromTheLeftEdge)
{
    // The edge is left + width * position / maximum. For the rectangle from 2 to 198 at 50 of 100
    // that is 2 + 196 * 50 / 100 = 100. In the second row the product 200 * 0xFFFFFFFF does not
    // fit in 32 bits, and an empty rectangle simply yields its left side.
    const struct {
        CRect rect;
        UINT position;
        UINT maximum;
        int edge;
    } cases[] = {
        {CRect(0, 0, 200, 20), 50, 100, 100},
        {CRect(0, 0, 200, 20), 0xFFFFFFFFu, 0xFFFFFFFFu, 200},
        {CRect(0, 0, 200, 20), 0x80000000u, 0xFFFFFFFFu, 100},
        {CRect(2, 2, 198, 18), 50, 100, 100},
        {CRect(2, 2, 198, 18), 0, 100, 2},
        {CRect(2, 2, 198, 18), 100, 100, 198},
        {CRect(5, 0, 5, 20), 7, 10, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgressStatic::barEdge(c.rect, c.position, c.maximum), c.edge) << c.position << "/" << c.maximum;

    CProgressStatic progress;
    // A new control has a maximum of 100, so 150 is cut to that.
    progress.SetPosition(150);
    EXPECT_EQ(progress.GetPosition(), 100u);
    // Zero is raised to 1, which keeps the division by the maximum valid, and the position of 100
    // is pulled down to the new maximum.
    progress.SetMaximum(0);
    EXPECT_EQ(progress.GetMaximum(), 1u);
    EXPECT_EQ(progress.GetPosition(), 1u);
}

TEST_F(StaticsTest, ProgressFillsTheBarAndChangesTextColourAtItsEdge)
{
    const QColor bar(0, 0, 255);
    const QColor white(255, 255, 255);
    const QColor yellow(255, 255, 0);
    const QColor black(0, 0, 0);
    CProgressStatic progress;
    progress.SetBorderStyle(CColorStatic::BorderNone);
    progress.SetBackgroundColor(RGB(255, 255, 255));
    progress.SetTextColor(RGB(0, 0, 0));
    progress.SetProgressBarColour(RGB(0, 0, 255), 0);
    progress.SetProgressTextColour(RGB(255, 255, 0), 0);
    progress.resize(200, 24);
    // Half of 200 pixels puts the edge at x = 100: pixel 99 is the last one of the bar and pixel
    // 100 the first of the background.
    progress.SetPosition(50);

    const QImage empty = progress.grab().toImage();
    EXPECT_EQ(empty.pixelColor(99, 12), bar);
    EXPECT_EQ(empty.pixelColor(100, 12), white);

    progress.SetCentreAlign();
    progress.SetFontInfo(VLString("Arial"), 12, GFONT_BOLD);
    // The text must be wide enough to cross the middle, so that both colours have glyphs to appear
    // in.
    progress.SetWindowText(VLString("MMMMMMMMMMMMMMMMMMMM"));
    const QImage text = progress.grab().toImage();
    // The image is cut exactly at the bar's edge, so a single glyph pixel in the wrong colour on
    // either side fails the test. An even blend of yellow and blue is a mid grey, far enough from
    // black that smoothed glyph edges are not mistaken for it.
    const QImage left = text.copy(0, 0, 100, 24);
    const QImage right = text.copy(100, 0, 100, 24);
    EXPECT_GT(countNear(left, yellow, 60), 0);
    EXPECT_EQ(countNear(left, black, 60), 0);
    EXPECT_GT(countNear(right, black, 60), 0);
    EXPECT_EQ(countNear(right, yellow, 60), 0);

    // With a border the bar fills the area inside it and no further.
    progress.SetWindowText(VLString());
    // An etched border takes 2 pixels a side, leaving x from 2 up to but not including 198. A full
    // bar therefore ends with pixel 197. The text was cleared first so that no glyph covers the
    // sampled pixels.
    progress.SetBorderStyle(CColorStatic::BorderEtched);
    progress.SetPosition(100);
    const QImage full = progress.grab().toImage();
    EXPECT_EQ(full.pixelColor(2, 12), bar);
    EXPECT_EQ(full.pixelColor(197, 12), bar);
    EXPECT_NE(full.pixelColor(198, 12), bar);
}

TEST_F(StaticsTest, TextStaticDrawsItsTextWithAShadow)
{
    XTextStatic control(RGB(255, 0, 0), RGB(255, 255, 255), XTextStatic::BorderNone);
    control.resize(120, 50);
    control.SetTextStyle(GFont(VLString("Arial"), 22, GFONT_BOLD, 0), XDC_CENTER | XDC_VCENTER | XDC_SHADOW);
    // Blue differs from both the red text and the white background, so any blue found must come
    // from the shadow.
    control.SetShadowStyle(3, RGB(0, 0, 255));
    control.SetWindowText(VLString("Hi"));
    const QImage image = control.grab().toImage();
    EXPECT_GT(countNear(image, QColor(255, 0, 0), 30), 0);
    EXPECT_GT(countNear(image, QColor(0, 0, 255), 30), 0);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 255));
}

TEST_F(StaticsTest, PictureGoesWhereTheModeOrStyleSays)
{
    const CRect client(0, 0, 100, 50);
    // Centring halves the free space: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. Keeping the
    // aspect takes the smaller scale, so 20 by 20 grows by 2.5 to 50 by 50, while FIT_WIDTH scales
    // by 5 and overruns the bottom. A picture larger than the client area is shrunk unless its
    // actual size is asked for, and centring it then gives a negative left side. An explicit
    // PICTURE_LEFT beats SS_RIGHT, yet SS_REALSIZEIMAGE beats PICTURE_STRETCH.
    const struct {
        CSize picture;
        int mode;
        DWORD style;
        CRect shown;
    } cases[] = {
        {CSize(20, 10), 0, 0, CRect(0, 0, 20, 10)},
        {CSize(20, 10), PICTURE_HCENTER | PICTURE_VCENTER, 0, CRect(40, 20, 60, 30)},
        {CSize(20, 10), PICTURE_RIGHT | PICTURE_BOTTOM, 0, CRect(80, 40, 100, 50)},
        {CSize(20, 10), 0, SS_CENTER | SS_CENTERIMAGE, CRect(40, 20, 60, 30)},
        {CSize(20, 10), PICTURE_LEFT, SS_RIGHT, CRect(0, 0, 20, 10)},
        {CSize(20, 10), PICTURE_STRETCH, 0, CRect(0, 0, 100, 50)},
        {CSize(20, 20), PICTURE_STRETCH | PICTURE_KEEP_ASPECT, 0, CRect(0, 0, 50, 50)},
        {CSize(20, 20), PICTURE_STRETCH | PICTURE_KEEP_ASPECT | PICTURE_HCENTER, 0, CRect(25, 0, 75, 50)},
        {CSize(40, 10), PICTURE_STRETCH | PICTURE_KEEP_ASPECT, 0, CRect(0, 0, 100, 25)},
        {CSize(20, 20), PICTURE_STRETCH | PICTURE_KEEP_ASPECT | PICTURE_FIT_WIDTH, 0, CRect(0, 0, 100, 100)},
        {CSize(40, 10), PICTURE_STRETCH | PICTURE_KEEP_ASPECT | PICTURE_FIT_HEIGHT, 0, CRect(0, 0, 200, 50)},
        {CSize(200, 100), 0, 0, CRect(0, 0, 100, 50)},
        {CSize(200, 100), PICTURE_ACTUAL_SIZE | PICTURE_HCENTER, 0, CRect(-50, 0, 150, 100)},
        {CSize(200, 100), PICTURE_STRETCH, SS_REALSIZEIMAGE, CRect(0, 0, 200, 100)},
        {CSize(0, 0), PICTURE_STRETCH | PICTURE_KEEP_ASPECT, 0, CRect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPictureCtrl::displayRect(client, c.picture, c.mode, c.style), c.shown)
            << c.picture.cx << "x" << c.picture.cy << " mode " << c.mode << " style " << c.style;
    }

    CPictureCtrl control;
    control.resize(30, 30);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(control.LoadImageW(red));
    EXPECT_EQ(control.GetImageActualSize(), CSize(10, 10));
    // A 10 by 10 picture centred in 30 by 30 covers pixels 10 to 19 on both axes, so (15, 15) lies
    // inside it and (2, 2) shows the button face around it.
    control.SetDisplayMode(PICTURE_HCENTER | PICTURE_VCENTER);
    const QImage image = control.grab().toImage();
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2), toQColor(trellis::internal::sysColor(trellis::internal::SysColor::ButtonFace)));
}

} // namespace
