// An attribute of an element; see xmlattr.h for the rule its value follows.
#include "xmlattr.h"

namespace xml {

XmlAttr::~XmlAttr() = default;

XmlAttr& XmlAttr::operator=(const XmlAttr& other) {
    if (this != &other) {
        noteChange();
        XmlObject::operator=(other);
        m_name = other.m_name;
        value(other.value());
    }
    return *this;
}

void XmlAttr::value(const vell::VLString& text) {
    noteChange();
    m_value = text;
    m_parsed = nullptr;
    m_parsedLength = 0;
}

void XmlAttr::clear() {
    m_name.set({});
    value({});
}

} // namespace xml
