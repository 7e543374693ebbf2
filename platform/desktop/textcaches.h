/* What the drawing layer keeps of the text a thread has drawn, given back on request. Text is
 * laid out once and drawn from caches while it stays up; after a very large text has gone, what
 * it left in them (layouts, glyph coverage, and the heap they grew) is worth giving back rather
 * than keeping at its peak for as long as the program runs. The thread that draws. */
#ifndef DESKTOP_TEXTCACHES_H
#define DESKTOP_TEXTCACHES_H

namespace desktop {

/* Drops this thread's recent text layouts and the coverage of its large glyphs, then hands the
 * heap's free pages back to the system. What is drawn next is laid out and rasterised again:
 * for after a very large text has gone, not for every frame. */
void releaseTextCaches();

} // namespace desktop

#endif
