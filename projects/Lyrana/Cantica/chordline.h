// Recognising a text line as a line of chords, and turning such a line into chords placed at
// the columns where each chord starts.
#ifndef CANTICA_CHORDLINE_H
#define CANTICA_CHORDLINE_H

#include <Cantica/songchord.h>

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

namespace cantica {

// True when the line, split at blanks and tabs, has at least one token that begins with a note
// name and more such tokens than other words. Only a token's start is examined, so words such
// as "All" or "Go" count as chords. Any thread.
bool isChordLine(const vell::VLString& line);

// Appends one chord for each blank- or tab-separated token that begins with a note name, at the
// token's first column; other tokens are skipped. chords is not emptied first.
void convertChordLine(const vell::VLString& line, vell::VLArray<SongChord>& chords);

} // namespace cantica

#endif
