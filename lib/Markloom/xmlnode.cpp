// An XML element: lookups by name without regard to case, typed getters and tree building.
#include "xmlnode.h"

#include "xmlwriter.h"

#include <memory>

namespace xml {
namespace {

bool sameName(const vell::VLString& a, const vell::VLString& b) {
    return a == b || a.equalsNoCase(b);
}

} // namespace

XmlNode::XmlNode(const XmlNode& other) : XmlObject(other), m_name(other.m_name) {}

XmlNode& XmlNode::operator=(const XmlNode& other) {
    if (this != &other) {
        noteChange();
        XmlObject::operator=(other);
        m_name = other.m_name;
    }
    return *this;
}

XmlNode::~XmlNode() {
    clearAttributes();
    clearElements();
}

XmlNode* XmlNode::findNode(const vell::VLString& name) const {
    for (XmlObject* child : m_children) {
        if (child->type() != Element)
            continue;
        auto* node = static_cast<XmlNode*>(child);
        if (sameName(node->name(), name))
            return node;
    }
    return nullptr;
}

XmlAttr* XmlNode::findAttr(const vell::VLString& name) const {
    for (XmlAttr* attr : m_attributes)
        if (sameName(attr->name(), name))
            return attr;
    return nullptr;
}

bool XmlNode::getAttr(const vell::VLString& name, vell::VLValue& value) const {
    const XmlAttr* attr = findAttr(name);
    if (!attr)
        return false;
    value = vell::VLValue(attr->value());
    return true;
}

void XmlNode::setAttr(const vell::VLString& name, const vell::VLValue& value) {
    XmlAttr* attr = findAttr(name);
    if (!attr) {
        auto created = std::make_unique<XmlAttr>(name, vell::VLString());
        attr = created.get();
        noteChange();
        m_attributes.addLast(attr);
        created.release();
    }
    attr->value(value.toString());
}

vell::VLValue XmlNode::getNodeValue(const vell::VLString& name) const {
    const XmlNode* node = findNode(name);
    if (!node)
        return vell::VLValue();
    return vell::VLValue(node->toString());
}

vell::VLString XmlNode::getNodeString(const vell::VLString& name) const {
    return getNodeValue(name).toString();
}

int32_t XmlNode::getNodeInt32(const vell::VLString& name) const {
    return getNodeValue(name).toInt();
}

double XmlNode::getNodeDouble(const vell::VLString& name) const {
    return getNodeValue(name).toDouble();
}

bool XmlNode::getNodeBoolean(const vell::VLString& name) const {
    return getNodeValue(name).toBool();
}

vell::VLString XmlNode::toString() const {
    // One text piece is the common case; return it without building a new string.
    const XmlString* only = nullptr;
    int pieces = 0;
    for (XmlObject* child : m_children) {
        if (child->type() == Text) {
            only = static_cast<XmlString*>(child);
            ++pieces;
        }
    }
    if (pieces <= 1)
        return only ? only->value() : vell::VLString();
    vell::VLString result;
    for (XmlObject* child : m_children)
        if (child->type() == Text)
            result.append(static_cast<XmlString*>(child)->utf16());
    return result;
}

int32_t XmlNode::toInt32() const {
    return toString().toInt();
}

double XmlNode::toDouble() const {
    return toString().toDouble();
}

bool XmlNode::toBoolean() const {
    return toString().toInt() != 0;
}

XmlNode* XmlNode::addNode(const vell::VLString& name) {
    if (name.isEmpty())
        return nullptr;
    auto node = std::make_unique<XmlNode>(name);
    XmlNode* result = node.get();
    noteChange();
    m_children.addLast(result);
    node.release();
    return result;
}

XmlString* XmlNode::addString(const vell::VLString& text) {
    if (text.isEmpty())
        return nullptr;
    auto piece = std::make_unique<XmlString>(text);
    XmlString* result = piece.get();
    noteChange();
    m_children.addLast(result);
    piece.release();
    return result;
}

XmlString* XmlNode::addValue(const vell::VLValue& value) {
    return addString(value.toString());
}

void XmlNode::add(XmlObject* object) {
    if (!object)
        return;
    // Owned from here on, even when appending runs out of memory.
    std::unique_ptr<XmlObject> owned(object);
    noteChange();
    if (object->type() == Attribute)
        m_attributes.addLast(static_cast<XmlAttr*>(object));
    else
        m_children.addLast(object);
    owned.release();
}

void XmlNode::destroy(XmlObject* object) noexcept {
    // The parser makes exactly these three types in a document's block memory, whose bytes the
    // document gives back as a whole: destroying them by their own type spares a large tree
    // the virtual destructor and the delete for each of its objects. What holds nothing of
    // the heap is left as it is: an element with its name and lists in the document's memory
    // (once its attributes and children are taken down), a text piece whose text is still
    // the parsed one, and an attribute with both its parsed name and value.
    if (object->isInDocumentMemory()) {
        switch (object->type()) {
        case Element: {
            // Only read, unless it holds heap memory: a large tree's objects are then not
            // written back to memory just before their memory is given back.
            auto* node = static_cast<XmlNode*>(object);
            if (node->m_name.owned() || node->m_attributes.onHeap() || node->m_children.onHeap()) {
                node->XmlNode::~XmlNode();
                return;
            }
            for (XmlAttr* attr : node->m_attributes)
                destroy(attr);
            for (XmlObject* child : node->m_children)
                destroy(child);
            return;
        }
        case Text: {
            auto* text = static_cast<XmlString*>(object);
            if (!text->m_parsed)
                text->XmlString::~XmlString();
            return;
        }
        case Attribute: {
            auto* attr = static_cast<XmlAttr*>(object);
            if (!attr->m_parsed || attr->m_name.owned())
                attr->XmlAttr::~XmlAttr();
            return;
        }
        }
    }
    delete object;
}

void XmlNode::clearAttributes() {
    for (XmlAttr* attr : m_attributes)
        destroy(attr);
    m_attributes.clear();
}

void XmlNode::clearElements() {
    for (XmlObject* child : m_children)
        destroy(child);
    m_children.clear();
}

void XmlNode::clearLeavingDocumentMemory() noexcept {
    m_name.set({});
    for (XmlAttr* attr : m_attributes)
        if (!attr->isInDocumentMemory())
            delete attr;
    m_attributes.clear();
    for (XmlObject* child : m_children)
        if (!child->isInDocumentMemory())
            delete child;
    m_children.clear();
}

void XmlNode::clear() {
    m_name.set({});
    clearAttributes();
    clearElements();
}

void XmlNode::write(XmlWriter& out) const {
    out.writeElement(*this);
}

} // namespace xml
