// The picture static: where the picture goes, and its painting.
#include "picturectrl.h"

#include <cstdint>

#include <QPainter>
#include <QRegion>

#include <Trellis/internal/staticpaint.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/threadcheck.h>

// Shows one picture in a widget, with its place worked out afresh at each paint. Loads, mode
// changes and style changes only store their state and ask for a repaint. paintEvent() then passes
// the picture's size, the mode and the style to displayRect(), fills the area around the result
// and renders the picture into it.
CPictureCtrl::CPictureCtrl(QWidget* parent) : QWidget(parent)
{
    DESKTOP_ASSERT_UI_THREAD();
}

CPictureCtrl::~CPictureCtrl() = default;

BOOL CPictureCtrl::loaded(BOOL result)
{
    // Repaints after a failed load too, since that may have unloaded the earlier picture.
    update();
    return result;
}

BOOL CPictureCtrl::LoadImageW(UINT resourceId)
{
    return loaded(m_picture.Load(resourceId));
}

BOOL CPictureCtrl::LoadImageW(const vell::VLString& path)
{
    return loaded(m_picture.Load(path));
}

BOOL CPictureCtrl::LoadImageW(QIODevice& stream)
{
    return loaded(m_picture.Load(stream));
}

BOOL CPictureCtrl::LoadImageW(const QByteArray& bytes)
{
    return loaded(m_picture.Load(bytes));
}

BOOL CPictureCtrl::LoadImageW(const QImage& bitmap)
{
    return loaded(m_picture.Load(bitmap));
}

void CPictureCtrl::SetDisplayMode(int mode)
{
    m_mode = mode;
    update();
}

void CPictureCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    // Bits are removed before they are added, so a bit in both words ends up set.
    m_style = (m_style & ~remove) | add;
    update();
}

CRect CPictureCtrl::displayRect(const CRect& client, CSize picture, int mode, DWORD style)
{
    const int w = picture.cx;
    const int h = picture.cy;
    CRect rect;
    // Actual size wins over stretching, and sides of zero or less stop here, before the divisions
    // by w and h below.
    if ((style & SS_REALSIZEIMAGE) || (mode & PICTURE_ACTUAL_SIZE) || w <= 0 || h <= 0) {
        // A picture with no area has nothing to scale either.
        rect = CRect(0, 0, w, h);
    } else if (mode & PICTURE_STRETCH) {
        rect = client;
        if (mode & PICTURE_KEEP_ASPECT) {
            // Each value is the side that follows when the other fills the client. A 400 x 100
            // picture in a 200 x 100 client gives a width of 400 and a height of 50; 400 exceeds
            // 200, so without a fit bit the width is fitted, giving 200 x 50. The products are
            // 64-bit so that large sides do not overflow.
            const std::int64_t fullHeightWidth = std::int64_t(client.Height()) * w / h;
            const std::int64_t fullWidthHeight = std::int64_t(client.Width()) * h / w;
            const CRect fitWidth(client.left, client.top, client.right, client.top + int(fullWidthHeight));
            const CRect fitHeight(client.left, client.top, client.left + int(fullHeightWidth), client.bottom);
            if (mode & PICTURE_FIT_WIDTH)
                rect = fitWidth;
            else if (mode & PICTURE_FIT_HEIGHT)
                rect = fitHeight;
            else
                rect = fullHeightWidth > client.Width() ? fitWidth : fitHeight;
        }
    } else {
        // Each side is limited to the client's: a 300 x 50 picture in a 200 x 100 client gives 200
        // x 50.
        rect.IntersectRect(CRect(0, 0, w, h), client);
    }

    int dx = 0;
    // The style decides only when the mode has no horizontal bit. A rectangle wider than the
    // client gets a negative offset: 300 centred in 200 starts at -50.
    if (mode & PICTURE_HCENTER || (!(mode & (PICTURE_LEFT | PICTURE_RIGHT)) && staticType(style) == SS_CENTER))
        dx = (client.Width() - rect.Width()) / 2;
    else if (mode & PICTURE_RIGHT || (!(mode & PICTURE_LEFT) && staticType(style) == SS_RIGHT))
        dx = client.Width() - rect.Width();
    int dy = 0;
    if (mode & PICTURE_VCENTER || (!(mode & (PICTURE_TOP | PICTURE_BOTTOM)) && (style & SS_CENTERIMAGE)))
        dy = (client.Height() - rect.Height()) / 2;
    else if (mode & PICTURE_BOTTOM)
        dy = client.Height() - rect.Height();
    rect.OffsetRect(dx, dy);
    return rect;
}

void CPictureCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(&painter);
    const CRect client(0, 0, width(), height());
    const CRect shown = displayRect(client, m_picture.GetImageSize(&dc), m_mode, m_style);
    {
        // The free area around the picture.
        CDCSave save(dc);
        // The clip keeps the fill off the picture's area. It must end with this scope, or the
        // picture drawn afterwards would be clipped away.
        painter.setClipRegion(QRegion(client.toQRect()).subtracted(QRegion(shown.toQRect())));
        dc.FillSolidRect(&client, trellis::internal::sysColor(trellis::internal::SysColor::ButtonFace));
    }
    if (m_picture.IsLoaded() && !shown.IsRectEmpty())
        m_picture.Render(&dc, shown);
}
