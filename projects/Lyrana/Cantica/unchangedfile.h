/* The check a save makes before it writes over a file that others may write too: whether the
 * file is still the one this program read or last wrote, by the stamps taken then and now.
 *
 * Threads: any. */
#ifndef CANTICA_UNCHANGEDFILE_H
#define CANTICA_UNCHANGEDFILE_H

#include <Cantica/songdbfileentry.h>

namespace cantica {

// Whether two stamps are of one unchanged file, or of no file both (a file that went, or one
// that came where there was none, is a change).
inline bool isSameFile(const SongFileStamp& before, const SongFileStamp& now)
{
    return before.identified == now.identified && (!before.identified || before.matches(now));
}

} // namespace cantica

#endif
