// The common base of the XML tree objects: nothing to clear and nothing to write.
#include "xmlobject.h"

namespace xml {

XmlObject::~XmlObject() = default;

void XmlObject::operator delete(XmlObject* object, std::destroying_delete_t) {
    const bool inArena = object->m_inArena;
    object->~XmlObject();  // virtual: destroys the whole object
    if (!inArena)
        ::operator delete(object);
}

void XmlObject::clear() {}

void XmlObject::write(XmlWriter&) const {}

} // namespace xml
