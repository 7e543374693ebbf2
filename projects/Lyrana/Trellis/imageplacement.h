/* Where an image goes in a rectangle: the draw flags shared by XImage and MXImage, and the one
 * function that turns an image size, a destination, a source part and the flags into the
 * rectangle drawn and the part of the image shown. A pure function: any thread. */
#ifndef TRELLIS_IMAGEPLACEMENT_H
#define TRELLIS_IMAGEPLACEMENT_H

#include <desktop/wintypes.h>

/* Draw flags of XImage::draw, MXImage::draw and render. */
inline constexpr UINT XIMAGE_HALIGN_MASK = 0x3;       // 0 or 1 left, 2 centre, 3 right
inline constexpr UINT XIMAGE_HALIGN_CENTER = 0x2;
inline constexpr UINT XIMAGE_HALIGN_RIGHT = 0x3;
inline constexpr UINT XIMAGE_VALIGN_MASK = 0xC;       // 0 or 4 top, 8 middle, 0xC bottom
inline constexpr UINT XIMAGE_VALIGN_MIDDLE = 0x8;
inline constexpr UINT XIMAGE_VALIGN_BOTTOM = 0xC;
inline constexpr UINT XIMAGE_TILE = 0x4000;           // XImage only
inline constexpr UINT XIMAGE_BLEND_OP = 0x8000;       // MXImage only, no effect here
inline constexpr UINT XIMAGE_FIT_HEIGHT = 0x80000;    // with scale and keep aspect
inline constexpr UINT XIMAGE_FIT_WIDTH = 0x100000;    // with scale and keep aspect
inline constexpr UINT XIMAGE_KEEP_ASPECT = 0x400000;  // without scale: own size, cut to the rectangle
inline constexpr UINT XIMAGE_SCALE = 0x800000;

namespace trellis {

struct ImagePlacement {
    CRect output;  // where the image goes (the rectangle reported as drawn)
    CRect source;  // the part of the image shown there, scaled to output
    bool tile = false; // the image repeats over output from its top-left corner
};

/* Places an image of imageSize (both sides above 0) into dest, starting from the source part
 * source, by the draw flags. canTile says whether XIMAGE_TILE is honoured.
 *   - Tile: output = dest.
 *   - No scale: the image at its own size from dest's top-left corner, output cut to dest;
 *     the whole source squeezed into it, or with keep aspect the top-left part that fits.
 *   - Scale: the whole of dest; with keep aspect the largest rectangle of the image's aspect
 *     inside dest, or with fit width (fit height) the full width (height) of dest, the image
 *     cut at the bottom (right) where it would overflow.
 *   - Alignment moves output inside dest when the source spans the image's whole width
 *     (height); when only a part is shown it moves that part instead, so the middle or the
 *     right (bottom) end of the image shows.
 * An empty dest gives an empty output at dest's top-left corner. */
ImagePlacement placeImage(const CSize& imageSize, const CRect& dest, const CRect& source, UINT flags,
                          bool canTile);

} // namespace trellis

#endif
