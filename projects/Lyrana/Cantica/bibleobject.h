// BibleObject: the common base of bibles, books, chapters and verses. They form an object tree
// in which each object owns its children and knows its owner; none of them is ever copied.
#ifndef CANTICA_BIBLEOBJECT_H
#define CANTICA_BIBLEOBJECT_H

#include <vellrt/vlstring.h>

namespace cantica {

// The kinds of bible objects (type()).
inline constexpr int kBibleObjectBible = 1;
inline constexpr int kBibleObjectBook = 2;
inline constexpr int kBibleObjectChapter = 3;
inline constexpr int kBibleObjectVerse = 4;

// Bible objects belong to the window thread; none of them locks.
class BibleObject {
public:
    BibleObject(BibleObject* owner, int type) noexcept : m_type(type), m_owner(owner) {}
    virtual ~BibleObject() = default;
    BibleObject(const BibleObject&) = delete;
    BibleObject& operator=(const BibleObject&) = delete;

    int type() const noexcept { return m_type; }
    // The object this one belongs to (not owned); null for an installed bible.
    BibleObject* owner() const noexcept { return m_owner; }

    // The text a list shows for the object.
    virtual vell::VLString toString() const = 0;

private:
    int m_type;
    BibleObject* m_owner;
};

} // namespace cantica

#endif
