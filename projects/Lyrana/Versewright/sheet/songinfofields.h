/* The song information sheet's rules without widgets: the default transpose folded into the
 * list's range, the beat indicator's period and text, and the one-entry-per-line lists of the
 * index and categories pages. Any thread. */
#ifndef VERSEWRIGHT_SHEET_SONGINFOFIELDS_H
#define VERSEWRIGHT_SHEET_SONGINFOFIELDS_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace versewright {

// A stored default transpose brought into -12 .. 12 by whole octaves (14 gives 2, -15 -3).
int foldTranspose(int transpose);
// The beat period for a tempo text: 60000 / tempo ms with the tempo read as an integer and
// clamped to 1 .. 300 (so 0 or no number beats every 60000 ms, 500 every 200 ms).
int beatPeriodMs(const vell::VLString& tempoText);
// Beats per bar: the time signature's leading number ("6/8" gives 6); at least 1.
int beatsPerBar(const vell::VLString& timeSignatureText);
// The indicator: two blanks per beat before and after the current one (0-based) around its
// 1-based number; for 4 beats and beat 1 "  2    ".
vell::VLString beatIndicatorText(int beats, int currentBeat);

// The page's text of a list: its entries joined with "\r\n".
vell::VLString joinListEntries(const vell::VLStringArray& entries);
// The entries of a page's text: one per line (split at carriage returns and line feeds); lines
// that are empty or hold only blanks are ignored, as the page's text tells the user. The
// other lines are kept as typed.
vell::VLStringArray splitListEntries(const vell::VLString& text);

} // namespace versewright

#endif
