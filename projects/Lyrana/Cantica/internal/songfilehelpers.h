// Small pieces shared by the song file readers and writers: XML text encoding, line splitting,
// chord lines of the foreign formats, the update-time form and the section attributes that the
// ".song" block and the ".sng" verse elements share.
#ifndef CANTICA_INTERNAL_SONGFILEHELPERS_H
#define CANTICA_INTERNAL_SONGFILEHELPERS_H

#include <Cantica/songchord.h>

#include <Markloom/xmlnode.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vltime.h>

#include <vector>

namespace cantica {

class Song;
class SongInfo;
class SongLine;
class SongReference;
class SongSection;

// Calls visit(xml::XmlNode&) for every child element of node in document order; text between
// the elements is passed over.
template <class Visit>
void forEachChildElement(const xml::XmlNode& node, Visit visit)
{
    auto children = node.elements();
    while (children.hasNext()) {
        xml::XmlObject* object = children.next();
        if (object->type() == xml::XmlObject::Element)
            visit(*static_cast<xml::XmlNode*>(object));
    }
}

// The first child element of node, or null.
inline const xml::XmlNode* firstChildElement(const xml::XmlNode& node)
{
    const xml::XmlNode* found = nullptr;
    forEachChildElement(node, [&found](xml::XmlNode& element) {
        if (!found)
            found = &element;
    });
    return found;
}

// The text children of node joined, child elements left out.
vell::VLString directText(const xml::XmlNode& node);

// The text escaped for XML character data by the XML library's one rule for every writer
// ("&", "<", ">", the double quote; control characters XML forbids become U+FFFD).
vell::VLString encodeXml(const vell::VLString& text);
// A song's id as a file's element holds it, in the form the song database keeps: blanks and
// line breaks around it dropped (layout of the file); each character the writers cannot keep
// (encodeXml makes U+FFFD of it) and each line break inside (the index names a section by
// the id, one line) made U+FFFD. So an id reads the same from the file it came in and from
// the copy the database wrote, and a second import finds the first.
vell::VLString songIdFromText(const vell::VLString& text);
// " name="value"" with the value escaped for an attribute (tab, line feed and carriage return
// as character references too, so they read back as they were).
vell::VLString xmlAttribute(const vell::VLString& name, const vell::VLString& value);
// True when name can stand as an element or attribute name. Names that came from a parsed
// file always can; a name set in code that cannot is left out when writing, because one bad
// name would make the whole file unreadable.
bool isXmlName(const vell::VLString& name);

// The information element of the XML forms: a line feed, "<tag>", a line feed, one line per
// attribute, then (withEntries) the index entries and categories, then the references, then
// "</tag>" and a line feed. Attributes whose names are no XML names are left out.
vell::VLString writeInfoElement(const SongInfo& info, const vell::VLString& tag, bool withEntries);
// A section element of the XML forms (".song" "block", ".sng" "verse"): a line feed, "<tag"
// with the section's type and attributes, ">" and a line feed, each line as writeLine gives
// it, then "</tag>" and a line feed.
vell::VLString writeSectionElement(const SongSection& section, const vell::VLString& tag,
                                   vell::VLString (*writeLine)(const SongLine& line));
// The "reference" element of the XML forms.
vell::VLString writeReferenceElement(const SongReference& reference);

// The lines of a text split at CR and LF with no empty pieces (a run of line breaks is one),
// as the foreign formats and the ".sng" verses are read.
vell::VLStringArray splitNonEmptyLines(const vell::VLString& text);
// The lines of a text with empty lines kept: "\r\n", a lone "\r" and a lone "\n" each end one
// line. A text that ends with a line break has no empty last line.
vell::VLStringArray splitAllLines(const vell::VLString& text);
// The text without trailing characters from chars.
vell::VLString trimRight(const vell::VLString& text, const vell::VLString& chars);

// Reads a chord line of the foreign formats into pending (emptied first): each run of
// characters other than blank and tab becomes a chord at the column where the run starts.
// Runs that name no chord ("N.C.", "H7", "(x2)") become unparsed chords, which the lines keep
// as written.
void readChordRuns(const vell::VLString& text, std::vector<SongChord>& pending);

// What the lines of a song hold that some written forms cannot keep.
struct LineSurvey {
    bool chords = false;         // a chord or an unparsed chord text
    bool lineProperties = false; // singers, indent, repeat or further attributes
    bool emptyLines = false;     // a line with no text at all
    bool blankLines = false;     // a line of nothing but blanks and tabs (or empty)
    bool lineBreaks = false;     // a line break inside a line's text
};
LineSurvey surveyLines(const Song& song);

// The number of days of a month (1..12) in a year of the Gregorian calendar.
int daysInMonth(int year, int month);

// The update time as the song files write it: "%Y%m%d%H%M%S".
vell::VLString formatSongTime(const vell::VLLocalTime& time);
// Reads "YYYYMMDDhhmmss" (blanks around it allowed); false, time untouched, for anything else,
// a day the month does not have (31 February) included.
bool parseSongTime(const vell::VLString& text, vell::VLLocalTime& time);

// The attributes of a ".song" block or ".sng" verse opening tag after its type: id, singers,
// repeat, indent, target, spacebefore, keepwithprevious, each only when it differs from a new
// section.
vell::VLString sectionAttributesText(const SongSection& section);
// Reads the section attributes of a block or verse element: type (when readType), singers,
// target, repeat, indent, spacebefore, keepwithprevious and continue; others are ignored.
void readSectionAttributes(const xml::XmlNode& element, SongSection& section, bool readType);

} // namespace cantica

#endif
