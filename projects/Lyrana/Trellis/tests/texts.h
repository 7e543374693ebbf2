/* Test helper: a VLStringArray from string literals. */
#ifndef TRELLIS_TESTS_TEXTS_H
#define TRELLIS_TESTS_TEXTS_H

#include <initializer_list>

#include <vellrt/vlstring.h>

inline vell::VLStringArray texts(std::initializer_list<const char*> list)
{
    vell::VLStringArray result;
    for (const char* t : list)
        result.add(vell::VLString(t));
    return result;
}

#endif
