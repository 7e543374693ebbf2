// The transition value and its XML element.
#include "displaytransition.h"

#include "internal/xmlchildren.h"

vell::VLString DisplayTransition::toXmlString() const
{
    // Both members are written as plain decimal integers, so nothing here needs XML escaping.
    return vell::VLString::format("<displaytransition><duration>%d</duration><type>%d</type></displaytransition>",
                                  int(m_duration), int(m_type));
}

void DisplayTransition::loadFromNode(const xml::XmlNode& node)
{
    // The members are not reset first, so loading into a used object keeps its old duration or
    // type wherever the element lacks that child.
    beamcore::internal::forEachChildElement(node, [this](const xml::XmlNode& element) {
        if (element.name().equalsNoCase(vell::VLString("duration")))
            m_duration = element.toInt32();
        else if (element.name().equalsNoCase(vell::VLString("type")))
            m_type = element.toInt32();
    });
}
