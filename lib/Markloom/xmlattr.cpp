// An attribute of an element; see xmlattr.h for the rule its value follows.
#include "xmlattr.h"

namespace xml {

XmlAttr::~XmlAttr() = default;

void XmlAttr::clear() {
    m_name.clear();
    m_value.clear();
}

} // namespace xml
