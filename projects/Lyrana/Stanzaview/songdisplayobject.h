/* SongDisplayObject: the base of the laid-out song elements (block, line, header, footer).
 * Each element measures itself for a rectangle and a font scale (fit), takes its final
 * rectangle (place) and draws itself (render). Elements are made and owned by their
 * SongDisplay and used on its thread, the one that lays out and paints. */
#ifndef STANZAVIEW_SONGDISPLAYOBJECT_H
#define STANZAVIEW_SONGDISPLAYOBJECT_H

#include <desktop/wintypes.h>

class XDC;

namespace stanzaview {

class SongDisplay;

/* Background colour of an element that has none. */
inline constexpr DWORD kNoColor = 0xFFFFFFFF;

class SongDisplayObject {
public:
    SongDisplayObject() = default;
    SongDisplayObject(const SongDisplayObject&) = delete;
    SongDisplayObject& operator=(const SongDisplayObject&) = delete;
    virtual ~SongDisplayObject();

    /* The base does nothing. */
    virtual void clear();
    /* The size the element takes within rect at the scale; the base takes none. */
    virtual CSize fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale);
    /* The base stores the rectangle. */
    virtual void place(const CRect& rect);
    /* The base draws nothing. */
    virtual void render(SongDisplay& display, XDC& xdc, double scale);

    /* The last fitted size and the last placed rectangle. */
    CSize size() const noexcept { return m_size; }
    const CRect& rect() const noexcept { return m_rect; }

protected:
    CSize m_size;
    CRect m_rect;
};

} // namespace stanzaview

#endif
