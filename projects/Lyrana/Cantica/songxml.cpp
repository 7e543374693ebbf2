// The ".song" form: its writers (song, information, block, line) and the element readers for
// information, blocks and lines.
#include <Cantica/songxml.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfile.h>
#include <Cantica/songfiletype.h>

#include "internal/songfilehelpers.h"

#include <Markloom/xmlnode.h>

using vell::VLString;

namespace cantica {

VLString writeSongXml(Song& song, bool withProlog)
{
    if (!song.hasUUID())
        song.generateUUID();
    VLString out;
    if (withProlog)
        out += VLString(u"<?xml version=\"1.0\"?>\n");
    out += VLString(u"<song xmlns=\"");
    out += songFileXmlNamespace(kSongFileSong);
    out += VLString(u"\">\n<uuid>");
    out += encodeXml(song.uuid());
    out += VLString(u"</uuid>");
    // A song that came without a time of its last change is written without one, as it came.
    if (!song.updated().isNull()) {
        out += VLString(u"<updated>");
        out += formatSongTime(song.updated());
        out += VLString(u"</updated>");
    }
    out += writeSongXmlInfo(song.info());
    for (int i = 0; i < song.getSectionCount(); ++i)
        out += writeSongXmlBlock(*song.getSection(i));
    out += VLString(u"</song>\n");
    return out;
}

VLString writeSongXmlInfo(const SongInfo& info)
{
    return writeInfoElement(info, u"info", true);
}

VLString writeSongXmlBlock(const SongSection& section)
{
    return writeSectionElement(section, u"block", &writeSongXmlLine);
}

VLString writeSongXmlLine(const SongLine& line)
{
    VLString out(u"<line");
    if (line.singers() != 0)
        out += xmlAttribute(u"singers", singerTypeName(line.singers()));
    if (line.indent() != 0)
        out += xmlAttribute(u"indent", VLString::number(line.indent()));
    if (line.repeat() != 0)
        out += xmlAttribute(u"repeat", VLString::number(line.repeat()));
    for (const vell::VLNamedValue& attribute : line.attributes()) {
        const VLString& name = attribute.name;
        if (name == u"singers" || name == u"indent" || name == u"repeat" || !isXmlName(name))
            continue;
        out += xmlAttribute(name, attribute.value.toString());
    }
    out += u'>';

    // Chords stand between the text pieces at their offsets. A chord past the end of the text
    // stands after it with its offset written out: the lyric text stays as it is (no blanks
    // added), and the reader places the chord where it was.
    const VLString text = line.text();
    const int length = text.length();
    int position = 0;
    for (int i = 0; i < line.getChordCount(); ++i) {
        const SongChord& chord = *line.getChord(i);
        const int offset = chord.offset();
        if (offset > position && position < length) {
            const int end = offset < length ? offset : length;
            out += encodeXml(text.mid(position, end - position));
            position = end;
        }
        out += VLString(u"<chord");
        if (offset > length)
            out += xmlAttribute(u"offset", VLString::number(offset));
        out += u'>';
        out += encodeXml(chord.storedText());
        out += VLString(u"</chord>");
    }
    if (position < length)
        out += encodeXml(text.mid(position));
    out += VLString(u"</line>\n");
    return out;
}

void readSongXmlInfo(SongInfo& info, const xml::XmlNode& element)
{
    forEachChildElement(element, [&info](const xml::XmlNode& child) {
        const VLString name = child.name().toLower();
        const VLString text = child.toString();
        if (name == u"index") {
            if (!text.isEmpty())
                info.addIndex(text);
        } else if (name == u"category" || name == u"theme") {
            if (!text.isEmpty())
                info.addCategory(text);
        } else if (name == u"reference") {
            SongReference reference(u"other", text);
            auto attributes = child.attributes();
            while (attributes.hasNext()) {
                const xml::XmlAttr* attribute = attributes.next();
                reference.setAttribute(attribute->name().equalsNoCase(u"type") ? VLString(u"type") : attribute->name(),
                                       attribute->value());
            }
            info.addReference(reference);
        } else {
            info.setAttribute(child.name(), text);
        }
    });
}

void readSongXmlBlock(Song& song, const xml::XmlNode& element)
{
    auto section = std::make_unique<SongSection>(kSectionVerse);
    readSectionAttributes(element, *section, true);
    forEachChildElement(element, [&section](const xml::XmlNode& child) {
        if (child.name().equalsNoCase(u"line"))
            readSongXmlLine(child, *section);
    });
    song.addSection(std::move(section));
}

namespace {

// No line of a song that can be read is longer than a song file.
constexpr int kMaxChordOffset = static_cast<int>(kMaxSongBytes);

// Where a chord element stands: after the text gathered so far, or at its "offset" attribute
// when that lies further on (a chord past the end of the text). Other values are ignored.
int chordOffset(const xml::XmlNode& chord, int gathered)
{
    const xml::XmlAttr* offset = chord.findAttr(u"offset");
    if (!offset)
        return gathered;
    bool ok = false;
    const int value = offset->value().trimmed().toInt(&ok);
    return ok && value > gathered && value <= kMaxChordOffset ? value : gathered;
}

} // namespace

void readSongXmlLine(const xml::XmlNode& element, SongSection& section)
{
    auto line = std::make_unique<SongLine>();
    SongLine& target = *line;
    section.addLine(std::move(line));

    auto attributes = element.attributes();
    while (attributes.hasNext()) {
        const xml::XmlAttr* attribute = attributes.next();
        const VLString name = attribute->name().toLower();
        if (name == u"indent")
            target.indent(attribute->value().toInt());
        else if (name == u"singers")
            target.singers(singerTypeFromName(attribute->value()));
        else if (name == u"repeat")
            target.repeat(attribute->value().toInt());
        else
            target.setAttribute(attribute->name(), attribute->value());
    }

    VLString text;
    auto children = element.elements();
    while (children.hasNext()) {
        xml::XmlObject* object = children.next();
        if (object->type() == xml::XmlObject::Text) {
            text.append(static_cast<xml::XmlString*>(object)->utf16());
        } else if (object->type() == xml::XmlObject::Element) {
            const auto* chord = static_cast<xml::XmlNode*>(object);
            if (chord->name().equalsNoCase(u"chord"))
                target.addChord(std::make_unique<SongChord>(chord->toString(), chordOffset(*chord, text.length())));
        }
    }
    target.setText(text);
}

} // namespace cantica
