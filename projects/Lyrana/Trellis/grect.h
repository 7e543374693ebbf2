/* GRect: a page object of fixed size, framed border-width times and filled. Both colours are
 * drawn as given (CLR_NONE is not "none" here). Window thread only. */
#ifndef TRELLIS_GRECT_H
#define TRELLIS_GRECT_H

#include "gobject.h"

class GRect : public GObject {
public:
    GRect(int width, int height, COLORREF fill, COLORREF border, int borderWidth);

    /* The size never changes; -1 when wider than rect. */
    int fit(CDC* dc, CRect rect) override;
    /* borderWidth nested one-unit frames, then the fill inside them. */
    int draw(CDC* dc, CRect rect) override;

private:
    COLORREF m_border;
    COLORREF m_fill;
    int m_borderWidth;
};

#endif
