// Readable test failure messages for the suite's text type.
#ifndef CANTICA_TESTS_PRINTERS_H
#define CANTICA_TESTS_PRINTERS_H

#include <vellrt/vlstring.h>

#include <ostream>

namespace vell {

inline void PrintTo(const VLString& text, std::ostream* out)
{
    *out << '"' << text.toUtf8() << '"';
}

} // namespace vell

#endif
