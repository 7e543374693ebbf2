// The ".sng" form: writing it, and reading its "verses" element.
#include <Cantica/songsng.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfiletype.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlnode.h>

using vell::VLString;

namespace cantica {

// Writes a song as ".sng" XML and reads its verses back into sections. The writer nests song,
// verse and line functions, and the line writer keeps plain text only, one line of text per song
// line. The reader splits a verse's text at those line ends, so some details do not survive the
// trip, and describeSngLosses lists them beforehand. Writing can change the song passed in: one
// without a UUID is given one, which it keeps.
VLString writeSngXml(Song& song, bool withProlog)
{
    if (!song.hasUUID())
        song.generateUUID();
    VLString out;
    if (withProlog)
        out += VLString(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>\n");
    out += VLString(u"<song xmlns=\"");
    out += songFileXmlNamespace(kSongFileSng);
    out += VLString(u"\">\n<uuid>");
    out += encodeXml(song.uuid());
    out += VLString(u"</uuid><updated>");
    out += formatSongTime(song.updated());
    out += VLString(u"</updated>");
    out += writeSngAttributes(song.info());
    out += VLString(u"<verses>\n");
    for (int i = 0; i < song.getSectionCount(); ++i)
        out += writeSngVerse(*song.getSection(i));
    out += VLString(u"</verses>\n</song>\n");
    return out;
}

VLString writeSngAttributes(const SongInfo& info)
{
    return writeInfoElement(info, u"attributes", false);
}

VLString writeSngVerse(const SongSection& section)
{
    return writeSectionElement(section, u"verse", &writeSngLine);
}

VLString writeSngLine(const SongLine& line)
{
    // The line end is the only separator: a line holding "a", a break and "b" is read back as two
    // lines, and an empty line disappears.
    return encodeXml(line.text()) + u'\n';
}

int sngSectionTypeFromId(const VLString& id)
{
    // Only the beginning counts, so "chorus2" is a chorus, while "prechorus1" matches none of the
    // tests and becomes a verse.
    if (id.startsWith(u"chorus", false))
        return kSectionChorus;
    if (id.startsWith(u"bridge", false))
        return kSectionBridge;
    if (id.startsWith(u"coda", false))
        return kSectionEnding;
    return kSectionVerse;
}

vell::VLStringArray describeSngLosses(const Song& song)
{
    const LineSurvey lines = surveyLines(song);
    // Stays empty when nothing would be lost, so callers can test its size.
    vell::VLStringArray losses;
    if (lines.chords)
        losses.add(u"chords");
    if (lines.lineProperties)
        losses.add(u"line properties");
    if (lines.emptyLines)
        losses.add(u"empty lines");
    if (lines.lineBreaks)
        losses.add(u"line breaks inside lines");
    if (song.info().getIndexCount() > 0)
        losses.add(u"index entries");
    if (song.info().getCategoryCount() > 0)
        losses.add(u"categories");
    return losses;
}

void readSngVerses(Song& song, const xml::XmlNode& verses)
{
    forEachChildElement(verses, [&song](const xml::XmlNode& element) {
        if (element.name().equalsNoCase(u"verse"))
            readSngVerse(song, element);
    });
}

void readSngVerse(Song& song, const xml::XmlNode& verse)
{
    // Other programs name a verse's kind in its id only; the suite's own files also carry the
    // type by name, which holds every section type, so it wins when it is one.
    int type = kSectionVerse;
    if (const xml::XmlAttr* id = verse.findAttr(u"id"))
        type = sngSectionTypeFromId(id->value());
    if (const xml::XmlAttr* typeName = verse.findAttr(u"type")) {
        const int named = sectionTypeFromName(typeName->value());
        // Mapping the name to a type and back shows whether it was really known. If the text
        // differs, the type found from the id stays.
        if (sectionTypeName(named).equalsNoCase(typeName->value().trimmed()))
            type = named;
    }
    auto section = std::make_unique<SongSection>(type);
    readSectionAttributes(verse, *section, false);

    for (const VLString& lineText : splitNonEmptyLines(directText(verse))) {
        auto line = std::make_unique<SongLine>();
        line->setText(lineText);
        section->addLine(std::move(line));
    }
    // Only the pointer moves, not the section itself, so the owner pointers that addLine set in
    // the lines remain right.
    song.addSection(std::move(section));
}

} // namespace cantica
