// The ".song" form: its writers (song, information, reference, section, line) and the element
// readers for information, blocks and lines.
#include <Cantica/songxml.h>

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfile.h>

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
    out += Song::getFileXmlNamespace(kSongFileSong);
    out += VLString(u"\">\n<uuid>");
    out += encodeXml(song.uuid());
    out += VLString(u"</uuid><updated>");
    out += formatSongTime(song.updated());
    out += VLString(u"</updated>");
    out += song.info().writeToText(kSongFileSong);
    for (int i = 0; i < song.getSectionCount(); ++i)
        out += song.getSection(i)->writeToText(kSongFileSong);
    out += VLString(u"</song>\n");
    return out;
}

} // namespace cantica

using namespace cantica;

namespace {

// One "<name>value</name>" line of the information element.
void appendInfoElement(VLString& out, const VLString& name, const VLString& value)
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

VLString SongInfo::writeToText(int type) const
{
    // Plain text and the read-only forms have no information element.
    if (type != kSongFileSong && type != kSongFileSng)
        return {};
    const bool sng = type == kSongFileSng;
    VLString out(sng ? u"\n<attributes>\n" : u"\n<info>\n");
    for (const auto& [name, value] : m_attributes)
        if (isXmlName(name))
            appendInfoElement(out, name, value);
    if (!sng) {
        for (const VLString& entry : m_indexEntries)
            appendInfoElement(out, u"index", entry);
        for (const VLString& category : m_categories)
            appendInfoElement(out, u"category", category);
    }
    for (const SongReference& reference : m_references) {
        out += u'\t';
        out += reference.writeToText();
        out += u'\n';
    }
    out += VLString(sng ? u"</attributes>\n" : u"</info>\n");
    return out;
}

VLString SongReference::writeToText() const
{
    VLString out(u"<reference");
    for (const auto& [name, value] : m_attributes)
        if (isXmlName(name))
            out += xmlAttribute(name, value);
    out += u'>';
    out += encodeXml(m_value);
    out += VLString(u"</reference>");
    return out;
}

VLString SongSection::writeToText(int type) const
{
    if (type != kSongFileSong && type != kSongFileText && type != kSongFileSng)
        return {};
    VLString out;
    if (type == kSongFileSong || type == kSongFileSng) {
        out += VLString(type == kSongFileSong ? u"\n<block" : u"\n<verse");
        out += xmlAttribute(u"type", sectionTypeName(m_type));
        out += sectionAttributesText(*this);
        out += VLString(u">\n");
    }
    for (const auto& line : m_lines)
        out += line->writeToText(type);
    if (type == kSongFileSong)
        out += VLString(u"</block>\n");
    else if (type == kSongFileSng)
        out += VLString(u"</verse>\n");
    return out;
}

VLString SongLine::writeToText(int type) const
{
    if (type == kSongFileText)
        return m_text + u'\n';
    if (type == kSongFileSng)
        return encodeXml(m_text) + u'\n';
    if (type != kSongFileSong)
        return {};

    VLString out(u"<line");
    if (m_singers != 0)
        out += xmlAttribute(u"singers", singerTypeName(m_singers));
    if (m_indent != 0)
        out += xmlAttribute(u"indent", VLString::number(m_indent));
    if (m_repeat != 0)
        out += xmlAttribute(u"repeat", VLString::number(m_repeat));
    for (const vell::VLNamedValue& attribute : m_attributes) {
        const VLString& name = attribute.name;
        if (name == u"singers" || name == u"indent" || name == u"repeat" || !isXmlName(name))
            continue;
        out += xmlAttribute(name, attribute.value.toString());
    }
    out += u'>';

    // Chords stand between the text pieces at their offsets. A chord past the end of the text
    // gets blanks before it up to its offset: the reader counts the characters before a chord,
    // so this is what keeps several chords over an empty or short line apart.
    const int length = m_text.length();
    int position = 0;
    for (const auto& chord : m_chords) {
        const int offset = chord->offset();
        if (offset > position) {
            if (position < length) {
                const int end = offset < length ? offset : length;
                out += encodeXml(m_text.mid(position, end - position));
                position = end;
            }
            if (offset > position) {
                out += VLString(std::u16string(static_cast<size_t>(offset - position), u' '));
                position = offset;
            }
        }
        out += VLString(u"<chord>");
        out += encodeXml(chord->storedText());
        out += VLString(u"</chord>");
    }
    if (position < length)
        out += encodeXml(m_text.mid(position));
    out += VLString(u"</line>\n");
    return out;
}

void Song::processInfoNode(xml::XmlNode* info)
{
    if (!info)
        return;
    forEachChildElement(*info, [this](const xml::XmlNode& element) {
        const VLString name = element.name().toLower();
        const VLString text = element.toString();
        if (name == u"index") {
            if (!text.isEmpty())
                m_info.addIndex(text);
        } else if (name == u"category" || name == u"theme") {
            if (!text.isEmpty())
                m_info.addCategory(text);
        } else if (name == u"reference") {
            SongReference reference(u"other", text);
            auto attributes = element.attributes();
            while (attributes.hasNext()) {
                const xml::XmlAttr* attribute = attributes.next();
                reference.setAttribute(attribute->name().equalsNoCase(u"type") ? VLString(u"type") : attribute->name(),
                                       attribute->value());
            }
            m_info.addReference(reference);
        } else {
            m_info.setAttribute(element.name(), text);
        }
    });
}

void Song::processBlockNode(xml::XmlNode* block)
{
    if (!block)
        return;
    auto section = std::make_unique<SongSection>(kSectionVerse);
    readSectionAttributes(*block, *section, true);
    forEachChildElement(*block, [this, &section](xml::XmlNode& element) {
        if (element.name().equalsNoCase(u"line"))
            processLineNode(&element, section.get());
    });
    addSection(std::move(section));
}

void Song::processLineNode(xml::XmlNode* lineNode, SongSection* section)
{
    if (!lineNode || !section)
        return;
    auto line = std::make_unique<SongLine>();
    SongLine& target = *line;
    section->addLine(std::move(line));

    auto attributes = lineNode->attributes();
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
    auto children = lineNode->elements();
    while (children.hasNext()) {
        xml::XmlObject* object = children.next();
        if (object->type() == xml::XmlObject::Text) {
            text += static_cast<xml::XmlString*>(object)->value();
        } else if (object->type() == xml::XmlObject::Element) {
            const auto* element = static_cast<xml::XmlNode*>(object);
            if (element->name().equalsNoCase(u"chord"))
                target.addChord(std::make_unique<SongChord>(element->toString(), text.length()));
        }
    }
    target.setText(text);
}
