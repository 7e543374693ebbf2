// For the programs' string-table tests: every text a program looks up with an empty default
// must be in the table it ships, or its buttons and questions show blank.
#ifndef STANZAVIEW_TESTS_STRINGTABLECHECK_H
#define STANZAVIEW_TESTS_STRINGTABLECHECK_H

#include <Cantica/cantica.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace stringtabletest {

struct Lookup {
    std::string section;
    std::string key;
};

/* Reads the program's string table (resources/<program>.ini beside its tests folder) alone and
 * checks that each lookup finds a text that is not blank. */
inline void expectEveryTextShipped(const char* program, const std::vector<Lookup>& lookups)
{
    const std::string path = (std::filesystem::path(SUITE_TEST_DATA_DIR).parent_path().parent_path() / "resources" /
                              (std::string(program) + ".ini"))
                                 .string();
    cantica::Cantica tables;
    tables.addStringTable(vell::VLString(path), true);
    ASSERT_EQ(tables.stringTableCount(), 1) << path << " is missing";
    const vell::VLString missing("\x01");
    for (const Lookup& lookup : lookups) {
        const vell::VLString text =
            tables.loadString(vell::VLString(lookup.section), vell::VLString(lookup.key), missing);
        EXPECT_NE(text, missing) << "[" << lookup.section << "] " << lookup.key << " is not in " << path;
        EXPECT_FALSE(text.trimmed().isEmpty()) << "[" << lookup.section << "] " << lookup.key << " is blank";
    }
}

} // namespace stringtabletest

#endif
