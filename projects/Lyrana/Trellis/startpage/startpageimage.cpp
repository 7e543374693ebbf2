// CStartPageImage: loading by number and drawing enabled or faded.
#include "startpageimage.h"

#include <QPainter>

#include <Trellis/xdc.h>

namespace {

constexpr UINT kScaleKeepAspect = XIMAGE_SCALE | XIMAGE_KEEP_ASPECT;
constexpr COLORREF kDisabledFill = 0xF0F0F0;
constexpr int kDisabledOpacity = 80; // of 255

} // namespace

CStartPageImage::CStartPageImage(unsigned id) : XImage(id)
{
    this->id(id);
}

void CStartPageImage::draw(XDC& dc, const CRect& rect) const
{
    if (m_enabled) {
        XImage::draw(dc, rect, kScaleKeepAspect, 255);
        return;
    }
    dc.FillRect(&rect, kDisabledFill);
    // XImage does not apply a constant alpha, so the fading is the painter's opacity.
    QPainter* painter = dc.painter();
    const qreal opacity = painter ? painter->opacity() : 1.0;
    if (painter)
        painter->setOpacity(opacity * kDisabledOpacity / 255.0);
    XImage::draw(dc, rect, kScaleKeepAspect, kDisabledOpacity);
    if (painter)
        painter->setOpacity(opacity);
}
