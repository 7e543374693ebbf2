// libFuzzer target for the bible readers: the first byte chooses the form, the rest is the
// file: 0 an XML bible to import, 1 a ".bbl" book, 2 a ".book" file of an installed bible,
// 3 its "bible.ini". Any bytes give a status, and every book and chapter read can be walked.
#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>

#include "../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own for the installed form: "bible.ini" and one ".book" file.
const fs::path& bibleFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vlfuzz-bible-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

void walk(cantica::Bible& bible)
{
    for (int b = 0; b < bible.bookCount(); ++b) {
        cantica::BibleBook* book = bible.book(b);
        if (!book)
            std::abort();
        for (int c = 0; c < book->chapterCount(); ++c)
            if (!book->chapter(c))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile xml(".xml");
    static const fuzzsupport::ScratchFile bbl(".bbl");
    if (size == 0)
        return 0;
    const int form = data[0] % 4;
    ++data;
    --size;
    cantica::Bible bible(nullptr);
    if (form == 0) {
        bible.importFromFile(vell::VLString(xml.write(data, size)));
        walk(bible);
    } else if (form == 1) {
        cantica::BibleBook book(nullptr);
        book.importBblFile(vell::VLString(bbl.write(data, size)));
        for (int c = 0; c < book.chapterCount(); ++c)
            if (!book.chapter(c))
                std::abort();
    } else {
        static const char kIni[] = "[info]\ntitle=Fuzz\nnbooks=1\n[book_1]\ntitle=Book\nfilename=one.book\n";
        static const char kBook[] = "!title=Book\n[1:Chapter 1]\n1:\tIn the beginning\n";
        const fs::path& folder = bibleFolder();
        if (form == 2) {
            writeFile(folder / "bible.ini", reinterpret_cast<const uint8_t*>(kIni), sizeof kIni - 1);
            writeFile(folder / "one.book", data, size);
        } else {
            writeFile(folder / "bible.ini", data, size);
            writeFile(folder / "one.book", reinterpret_cast<const uint8_t*>(kBook), sizeof kBook - 1);
        }
        if (bible.loadFromFolder(vell::VLString(folder.string())) == VL_STATUS_SUCCESS)
            walk(bible);
    }
    return 0;
}
