// The editor's own writer of the song file forms it offers: ".song" (1), ".txt" (2) and
// ".sng" (3), in the element layout of the song model's writer, and saving through a temporary
// file renamed into place.
//
//   form 1: <?xml version="1.0"?>, <song xmlns="orvanta/song">, <uuid>, <updated>
//           (YYYYMMDDhhmmss), the "info" element, one "block" per section with its "line"
//           elements and the chords inside them, </song>
//   form 2: the lyric lines, one empty line between sections unless a section keeps with the
//           previous one; no identity (it would be read back as lyrics); a blank before a
//           first line beginning with "<?xml", and UTF-16 with its mark when blank lines
//           before such a line would still make the file look like XML
//   form 3: <?xml version="1.0"?>, <song xmlns="creativelifestyles/song">, <uuid>, <updated>,
//           the "attributes" element, <verses> with one "verse" per section holding its line
//           texts, </verses>, </song>
// Texts in the XML forms lose the characters XML 1.0 cannot hold, so every file written reads
// back.
#include "editorsong.h"

#include <Cantica/enumnames.h>
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include <Markloom/xmlstring.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <string>

namespace versewright {

namespace {

using vell::VLString;

constexpr int kFormSong = 1;
constexpr int kFormText = 2;
constexpr int kFormSng = 3;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The text without what XML 1.0 forbids: control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF and unpaired surrogates.
VLString withoutXmlForbidden(const VLString& text)
{
    std::u16string kept;
    const std::u16string& units = text.utf16();
    kept.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (isHighSurrogate(c)) {
            if (i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
                kept += c;
                kept += units[++i];
            }
            continue;
        }
        if (isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        kept += c;
    }
    return VLString(std::move(kept));
}

VLString xmlText(const VLString& text)
{
    return xml::XmlString::encode(withoutXmlForbidden(text));
}

VLString quoted(const char16_t* name, const VLString& value)
{
    return VLString(u" ") + VLString(name) + VLString(u"=\"") + value + VLString(u"\"");
}

VLString formatSongTime(const vell::VLLocalTime& time)
{
    return VLString::format("%04d%02d%02d%02d%02d%02d", time.year(), time.month(), time.day(), time.hour(),
                            time.minute(), time.second());
}

// The chord element of form 1; a chord past the end of the text carries its offset, as the
// song model writes it, so it reads back where it stood and the text stays as it is.
VLString chordElement(const EditorChord& chord, int textLength)
{
    VLString out(u"<chord");
    if (chord.offset() > textLength)
        out += quoted(u"offset", VLString::number(chord.offset()));
    out += u'>';
    out += xmlText(chord.storedText());
    out += VLString(u"</chord>");
    return out;
}

} // namespace

VLString EditorLine::writeToText(int form) const
{
    VLString out;
    if (form == kFormSong) {
        out = VLString(u"<line");
        if (singers != 0)
            out += quoted(u"singers", cantica::singerTypeName(singers));
        if (indent != 0)
            out += quoted(u"indent", VLString::number(indent));
        if (repeat != 0)
            out += quoted(u"repeat", VLString::number(repeat));
        out += u'>';
        // Pieces of text between the chords, in offset order.
        const int textLength = text.length();
        int position = 0;
        for (const auto& chord : chords) {
            const int offset = chord->offset();
            if (offset > position && position < textLength) {
                const int end = std::min(offset, textLength);
                out += xmlText(text.mid(position, end - position));
                position = end;
            }
            out += chordElement(*chord, textLength);
        }
        if (position < textLength)
            out += xmlText(text.mid(position));
        out += VLString(u"</line>");
    } else if (form == kFormSng) {
        out = xmlText(text);
    } else {
        out = text;
    }
    out += u'\n';
    return out;
}

VLString EditorSection::writeToText(int form) const
{
    VLString out;
    const VLString tag = form == kFormSong ? VLString(u"block") : VLString(u"verse");
    const bool xmlForm = form == kFormSong || form == kFormSng;
    if (xmlForm) {
        out += VLString(u"\n<") + tag + quoted(u"type", cantica::sectionTypeName(type)) + quoted(u"id", id);
        if (singers != 0)
            out += quoted(u"singers", cantica::singerTypeName(singers));
        if (indent != 0)
            out += quoted(u"indent", VLString::number(indent));
        if (target != 0)
            out += quoted(u"target", cantica::targetName(target, VLString(u",")));
        if (repeatCount > 1)
            out += quoted(u"repeat", VLString::number(repeatCount));
        if (spaceBefore != 0)
            out += quoted(u"spacebefore", spaceBefore == 1 ? VLString(u"small") : VLString(u"large"));
        if (keepWithPrevious)
            out += quoted(u"keepwithprevious", VLString(u"1"));
        out += VLString(u">\n");
    }
    for (const auto& line : lines)
        out += line->writeToText(form);
    if (xmlForm)
        out += VLString(u"</") + tag + VLString(u">\n");
    return out;
}

VLString EditorSong::composeText(int form, const cantica::SongInfo& songInfo, const VLString& songUuid,
                                 const vell::VLLocalTime& songUpdated) const
{
    if (form != kFormSong && form != kFormText && form != kFormSng)
        return {};
    VLString out;
    if (form != kFormText) {
        out += VLString(u"<?xml version=\"1.0\"?>\n<song xmlns=\"") + cantica::Song::getFileXmlNamespace(form)
            + VLString(u"\">\n");
        // Plain text has no place for the identity: it would come back as a lyric line.
        out += VLString(u"<uuid>") + xmlText(songUuid) + VLString(u"</uuid>");
        out += VLString(u"<updated>") + formatSongTime(songUpdated) + VLString(u"</updated>");
        out += songInfo.writeToText(form);
    }
    if (form == kFormSng)
        out += VLString(u"<verses>\n");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (form == kFormText && i > 0 && !sections[i]->keepWithPrevious)
            out += u'\n';
        out += sections[i]->writeToText(form);
    }
    if (form == kFormSng)
        out += VLString(u"</verses>\n");
    if (form != kFormText)
        out += VLString(u"</song>\n");
    // A blank before a first line that begins with "<?xml" keeps plain lyrics from reading back
    // as a (damaged) XML document; the reader drops leading blanks, so the line comes back.
    if (form == kFormText && out.startsWith(u"<?xml"))
        out = VLString(u" ") + out;
    return out;
}

VLString EditorSong::saveToText(int form)
{
    if (form != kFormSong && form != kFormText && form != kFormSng)
        return {};
    info.sequence(autoSequence ? VLString(u"auto") : sequence);
    if (uuid.isEmpty())
        generateUUID();
    updated = vell::VLLocalTime::now();
    return composeText(form, info, uuid, updated);
}

VLString EditorSong::fileText(int& form, int& mode)
{
    if (form == 0)
        form = kFormSong;
    if (form != kFormSong && form != kFormText && form != kFormSng)
        return {};
    VLString text = saveToText(form);
    if (form != kFormSong)
        text.replace(VLString(u"\n"), VLString(u"\r\n"));
    // Plain lyrics whose UTF-8 text would still be taken for XML (blank lines before a line
    // beginning with "<?xml") are written in UTF-16 with its mark, where only "<?xml" at the
    // very start counts, as the song model writes them.
    mode = vell::VLTextFile::ModeWriteText;
    if (form == kFormText) {
        const std::string bytes = text.toUtf8();
        if (cantica::beginsWithXmlDeclaration(bytes.data(), bytes.size()))
            mode = vell::VLTextFile::ModeWriteUnicode;
    }
    return text;
}

vl_status EditorSong::saveToFile(const VLString& path, int form)
{
    int mode = 0;
    const VLString text = fileText(form, mode);
    if (mode == 0)
        return VL_STATUS_NOT_SUPPORTED;
    vell::VLTextFile file;
    const vl_status opened = file.open(path, mode);
    if (opened != VL_STATUS_SUCCESS)
        return opened;
    if (!file.write(text)) {
        const vl_status failed = file.status();
        file.discard();
        return failed != VL_STATUS_SUCCESS ? failed : VL_STATUS_OPERATION_FAILED;
    }
    return file.close();
}

vl_status EditorSong::saveToNewFile(const std::function<VLString(int attempt)>& nameFor, int form, VLString& chosenPath)
{
    int mode = 0;
    const VLString text = fileText(form, mode);
    if (mode == 0)
        return VL_STATUS_NOT_SUPPORTED;
    vell::VLTextFile file;
    const vl_status opened = file.openNew(nameFor(0), mode);
    if (opened != VL_STATUS_SUCCESS)
        return opened;
    file.write(text);
    return file.closeAsNew(nameFor, chosenPath);
}

} // namespace versewright
