/* Walks the child elements of an XML element in document order (text pieces skipped). */
#ifndef BEAMCORE_INTERNAL_XMLCHILDREN_H
#define BEAMCORE_INTERNAL_XMLCHILDREN_H

#include <Markloom/xmlnode.h>

namespace beamcore::internal {

template <class Visit>
void forEachChildElement(const xml::XmlNode& node, Visit visit)
{
    for (auto it = node.elements(); it.hasNext();) {
        xml::XmlObject* child = it.next();
        if (child && child->type() == xml::XmlObject::Element)
            visit(static_cast<const xml::XmlNode&>(*child));
    }
}

} // namespace beamcore::internal

#endif
