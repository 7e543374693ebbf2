// Bible: the installed form ("bible.ini" and the book files), loading, saving and hiding.
#include <Cantica/bible.h>

#include <Cantica/guihooks.h>

#include "internal/biblefiles.h"
#include "internal/bibletext.h"

#include <vellrt/vlfile.h>
#include <vellrt/vlinifile.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace cantica {

namespace {

const vell::VLString kIniName("bible.ini");
const vell::VLString kHiddenName(".hidden");
const vell::VLString kInfo("info");
const vell::VLString kBookSectionPrefix("book_");

// The book sections of a descriptor in book order: "book_N" for N = 1 .. nbooks, the first
// one of each number when sections differ only in case.
std::vector<vell::VLString> bookSections(const vell::VLIniFile& ini, int bookTotal)
{
    std::vector<std::pair<int, vell::VLString>> numbered;
    for (const vell::VLString& section : ini.getSections()) {
        if (!section.startsWith(kBookSectionPrefix, false))
            continue;
        const vell::VLString digits = section.mid(kBookSectionPrefix.length());
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (ok && number >= 1 && number <= bookTotal && vell::VLString::number(number) == digits)
            numbered.emplace_back(number, section);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<vell::VLString> sections;
    int previous = 0;
    for (const auto& [number, section] : numbered) {
        if (number != previous)
            sections.push_back(section);
        previous = number;
    }
    return sections;
}

// A ".book" file name for the title that no earlier book of the bible uses: the title made
// safe as a file name, numbered from 2 when taken. Names compare without regard to case, so
// the files stay apart on file systems that ignore case too.
vell::VLString uniqueBookFileName(const vell::VLString& title, std::unordered_set<vell::VLString>& taken)
{
    const vell::VLString base = vell::VLFilename::makeSafeFileName(title, "Book");
    vell::VLString name = base + vell::VLString(".book");
    for (int n = 2; taken.count(name.toLower()) > 0; ++n)
        name = base + vell::VLString(" ") + vell::VLString::number(n) + vell::VLString(".book");
    taken.insert(name.toLower());
    return name;
}

} // namespace

Bible::~Bible()
{
    clear();
}

void Bible::clear() noexcept
{
    m_books.clear();
}

BibleBook* Bible::addBook()
{
    m_books.push_back(std::make_unique<BibleBook>(this));
    return m_books.back().get();
}

BibleBook* Bible::book(int index) const noexcept
{
    return index >= 0 && index < bookCount() ? m_books[static_cast<size_t>(index)].get() : nullptr;
}

vell::VLString Bible::toString() const
{
    return m_title;
}

vl_status Bible::hidden(bool hide)
{
    m_hidden = hide;
    // A bible that was never saved has no folder to mark (and must not mark the current one).
    if (m_folder.isEmpty())
        return VL_STATUS_INVALID_ARGUMENT;
    const vell::VLString path = vell::VLFilename::concatPaths(m_folder, kHiddenName);
    if (hide)
        return vell::VLFile::writeAtomically(path, "", 0);
    return vell::VLFile::remove(path);
}

vl_status Bible::loadFromFolder(const vell::VLString& folder)
{
    const vell::VLString iniPath = vell::VLFilename::concatPaths(folder, kIniName);
    if (!vell::VLFileInfo::isFile(iniPath))
        return kBibleNotRead;
    vell::VLIniFile ini;
    ini.setCaseSensitive(false);
    if (ini.load(iniPath) != VL_STATUS_SUCCESS)
        return kBibleNotRead;

    clear();
    m_title = ini.getString(kInfo, "title", m_title);
    m_description = ini.getString(kInfo, "description", m_description);
    m_publisher = ini.getString(kInfo, "publisher", m_publisher);
    m_copyright = ini.getString(kInfo, "copyright", m_copyright);
    const int bookTotal = ini.getInteger(kInfo, "nbooks", 0);
    for (const vell::VLString& section : bookSections(ini, bookTotal)) {
        if (!ini.hasKey(section, "filename"))
            continue;
        BibleBook* book = addBook();
        book->title(ini.getString(section, "title"));
        book->setFile(vell::VLFilename::concatPaths(folder, ini.getString(section, "filename")));
        book->expectChapters(ini.getInteger(section, "nchapters", 0));
    }
    m_folder = folder;
    m_hidden = vell::VLFileInfo::isFile(vell::VLFilename::concatPaths(folder, kHiddenName));
    return m_books.empty() ? kBibleNotRead : VL_STATUS_SUCCESS;
}

vl_status Bible::saveToFolder(const vell::VLString& folder, ProgressScope* progress)
{
    vl_status status = vell::VLFolder::create(folder, true);
    if (status != VL_STATUS_SUCCESS)
        return status;

    vell::VLIniFile ini;
    ini.setString(kInfo, "title", internal::oneLine(m_title));
    ini.setString(kInfo, "description", internal::oneLine(m_description));
    ini.setString(kInfo, "publisher", internal::oneLine(m_publisher));
    ini.setString(kInfo, "copyright", internal::oneLine(m_copyright));
    ini.setInteger(kInfo, "nbooks", bookCount());
    std::unordered_set<vell::VLString> taken;
    internal::NewFileBatch newFiles(folder);
    for (int n = 1; n <= bookCount(); ++n) {
        BibleBook* book = m_books[static_cast<size_t>(n - 1)].get();
        const vell::VLString section = kBookSectionPrefix + vell::VLString::number(n);
        const vell::VLString fileName = uniqueBookFileName(book->title(), taken);
        const vell::VLString path = vell::VLFilename::concatPaths(folder, fileName);
        // A file that exists is replaced atomically; a new one is flushed with the others below.
        if (vell::VLFileInfo::exists(path)) {
            status = book->saveToFolder(folder, fileName);
        } else {
            status = newFiles.write(path, vell::VLString(book->fileText()).toUtf8());
            if (status == VL_STATUS_SUCCESS)
                book->savedAs(path);
        }
        if (status != VL_STATUS_SUCCESS)
            return status;
        ini.setString(section, "title", internal::oneLine(book->title()));
        ini.setString(section, "filename", fileName);
        ini.setInteger(section, "nchapters", book->chapterCount());
        if (progress)
            progress->advance();
    }
    // The descriptor is written last and only once every book file is on disk, so a folder
    // whose writing stopped half-way is never taken for a bible.
    status = newFiles.flush();
    if (status == VL_STATUS_SUCCESS)
        status = ini.save(vell::VLFilename::concatPaths(folder, kIniName));
    if (status != VL_STATUS_SUCCESS)
        return status;
    m_folder = folder;
    return VL_STATUS_SUCCESS;
}

void Bible::movedTo(const vell::VLString& folder)
{
    m_folder = folder;
    for (const auto& book : m_books)
        if (!book->m_filename.isEmpty())
            book->m_filename = vell::VLFilename::concatPaths(folder, vell::VLFilename::getFileName(book->m_filename));
}

vl_status Bible::importFolder(const vell::VLString&)
{
    return kBibleNotRead;
}

} // namespace cantica
