// The file methods of the model classes (Song's loaders and savers, the element readers and
// writers of songs, information, references, sections and lines). They keep the suite's names
// and only forward to the song file code, so the model's own sources include none of it.
#include <Cantica/song.h>

#include <Cantica/cantica.h>

#include <Cantica/opensong.h>
#include <Cantica/songfile.h>
#include <Cantica/songsng.h>
#include <Cantica/songtext.h>
#include <Cantica/songxml.h>
#include <Cantica/tunewise.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlnode.h>

using vell::VLString;

namespace cantica {

VLString Song::getFileExtension(int type)
{
    return songFileExtension(type);
}

// The name in the string tables; the English name where they have none, so that a missing
// string table never leaves a file type without a name in a list.
VLString Song::getFileTypeName(int type)
{
    return theBaseApp.loadString("SongFileType", songFileTypeKey(type), songFileTypeName(type));
}

VLString Song::getFileXmlNamespace(int type)
{
    return songFileXmlNamespace(type);
}

bool Song::isXmlFiletype(int type)
{
    return isXmlSongFileType(type);
}

VLString Song::saveToText(int type, XmlProlog prolog)
{
    return saveSongToText(*this, type, prolog == XmlProlog::write);
}

vl_status Song::saveToFile(const VLString& path, int type)
{
    return saveSongToFile(*this, path, type);
}

vl_status Song::loadFromFile(const VLString& path)
{
    return loadSongFromFile(*this, path);
}

vl_status Song::loadFromText(const VLString& text)
{
    return loadSongFromText(*this, text);
}

vl_status Song::loadFromXmlFile(const VLString& path)
{
    return loadSongFromXmlFile(*this, path);
}

vl_status Song::loadFromXmlFile(xml::XmlFile& file)
{
    return loadSongFromXmlDocument(*this, file);
}

vl_status Song::loadFromXmlString(const VLString& text)
{
    return loadSongFromXmlString(*this, text);
}

vl_status Song::loadFromXmlSet(xml::XmlNode* set)
{
    return loadSongFromXmlSet(*this, set);
}

vl_status Song::loadFromXmlNode(xml::XmlNode* song)
{
    return loadSongFromXmlNode(*this, song);
}

vl_status Song::loadFromTextFile(const VLString& path)
{
    return readPlainTextFile(*this, path);
}

vl_status Song::loadFromTextString(const VLString& text)
{
    return readPlainTextString(*this, text);
}

void Song::processInfoNode(xml::XmlNode* info)
{
    if (info)
        readSongXmlInfo(m_info, *info);
}

void Song::processBlockNode(xml::XmlNode* block)
{
    if (block)
        readSongXmlBlock(*this, *block);
}

void Song::processLineNode(xml::XmlNode* line, SongSection* section)
{
    if (line && section)
        readSongXmlLine(*line, *section);
}

void Song::processVersesNode(xml::XmlNode* verses)
{
    if (verses)
        readSngVerses(*this, *verses);
}

void Song::processVerseNode(xml::XmlNode* verse)
{
    if (verse)
        readSngVerse(*this, *verse);
}

void Song::processLyricsNode(xml::XmlNode* lyrics)
{
    if (lyrics)
        readOpenSongLyrics(*this, lyrics->toString());
}

void Song::processTunewiseNode(xml::XmlNode* song)
{
    if (song)
        readTunewiseSong(*this, *song);
}

void Song::processTunewiseData(const VLString& text)
{
    readTunewiseData(*this, text);
}

VLString SongInfo::writeToText(int type) const
{
    // Plain text and the read-only forms have no information element.
    switch (type) {
    case kSongFileSong:
        return writeSongXmlInfo(*this);
    case kSongFileSng:
        return writeSngAttributes(*this);
    default:
        return {};
    }
}

VLString SongReference::writeToText() const
{
    return writeReferenceElement(*this);
}

VLString SongSection::writeToText(int type) const
{
    switch (type) {
    case kSongFileSong:
        return writeSongXmlBlock(*this);
    case kSongFileText:
        return writePlainTextSection(*this);
    case kSongFileSng:
        return writeSngVerse(*this);
    default:
        return {};
    }
}

VLString SongLine::writeToText(int type) const
{
    switch (type) {
    case kSongFileSong:
        return writeSongXmlLine(*this);
    case kSongFileText:
        return m_text + u'\n';
    case kSongFileSng:
        return writeSngLine(*this);
    default:
        return {};
    }
}

} // namespace cantica
