// Bible imports: a folder of ".bbl" files (one per book of the 66) and an XML bible file.
#include <Cantica/bible.h>
#include <Cantica/guihooks.h>

#include <Markloom/xmlencoding.h>
#include <Markloom/xmlfile.h>
#include <Markloom/xmlstring.h>

#include <vellrt/vlfile.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cantica {

const char* const Bible::kBookNames[66] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Songs", "Isaiah",
    "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah",
    "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah", "Malachi",
    "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians", "2 Corinthians",
    "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians", "2 Thessalonians",
    "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "James", "1 Peter", "2 Peter",
    "1 John", "2 John", "3 John", "Jude", "Revelation"};

namespace {

// The element children of node that carry an attribute "n", with its value.
template <class Visit>
void forEachNumberedChild(const xml::XmlNode& node, Visit visit)
{
    vell::VLIterator<xml::XmlObject*> children = node.elements();
    while (children.hasNext()) {
        xml::XmlObject* child = children.next();
        if (child->type() != xml::XmlObject::Element)
            continue;
        const auto& element = static_cast<const xml::XmlNode&>(*child);
        if (const xml::XmlAttr* n = element.findAttr("n"))
            visit(element, n->value());
    }
}

// The element's own text pieces, joined (the text of nested elements is not included).
vell::VLString directText(const xml::XmlNode& element)
{
    vell::VLString text;
    vell::VLIterator<xml::XmlObject*> children = element.elements();
    while (children.hasNext()) {
        const xml::XmlObject* child = children.next();
        if (child->type() == xml::XmlObject::Text)
            text.append(static_cast<const xml::XmlString*>(child)->utf16());
    }
    return text;
}

const xml::XmlNode* findBibleRoot(const xml::XmlFile& document)
{
    vell::VLIterator<xml::XmlObject*> children = document.elements();
    while (children.hasNext()) {
        const xml::XmlObject* child = children.next();
        if (child->type() == xml::XmlObject::Element &&
            static_cast<const xml::XmlNode*>(child)->name().equalsNoCase(vell::VLString("bible")))
            return static_cast<const xml::XmlNode*>(child);
    }
    return nullptr;
}

// How much of an XML file peekFileTitle reads: the declaration, comments and a document type
// before the root's start tag take a few hundred bytes in real files. Even, so that UTF-16 text
// is never cut inside a unit.
constexpr size_t kPeekBytes = 64 * 1024;

// Where the root element's start tag begins in text (after the declaration, processing
// instructions, comments and a document type with its internal subset); npos when text ends
// before one.
size_t rootTagStart(std::u16string_view text)
{
    size_t at = 0;
    for (;;) {
        at = text.find(u'<', at);
        if (at == std::u16string_view::npos || at + 1 >= text.size())
            return std::u16string_view::npos;
        if (text[at + 1] == u'?') {
            at = text.find(u"?>", at + 2);
        } else if (text.substr(at, 4) == u"<!--") {
            at = text.find(u"-->", at + 4);
        } else if (text[at + 1] == u'!') {
            // A document type: its internal subset in brackets may hold ">".
            int depth = 0;
            size_t end = at + 2;
            for (; end < text.size() && (text[end] != u'>' || depth > 0); ++end)
                depth += text[end] == u'[' ? 1 : text[end] == u']' ? -1 : 0;
            at = end < text.size() ? end : std::u16string_view::npos;
        } else {
            return at;
        }
        if (at == std::u16string_view::npos)
            return at;
        ++at;
    }
}

// Where the start tag that begins at start ends (its ">"), past quoted attribute values; npos
// when text ends first.
size_t tagEnd(std::u16string_view text, size_t start)
{
    char16_t quote = 0;
    for (size_t at = start + 1; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return at;
        }
    }
    return std::u16string_view::npos;
}

} // namespace

vell::VLString Bible::bblFolderTitle(const vell::VLString& folder)
{
    return vell::VLFilename::getFileName(vell::VLFilename::optimizePath(folder));
}

std::optional<vell::VLString> Bible::peekFileTitle(const vell::VLString& path)
{
    // Only a plain file: a pipe would never end the read.
    if (!vell::VLFileInfo::isFile(path))
        return std::nullopt;
    std::ifstream file(path.toUtf8(), std::ios::binary);
    std::string bytes(kPeekBytes, '\0');
    file.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    std::u16string text;
    // A cut through a character of a multibyte encoding at the end: a few bytes less read whole.
    bool decoded = xml::decodeXmlBytes(bytes, text) == VL_STATUS_SUCCESS;
    for (size_t less = 1; !decoded && bytes.size() == kPeekBytes && less < 4; ++less) {
        text.clear();
        decoded = xml::decodeXmlBytes(std::string_view(bytes).substr(0, bytes.size() - less), text) == VL_STATUS_SUCCESS;
    }
    if (!decoded)
        return std::nullopt;
    const size_t start = rootTagStart(text);
    const size_t end = start == std::u16string_view::npos ? start : tagEnd(text, start);
    if (end == std::u16string_view::npos)
        return std::nullopt;
    // The start tag alone, closed, is a document whose root is the file's root with the same
    // attributes, read by the same parser as the whole file.
    std::u16string tag = text.substr(start, end - start);
    if (tag.back() == u'/')
        tag.pop_back();
    tag += u"/>";
    xml::XmlFile document;
    if (document.loadFromString(vell::VLString(std::move(tag)), false) != VL_STATUS_SUCCESS)
        return std::nullopt;
    const xml::XmlNode* root = findBibleRoot(document);
    if (!root)
        return std::nullopt;
    const xml::XmlAttr* title = root->findAttr("n");
    return title ? title->value() : vell::VLFilename::getBaseName(path);
}

vl_status Bible::importBblFolder(const vell::VLString& folder, ProgressScope* progress)
{
    const vell::VLString path = vell::VLFilename::optimizePath(folder);
    m_title = bblFolderTitle(path);
    // Names are matched without regard to case: the files come from systems that ignore it.
    const vell::VLStringArray files = vell::VLFolder::list(path, true, false);
    std::vector<std::pair<const char*, int>> found;
    for (const char* name : kBookNames) {
        const int index = files.indexOf(vell::VLString(name) + vell::VLString(".bbl"), false);
        if (index >= 0)
            found.emplace_back(name, index);
    }
    if (progress)
        progress->setTotal(2 * static_cast<int>(found.size()));
    for (const auto& [name, index] : found) {
        BibleBook* book = addBook();
        book->title(vell::VLString(name));
        book->importBblFile(vell::VLFilename::concatPaths(path, files[index]));
        if (progress)
            progress->advance();
    }
    return VL_STATUS_SUCCESS;
}

vell::VLString Bible::describeImportProblem(const vell::VLString& path)
{
    if (!vell::VLFileInfo::isFile(path))
        return vell::VLString("no such file");
    std::vector<uint8_t> bytes;
    const vl_status status = vell::VLFile::readAll(path, bytes, xml::XmlFile::kMaxFileBytes);
    if (status != VL_STATUS_SUCCESS)
        return vell::VLString("not read: ") + vell::VLString(vl_status_getText(status));
    xml::XmlFile document;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (document.loadFromBytes(text, false) != VL_STATUS_SUCCESS)
        return vell::VLString("not an XML file, the only form of bible file that is read");
    if (findBibleRoot(document)) {
        Bible probe;
        return probe.importFromFile(path) == VL_STATUS_SUCCESS ? vell::VLString()
                                                               : vell::VLString("a bible without any book");
    }
    const xml::XmlNode* first = nullptr;
    vell::VLIterator<xml::XmlObject*> children = document.elements();
    while (!first && children.hasNext()) {
        const xml::XmlObject* child = children.next();
        if (child->type() == xml::XmlObject::Element)
            first = static_cast<const xml::XmlNode*>(child);
    }
    const vell::VLString name = first ? first->name() : vell::VLString();
    if (name.equalsNoCase(u"osis"))
        return vell::VLString("an OSIS bible: this form is not read");
    if (name.equalsNoCase(u"XMLBIBLE"))
        return vell::VLString("a Zefania bible: this form is not read");
    if (name.equalsNoCase(u"song") || name.equalsNoCase(u"songset"))
        return vell::VLString("a song file, not a bible");
    return vell::VLString("an XML document without a bible");
}

vl_status Bible::importFromFile(const vell::VLString& path, ProgressScope* progress)
{
    clear();
    // Read as bytes so that a file without the XML declaration parses too.
    std::vector<uint8_t> bytes;
    if (vell::VLFile::readAll(path, bytes, xml::XmlFile::kMaxFileBytes) != VL_STATUS_SUCCESS)
        return kBibleNotRead;
    xml::XmlFile document;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (document.loadFromBytes(text, false) != VL_STATUS_SUCCESS)
        return kBibleNotRead;
    const xml::XmlNode* root = findBibleRoot(document);
    if (!root)
        return kBibleNotRead;

    const xml::XmlAttr* title = root->findAttr("n");
    m_title = title ? title->value() : vell::VLFilename::getBaseName(path);
    if (progress) {
        int books = 0;
        forEachNumberedChild(*root, [&books](const xml::XmlNode&, const vell::VLString&) { ++books; });
        progress->setTotal(2 * books);
    }
    forEachNumberedChild(*root, [this, progress](const xml::XmlNode& bookElement, const vell::VLString& bookTitle) {
        BibleBook* book = addBook();
        book->title(bookTitle);
        forEachNumberedChild(bookElement, [book](const xml::XmlNode& chapterElement, const vell::VLString& number) {
            BibleChapter* chapter = book->addChapter();
            chapter->number(number);
            chapter->title(vell::VLString("Chapter ") + number);
            forEachNumberedChild(chapterElement, [chapter](const xml::XmlNode& verseElement, const vell::VLString& n) {
                BibleVerse* verse = chapter->addVerse();
                verse->number(n);
                verse->text(directText(verseElement));
            });
        });
        if (progress)
            progress->advance();
    });
    return m_books.empty() ? kBibleNotRead : VL_STATUS_SUCCESS;
}

} // namespace cantica
