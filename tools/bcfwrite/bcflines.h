/* Turns name=value text lines into the entries of a binary configuration file.
 *
 * Line forms:
 *   # comment            skipped, as are blank lines
 *   NAME=value           value typed by its look: -?[0-9]+ an integer, a decimal number with
 *                        "." or an exponent a double, "..." a string without the quotes,
 *                        anything else a string
 *   NAME:int=value       forced types: int, uint, double, string
 * Names and unquoted values are trimmed of surrounding blanks. */
#ifndef TOOLS_BCFWRITE_BCFLINES_H
#define TOOLS_BCFWRITE_BCFLINES_H

#include <vellrt/vlconfigfile.h>

#include <string>

namespace bcfwrite {

// Adds every line's value to file in order. On the first bad line returns false with a
// message naming the line number in error, and file is left as it was.
bool parseLines(const std::string& text, vell::VLConfigFile& file, std::string& error);

} // namespace bcfwrite

#endif
