// The common base of every object in an XML document tree: a text piece, an element or an
// attribute, told apart by type(). A tree belongs to one thread at a time; no object locks.
#ifndef MARKLOOM_XMLOBJECT_H
#define MARKLOOM_XMLOBJECT_H

#include <vellrt/vlobject.h>

#include <cstdint>

namespace xml {

class XmlWriter;

class XmlObject : public vell::VLObject {
public:
    // The kind of a tree object; callers compare type() with these values (2 is an element).
    enum Type : int32_t {
        Text = 1,
        Element = 2,
        Attribute = 3,
    };

    ~XmlObject() override;

    Type type() const noexcept { return m_type; }

    // Empties the object (its own content; an element deletes what it owns).
    virtual void clear();
    // Appends the object's XML form to the writer; the base class writes nothing.
    virtual void write(XmlWriter& out) const;

protected:
    explicit XmlObject(Type type) noexcept : m_type(type) {}
    XmlObject(const XmlObject&) = default;
    XmlObject& operator=(const XmlObject&) = default;

private:
    Type m_type;
};

} // namespace xml

#endif
