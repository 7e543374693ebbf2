// Giving back what the thread's text drawing keeps.
#include "textcaches.h"

#include <malloc.h>

#include "internal/glyphcache.h"
#include "internal/textlayout.h"

namespace desktop {

void releaseTextCaches()
{
    internal::clearTextLayouts();
    internal::GlyphCache::forThisThread().clear();
    // Freed blocks stay in the heap's arenas unless handed back.
    malloc_trim(0);
}

} // namespace desktop
