/* The ".sdp" form of a display profile: writer and reader.
 *
 * Layout (exact; every element on a line of its own after the given number of tabs, each
 * line ending in a line feed; texts pass the XML encoder, booleans are "1" or "0", colours
 * "#rrggbb", doubles the shortest text that reads back exactly, with "." in every locale):
 *   <?xml version="1.0"?>
 *   <profile xmlns="orvanta/songdisplayprofile">
 *   1 <name>, <title>
 *   1 <target>: 2 screen, print, projection, stagemirror, editor, viewer (target bits 1..32)
 *   1 <display>: 2 pagebackgroundcolor; the flag elements words, chords, bass, music,
 *     header, footer, author, tempo, timesignature, copyright, capochordsinbrackets,
 *     annotations, sequence, localtranspose, multicolumns, variablecolumnwidths, key,
 *     wraplines; transpose, highlightFadeTime, highlightBgColor
 *   1 <linecolors>: 2 one element per line colour, named Default, All ... Audience
 *   1 <textstyles>: 2 <default> with every value of style 0 (3 tabs), then for styles 1..19
 *     2 <style name="Verse"> with the values that differ from style 0
 *   1 <keys>: for keys 0..11 2 <key index="k" name="..."> 3 <capo>, <localtranspose> and
 *     twelve <chord index="n">name</chord>
 *   </profile>
 * Not in the file: file name, columns, column gap and width, capo position, flag bits 0x80,
 * 0x1000 and above 0x80000, the current key and the info width.
 *
 * Reading: names without regard to case; what is missing keeps the cleared value, except
 * that the ten line colours and twelve chord sets are completed from the built-in tables. */
#include <Cantica/songdisplayprofile.h>

#include <Cantica/enumnames.h>
#include <Cantica/notes.h>

#include "internal/numbertext.h"

#include <Hearth/colornames.h>
#include <Markloom/xmlfile.h>
#include <Markloom/xmlnode.h>

#include <vellrt/vlfile.h>

#include <array>

using vell::VLString;

namespace cantica {

namespace {

struct NamedBit {
    const char* name;
    int bit;
};

constexpr std::array<NamedBit, 6> kTargetElements = {{
    {"screen", SongDisplayProfile::kTargetScreen},
    {"print", SongDisplayProfile::kTargetPrint},
    {"projection", SongDisplayProfile::kTargetProjection},
    {"stagemirror", SongDisplayProfile::kTargetStagemirror},
    {"editor", SongDisplayProfile::kTargetEditor},
    {"viewer", SongDisplayProfile::kTargetViewer},
}};

constexpr std::array<NamedBit, 18> kFlagElements = {{
    {"words", SongDisplayProfile::kShowWords},
    {"chords", SongDisplayProfile::kShowChords},
    {"bass", SongDisplayProfile::kShowBass},
    {"music", SongDisplayProfile::kShowMusic},
    {"header", SongDisplayProfile::kShowHeader},
    {"footer", SongDisplayProfile::kShowFooter},
    {"author", SongDisplayProfile::kShowAuthor},
    {"tempo", SongDisplayProfile::kShowTempo},
    {"timesignature", SongDisplayProfile::kShowTimeSignature},
    {"copyright", SongDisplayProfile::kShowCopyright},
    {"capochordsinbrackets", SongDisplayProfile::kCapoChordsInBrackets},
    {"annotations", SongDisplayProfile::kShowAnnotations},
    {"sequence", SongDisplayProfile::kShowSequence},
    {"localtranspose", SongDisplayProfile::kShowLocalTranspose},
    {"multicolumns", SongDisplayProfile::kMultiColumns},
    {"variablecolumnwidths", SongDisplayProfile::kVariableColumnWidths},
    {"key", SongDisplayProfile::kShowKey},
    {"wraplines", SongDisplayProfile::kWrapText},
}};

VLString tabs(int count)
{
    return VLString(std::u16string(static_cast<size_t>(count), u'\t'));
}

// tabs, <name>encoded value</name>, line feed.
VLString element(int tabCount, const VLString& name, const VLString& value)
{
    return tabs(tabCount) + "<" + name + ">" + xml::XmlString::encode(value) + "</" + name + ">\n";
}

VLString line(int tabCount, const VLString& text)
{
    return tabs(tabCount) + text + "\n";
}

VLString colorText(uint32_t color)
{
    return util::GetColorName(color, true);
}

// Every child element of parent named name (without regard to case), in document order.
template <class Visit>
void forEachChild(const xml::XmlNode* parent, const char* name, Visit visit)
{
    const VLString wanted(name);
    for (auto it = parent->elements(); it.hasNext();) {
        const xml::XmlObject* child = it.next();
        if (child->type() != xml::XmlObject::Element)
            continue;
        const auto* node = static_cast<const xml::XmlNode*>(child);
        if (node->name().equalsNoCase(wanted))
            visit(node);
    }
}

// The index attribute as a number 0..11, or -1.
int indexAttribute(const xml::XmlNode* node)
{
    const xml::XmlAttr* attr = node->findAttr("index");
    if (!attr)
        return -1;
    bool ok = false;
    const int index = attr->value().trimmed().toInt(&ok);
    return ok && index >= 0 && index < SongDisplayProfile::kKeyCount ? index : -1;
}

} // namespace

VLString SongDisplayProfile::saveToText() const
{
    VLString text = "<?xml version=\"1.0\"?>\n<profile xmlns=\"orvanta/songdisplayprofile\">\n";
    text += element(1, "name", m_name);
    text += element(1, "title", m_title);

    text += line(1, "<target>");
    for (const NamedBit& target : kTargetElements)
        text += element(2, target.name, (m_type & target.bit) ? "1" : "0");
    text += line(1, "</target>");

    text += line(1, "<display>");
    text += element(2, "pagebackgroundcolor", colorText(m_pageBackgroundColor));
    for (const NamedBit& flag : kFlagElements)
        text += element(2, flag.name, isFlagSet(flag.bit) ? "1" : "0");
    text += element(2, "transpose", VLString::number(m_transpose));
    text += element(2, "highlightFadeTime", internal::doubleToText(m_highlightFadeTime));
    text += element(2, "highlightBgColor", colorText(m_highlightBackgroundColor));
    text += line(1, "</display>");

    text += line(1, "<linecolors>");
    for (int index = 0; index < kLineColorCount && index < m_lineColors.size(); ++index)
        text += element(2, singerTypeName(index), colorText(m_lineColors[index]));
    text += line(1, "</linecolors>");

    const SongTextStyle& base = style(kStyleDefault);
    text += line(1, "<textstyles>");
    text += line(2, "<default>");
    text += base.saveToText();
    text += line(2, "</default>");
    for (int number = 1; number < kStyleCount; ++number) {
        text += line(2, "<style name=\"" + xml::XmlString::encodeAttribute(SongTextStyle::getStyleName(number)) + "\">");
        text += style(number).saveToText(base);
        text += line(2, "</style>");
    }
    text += line(1, "</textstyles>");

    text += line(1, "<keys>");
    for (int key = 0; key < kKeyCount; ++key) {
        // The key name is the user's text: encoded, it cannot break the attribute.
        text += line(2, VLString::format("<key index=\"%d\" name=\"", key)
                            + xml::XmlString::encodeAttribute(getKeyName(key)) + "\">");
        text += element(3, "capo", VLString::number(defaultCapoPosition(key)));
        text += element(3, "localtranspose", VLString::number(defaultLocalTranspose(key)));
        for (int note = 0; note < kNotesPerOctave; ++note) {
            text += tabs(3) + VLString::format("<chord index=\"%d\">", note)
                    + xml::XmlString::encode(getNoteName(key, note, 0)) + "</chord>\n";
        }
        text += line(2, "</key>");
    }
    text += line(1, "</keys>");
    text += "</profile>\n";
    return text;
}

vl_status SongDisplayProfile::save()
{
    vell::VLTextFile file;
    vl_status status = file.open(m_filename, vell::VLTextFile::ModeWriteText);
    if (status != VL_STATUS_SUCCESS)
        return status;
    file.write(saveToText());
    status = file.close();
    if (status == VL_STATUS_SUCCESS)
        m_fileStamp = SongFileStamp::of(m_filename);
    return status;
}

vl_status SongDisplayProfile::saveToFile(const VLString& path)
{
    m_filename = path;
    return save();
}

vl_status SongDisplayProfile::saveToNewFile(const std::function<VLString(int attempt)>& nameFor, int maxAttempts)
{
    vell::VLTextFile file;
    const vl_status opened = file.openNew(nameFor(0), vell::VLTextFile::ModeWriteText);
    if (opened != VL_STATUS_SUCCESS)
        return opened;
    file.write(saveToText());
    VLString chosen;
    const vl_status status = file.closeAsNew(nameFor, chosen, maxAttempts);
    if (status == VL_STATUS_SUCCESS) {
        m_filename = chosen;
        m_fileStamp = SongFileStamp::of(chosen);
    }
    return status;
}

vl_status SongDisplayProfile::loadFromXml(const xml::XmlNode* node)
{
    clear();
    const xml::XmlNode* profile = node ? node->findNode("profile") : nullptr;
    if (!profile)
        return VL_STATUS_BAD_REPLY;

    m_name = profile->getNodeString("name");
    m_title = profile->getNodeString("title");

    if (const xml::XmlNode* target = profile->findNode("target")) {
        for (const NamedBit& bit : kTargetElements) {
            if (target->getNodeBoolean(bit.name))
                m_type |= bit.bit;
        }
    }

    if (const xml::XmlNode* display = profile->findNode("display")) {
        m_pageBackgroundColor = util::GetColorByName(display->getNodeString("pagebackgroundcolor").trimmed(), 0);
        for (const NamedBit& flag : kFlagElements) {
            if (display->getNodeBoolean(flag.name))
                m_flags |= flag.bit;
        }
        m_transpose = display->getNodeInt32("transpose");
        if (const xml::XmlNode* color = display->findNode("highlightBgColor"))
            m_highlightBackgroundColor = util::GetColorByName(color->toString().trimmed(), 0);
        if (const xml::XmlNode* fade = display->findNode("highlightFadeTime"))
            internal::textToDouble(fade->toString(), m_highlightFadeTime);
    }

    if (const xml::XmlNode* colors = profile->findNode("linecolors")) {
        for (int index = 0; index < kLineColorCount; ++index) {
            if (const xml::XmlNode* color = colors->findNode(singerTypeName(index)))
                setLineColor(index, util::GetColorByName(color->toString().trimmed(), 0));
        }
    }

    if (const xml::XmlNode* styles = profile->findNode("textstyles")) {
        SongTextStyle base;
        base.loadFromXml(styles->findNode("default"));
        for (int number = 0; number < kStyleCount; ++number)
            style(number) = base;
        forEachChild(styles, "style", [this](const xml::XmlNode* element) {
            if (const xml::XmlAttr* name = element->findAttr("name"))
                style(SongTextStyle::getStyleType(name->value())).loadFromXml(element);
        });
    }

    if (const xml::XmlNode* keys = profile->findNode("keys")) {
        forEachChild(keys, "key", [this](const xml::XmlNode* element) {
            const int key = indexAttribute(element);
            if (key < 0)
                return;
            if (const xml::XmlAttr* name = element->findAttr("name"))
                setKeyName(key, name->value());
            defaultCapoPosition(key, element->getNodeInt32("capo"));
            defaultLocalTranspose(key, element->getNodeInt32("localtranspose"));
            forEachChild(element, "chord", [this, key](const xml::XmlNode* chord) {
                const int note = indexAttribute(chord);
                if (note >= 0)
                    setNoteName(key, note, chord->toString());
            });
        });
    }

    // Layout asks for every line colour and every note of every key: a hand-edited file that
    // lacks some must not make it fail.
    completeFromBuiltInTables();
    return VL_STATUS_SUCCESS;
}

vl_status SongDisplayProfile::loadFromText(const VLString& text)
{
    xml::XmlFile document;
    const vl_status status = document.loadFromString(text, true);
    if (status != VL_STATUS_SUCCESS)
        return status;
    return loadFromXml(&document);
}

vl_status SongDisplayProfile::loadFromFile(const VLString& path)
{
    clear();
    // Taken before the reading: a file changed while it is read is no longer the one read.
    const SongFileStamp stamp = SongFileStamp::of(path);
    xml::XmlFile document;
    vl_status status = document.load(path);
    if (status != VL_STATUS_SUCCESS)
        return status;
    status = loadFromXml(&document);
    if (status == VL_STATUS_SUCCESS) {
        m_filename = path;
        m_fileStamp = stamp;
    }
    return status;
}

} // namespace cantica
