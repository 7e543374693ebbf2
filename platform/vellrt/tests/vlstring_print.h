// Lets GoogleTest print VLString values as UTF-8 in failure messages.
#ifndef VELLRT_TESTS_VLSTRING_PRINT_H
#define VELLRT_TESTS_VLSTRING_PRINT_H

#include <vellrt/vlstring.h>

#include <ostream>

namespace vell {
inline void PrintTo(const VLString& text, std::ostream* out) { *out << '"' << text.toUtf8() << '"'; }
} // namespace vell

#endif
