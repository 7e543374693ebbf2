// The common base of every object in an XML document tree: a text piece, an element or an
// attribute, told apart by type(). A tree belongs to one thread at a time; no object locks.
#ifndef MARKLOOM_XMLOBJECT_H
#define MARKLOOM_XMLOBJECT_H

#include <vellrt/vlobject.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <new>

namespace xml {

class XmlWriter;
namespace internal {
class XmlArena;
}

class XmlObject : public vell::VLObject {
public:
    // The kind of a tree object; callers compare type() with these values (2 is an element).
    enum Type : int32_t {
        Text = 1,
        Element = 2,
        Attribute = 3,
    };

    ~XmlObject() override;

    // delete runs the destructor and frees the memory, except for objects that a parsed
    // document keeps in its own block memory, which the document frees as a whole.
    static void operator delete(XmlObject* object, std::destroying_delete_t);

    Type type() const noexcept { return m_type; }
    // Whether the object lives in a parsed document's block memory (the parser made it).
    bool isInDocumentMemory() const noexcept { return m_inArena; }

    // How many times, in this process, an object in a document's block memory was changed in
    // a way that may give it memory of the heap (a name, value or list of its own). A parsed
    // document whose count has not moved since its parse holds nothing of the heap below its
    // top level, so it frees its tree with its blocks, without visiting every object.
    static uint64_t documentMemoryChanges() noexcept;

    // Empties the object (its own content; an element deletes what it owns).
    virtual void clear();
    // Appends the object's XML form to the writer; the base class writes nothing.
    virtual void write(XmlWriter& out) const;

protected:
    explicit XmlObject(Type type) noexcept : m_type(type) {}
    // Copies are new objects of their own: where the memory came from is not copied.
    XmlObject(const XmlObject& other) noexcept : VLObject(other), m_type(other.m_type) {}
    XmlObject& operator=(const XmlObject& other) noexcept {
        VLObject::operator=(other);
        m_type = other.m_type;
        return *this;
    }

    // A name an element or attribute shares with its document (parsed names are stored once
    // per document), or its own heap copy; never null.
    class Name {
    public:
        Name() noexcept : m_text(&empty()) {}
        explicit Name(const vell::VLString& text);
        Name(const Name& other) : Name(*other.m_text) {}
        Name(Name&& other) noexcept : m_text(other.m_text), m_owned(other.m_owned) {
            // A shared name stays valid in the source; an owned one moves.
            if (m_owned) {
                other.m_text = &empty();
                other.m_owned = false;
            }
        }
        Name& operator=(const Name& other);
        ~Name() {
            if (m_owned)
                delete m_text;
        }
        // Shares a document's name, which must outlive this one.
        static Name shared(const vell::VLString& text) noexcept { return Name(&text); }

        const vell::VLString& text() const noexcept { return *m_text; }
        // Whether the name is its own heap copy rather than a document's.
        bool owned() const noexcept { return m_owned; }
        void set(const vell::VLString& text);

    private:
        explicit Name(const vell::VLString* shared) noexcept : m_text(shared) {}
        static const vell::VLString& empty() noexcept;
        const vell::VLString* m_text;
        bool m_owned = false;
    };

    // Called by every change that may give the object memory of the heap (see above).
    void noteChange() noexcept {
        if (m_inArena)
            countDocumentMemoryChange();
    }

private:
    friend class internal::XmlArena;

    static void countDocumentMemoryChange() noexcept;

    Type m_type;
    bool m_inArena = false;
};

} // namespace xml

#endif
