// libFuzzer target for the text style form (the style elements of display profile files): every
// element of a parsed document is read as a style; what a style writes always parses, and after
// one pass (which may clean what cannot stand in the form) it reads back as it was.
#include <Cantica/songtextstyle.h>

#include <Markloom/xmlfile.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The style written and read back.
cantica::SongTextStyle readBack(const cantica::SongTextStyle& style)
{
    xml::XmlFile written;
    const vell::VLString text =
        vell::VLString("<?xml version=\"1.0\"?><style>") + style.saveToText() + vell::VLString("</style>");
    if (written.loadFromString(text, true) != VL_STATUS_SUCCESS)
        std::abort(); // a style always writes XML that parses
    cantica::SongTextStyle again;
    again.loadFromXml(written.findNode("style"));
    return again;
}

void readStyles(const xml::XmlNode& node, int depth)
{
    auto children = node.elements();
    while (children.hasNext()) {
        xml::XmlObject* object = children.next();
        if (object->type() != xml::XmlObject::Element)
            continue;
        const auto* element = static_cast<const xml::XmlNode*>(object);
        cantica::SongTextStyle style;
        style.loadFromXml(element);
        const cantica::SongTextStyle once = readBack(style);
        if (readBack(once).saveToText() != once.saveToText())
            std::abort();
        if (depth < 8)
            readStyles(*element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xml::XmlFile document;
    if (document.loadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size), false, 1 << 20) !=
        VL_STATUS_SUCCESS)
        return 0;
    readStyles(document, 0);
    return 0;
}
