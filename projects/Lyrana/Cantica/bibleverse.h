// BibleVerse: one verse of a chapter (its number and text) and its line in a book file.
#ifndef CANTICA_BIBLEVERSE_H
#define CANTICA_BIBLEVERSE_H

#include <Cantica/bibleobject.h>

#include <vellrt/vlstring.h>

#include <string>

namespace vell {
class VLTextFile;
}

namespace cantica {

class BibleChapter;

// Window thread only, like the bible that owns it.
class BibleVerse : public BibleObject {
public:
    explicit BibleVerse(BibleObject* owner) noexcept : BibleObject(owner, kBibleObjectVerse) {}

    // The owner as a chapter; null when the owner is not a chapter.
    BibleChapter* chapter() const noexcept;

    const vell::VLString& number() const noexcept { return m_number; }
    void number(const vell::VLString& number) { m_number = number; }
    const vell::VLString& text() const noexcept { return m_text; }
    void text(const vell::VLString& text) { m_text = text; }

    // number + " - " + text.
    vell::VLString toString() const override;

    // Writes the verse line: number ":" tab text, on one line (line breaks in the text become
    // blanks, so that a text holding an empty line cannot end its chapter in the file).
    // A write failure stays in the file's status, which its close() reports.
    void writeToFile(vell::VLTextFile& file) const;
    // Appends the same line, with its line feed, to text.
    void appendFileText(std::u16string& text) const;

private:
    vell::VLString m_number;
    vell::VLString m_text;
};

} // namespace cantica

#endif
