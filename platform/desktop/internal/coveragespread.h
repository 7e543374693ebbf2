/* Grey-scale dilation of 8-bit glyph coverage by a disc: the edge moved out by a radius (for an
 * outline) and, in the same pass, moved in by it (for the fill the outline leaves). */
#ifndef DESKTOP_INTERNAL_COVERAGESPREAD_H
#define DESKTOP_INTERNAL_COVERAGESPREAD_H

#include <QImage>

namespace desktop::internal {

/* How far (whole pixels) a disc of the radius reaches, antialiased edge included. */
int spreadReach(qreal radius);

/* Writes into outer the coverage of `in` with the edge moved out by radius and, when inner is
 * given, into inner the coverage with the edge moved in by radius. All three are Alpha8 images
 * of one size; pixels closer than spreadReach(radius) to the border are left at zero, so
 * callers keep twice that margin around the ink. */
void spreadCoverage(const QImage& in, QImage& outer, QImage* inner, qreal radius);

/* Alpha8 images over memory the thread keeps, so that drawing does not map fresh pages for
 * every mask; one image per slot in use at a time, its content undefined. */
enum class ScratchSlot { GlyphCoverage, GlyphOuter, GlyphInner, JoinedCoverage, JoinedOuter, JoinedInner, Count };
QImage scratchMask(ScratchSlot slot, QSize size);

} // namespace desktop::internal

#endif
