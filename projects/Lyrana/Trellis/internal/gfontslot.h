// Owned optional fonts of page layout elements: copy a font in, or drop it.
#ifndef TRELLIS_INTERNAL_GFONTSLOT_H
#define TRELLIS_INTERNAL_GFONTSLOT_H

#include "../gfont.h"

namespace trellis::internal {

/* Copies font into the slot, making the slot's font when it has none. */
inline void assignFont(GFont*& slot, const GFont& font)
{
    if (slot)
        *slot = font;
    else
        slot = new GFont(font);
}

inline void dropFont(GFont*& slot) noexcept
{
    delete slot;
    slot = nullptr;
}

} // namespace trellis::internal

#endif
