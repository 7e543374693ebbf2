// Bible: one installed bible (a folder with "bible.ini" and one ".book" file per book), loaded
// from its folder, saved into one, and built by import from a ".bbl" folder or an XML file.
#ifndef CANTICA_BIBLE_H
#define CANTICA_BIBLE_H

#include <Cantica/biblebook.h>
#include <Cantica/bibleobject.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <memory>
#include <optional>
#include <vector>

namespace cantica {

class ProgressScope;

// What loading or importing a bible returns when the source holds no usable bible.
inline constexpr vl_status kBibleNotRead = VL_STATUS_BAD_REPLY;

/* "bible.ini" (INI, read with byte-order-mark detection, written as UTF-8; names compare
 * without regard to case):
 *   [info]      title, description, publisher, copyright (texts), nbooks (integer)
 *   [book_N]    N = 1 .. nbooks: title, filename (the ".book" file, relative to the folder),
 *               nchapters (integer, the chapters the book file holds; written since it is
 *               checked, so a book file cut short is noticed; absent or 0: not checked)
 * A book section without "filename" adds no book; missing sections are skipped. An empty file
 * ".hidden" beside it marks the bible hidden.
 *
 * The ".bbl" import folder holds one text file per book, named after the English book name +
 * ".bbl" (the 66 names of importBblFolder, matched without regard to case).
 *
 * The XML import form: a root element "bible" (any case) with an optional "n", the title;
 * children with "n" are books (n = title), their children with "n" chapters (n = number), and
 * theirs with "n" verses (n = number, text = the element's own text pieces). The element names
 * below the root are not examined; children without "n" are skipped.
 *
 * Window thread only. */
class Bible : public BibleObject {
public:
    // owner: null for an installed bible.
    explicit Bible(BibleObject* owner = nullptr) noexcept : BibleObject(owner, kBibleObjectBible) {}
    ~Bible() override;

    const vell::VLString& folder() const noexcept { return m_folder; }
    const vell::VLString& title() const noexcept { return m_title; }
    void title(const vell::VLString& title) { m_title = title; }
    const vell::VLString& description() const noexcept { return m_description; }
    void description(const vell::VLString& text) { m_description = text; }
    const vell::VLString& publisher() const noexcept { return m_publisher; }
    void publisher(const vell::VLString& text) { m_publisher = text; }
    const vell::VLString& copyright() const noexcept { return m_copyright; }
    void copyright(const vell::VLString& text) { m_copyright = text; }

    bool hidden() const noexcept { return m_hidden; }
    // Sets the flag and creates (true) or deletes (false) the file ".hidden" in the bible's
    // folder. 0, or why the file could not be written or deleted (the flag is set anyway);
    // VL_STATUS_INVALID_ARGUMENT for a bible without a folder.
    vl_status hidden(bool hide);

    int bookCount() const noexcept { return static_cast<int>(m_books.size()); }
    // index 0 .. bookCount() - 1; null outside.
    BibleBook* book(int index) const noexcept;

    // Reads "bible.ini" of folder; the books' chapters are read on first use. 0 when the
    // bible has at least one book, else kBibleNotRead.
    vl_status loadFromFolder(const vell::VLString& folder);
    // Creates folder when missing and writes every book file, then "bible.ini" (last, once the
    // book files are on disk, so a folder whose writing stopped half-way is never taken for a
    // bible). A book file that exists is replaced atomically; new ones are flushed together.
    // Book file names are the titles made safe as file names and numbered when two books
    // would share one. The folder becomes the bible's folder. 0, or the first write failure.
    // With progress: one step per book written.
    vl_status saveToFolder(const vell::VLString& folder, ProgressScope* progress = nullptr);
    // The bible's folder was renamed to folder (with its files): the bible and its books follow.
    void movedTo(const vell::VLString& folder);
    // Takes the title from the folder's name and appends a book for each of the 66 book names
    // whose ".bbl" file the folder holds, in the canonical order. Returns 0. With progress: the
    // steps in all are twice the books (reading them, then writing them), one step per book read.
    vl_status importBblFolder(const vell::VLString& folder, ProgressScope* progress = nullptr);
    // Replaces the books with those of an XML bible file. 0 when at least one book was read;
    // kBibleNotRead when the file does not parse, has no "bible" root or holds no book. With
    // progress: as importBblFolder.
    vl_status importFromFile(const vell::VLString& path, ProgressScope* progress = nullptr);
    // Not supported: returns kBibleNotRead.
    vl_status importFolder(const vell::VLString& folder);
    // The title importFromFile gives the bible of an XML file, read from the file's beginning
    // only (up to the root element's start tag), so that a question about it can come before
    // the whole file is read. Nothing when the beginning does not tell: no root "bible" there,
    // a file that cannot be read or decoded; importFromFile then finds out.
    static std::optional<vell::VLString> peekFileTitle(const vell::VLString& path);
    // The title importBblFolder gives the bible of a folder: the folder's name.
    static vell::VLString bblFolderTitle(const vell::VLString& folder);
    // Why importFromFile does not take the file, as an English phrase that says what the file
    // is ("an OSIS bible: this form is not read"); empty when it would be read.
    static vell::VLString describeImportProblem(const vell::VLString& path);

    // The title.
    vell::VLString toString() const override;

    // The English names of the 66 books, in the canonical order.
    static const char* const kBookNames[66];

protected:
    // Deletes every book.
    void clear() noexcept;
    // Appends a new empty book owned by this bible.
    BibleBook* addBook();

private:
    vell::VLString m_folder;
    vell::VLString m_title;
    vell::VLString m_description;
    vell::VLString m_publisher;
    vell::VLString m_copyright;
    std::vector<std::unique_ptr<BibleBook>> m_books;
    bool m_hidden = false;
};

} // namespace cantica

#endif
