// GPicture: sizing, placing and drawing a picture from a file.
#include "gpicture.h"

#include "gtextmeasure.h"

namespace {

/* The size of a scaled picture with its aspect kept inside (w, h) requested. */
CSize keptAspect(unsigned flags, int reqW, int reqH, const CSize& image)
{
    // Both image sides must be above zero, which fit checks before calling. An image of 400 x 300
    // asked for at 200 x 200 gives a width of 266 and a height of 150; 266 is too wide, so the
    // result is 200 x 150. With GOBJ_FIT_HEIGHT it is 266 x 200, beyond the requested width.
    const int widthAtFullHeight = reqH * image.cx / image.cy;
    const int heightAtFullWidth = reqW * image.cy / image.cx;
    if (flags & GOBJ_FIT_WIDTH)
        return CSize(reqW, heightAtFullWidth);
    if ((flags & GOBJ_FIT_HEIGHT) || widthAtFullHeight <= reqW)
        return CSize(widthAtFullHeight, reqH);
    return CSize(reqW, heightAtFullWidth);
}

} // namespace

GPicture::GPicture(const vell::VLString& path, int width, int height)
    : m_path(path), m_requestedWidth(width), m_requestedHeight(height)
{
    m_picture.Load(path);
}

int GPicture::fit(CDC* dc, CRect rect)
{
    assertOwningThread();
    CSize result = m_picture.GetImageSize();
    if (loaded() && !(flags() & GOBJ_NATURAL_SIZE)) {
        const bool keepAspect = (flags() & GOBJ_SCALE) && (flags() & GOBJ_KEEP_ASPECT);
        result = keepAspect && result.cx > 0 && result.cy > 0
                     ? keptAspect(flags(), m_requestedWidth, m_requestedHeight, result)
                     : CSize(m_requestedWidth, m_requestedHeight);
    }
    // Sizes so far are in screen pixels. At 600 dpi against a screen of 96, a width of 200 becomes
    // 1250; without a dc the screen size stands.
    if (loaded() && dc && dc->IsPrinting()) {
        result.cx = result.cx * dc->logicalDpiX() / gScreenDpiX();
        result.cy = result.cy * dc->logicalDpiY() / gScreenDpiY();
    }
    // Stored even when the answer is too wide, because GParagraph::fit then reads the width and
    // height to place the object on a new line.
    size(result);
    return width() > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GPicture::draw(CDC* dc, CRect rect)
{
    assertOwningThread();
    if (!loaded())
        return 0;
    // A picture larger than rect is not shrunk: centring then gives a negative shift and it
    // overhangs both sides.
    int left = rect.left;
    if (getHAlign() == 2)
        left += (rect.Width() - width()) / 2;
    else if (getHAlign() == 3)
        left = rect.right - width();
    int top = rect.top;
    if (getVAlign() == 8)
        top += (rect.Height() - height()) / 2;
    else if (getVAlign() == 12)
        top = rect.bottom - height();
    m_picture.Render(dc, CRect(left, top, left + width(), top + height()));
    return 0;
}

void GPicture::GetDisplayRect(const CRect& area, CRect& dest, CRect& src) const
{
    const CSize image = m_picture.GetImageSize();
    const int w = image.cx;
    const int h = image.cy;
    src = CRect(0, 0, w, h);
    const CRect natural(area.left, area.top, area.left + w, area.top + h);
    const int A = area.Width();
    const int B = area.Height();
    if (flags() & GOBJ_NATURAL_SIZE) {
        dest = natural;
    } else if (flags() & GOBJ_SCALE) {
        dest = area;
        if ((flags() & GOBJ_KEEP_ASPECT) && w > 0 && h > 0) {
            // X is the width at the full area height, Y the height at the full area width;
            // multiplying before dividing keeps the integer results close.
            const int X = B * w / h;
            const int Y = A * h / w;
            const bool fitWidth =
                (flags() & GOBJ_FIT_WIDTH) || (!(flags() & GOBJ_FIT_HEIGHT) && X > A);
            if (fitWidth) {
                dest = CRect(area.left, area.top, area.right, area.top + Y);
                // Taller than the area: show the top part of the image, unstretched.
                if (Y > B) {
                    // Cuts the source in the same ratio as the destination. A 200 x 200 image in a
                    // 100 x 50 area with GOBJ_FIT_WIDTH has Y = 100, so src.bottom is 50 * 200 /
                    // 100 = 100, the upper half.
                    src.bottom = B * h / Y;
                    dest.bottom = area.bottom;
                }
            } else {
                dest = CRect(area.left, area.top, area.left + X, area.bottom);
                if (X > A) {
                    src.right = A * w / X;
                    dest.right = area.right;
                }
            }
        }
    } else {
        dest.IntersectRect(natural, area);
    }
    // Runs last, since it needs the final size of dest; src is not affected.
    if (getHAlign() == 2)
        dest.OffsetRect((A - dest.Width()) / 2, 0);
    else if (getHAlign() == 3)
        dest.OffsetRect(A - dest.Width(), 0);
    if (getVAlign() == 8)
        dest.OffsetRect(0, (B - dest.Height()) / 2);
    else if (getVAlign() == 12)
        dest.OffsetRect(0, B - dest.Height());
}
