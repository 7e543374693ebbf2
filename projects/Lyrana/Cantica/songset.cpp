// A song set: its list of entries and its ".sst" file (the form is described in songset.h).
#include <Cantica/songset.h>

#include <Cantica/songdatabase.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlfile.h>
#include <vellrt/vlexception.h>
#include <vellrt/vlfile.h>

using vell::VLString;

namespace cantica {

// Holds an ordered list of song set entries and turns it into XML text and back. Loading clears
// the set, records the file name and then hands each known child of the root to a handler, which
// appends through the same add, addGap and addLine that callers use. A song that cannot be
// obtained is noted in the left-out list and the load goes on. Copying a set makes new entries,
// but the songs behind them stay shared references.
SongSet::SongSet(const SongSet& other) : m_filename(other.m_filename), m_leftOut(other.m_leftOut)
{
    m_entries.reserve(other.m_entries.size());
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<SongSetEntry>(*entry));
}

SongSet& SongSet::operator=(const SongSet& other)
{
    if (this != &other) {
        // The copy is finished before any member changes, so an exception while copying leaves
        // this set as it was.
        SongSet copy(other);
        m_entries = std::move(copy.m_entries);
        m_filename = std::move(copy.m_filename);
        m_leftOut = std::move(copy.m_leftOut);
    }
    return *this;
}

SongSetEntry& SongSet::entry(int i)
{
    if (i < 0 || i >= size())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_entries.size());
    return *m_entries[static_cast<size_t>(i)];
}

const SongSetEntry& SongSet::entry(int i) const
{
    return const_cast<SongSet*>(this)->entry(i);
}

// Entries live on the heap behind unique_ptr, so the returned reference survives later growth or
// reordering of the list. It ends when the entry is removed or the set is cleared, reloaded or
// assigned to.
SongSetEntry& SongSet::add(SongRef song, SongOwnership ownership, SongOrigin origin)
{
    auto added = std::make_unique<SongSetEntry>();
    added->set(std::move(song), ownership, origin);
    m_entries.push_back(std::move(added));
    return *m_entries.back();
}

SongSetEntry& SongSet::addGap()
{
    m_entries.push_back(std::make_unique<SongSetEntry>());
    m_entries.back()->type(SongSetEntry::kGap);
    return *m_entries.back();
}

SongSetEntry& SongSet::addLine()
{
    m_entries.push_back(std::make_unique<SongSetEntry>());
    m_entries.back()->type(SongSetEntry::kLine);
    return *m_entries.back();
}

void SongSet::remove(int i)
{
    if (i >= 0 && i < size())
        m_entries.erase(m_entries.begin() + i);
}

void SongSet::move(int from, int to)
{
    if (from < 0 || from >= size() || to < 0 || to >= size())
        return;
    std::unique_ptr<SongSetEntry> moved = std::move(m_entries[static_cast<size_t>(from)]);
    m_entries.erase(m_entries.begin() + from);
    // The index counts after the erase: in A B C D, move(0, 2) leaves B C D and gives B C A D. The
    // largest allowed value, 3, equals the shortened size and so appends.
    m_entries.insert(m_entries.begin() + to, std::move(moved));
}

void SongSet::clear()
{
    m_entries.clear();
    m_filename.clear();
    m_leftOut.clear();
}

VLString SongSet::getFileXmlNamespace(int)
{
    return VLString("orvanta/songset");
}

VLString SongSet::toText(OwnSongs ownSongs, const VLString& setPath) const
{
    VLString text("<?xml version=\"1.0\"?>\n");
    text += "<songset xmlns=\"" + encodeXml(getFileXmlNamespace(0)) + VLString("\">\n");
    // An empty entry, or a song entry without a song, yields no text, so after a reload the later
    // entries can have lower indexes.
    for (const auto& entry : m_entries)
        text += entry->writeToText(ownSongs, setPath);
    text += VLString("</songset>\n");
    return text;
}

vl_status SongSet::saveToFile(const VLString& path, OwnSongs ownSongs)
{
    vell::VLTextFile file;
    vl_status status = file.open(path, vell::VLTextFile::ModeWriteText);
    if (status != VL_STATUS_SUCCESS)
        return status;
    m_filename = path;
    // The new path goes along because entries written by file name are made relative to the folder
    // of the file being written.
    file.write(toText(ownSongs, path));
    return file.close();
}

vl_status SongSet::loadFromFile(const VLString& path)
{
    clear();
    xml::XmlFile document;
    vl_status status = document.load(path);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // Has to be set before the children are handled, since loadSongFile resolves relative paths
    // against it. It also stays set when no root element is found.
    m_filename = path;
    xml::XmlNode* root = nullptr;
    forEachChildElement(document, [&root](xml::XmlNode& node) {
        // The walk does not stop at a match, so the test on root is what keeps the first one.
        if (!root && node.name().equalsNoCase("songset"))
            root = &node;
    });
    if (!root)
        return VL_STATUS_BAD_REPLY;
    forEachChildElement(*root, [this](xml::XmlNode& node) {
        const VLString& name = node.name();
        if (name.equalsNoCase("songentry"))
            processSongEntryNode(&node);
        else if (name.equalsNoCase("song"))
            processSongNode(&node);
        else if (name.equalsNoCase("gap"))
            processGapNode(&node);
        else if (name.equalsNoCase("line"))
            processLineNode(&node);
    });
    return VL_STATUS_SUCCESS;
}

SongRef SongSet::loadSongFile(const VLString& path)
{
    VLString full = path;
    if (!vell::VLFilename::isAbsolute(full))
        full = vell::VLFilename::concatPaths(vell::VLFilename::getFolder(m_filename), path);
    Song song;
    vl_status status = song.loadFromFile(full);
    if (status != VL_STATUS_SUCCESS) {
        m_leftOut.add(full + VLString::format(": status 0x%08X", status));
        return SongRef();
    }
    return SongRef(std::move(song));
}

void SongSet::applyAttributes(const xml::XmlNode& node, SongSetEntry& entry) const
{
    auto number = [&node](const char* name) {
        xml::XmlAttr* attribute = node.findAttr(name);
        bool ok = false;
        // A missing attribute and one that is not an integer both end as 0, the value the writer
        // leaves out.
        int value = attribute ? attribute->value().trimmed().toInt(&ok) : 0;
        return ok ? value : 0;
    };
    // This one adds to the stored value while the setters below replace it, so it relies on a
    // fresh entry that already has its song: 0 + 2 = 2, but a second call would make it 4.
    entry.transpose(number("transpose"));
    entry.setCapo(number("capo"));
    entry.tempo(number("tempo"));
    entry.setLocalTranspose(number("localtranspose"));
    if (xml::XmlAttr* sequence = node.findAttr("sequence"))
        entry.sequence(sequence->value());
}

void SongSet::processSongEntryNode(xml::XmlNode* node)
{
    // The first kind of child found decides. When its song cannot be loaded, the others are not
    // tried and the entry is left out.
    if (xml::XmlNode* file = node->findNode("filename")) {
        if (SongRef song = loadSongFile(directText(*file).trimmed()))
            applyAttributes(*node, add(std::move(song), SongOwnership::owned, SongOrigin::file));
    } else if (xml::XmlNode* database = node->findNode("database")) {
        VLString uuid = directText(*database).trimmed();
        // Nothing is read from disk here: the entry takes a reference to the song the database
        // entry hands out, and the database origin makes a later save write its UUID again.
        if (SongDBFileEntry* found = theSongDB.findEntryByUUID(uuid))
            applyAttributes(*node, add(found->song(), SongOwnership::shared, SongOrigin::database));
        else
            m_leftOut.add("database " + uuid + VLString(": not in the song database"));
    } else if (xml::XmlNode* embedded = node->findNode("song")) {
        // Parsed into a local song first, so a failed parse adds no entry and leaves only a note.
        Song song;
        vl_status status = song.loadFromXmlNode(embedded);
        if (status == VL_STATUS_SUCCESS)
            applyAttributes(*node, add(SongRef(std::move(song)), SongOwnership::owned, SongOrigin::file));
        else
            m_leftOut.add(VLString::format("embedded song: status 0x%08X", status));
    }
}

void SongSet::processSongNode(xml::XmlNode* node)
{
    // Older form: the element's own text is the path, and the numbers sit on the same element. A
    // null result has already been noted by loadSongFile.
    if (SongRef song = loadSongFile(directText(*node).trimmed()))
        applyAttributes(*node, add(std::move(song), SongOwnership::owned, SongOrigin::file));
}

void SongSet::processGapNode(xml::XmlNode*)
{
    addGap();
}

void SongSet::processLineNode(xml::XmlNode*)
{
    addLine();
}

} // namespace cantica
