// An attribute of an element; see xmlattr.h for the rule its value follows.
#include "xmlattr.h"

namespace xml {

XmlAttr::~XmlAttr() = default;

void XmlAttr::clear() {
    m_name.set({});
    m_value.clear();
}

} // namespace xml
