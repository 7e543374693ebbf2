// Small text rules shared by the bible file readers and writers: the one-line form of a text
// and the split of a verse line into its number and text.
#ifndef CANTICA_INTERNAL_BIBLETEXT_H
#define CANTICA_INTERNAL_BIBLETEXT_H

#include <vellrt/vlstring.h>

#include <string>

namespace cantica::internal {

// The text with every line break (CR LF, CR or LF) turned into one blank. Book files and
// "bible.ini" hold one item per line, so a text written there must not break its line.
vell::VLString oneLine(const vell::VLString& text);
// Appends the one-line form of text to out.
void appendOneLine(std::u16string& out, const vell::VLString& text);

// A verse line of a book or ".bbl" file: number ":" text. When the line holds a ":" after at
// least one character, number receives the part before the first ":" and text the rest after
// it without its leading blanks and tabs, and the result is true.
bool splitVerseLine(const vell::VLString& line, vell::VLString& number, vell::VLString& text);

} // namespace cantica::internal

#endif
