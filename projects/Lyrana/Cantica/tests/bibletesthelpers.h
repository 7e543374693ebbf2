// Shared pieces of the bible tests: a readable dump of a bible to compare bibles with, and XML
// bible texts written into a folder.
#ifndef CANTICA_TESTS_BIBLETESTHELPERS_H
#define CANTICA_TESTS_BIBLETESTHELPERS_H

#include <Cantica/bible.h>

#include "songfiletesthelpers.h"

#include <string>

namespace bibletest {

using songtest::dataFile;
using songtest::readBytes;
using songtest::TempFolder;
using songtest::writeBytes;

// Every book, chapter and verse, one a line (reads the books' files as it goes).
inline std::string dump(cantica::Bible& bible)
{
    std::string out = "bible " + bible.title().toUtf8() + "\n";
    for (int b = 0; b < bible.bookCount(); ++b) {
        cantica::BibleBook* book = bible.book(b);
        out += " book " + book->title().toUtf8() + "\n";
        for (int c = 0; c < book->chapterCount(); ++c) {
            cantica::BibleChapter* chapter = book->chapter(c);
            out += "  [" + chapter->number().toUtf8() + ":" + chapter->title().toUtf8() + "]\n";
            for (int v = 0; v < chapter->verseCount(); ++v)
                out += "   " + chapter->verse(v)->toString().toUtf8() + "\n";
        }
    }
    return out;
}

// An XML bible of the import form: root "bible" titled title, then the given inner text.
inline std::string xmlBible(const std::string& title, const std::string& books)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bible n=\"" + title + "\">" + books + "</bible>\n";
}

} // namespace bibletest

#endif
