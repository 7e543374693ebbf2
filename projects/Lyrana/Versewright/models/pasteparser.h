/* The paste parser: clipboard text, as copied from a web page's chord chart or a word
 * processor, read as lines of lyrics with the chords of a chord line above them placed at the
 * columns they stood in. Pure text processing; any thread. */
#ifndef VERSEWRIGHT_MODELS_PASTEPARSER_H
#define VERSEWRIGHT_MODELS_PASTEPARSER_H

#include <Cantica/songchord.h>

#include <vellrt/vlstring.h>

#include <vector>

namespace versewright {

// One pasted line: its lyric text, the chords over it at character offsets, and whether a line
// break ended it.
struct InputLine {
    InputLine() = default;
    // The lyric and the chords read from the chord line (one per token that reads as a note,
    // at its column); the lyric is padded with blanks so the last chord has a character.
    InputLine(const vell::VLString& chordLine, const vell::VLString& lyric, bool endOfLine);

    vell::VLString text;
    std::vector<cantica::SongChord> chords;
    bool endOfLine = false;
};

// Splits the text at line breaks (CR, LF, CR LF: one break each; each empty line between two
// breaks gives one empty record) and merges a chord line onto the lyric line after it; a chord
// line followed by another chord line, or by nothing, stands as a chord-only line. Tabs become
// blanks, U+2013 a hyphen-minus, U+2019 an apostrophe; other control characters are dropped
// (word processors put U+000B on the clipboard for a manual break), so a pasted song always
// saves as well-formed XML.
std::vector<InputLine> parsePastedText(const vell::VLString& text);

} // namespace versewright

#endif
