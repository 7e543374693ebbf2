// Helpers shared by the XML tests: a compact, unambiguous text form of a tree.
#ifndef MARKLOOM_TESTS_XMLTESTHELPERS_H
#define MARKLOOM_TESTS_XMLTESTHELPERS_H

#include <Markloom/xmlfile.h>

#include <string>

namespace xmltest {

// name(@attr=value ... children) for elements, "text" for text pieces, with \n, \r, \t and
// the quote escaped so that white space shows. The document itself is written as its
// children separated by blanks.
inline std::string quoted(const vell::VLString& text) {
    std::string out = "\"";
    for (char c : text.toUtf8()) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out + "\"";
}

inline std::string dump(const xml::XmlObject& object);

inline std::string dumpChildren(const xml::XmlNode& node) {
    std::string out;
    for (auto it = node.elements(); it.hasNext();) {
        if (!out.empty())
            out += ' ';
        out += dump(*it.next());
    }
    return out;
}

inline std::string dump(const xml::XmlObject& object) {
    if (object.type() == xml::XmlObject::Text)
        return quoted(static_cast<const xml::XmlString&>(object).value());
    const auto& node = static_cast<const xml::XmlNode&>(object);
    std::string out = node.name().toUtf8() + "(";
    bool first = true;
    for (auto it = node.attributes(); it.hasNext();) {
        const xml::XmlAttr* attr = it.next();
        out += (first ? "@" : " @") + attr->name().toUtf8() + "=" + quoted(attr->value());
        first = false;
    }
    const std::string children = dumpChildren(node);
    if (!children.empty())
        out += (first ? "" : " ") + children;
    return out + ")";
}

inline std::string dumpDocument(const xml::XmlFile& file) {
    return dumpChildren(file);
}

} // namespace xmltest

#endif
