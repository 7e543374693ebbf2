// BibleBook: reading a book on first use, the ".bbl" import and writing the ".book" file.
#include <Cantica/biblebook.h>

#include <Cantica/bible.h>
#include <Cantica/canticalog.h>

#include "internal/bibletext.h"

#include <vellrt/vlfile.h>

namespace cantica {

// Fills a book's chapter list on demand from its own file, or at once from an import file, and
// writes it back as text. m_loaded steers this: chapterCount, chapter and fileText call load while
// it is false, and adding a chapter, importing or saving sets it, so that the file is not read
// over chapters in memory. Both readers go line by line with a current chapter that an empty line
// ends.
BibleBook::~BibleBook() = default;

Bible* BibleBook::bible() const noexcept
{
    BibleObject* owner = this->owner();
    return owner && owner->type() == kBibleObjectBible ? static_cast<Bible*>(owner) : nullptr;
}

// Chapters already in memory stay until the next chapterCount, chapter or fileText call runs load,
// which clears them first.
void BibleBook::setFile(const vell::VLString& path)
{
    m_filename = path;
    m_loaded = false;
}

int BibleBook::chapterCount()
{
    if (!m_loaded)
        load();
    return static_cast<int>(m_chapters.size());
}

BibleChapter* BibleBook::chapter(int index)
{
    if (!m_loaded)
        load();
    return index >= 0 && index < static_cast<int>(m_chapters.size()) ? m_chapters[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

BibleChapter* BibleBook::addChapter()
{
    // A book built in memory counts as read: its file must not replace what was added.
    m_loaded = true;
    m_chapters.push_back(std::make_unique<BibleChapter>(this));
    return m_chapters.back().get();
}

void BibleBook::deleteChapters() noexcept
{
    m_chapters.clear();
}

vl_status BibleBook::load()
{
    // The chapters in memory are replaced, so that reading again never doubles them.
    deleteChapters();
    m_loaded = true;
    m_truncated = false;
    vell::VLTextFile file;
    const vl_status status = file.open(m_filename, vell::VLTextFile::ModeRead);
    if (status != VL_STATUS_SUCCESS)
        return status;

    BibleChapter* current = nullptr;
    vell::VLString line, number, text;
    bool lineEnded = true;
    while (file.readLine(line, true)) {
        // Tested before trimmed() strips the line end. After the loop the flag tells whether the
        // last line had one; it starts true, so a file without lines does not count as cut by this
        // test.
        lineEnded = line.endsWith(vell::VLString("\n")) || line.endsWith(vell::VLString("\r"));
        line = line.trimmed();
        if (line.isEmpty()) {
            current = nullptr;
            continue;
        }
        if (line[0] == u'!') {
            const int equals = line.find(u'=');
            // For "!title=Genesis" equals is 6 and mid(1, 5) is the key; above 1 means that the
            // key has at least one character.
            if (equals > 1 && line.mid(1, equals - 1).equalsNoCase(vell::VLString("title")))
                m_title = line.mid(equals + 1);
            continue;
        }
        const int colon = line.find(u':');
        if (line[0] == u'[' && colon > 0 && line.find(u']') > colon) {
            const int close = line.find(u']');
            current = addChapter();
            // With "[3:Genesis 3]" colon is 2 and close is 12, so the number is "3" and the title
            // the 9 characters from index 3. The number goes first, since title() would otherwise
            // take one from the title.
            current->number(line.mid(1, colon - 1));
            current->title(line.mid(colon + 1, close - colon - 1));
            continue;
        }
        if (current && internal::splitVerseLine(line, number, text)) {
            BibleVerse* verse = current->addVerse();
            verse->number(number);
            verse->text(text);
        }
    }
    file.close();
    // With 50 chapters expected and 48 read the book is truncated; an expected count of 0 never
    // triggers this, as no size is below it.
    m_truncated = !lineEnded || static_cast<int>(m_chapters.size()) < m_expectedChapters;
    if (m_truncated)
        canticaLog().warning("book file \"%s\" is cut short; the %d chapters before the cut are read",
                             m_filename.toUtf8().c_str(), static_cast<int>(m_chapters.size()));
    return VL_STATUS_SUCCESS;
}

// Unlike load, this appends to the chapters already in memory.
vl_status BibleBook::importBblFile(const vell::VLString& path)
{
    m_loaded = true;
    vell::VLTextFile file;
    const vl_status status = file.open(path, vell::VLTextFile::ModeRead);
    if (status != VL_STATUS_SUCCESS)
        return status;

    BibleChapter* current = nullptr;
    vell::VLString line, number, text;
    while (file.readLine(line)) {
        line = line.trimmed();
        if (line.isEmpty()) {
            current = nullptr;
        } else if (!current || line.find(u':') < 0) {
            // A block's first line lands here even with a colon, because current is null then.
            // title() also fills the empty number: "Genesis 3" gives "3".
            current = addChapter();
            current->title(line);
        } else if (internal::splitVerseLine(line, number, text)) {
            BibleVerse* verse = current->addVerse();
            verse->number(number);
            verse->text(text);
        }
    }
    file.close();
    return VL_STATUS_SUCCESS;
}

std::u16string BibleBook::fileText()
{
    if (!m_loaded)
        load();
    std::u16string text = u"!title=";
    internal::appendOneLine(text, m_title);
    text += u'\n';
    for (const auto& chapter : m_chapters)
        chapter->appendFileText(text);
    return text;
}

void BibleBook::writeToFile(vell::VLTextFile& file)
{
    // The whole book goes to the file in one write.
    file.write(vell::VLString(fileText()));
}

void BibleBook::savedAs(const vell::VLString& path)
{
    m_filename = path;
    m_loaded = true;
}

vl_status BibleBook::saveToFolder(const vell::VLString& folder, const vell::VLString& fileName)
{
    const vell::VLString name = fileName.isEmpty()
                                    ? vell::VLFilename::makeSafeFileName(m_title, "Book") + vell::VLString(".book")
                                    : fileName;
    const vell::VLString path = vell::VLFilename::concatPaths(folder, name);
    vell::VLTextFile file;
    vl_status status = file.open(path, vell::VLTextFile::ModeWriteText);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // writeToFile returns no status; a failed write shows in close(), so the book takes the new
    // path only after that succeeds and otherwise keeps its old one.
    writeToFile(file);
    status = file.close();
    if (status != VL_STATUS_SUCCESS)
        return status;
    savedAs(path);
    return VL_STATUS_SUCCESS;
}

vell::VLString BibleBook::toString() const
{
    return m_title;
}

} // namespace cantica
