// The common base of the XML tree objects: nothing to clear and nothing to write; names.
#include "xmlobject.h"

#include <atomic>

namespace xml {
namespace {

// Relaxed is enough: a tree is handed between threads with its own synchronisation, which
// orders a change made on one thread before the free on the other.
std::atomic<uint64_t> g_documentMemoryChanges{0};

} // namespace

uint64_t XmlObject::documentMemoryChanges() noexcept {
    return g_documentMemoryChanges.load(std::memory_order_relaxed);
}

void XmlObject::countDocumentMemoryChange() noexcept {
    g_documentMemoryChanges.fetch_add(1, std::memory_order_relaxed);
}

XmlObject::~XmlObject() = default;

void XmlObject::operator delete(XmlObject* object, std::destroying_delete_t) {
    const bool inArena = object->m_inArena;
    object->~XmlObject();  // virtual: destroys the whole object
    if (!inArena)
        ::operator delete(object);
}

XmlObject::Name::Name(const vell::VLString& text) : m_text(&empty()) {
    set(text);
}

XmlObject::Name& XmlObject::Name::operator=(const Name& other) {
    if (this != &other)
        set(*other.m_text);
    return *this;
}

void XmlObject::Name::set(const vell::VLString& text) {
    if (m_owned) {
        *const_cast<vell::VLString*>(m_text) = text;  // made by set, so never a shared name
        return;
    }
    if (text.isEmpty()) {
        m_text = &empty();
        return;
    }
    m_text = new vell::VLString(text);
    m_owned = true;
}

const vell::VLString& XmlObject::Name::empty() noexcept {
    static const vell::VLString text;
    return text;
}

void XmlObject::clear() {}

void XmlObject::write(XmlWriter&) const {}

} // namespace xml
