// An XML element: a name, attributes and children (elements and text pieces) in document order.
// Element and attribute names are matched without regard to case everywhere.
// A tree belongs to one thread at a time; no object locks.
#ifndef MARKLOOM_XMLNODE_H
#define MARKLOOM_XMLNODE_H

#include <Markloom/xmlattr.h>
#include <Markloom/xmlobject.h>
#include <Markloom/xmlstring.h>

#include <vellrt/vliterator.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <cstddef>
#include <cstdint>

namespace xml {

namespace internal {
template <class CharT>
class XmlParser;
}

// Ownership: an element owns its attributes and children and deletes them when it is cleared
// or destroyed. Pointers returned by findNode, findAttr and the iterators are borrowed and stay
// valid until the owner is cleared, loaded again or destroyed.
//
// Names are written as they stand: code that builds a tree gives names that are XML names.
// Text and attribute values are plain text (see xmlattr.h): never encode them first.
class XmlNode : public XmlObject {
public:
    explicit XmlNode(const vell::VLString& name = {}) : XmlObject(Element), m_name(name) {}
    explicit XmlNode(Name name) noexcept : XmlObject(Element), m_name(std::move(name)) {}
    // Copying takes the name only: the copy has no attributes and no children, and an assigned
    // element keeps its own attributes and children.
    XmlNode(const XmlNode& other);
    XmlNode& operator=(const XmlNode& other);
    ~XmlNode() override;

    const vell::VLString& name() const noexcept { return m_name.text(); }
    void name(const vell::VLString& text) {
        noteChange();
        m_name.set(text);
    }

    // The attributes, first to last.
    vell::VLIterator<XmlAttr*> attributes() const { return m_attributes.iterator(); }
    // Every child (elements and text pieces) in document order; test type() == Element before
    // taking a child as an XmlNode.
    vell::VLIterator<XmlObject*> elements() const { return m_children.iterator(); }
    int attributeCount() const noexcept { return m_attributes.size(); }
    int childCount() const noexcept { return m_children.size(); }

    // The first child element whose name equals `name` without regard to case; null when none.
    XmlNode* findNode(const vell::VLString& name) const;
    // The first attribute whose name equals `name` without regard to case; null when none.
    XmlAttr* findAttr(const vell::VLString& name) const;
    bool containsAttr(const vell::VLString& name) const { return findAttr(name) != nullptr; }
    // Sets `value` to the attribute's text and returns true; false (value untouched) when the
    // element has no such attribute.
    bool getAttr(const vell::VLString& name, vell::VLValue& value) const;
    // Sets the first attribute of that name (any case; its name is kept) to the value's text,
    // or appends a new attribute with the name as given.
    void setAttr(const vell::VLString& name, const vell::VLValue& value);

    // The text (toString) of the child element findNode(name) finds, as a text value; an empty
    // value when there is none.
    vell::VLValue getNodeValue(const vell::VLString& name) const;
    // getNodeValue converted by the value type's conversions ("", 0, 0.0, false when missing).
    vell::VLString getNodeString(const vell::VLString& name) const;
    int32_t getNodeInt32(const vell::VLString& name) const;
    double getNodeDouble(const vell::VLString& name) const;
    bool getNodeBoolean(const vell::VLString& name) const;

    // The element's direct text pieces joined in order; child elements are skipped.
    vell::VLString toString() const;
    // toString() as a base-10 integer, as a double, and as "base-10 integer is not 0".
    int32_t toInt32() const;
    double toDouble() const;
    bool toBoolean() const;

    // Appends a new element and returns it; an empty name appends nothing and returns null.
    XmlNode* addNode(const vell::VLString& name);
    // Appends a text piece (plain text) and returns it; an empty text appends nothing (null).
    XmlString* addString(const vell::VLString& text);
    // addString of the value's text form.
    XmlString* addValue(const vell::VLValue& value);

    void clearAttributes();
    void clearElements();
    // Empties the name and deletes every attribute and child.
    void clear() override;
    // Writes the element with its attributes and children (see XmlWriter).
    void write(XmlWriter& out) const override;

protected:
    // Takes ownership of a heap object: an attribute goes to the attributes, anything else to
    // the children. Null is ignored.
    void add(XmlObject* object);
    // Empties the element, deleting the objects of its own lists that came from the heap and
    // leaving those in document memory unvisited: for a parsed document none of whose objects
    // there holds memory of the heap (documentMemoryChanges), whose blocks go back next.
    void clearLeavingDocumentMemory() noexcept;

private:
    template <class CharT>
    friend class internal::XmlParser;

    // Destroys an attribute or child and gives back its memory, as delete does.
    static void destroy(XmlObject* object) noexcept;

    // The pointers to an element's attributes or children in one block: a parsed element's
    // block is in its document's block memory (freed with the document), any other comes
    // from the heap and grows as objects are added. Deleting the objects is the element's job.
    template <class T>
    class ObjectList {
    public:
        ObjectList() noexcept = default;
        ObjectList(const ObjectList&) = delete;
        ObjectList& operator=(const ObjectList&) = delete;
        ~ObjectList() { freeBlock(); }

        T* begin() const noexcept { return m_items; }
        T* end() const noexcept { return m_items + m_count; }
        int size() const noexcept { return static_cast<int>(m_count); }
        bool empty() const noexcept { return m_count == 0; }
        bool onHeap() const noexcept { return m_onHeap; }
        vell::VLIterator<T> iterator() const { return vell::VLIterator<T>(m_items, m_count); }

        // Appends; when room runs out the block moves to a larger one on the heap. Throws
        // std::bad_alloc, leaving the list as it was.
        void addLast(T item) {
            if (m_count == m_capacity)
                grow();
            m_items[m_count++] = item;
        }
        // Takes count items in a block the list does not own (the document's block memory).
        void adopt(T* items, size_t count) noexcept {
            freeBlock();
            m_items = items;
            m_count = count;
            m_capacity = count;
        }
        // Forgets every item and gives a heap block back.
        void clear() noexcept {
            freeBlock();
            m_items = nullptr;
            m_count = 0;
            m_capacity = 0;
        }

    private:
        void grow() {
            const size_t capacity = m_capacity < 4 ? 4 : 2 * m_capacity;
            T* block = static_cast<T*>(::operator new(capacity * sizeof(T)));
            for (size_t i = 0; i < m_count; ++i)
                block[i] = m_items[i];
            freeBlock();
            m_items = block;
            m_capacity = capacity;
            m_onHeap = true;
        }
        void freeBlock() noexcept {
            if (m_onHeap)
                ::operator delete(m_items);
            m_onHeap = false;
        }

        T* m_items = nullptr;
        size_t m_count = 0;
        size_t m_capacity = 0;
        bool m_onHeap = false;
    };

    Name m_name;
    ObjectList<XmlAttr*> m_attributes;
    ObjectList<XmlObject*> m_children;
};

} // namespace xml

#endif
