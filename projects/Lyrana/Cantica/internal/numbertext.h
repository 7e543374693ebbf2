// Doubles as the song library's files write them: the shortest text that reads back to the
// same value, with "." whatever the locale, so a file written under one locale reads under
// any other. Any thread.
#ifndef CANTICA_INTERNAL_NUMBERTEXT_H
#define CANTICA_INTERNAL_NUMBERTEXT_H

#include <vellrt/vlstring.h>

namespace cantica::internal {

vell::VLString doubleToText(double value);
// Reads a double from text (blanks around it allowed); false, value untouched, when the text
// is not one number.
bool textToDouble(const vell::VLString& text, double& value);

} // namespace cantica::internal

#endif
