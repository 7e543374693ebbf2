// BibleChapter: one chapter of a book (its title, number and verses) and its block in a book
// file.
#ifndef CANTICA_BIBLECHAPTER_H
#define CANTICA_BIBLECHAPTER_H

#include <Cantica/bibleobject.h>
#include <Cantica/bibleverse.h>

#include <vellrt/vlstring.h>

#include <memory>
#include <string>
#include <vector>

namespace vell {
class VLTextFile;
}

namespace cantica {

class BibleBook;

// Window thread only, like the bible that owns it.
class BibleChapter : public BibleObject {
public:
    explicit BibleChapter(BibleObject* owner) noexcept : BibleObject(owner, kBibleObjectChapter) {}
    // Deletes the verses.
    ~BibleChapter() override;

    // The owner as a book; null when the owner is not a book.
    BibleBook* book() const noexcept;

    const vell::VLString& title() const noexcept { return m_title; }
    // Sets the title; while the number is still empty it also becomes the run of digits at the
    // end of the title, or the whole title when the title does not end in a digit.
    void title(const vell::VLString& title);
    const vell::VLString& number() const noexcept { return m_number; }
    void number(const vell::VLString& number) { m_number = number; }

    int verseCount() const noexcept { return static_cast<int>(m_verses.size()); }
    // index 0 .. verseCount() - 1; null outside.
    BibleVerse* verse(int index) const noexcept;
    // Appends a new empty verse owned by this chapter.
    BibleVerse* addVerse();

    // The title.
    vell::VLString toString() const override;

    // Writes the chapter line "[" number ":" title "]", the verse lines and one empty line.
    // A write failure stays in the file's status, which its close() reports.
    void writeToFile(vell::VLTextFile& file) const;
    // Appends the same lines to text.
    void appendFileText(std::u16string& text) const;

private:
    vell::VLString m_title;
    vell::VLString m_number;
    std::vector<std::unique_ptr<BibleVerse>> m_verses;
};

} // namespace cantica

#endif
