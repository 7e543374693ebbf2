// The base of the laid-out song elements.
#include "songdisplayobject.h"

namespace stanzaview {

SongDisplayObject::~SongDisplayObject() = default;

void SongDisplayObject::clear() {}

CSize SongDisplayObject::fit(SongDisplay&, XDC&, const CRect&, double)
{
    return CSize(0, 0);
}

void SongDisplayObject::place(const CRect& rect)
{
    m_rect = rect;
}

void SongDisplayObject::render(SongDisplay&, XDC&, double) {}

} // namespace stanzaview
