// Form recognition and the load and save steps that choose between the form readers and writers.
#include <Cantica/songfile.h>

#include <Cantica/opensong.h>
#include <Cantica/songfilecheck.h>
#include <Cantica/song.h>
#include <Cantica/songsng.h>
#include <Cantica/songtext.h>
#include <Cantica/songxml.h>
#include <Cantica/tunewise.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlencoding.h>
#include <Markloom/xmlfile.h>
#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using vell::VLString;

namespace cantica {

namespace {

// OpenSong keeps a song's information in elements of their own directly in the song element
// ("title", "author", ...), where the suite's own form has "info" and "block": a song that has
// no lyrics yet is still OpenSong when it has such elements and none of the own form's.
bool hasOpenSongInformationOnly(const xml::XmlNode& song)
{
    bool ownForm = false;
    bool foreign = false;
    forEachChildElement(song, [&](xml::XmlNode& child) {
        const VLString name = child.name().toLower();
        if (name == u"info" || name == u"attributes" || name == u"block")
            ownForm = true;
        else if (name != u"uuid" && name != u"updated")
            foreign = true;
    });
    const xml::XmlAttr* space = song.findAttr(u"xmlns");
    const bool ownSpace = space && space->value().trimmed() == songFileXmlNamespace(kSongFileSong);
    return foreign && !ownForm && !ownSpace;
}

} // namespace

int songElementFileType(const xml::XmlNode& song)
{
    if (song.findNode(u"verses"))
        return kSongFileSng;
    if (song.findNode(u"lyrics"))
        return kSongFileOpenSong;
    if (song.findNode(u"songdata"))
        return kSongFileTunewise;
    return hasOpenSongInformationOnly(song) ? kSongFileOpenSong : kSongFileSong;
}

bool isOpenLyricsSong(const xml::XmlNode& song)
{
    const xml::XmlAttr* space = song.findAttr(u"xmlns");
    return space && space->value().trimmed().startsWith(u"http://openlyrics.info/", false);
}

bool beginsWithXmlDeclaration(const void* data, size_t size, size_t* start)
{
    const std::string_view all(static_cast<const char*>(data), size);
    std::string_view bytes = all;
    constexpr std::string_view kDeclaration = "<?xml";
    const bool utf8Mark = bytes.starts_with("\xEF\xBB\xBF");
    if (utf8Mark)
        bytes.remove_prefix(3);
    const size_t text = bytes.find_first_not_of(" \t\r\n");
    if (text != std::string_view::npos && bytes.substr(text).starts_with(kDeclaration)) {
        if (start)
            *start = (text == 0) ? 0 : static_cast<size_t>(bytes.data() + text - all.data());
        return true;
    }
    if (start)
        *start = 0;
    if (utf8Mark)
        return false;
    // UTF-16 with or without its byte-order mark.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        bytes.remove_prefix(2);
    if (bytes.size() < 2 * kDeclaration.size())
        return false;
    bool littleEndian = true;
    bool bigEndian = true;
    for (size_t i = 0; i < kDeclaration.size(); ++i) {
        const char low = bytes[2 * i];
        const char high = bytes[2 * i + 1];
        littleEndian = littleEndian && low == kDeclaration[i] && high == 0;
        bigEndian = bigEndian && high == kDeclaration[i] && low == 0;
    }
    return littleEndian || bigEndian;
}

namespace {

bool isTagBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The bytes of an attribute name: ASCII letters, "_" and ":" first, then digits, "-" and "."
// too; every byte of a character past ASCII (8-bit or UTF-8) anywhere, as the parser takes names.
bool isNameStartByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' || byte >= 0x80;
}

bool isNameByte(char c)
{
    return isNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether tag, just past the element name, is the rest of a start tag: blank-separated
// attributes (name = quoted value), then ">" or "/>".
bool isRestOfStartTag(std::string_view tag)
{
    size_t i = 0;
    for (;;) {
        const size_t blanks = i;
        while (i < tag.size() && isTagBlank(tag[i]))
            ++i;
        if (i < tag.size() && tag[i] == '>')
            return true;
        if (tag.substr(i).starts_with("/>"))
            return true;
        // An attribute: after a blank, a name, "=" and a quoted value without markup.
        if (i == blanks || i >= tag.size() || !isNameStartByte(tag[i]))
            return false;
        while (i < tag.size() && isNameByte(tag[i]))
            ++i;
        while (i < tag.size() && isTagBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            return false;
        ++i;
        while (i < tag.size() && isTagBlank(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return false;
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos || tag.substr(i + 1, close - i - 1).find('<') != std::string_view::npos)
            return false;
        i = close + 1;
    }
}

} // namespace

bool beginsWithSongElement(const void* data, size_t size)
{
    std::string_view bytes(static_cast<const char*>(data), size);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    const std::string_view tag = bytes.substr(first);
    if (tag.size() < 6 || tag[0] != '<')
        return false;
    for (size_t i = 0; i < 4; ++i)
        if ((tag[1 + i] | 0x20) != "song"[i])
            return false;
    // "<Song of Moses>" is the first line of lyrics, not a tag: what follows the name must be
    // attributes and the tag's end.
    return isRestOfStartTag(tag.substr(5));
}

namespace {

// Whether an information, reference or line attribute has a name the XML writers leave out.
bool hasUnwritableNames(const Song& song)
{
    const SongInfo& info = song.info();
    for (const auto& [name, value] : info.attributes())
        if (!isXmlName(name))
            return true;
    for (int i = 0; i < info.getReferenceCount(); ++i) {
        const SongReference reference = info.getReference(i); // a copy: it must outlive the loop
        for (const auto& [name, value] : reference.attributes())
            if (!isXmlName(name))
                return true;
    }
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        for (int j = 0; j < section->getLineCount(); ++j)
            for (const vell::VLNamedValue& attribute : section->getLine(j)->attributes())
                if (!isXmlName(attribute.name))
                    return true;
    }
    return false;
}

} // namespace

vell::VLStringArray describeSaveLosses(const Song& song, int type)
{
    vell::VLStringArray losses;
    switch (type) {
    case kSongFileSong:
        break;
    case kSongFileText:
        return describeTextLosses(song);
    case kSongFileSng:
        losses = describeSngLosses(song);
        break;
    default:
        return vell::VLStringArray{VLString(u"this form cannot be written")};
    }
    if (hasUnwritableNames(song))
        losses.add(u"attribute names that are no XML names");
    return losses;
}

VLString saveSongToText(Song& song, int type, bool withProlog)
{
    switch (type) {
    case kSongFileSong:
        return writeSongXml(song, withProlog);
    case kSongFileText:
        return writePlainText(song);
    case kSongFileSng:
        return writeSngXml(song, withProlog);
    default:
        return {};
    }
}

namespace {

// The text of a song file of form type and the text file mode it is written in.
VLString songFileText(Song& song, int type, int& mode)
{
    VLString text = saveSongToText(song, type, true);
    if (type != kSongFileSong)
        text.replace(u"\n", u"\r\n");
    // Plain lyrics that would read back as an XML file (their first line begins with "<?xml"
    // or a "song" start tag after blank lines) are written in UTF-16 with its mark, where only
    // "<?xml" at the very start counts; the writer has already put a blank before a first line
    // that begins with the declaration.
    mode = type == kSongFileSng ? vell::VLTextFile::ModeWriteUnicode : vell::VLTextFile::ModeWriteText;
    if (type == kSongFileText) {
        const std::string bytes = text.toUtf8();
        if (beginsWithXmlDeclaration(bytes.data(), bytes.size()) || beginsWithSongElement(bytes.data(), bytes.size()))
            mode = vell::VLTextFile::ModeWriteUnicode;
    }
    return text;
}

} // namespace

vl_status saveSongToFile(Song& song, const VLString& path, int type)
{
    if (!isWritableSongFileType(type))
        return VL_STATUS_NOT_SUPPORTED;
    int mode = 0;
    const VLString text = songFileText(song, type, mode);
    // The text file writes through the atomic file: a temporary file renamed into place only
    // when every byte was written, a symbolic link followed and kept, a read-only file refused.
    vell::VLTextFile file;
    vl_status status = file.open(path, mode);
    if (status != VL_STATUS_SUCCESS)
        return status;
    if (!file.write(text)) {
        status = file.status();
        file.discard();
        return status != VL_STATUS_SUCCESS ? status : VL_STATUS_OPERATION_FAILED;
    }
    return file.close();
}

vl_status saveSongToNewFile(Song& song, const std::function<VLString(int attempt)>& nameFor, int type,
                            VLString& chosenPath)
{
    if (!isWritableSongFileType(type))
        return VL_STATUS_NOT_SUPPORTED;
    int mode = 0;
    const VLString text = songFileText(song, type, mode);
    vell::VLTextFile file;
    const vl_status opened = file.openNew(nameFor(0), mode);
    if (opened != VL_STATUS_SUCCESS)
        return opened;
    file.write(text);
    return file.closeAsNew(nameFor, chosenPath);
}

vl_status songReadFailureStatus(vl_status status)
{
    switch (status) {
    case VL_STATUS_TOO_LARGE:
    case VL_STATUS_ACCESS_DENIED:
    case VL_STATUS_READ_ONLY_FILE_SYSTEM:
    case VL_STATUS_NOT_A_FILE:
        return status;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return VL_STATUS_NOT_FOUND;
    default:
        return vl_status_getFileErrorStatusForCode(static_cast<int>(status));
    }
}

vl_status readSongFileBytes(const VLString& path, std::vector<uint8_t>& bytes)
{
    const vl_status status = vell::VLFile::readAll(path, bytes, kMaxSongBytes);
    return status == VL_STATUS_SUCCESS ? status : songReadFailureStatus(status);
}

namespace {

// Parses the bytes of a song file into document. Other programs write ".sng" files that stop
// before the closing tag of their root element, and read them; a file of a foreign form whose
// only fault is that is taken as if the tag followed, and repaired says so. Anything else
// left open (a file cut inside its lyrics) and every fault of the suite's own form stays an
// error, so a damaged file is never read as less than it holds. Without declared the text may
// begin with its first element.
vl_status parseSongDocument(std::string_view bytes, bool declared, xml::XmlFile& document, bool& repaired)
{
    repaired = false;
    const vl_status status = document.loadFromBytes(bytes, declared, kMaxSongBytes);
    if (status != VL_STATUS_PARSE_ERROR)
        return status;
    xml::XmlFile closed;
    closed.setParseOptions(xml::XmlFile::CloseOpenElementsAtEnd);
    if (closed.loadFromBytes(bytes, declared, kMaxSongBytes) != VL_STATUS_SUCCESS || !closed.wasRepaired())
        return status;
    const xml::XmlNode* root = firstChildElement(closed);
    if (!root || !root->name().equalsNoCase(u"song") || songElementFileType(*root) == kSongFileSong)
        return status;
    // Only the root may have been open: the text with its closing tag added must be whole.
    std::u16string text;
    if (xml::decodeXmlBytes(bytes, text) != VL_STATUS_SUCCESS)
        return status;
    text += u"</";
    text += root->name().utf16();
    text += u">";
    if (document.loadFromString(VLString(std::move(text)), declared, kMaxSongBytes + 64) != VL_STATUS_SUCCESS) {
        document.clear();
        return status;
    }
    repaired = true;
    return VL_STATUS_SUCCESS;
}

} // namespace

vl_status loadSongFromFile(Song& song, const VLString& path)
{
    song.clear();
    std::vector<uint8_t> bytes;
    vl_status status = readSongFileBytes(path, bytes);
    size_t start = 0;
    const bool declared = status == VL_STATUS_SUCCESS && beginsWithXmlDeclaration(bytes.data(), bytes.size(), &start);
    if (status != VL_STATUS_SUCCESS) {
        // keep the status
    } else if (declared || beginsWithSongElement(bytes.data(), bytes.size())) {
        // A song element without the declaration before it (OpenSong writes such files) is
        // the same XML: read as lyrics it would be a song titled by its first tag.
        xml::XmlFile document;
        bool repaired = false;
        status = parseSongDocument(
            std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start), declared,
            document, repaired);
        std::vector<uint8_t>().swap(bytes); // the parsed document holds the text now
        if (status == VL_STATUS_SUCCESS)
            status = loadSongFromXmlDocument(song, document);
        song.loadRepaired(repaired);
    } else if (isBinaryContent(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        status = VL_STATUS_PARSE_ERROR; // a picture or a document read as lyrics would be garbage
    } else {
        std::vector<uint8_t>().swap(bytes);
        status = readPlainTextFile(song, path);
    }
    if (status != VL_STATUS_SUCCESS)
        song.clear(); // a file that fails to load leaves no part of a song behind
    song.filename(path);
    return status;
}

vl_status loadSongFromText(Song& song, const VLString& text)
{
    song.clear();
    if (static_cast<size_t>(text.length()) > kMaxSongBytes)
        return VL_STATUS_TOO_LARGE;
    if (text.startsWith(u"<?xml"))
        return loadSongFromXmlString(song, text);
    return readPlainTextString(song, text);
}

vl_status loadSongFromXmlFile(Song& song, const VLString& path)
{
    std::vector<uint8_t> bytes;
    vl_status status = readSongFileBytes(path, bytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    xml::XmlFile document;
    bool repaired = false;
    status = parseSongDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true,
                               document, repaired);
    std::vector<uint8_t>().swap(bytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    song.loadRepaired(repaired);
    return loadSongFromXmlDocument(song, document);
}

vl_status loadSongFromXmlDocument(Song& song, xml::XmlFile& document)
{
    // The first "song" or "set" element is the song; the walk ends there.
    xml::XmlNode* found = nullptr;
    forEachChildElement(document, [&found](xml::XmlNode& element) {
        if (!found && (element.name().equalsNoCase(u"song") || element.name().equalsNoCase(u"set")))
            found = &element;
    });
    if (!found)
        return VL_STATUS_SUCCESS;
    return found->name().equalsNoCase(u"song") ? loadSongFromXmlNode(song, found) : loadSongFromXmlSet(song, found);
}

vl_status loadSongFromXmlString(Song& song, const VLString& text)
{
    // Song text arrives from other programs and machines: the parser's nesting limit and the
    // size limit for network text bound what it may cost.
    xml::XmlFile document;
    const vl_status status = document.loadFromString(text, true, kMaxSongBytes);
    if (status != VL_STATUS_SUCCESS)
        return status;
    return loadSongFromXmlDocument(song, document);
}

vl_status loadSongFromXmlSet(Song& song, xml::XmlNode* set)
{
    if (!set)
        return VL_STATUS_BAD_REPLY;
    xml::XmlNode* element = set->findNode(u"song");
    return element ? loadSongFromXmlNode(song, element) : VL_STATUS_SUCCESS;
}

vl_status loadSongFromXmlNode(Song& song, xml::XmlNode* element)
{
    if (!element)
        return VL_STATUS_BAD_REPLY;
    if (isOpenLyricsSong(*element))
        return VL_STATUS_NOT_SUPPORTED;
    const int type = songElementFileType(*element);
    song.loadedFileType(type);
    if (type == kSongFileTunewise) {
        readTunewiseSong(song, *element);
        song.generateSectionIDs();
        return VL_STATUS_SUCCESS;
    }
    OpenSongLabels labels;
    VLString presentation;
    forEachChildElement(*element, [&song, type, &labels, &presentation](xml::XmlNode& child) {
        const VLString name = child.name().toLower();
        if (name == u"uuid") {
            song.uuid(songIdFromText(child.toString()));
        } else if (name == u"updated") {
            vell::VLLocalTime updated = song.updated();
            if (parseSongTime(child.toString(), updated))
                song.updated(updated);
        } else if (name == u"info" || name == u"attributes") {
            readSongXmlInfo(song.info(), child);
        } else if (name == u"block") {
            readSongXmlBlock(song, child);
        } else if (name == u"verses") {
            readSngVerses(song, child);
        } else if (name == u"lyrics") {
            readOpenSongLyrics(song, child.toString(), &labels);
        } else if (type == kSongFileOpenSong && name == u"presentation") {
            presentation = child.toString();
        } else if (type == kSongFileOpenSong) {
            readOpenSongInfoElement(song.info(), child);
        }
    });
    song.generateSectionIDs();
    if (type == kSongFileOpenSong)
        applyOpenSongPresentation(song, presentation, labels);
    return VL_STATUS_SUCCESS;
}

} // namespace cantica
