// The placement of an image in a rectangle by the draw flags.
#include "imageplacement.h"

#include <algorithm>
#include <cstdint>

namespace trellis {
namespace {

// a * b / c in 64 bits, truncating toward zero as the integer arithmetic of the flags does.
int mulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : int(std::int64_t(a) * b / c);
}

// Moves output or, when only a part of the image is shown, that part, by the alignment of one
// axis. near/far are the output's edges, srcNear/srcFar the source's, full the image's extent.
void align(UINT mode, int destExtent, LONG& near, LONG& far, LONG& srcNear, LONG& srcFar, int full)
{
    if (mode != 2 && mode != 3)
        return;
    if (srcFar - srcNear == full) {
        const int room = destExtent - (far - near);
        const int shift = mode == 2 ? room / 2 : room;
        near += shift;
        far += shift;
    } else {
        const int room = full - (srcFar - srcNear);
        const int shift = mode == 2 ? room / 2 : room;
        srcNear += shift;
        srcFar += shift;
    }
}

} // namespace

ImagePlacement placeImage(const CSize& imageSize, const CRect& dest, const CRect& source, UINT flags,
                          bool canTile)
{
    const int W = imageSize.cx;
    const int H = imageSize.cy;
    ImagePlacement p;
    p.source = source;
    if (dest.IsRectEmpty() || W <= 0 || H <= 0) {
        p.output = CRect(dest.left, dest.top, dest.left, dest.top);
        return p;
    }
    if (canTile && (flags & XIMAGE_TILE)) {
        p.output = dest;
        p.source = CRect(0, 0, W, H);
        p.tile = true;
        return p;
    }
    CRect& R = p.output;
    CRect& S = p.source;
    const bool scale = flags & XIMAGE_SCALE;
    const bool keepAspect = flags & XIMAGE_KEEP_ASPECT;
    if (!scale) {
        R = CRect(dest.left, dest.top, std::min<LONG>(dest.right, dest.left + W),
                  std::min<LONG>(dest.bottom, dest.top + H));
        if (keepAspect) {
            S = CRect(0, 0, W, H);
            if (W > R.Width())
                S.right = R.Width();
            if (H > R.Height())
                S.bottom = R.Height();
        }
    } else if (!keepAspect) {
        R = dest;
    } else {
        const int DW = dest.Width();
        const int DH = dest.Height();
        const int wH = mulDiv(DH, W, H); // the width for the full height
        const int hW = mulDiv(DW, H, W); // the height for the full width
        R = dest;
        if (flags & XIMAGE_FIT_WIDTH) {
            if (hW <= DH)
                R.bottom = dest.top + hW;
            else
                S.bottom = mulDiv(DH, H, hW);
        } else if (flags & XIMAGE_FIT_HEIGHT) {
            if (wH <= DW)
                R.right = dest.left + wH;
            else
                S.right = mulDiv(DW, W, wH);
        } else if (wH <= DW) {
            R.right = dest.left + wH;
        } else if (hW <= DH) {
            R.bottom = dest.top + hW;
        } else {
            S.bottom = mulDiv(DH, H, hW);
        }
    }
    align(flags & XIMAGE_HALIGN_MASK, dest.Width(), R.left, R.right, S.left, S.right, W);
    align((flags & XIMAGE_VALIGN_MASK) >> 2, dest.Height(), R.top, R.bottom, S.top, S.bottom, H);
    return p;
}

} // namespace trellis
