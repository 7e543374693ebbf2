/* Text that came from outside (a host's advert, a leader's message) shown on one line as it
 * really is: characters that would break the line or reorder what is around them become
 * visible escapes. The monitors use it for every text a peer sends.
 *
 * Pure function; any thread. */
#ifndef VELLRT_VLVISIBLETEXT_H
#define VELLRT_VLVISIBLETEXT_H

#include <vellrt/vlstring.h>

namespace vell {

/* text with the C0 and C1 controls and DEL as "\xNN" (tab as "\t"), and the direction marks,
 * embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A..U+202E,
 * U+2066..U+2069) and the line and paragraph separators (U+2028, U+2029) as "\uXXXX".
 * Everything else is kept unchanged; a backslash already in the text stays one backslash. */
VLString visibleText(const VLString& text);

} // namespace vell

#endif
