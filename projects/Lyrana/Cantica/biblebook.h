// BibleBook: one book of a bible (its title and chapters), read from its ".book" file on first
// use, read from a ".bbl" import file, and written as a ".book" file.
#ifndef CANTICA_BIBLEBOOK_H
#define CANTICA_BIBLEBOOK_H

#include <Cantica/biblechapter.h>
#include <Cantica/bibleobject.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <memory>
#include <string>
#include <vector>

namespace vell {
class VLTextFile;
}

namespace cantica {

class Bible;

/* The ".book" file (text, read with byte-order-mark detection, written as UTF-8), one item a
 * line, each line read without blanks, tabs and line ends at either end:
 *   "!title=" title          the book title; other "!key=value" lines are ignored
 *   "[" number ":" title "]" starts a chapter
 *   number ":" tab text      a verse of the current chapter (blanks and tabs before the text
 *                            are skipped)
 *   empty line               ends the current chapter; verse lines up to the next chapter
 *                            line are dropped
 * Other lines are ignored. Texts are written on one line each (line breaks become blanks).
 * A file whose last line has no line end, or that holds fewer chapters than its bible's
 * descriptor counts, was cut short: what it holds is read, and the book says it is truncated.
 *
 * Window thread only, like the bible that owns it. */
class BibleBook : public BibleObject {
public:
    explicit BibleBook(BibleObject* owner) noexcept : BibleObject(owner, kBibleObjectBook) {}
    // Deletes the chapters.
    ~BibleBook() override;

    // The owner as a bible; null when the owner is not a bible.
    Bible* bible() const noexcept;

    const vell::VLString& title() const noexcept { return m_title; }
    void title(const vell::VLString& title) { m_title = title; }
    // Full path of the book's ".book" file.
    const vell::VLString& filename() const noexcept { return m_filename; }
    // Sets the file the chapters are read from on first use (marks the book not loaded).
    void setFile(const vell::VLString& path);
    bool loaded() const noexcept { return m_loaded; }
    // The chapters the book file holds, as the bible's descriptor counts them (0: not known).
    void expectChapters(int count) noexcept { m_expectedChapters = count > 0 ? count : 0; }
    // True once the book file was read and found cut short; the chapters read stay.
    bool truncated() const noexcept { return m_truncated; }

    // Both read the book file first when the book is not loaded yet.
    int chapterCount();
    // index 0 .. chapterCount() - 1; null outside.
    BibleChapter* chapter(int index);
    // Appends a new empty chapter owned by this book. A book that chapters are added to
    // counts as loaded (an import builds books in memory).
    BibleChapter* addChapter();

    // Reads a ".bbl" import file: blocks separated by empty lines; a block's first line, and
    // any line without ":", starts a chapter titled with the whole line; number ":" text lines
    // are its verses. Marks the book loaded. 0, or why the file could not be read.
    vl_status importBblFile(const vell::VLString& path);

    // Writes the book in the ".book" form (title line, then every chapter).
    void writeToFile(vell::VLTextFile& file);
    // Writes the book file into folder as fileName (when empty: the title made safe as a file
    // name, + ".book") and makes it the book's file; the chapters stay in memory. 0, or the
    // write failure (the file then is left as it was).
    vl_status saveToFolder(const vell::VLString& folder, const vell::VLString& fileName = {});

    // The title.
    vell::VLString toString() const override;

protected:
    // Reads the chapters from the book file, replacing those in memory, and marks the book
    // loaded, also when the file cannot be read (it is not tried again). 0, or why the file
    // could not be read.
    vl_status load();

private:
    friend class Bible;

    void deleteChapters() noexcept;
    // The text of the ".book" file (the book is read first when not loaded).
    std::u16string fileText();
    // The book now lives in the file at path, which holds the chapters in memory.
    void savedAs(const vell::VLString& path);

    vell::VLString m_title;
    std::vector<std::unique_ptr<BibleChapter>> m_chapters;
    bool m_loaded = false;
    bool m_truncated = false;
    int m_expectedChapters = 0;
    vell::VLString m_filename;
};

} // namespace cantica

#endif
