// The common base of the XML tree objects: nothing to clear and nothing to write.
#include "xmlobject.h"

namespace xml {

XmlObject::~XmlObject() = default;

void XmlObject::clear() {}

void XmlObject::write(XmlWriter&) const {}

} // namespace xml
