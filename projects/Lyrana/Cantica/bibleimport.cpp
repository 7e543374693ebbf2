// Bible imports: a folder of ".bbl" files (one per book of the 66) and an XML bible file.
#include <Cantica/bible.h>
#include <Cantica/guihooks.h>

#include <Markloom/xmlfile.h>
#include <Markloom/xmlstring.h>

#include <vellrt/vlfile.h>

#include <cstdint>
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

} // namespace

vl_status Bible::importBblFolder(const vell::VLString& folder, ProgressScope* progress)
{
    const vell::VLString path = vell::VLFilename::optimizePath(folder);
    m_title = vell::VLFilename::getFileName(path);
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
