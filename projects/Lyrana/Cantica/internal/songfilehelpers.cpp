// Shared pieces of the song file readers and writers.
#include "songfilehelpers.h"

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songinfo.h>
#include <Cantica/songreference.h>
#include <Cantica/songsection.h>

#include <Markloom/xmlencoding.h>
#include <Markloom/xmlstring.h>
#include <vellrt/vltokenizer.h>

using vell::VLString;

namespace cantica {

// Builds the XML text of a song's information, sections and references, reads section attributes
// back, and cuts plain text into lines, chords and times. The element writers append to one
// growing string. Values pass through encodeXml or xmlAttribute on the way, while tag and
// attribute names go out as they are, which is why names held in a song's data are tested with
// isXmlName first. The functions keep nothing between calls; results are returned or put into the
// caller's object.
VLString directText(const xml::XmlNode& node)
{
    VLString text;
    auto children = node.elements();
    while (children.hasNext()) {
        xml::XmlObject* object = children.next();
        if (object->type() == xml::XmlObject::Text)
            text.append(static_cast<xml::XmlString*>(object)->utf16());
    }
    return text;
}

VLString encodeXml(const VLString& text)
{
    return xml::XmlString::encode(text);
}

VLString songIdFromText(const VLString& text)
{
    std::u16string id = text.trimmed().utf16();
    for (char16_t& c : id) {
        // Asking the XML library which characters it replaces keeps ids in step with what its
        // writers put out. The string_view makes this a comparison of characters, not of pointers.
        // Each character is replaced singly, so a "\r\n" inside an id becomes two U+FFFD.
        const char16_t* written = xml::xmlEscapeFor(c, xml::XmlEscape::Text);
        if (c == u'\n' || c == u'\r' || (written && written == std::u16string_view(u"\uFFFD")))
            c = 0xFFFD;
    }
    return VLString(std::move(id));
}

VLString xmlAttribute(const VLString& name, const VLString& value)
{
    // The leading blank lets callers append attributes one after another directly behind the tag
    // name.
    VLString out(u' ');
    out += name;
    out += VLString(u"=\"");
    out += xml::XmlString::encodeAttribute(value);
    out += u'"';
    return out;
}

namespace {

bool isNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0xC0;
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}

} // namespace

bool isXmlName(const VLString& name)
{
    // The first character has the stricter rule: "v2" passes and "2nd" does not. The test for an
    // empty name must come before name[0] is read.
    if (name.isEmpty() || !isNameStart(name[0]))
        return false;
    for (int i = 1; i < name.length(); ++i)
        if (!isNameChar(name[i]))
            return false;
    return true;
}

vell::VLStringArray splitNonEmptyLines(const VLString& text)
{
    return vell::VLTokenizer::split(text, u"\r\n");
}

// Cuts at each line break, with start marking where the current line began. "a\r\n\rb" gives "a",
// "" and "b": the pair at 1 is skipped as one break, and the lone "\r" at 3 then ends an empty
// line.
vell::VLStringArray splitAllLines(const VLString& text)
{
    vell::VLStringArray lines;
    const std::u16string& units = text.utf16();
    size_t start = 0;
    size_t i = 0;
    while (i < units.size()) {
        const char16_t c = units[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.add(VLString(units.substr(start, i - start)));
        i += (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    // After a final line break start equals the size, so nothing is added; an empty text likewise
    // gives no lines.
    if (start < units.size())
        lines.add(VLString(units.substr(start)));
    return lines;
}

// Treats chars as a set, so their order does not matter, and gives back the text itself when
// nothing was cut.
VLString trimRight(const VLString& text, const VLString& chars)
{
    int end = text.length();
    while (end > 0 && chars.find(text[end - 1]) >= 0)
        --end;
    return end == text.length() ? text : text.left(end);
}

// Columns are indexes into text, a tab counting as one: "  Am  G7" gives "Am" at 2 and "G7" at 6.
void readChordRuns(const VLString& text, std::vector<SongChord>& pending)
{
    pending.clear();
    const int length = text.length();
    int i = 0;
    while (i < length) {
        while (i < length && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        const int start = i;
        while (i < length && text[i] != u' ' && text[i] != u'\t')
            ++i;
        // Trailing blanks leave start at the end of the text with an empty run, which must not
        // become a chord.
        if (i > start)
            pending.emplace_back(text.mid(start, i - start), start);
    }
}

LineSurvey surveyLines(const Song& song)
{
    LineSurvey survey;
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        for (int j = 0; j < section->getLineCount(); ++j) {
            const SongLine* line = section->getLine(j);
            const VLString text = line->text();
            survey.chords = survey.chords || line->hasChords();
            // A line's repeat of 1 counts as a property here, while sectionAttributesText leaves
            // out a section's repeat of 1.
            survey.lineProperties = survey.lineProperties || line->singers() != 0 || line->indent() != 0
                                    || line->repeat() != 0 || !line->attributes().isEmpty();
            // A line without text sets both this flag and blankLines; a line of two blanks sets
            // blankLines only.
            survey.emptyLines = survey.emptyLines || text.isEmpty();
            survey.blankLines = survey.blankLines || text.trimmed().isEmpty();
            survey.lineBreaks = survey.lineBreaks || text.find(u'\n') >= 0 || text.find(u'\r') >= 0;
        }
    }
    return survey;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when 400 divides them: 2000 is one, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

VLString formatSongTime(const vell::VLLocalTime& time)
{
    // Zero padding gives each field the fixed place parseSongTime cuts it from: 5 March 2024,
    // 07:08:09 becomes "20240305070809".
    return VLString::format("%04d%02d%02d%02d%02d%02d", time.year(), time.month(), time.day(),
                            time.hour(), time.minute(), time.second());
}

bool parseSongTime(const VLString& text, vell::VLLocalTime& time)
{
    const VLString digits = text.trimmed();
    if (digits.length() != 14)
        return false;
    // With nothing but digits let through no field can be negative, so hour, minute and second
    // need only an upper bound below.
    for (int i = 0; i < digits.length(); ++i)
        if (digits[i] < u'0' || digits[i] > u'9')
            return false;
    const auto field = [&digits](int position, int count) { return digits.mid(position, count).toInt(); };
    const int month = field(4, 2);
    const int day = field(6, 2);
    const int hour = field(8, 2);
    const int minute = field(10, 2);
    const int second = field(12, 2);
    // The month is tested before daysInMonth is called, since it serves as a table index there. A
    // second of 60 passes, as in a leap second.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(field(0, 4), month) || hour > 23 || minute > 59 || second > 60)
        return false;
    time = vell::VLLocalTime(field(0, 4), month, day, hour, minute, second);
    return true;
}

VLString sectionAttributesText(const SongSection& section)
{
    VLString out = xmlAttribute(u"id", section.id());
    if (section.singers() != 0)
        out += xmlAttribute(u"singers", singerTypeName(section.singers()));
    if (section.repeat() > 1)
        out += xmlAttribute(u"repeat", VLString::number(section.repeat()));
    if (section.indent() != 0)
        out += xmlAttribute(u"indent", VLString::number(section.indent()));
    if (section.target() != 0)
        out += xmlAttribute(u"target", targetName(section.target(), u","));
    // Any value other than 0 and 1 is written as "large", which readSectionAttributes turns into
    // 2.
    if (section.spaceBefore() != 0)
        out += xmlAttribute(u"spacebefore", section.spaceBefore() == 1 ? u"small" : u"large");
    if (section.keepWithPrevious())
        out += VLString(u" keepwithprevious=\"1\"");
    return out;
}

// Sets only what the element names; anything absent keeps the value section already has. The
// writer leaves out defaults, so pass a new section to get back what was written.
void readSectionAttributes(const xml::XmlNode& element, SongSection& section, bool readType)
{
    auto attributes = element.attributes();
    while (attributes.hasNext()) {
        const xml::XmlAttr* attribute = attributes.next();
        const VLString name = attribute->name().toLower();
        const VLString& value = attribute->value();
        if (name == u"type") {
            if (readType)
                section.setType(sectionTypeFromName(value));
        } else if (name == u"singers") {
            section.setSingers(singerTypeFromName(value));
        } else if (name == u"target") {
            section.target(targetFromName(value));
        } else if (name == u"repeat") {
            section.repeat(value.toInt());
        } else if (name == u"indent") {
            section.indent(value.toInt());
        } else if (name == u"spacebefore") {
            // An unknown word counts as no space and replaces an earlier value with 0.
            section.spaceBefore(value.equalsNoCase(u"small") ? 1 : value.equalsNoCase(u"large") ? 2 : 0);
        } else if (name == u"keepwithprevious" || name == u"continue") {
            // Both names set the same flag, so when an element has both, the later one decides.
            section.keepWithPrevious(value.toInt() != 0);
        }
    }
}

namespace {

// One "<name>value</name>" line of the information element.
void appendInfoLine(VLString& out, const VLString& name, const VLString& value)
{
    out += u'\t';
    out += u'<';
    out += name;
    out += u'>';
    out += encodeXml(value);
    out += VLString(u"</");
    out += name;
    out += VLString(u">\n");
}

} // namespace

VLString writeInfoElement(const SongInfo& info, const VLString& tag, bool withEntries)
{
    VLString out(u"\n<");
    out += tag;
    out += VLString(u">\n");
    // The attribute's name becomes the element's tag and is not escaped, so it has to be a valid
    // name.
    for (const auto& [name, value] : info.attributes())
        if (isXmlName(name))
            appendInfoLine(out, name, value);
    if (withEntries) {
        for (int i = 0; i < info.getIndexCount(); ++i)
            appendInfoLine(out, u"index", info.getIndex(i));
        for (int i = 0; i < info.getCategoryCount(); ++i)
            appendInfoLine(out, u"category", info.getCategory(i));
    }
    for (int i = 0; i < info.getReferenceCount(); ++i) {
        out += u'\t';
        out += writeReferenceElement(info.getReference(i));
        out += u'\n';
    }
    out += VLString(u"</");
    out += tag;
    out += VLString(u">\n");
    return out;
}

// The result of writeLine goes in unchanged, so that function must escape the line's text and add
// its own line feeds. Being a plain function pointer, it can carry no state.
VLString writeSectionElement(const SongSection& section, const VLString& tag,
                             VLString (*writeLine)(const SongLine& line))
{
    VLString out(u"\n<");
    out += tag;
    out += xmlAttribute(u"type", sectionTypeName(section.type()));
    out += sectionAttributesText(section);
    out += VLString(u">\n");
    for (int i = 0; i < section.getLineCount(); ++i)
        out += writeLine(*section.getLine(i));
    out += VLString(u"</");
    out += tag;
    out += VLString(u">\n");
    return out;
}

VLString writeReferenceElement(const SongReference& reference)
{
    VLString out(u"<reference");
    // A name that is no XML name drops its attribute only; the reference and its value are still
    // written.
    for (const auto& [name, value] : reference.attributes())
        if (isXmlName(name))
            out += xmlAttribute(name, value);
    out += u'>';
    out += encodeXml(reference.value());
    out += VLString(u"</reference>");
    return out;
}

} // namespace cantica
