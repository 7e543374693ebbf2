// Real data: the World English Bible of the system's bible packages, exported as text, turned
// into the XML import form and imported; every book, every chapter's verse count and a sample
// of verse texts must read back from the installed files. Skipped when the packages
// (sword-text-web, libsword-utils) are not installed.
#include <Cantica/bibledatabase.h>

#include "bibleimp.h"
#include "bibletesthelpers.h"

#include <gtest/gtest.h>

using namespace cantica;
using namespace bibletest;
using vell::VLString;

// Exports, parses, converts and imports the bible, then compares the opened database with the
// parsed form. The ASSERT checks end the test where later lines would index or dereference a
// missing item.
TEST(BibleRealData, ImportsTheWorldEnglishBibleWithoutLosingAVerse)
{
    TempFolder folder;
    const std::string impPath = (folder.path() / "web.imp").string();
    // Also false when the tool exits with an error or writes 1000 bytes or less, so a nearly empty
    // export skips the test as well.
    if (!bibleimp::exportModule("engWEB2015eb", impPath))
        GTEST_SKIP() << "mod2imp or the engWEB2015eb module is not installed (sword-text-web, libsword-utils)";
    const bibleimp::Bible web = bibleimp::parseImp(bibleimp::readFile(impPath));
    ASSERT_GE(web.books.size(), 66u);
    const VLString xmlPath = folder.file("web.xml");
    writeBytes(xmlPath, bibleimp::toXml(web, "World English Bible"));

    BibleDatabase database(folder.file("Bible Database"));
    ASSERT_TRUE(database.importFile(xmlPath, false, false));
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(database.bibleCount(), 1);
    Bible* bible = database.bibles().next();
    EXPECT_EQ(bible->title(), VLString("World English Bible"));
    // Has to hold before the loop, which indexes web.books with the database's book numbers.
    ASSERT_EQ(bible->bookCount(), static_cast<int>(web.books.size()));

    size_t verses = 0;
    for (int b = 0; b < bible->bookCount(); ++b) {
        BibleBook* book = bible->book(b);
        const bibleimp::Book& expected = web.books[static_cast<size_t>(b)];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(book->title(), VLString(expected.title));
        ASSERT_EQ(book->chapterCount(), static_cast<int>(expected.chapters.size()));
        for (int c = 0; c < book->chapterCount(); ++c) {
            BibleChapter* chapter = book->chapter(c);
            const bibleimp::Chapter& expectedChapter = expected.chapters[static_cast<size_t>(c)];
            EXPECT_EQ(chapter->number(), VLString(expectedChapter.number));
            ASSERT_EQ(chapter->verseCount(), static_cast<int>(expectedChapter.verses.size())) << "chapter " << c + 1;
            // The running verse count spans all chapters and books and is raised in the loop
            // header, so verses skipped by the continue below are still counted.
            for (int v = 0; v < chapter->verseCount(); ++v, ++verses) {
                // Compares the texts of verses 0, 97, 194 and so on, counted through the whole
                // bible rather than per chapter.
                if (verses % 97 != 0)
                    continue;
                const bibleimp::Verse& expectedVerse = expectedChapter.verses[static_cast<size_t>(v)];
                EXPECT_EQ(chapter->verse(v)->number(), VLString(expectedVerse.number));
                EXPECT_EQ(chapter->verse(v)->text(), VLString(expectedVerse.text));
            }
        }
    }
    EXPECT_EQ(verses, web.verseCount());

    // What the bible itself says, apart from the conversion.
    auto findBook = [&](const char* title) -> BibleBook* {
        for (int b = 0; b < bible->bookCount(); ++b)
            if (bible->book(b)->title() == VLString(title))
                return bible->book(b);
        return nullptr;
    };
    // Fixed numbers, because the checks above compare against parseImp's own result: a chapter it
    // dropped would be missing on both sides and go unnoticed.
    const std::pair<const char*, int> chapterCounts[] = {{"Genesis", 50}, {"Psalms", 150}, {"Isaiah", 66},
                                                         {"Matthew", 28}, {"Revelation of John", 22}};
    for (const auto& [title, chapters] : chapterCounts) {
        BibleBook* book = findBook(title);
        ASSERT_NE(book, nullptr) << title;
        EXPECT_EQ(book->chapterCount(), chapters) << title;
    }
    // Indexes start at 0, so chapter(118) is Psalm 119. The loop above has already asserted that
    // findBook finds both titles used here.
    EXPECT_EQ(findBook("Psalms")->chapter(118)->verseCount(), 176);
    EXPECT_EQ(findBook("Genesis")->chapter(0)->verse(0)->toString(),
              VLString("1 - In the beginning, God created the heavens and the earth."));
}
