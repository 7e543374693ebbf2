/* GPicture: a page object showing an image file (raster formats; anything else loads as
 * nothing), at its natural size or at a requested size in screen pixels, optionally scaled
 * with its aspect kept. On a printer the size grows by the ratio of the printer's resolution to
 * the screen's. The file is read once, at construction. Window thread only. */
#ifndef TRELLIS_GPICTURE_H
#define TRELLIS_GPICTURE_H

#include <vellrt/vlstring.h>

#include "gobject.h"
#include "picture.h"

class GPicture : public GObject {
public:
    GPicture(const vell::VLString& path, int width, int height);

    bool loaded() const noexcept { return m_picture.IsLoaded(); }
    const vell::VLString& path() const noexcept { return m_path; }

    /* Sizes the picture by its flags; -1 when wider than rect. */
    int fit(CDC* dc, CRect rect) override;
    /* Renders at the fitted size, placed in rect by the alignment; nothing when not loaded. */
    int draw(CDC* dc, CRect rect) override;
    /* For callers that draw the picture themselves: where in area it goes (dest) and which
     * part of the image (src), by the size flags and the alignment. */
    void GetDisplayRect(const CRect& area, CRect& dest, CRect& src) const;

private:
    CPicture m_picture;
    vell::VLString m_path;
    int m_requestedWidth;
    int m_requestedHeight;
};

#endif
