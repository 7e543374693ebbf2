// The page object base: inherited attributes, flags, and the object containers.
#include "gobject.h"

#include <algorithm>

#include "gtextmeasure.h"

// ---- GObject --------------------------------------------------------------------------------

GFont* GObject::font() const
{
    // The request climbs from owner to owner until an override answers. The result may be null,
    // which callers must check.
    return m_owner ? m_owner->font() : nullptr;
}

void GObject::setCurrentFont(GFont* font)
{
    if (m_owner)
        m_owner->setCurrentFont(font);
}

COLORREF GObject::bgColor() const
{
    return m_owner ? m_owner->bgColor() : CLR_NONE;
}

COLORREF GObject::fgColor() const
{
    // An owner may answer none, as a grid without a foreground does, so the result is tested
    // before it is passed on.
    if (m_owner) {
        const COLORREF color = m_owner->fgColor();
        if (color != CLR_NONE)
            return color;
    }
    return gWindowTextColor();
}

COLORREF GObject::borderColor() const
{
    return m_owner ? m_owner->borderColor() : CLR_NONE;
}

int GObject::drawBorders(CDC*, CRect)
{
    return 0;
}

int GObject::getVAlign() const
{
    // Zero means unset and passes the question to the owner; an override that returns only its own
    // bits ends the climb.
    if (const int own = int(m_flags & GOBJ_VALIGN))
        return own;
    return m_owner ? m_owner->getVAlign() : 0;
}

int GObject::getHAlign() const
{
    if (const int own = int(m_flags & GOBJ_HALIGN))
        return own;
    return m_owner ? m_owner->getHAlign() : 0;
}

void GObject::setChangedFlag() noexcept
{
    // The walk stops at the first object already marked, relying on its owners being marked too.
    // Clearing the flag on an owner but not on its child would keep later changes below from
    // reaching that owner.
    for (GObject* object = this; object && !object->changed(); object = object->m_owner)
        object->setFlags(GOBJ_CHANGED);
}

// ---- GObjectList ----------------------------------------------------------------------------

GObjectList::~GObjectList()
{
    deleteObjects();
}

int GObjectList::fit(CDC*, CRect)
{
    return 0;
}

int GObjectList::draw(CDC*, CRect)
{
    return 0;
}

void GObjectList::add(GObject* object, bool setOwner)
{
    assertOwningThread();
    // Without setOwner the object keeps its previous owner for inherited attributes, yet the list
    // still deletes it when m_ownsObjects is set.
    if (setOwner)
        object->owner(this);
    m_objects.addLast(object);
}

void GObjectList::clear()
{
    assertOwningThread();
    deleteObjects();
}

// Not virtual: the destructor must not reach a subclass's clear.
void GObjectList::deleteObjects()
{
    if (m_ownsObjects) {
        for (GObject* object : m_objects)
            delete object;
    }
    m_objects.clear();
}

// ---- GObjectLine ----------------------------------------------------------------------------

int GObjectLine::draw(CDC* dc, CRect rect)
{
    int x = rect.left;
    for (GObject* object : objects()) {
        // Objects stand side by side at their fitted widths: from left 10, widths 30 and 20 cover
        // 10 to 40 and 40 to 60. Each gets the full height of the line.
        object->draw(dc, CRect(x, rect.top, x + object->width(), rect.bottom));
        x += object->width();
    }
    return 0;
}

void GObjectLine::add(GObject* object, bool setOwner)
{
    GObjectList::add(object, setOwner);
    // Objects must be fitted before they are added, as later size changes are not picked up.
    // Adding a 20 by 16 object to a 30 by 12 line gives 50 by 16.
    size(width() + object->width(), std::max(height(), object->height()));
}

void GObjectLine::clear()
{
    GObjectList::clear();
    // add accumulates onto the current size, so a reused line has to start from zero.
    size(0, 0);
}

// ---- GObjectArray ---------------------------------------------------------------------------

GObjectArray::~GObjectArray()
{
    clear();
}

int GObjectArray::fit(CDC*, CRect)
{
    return 0;
}

int GObjectArray::draw(CDC*, CRect)
{
    return 0;
}

void GObjectArray::add(GObject* object, bool setOwner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (setOwner)
        object->owner(this);
    m_objects.add(object);
}

void GObjectArray::clear()
{
    // Objects are deleted while the lock is held. std::mutex is not recursive, so their
    // destructors must not call back into this array.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ownsObjects) {
        for (int i = 0; i < m_objects.size(); ++i)
            delete m_objects[i];
    }
    m_objects.clear();
}

int GObjectArray::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_objects.size();
}

GObject* GObjectArray::at(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An index out of range gives null instead of failing.
    return index >= 0 && index < m_objects.size() ? m_objects[index] : nullptr;
}

// ---- GBlock ---------------------------------------------------------------------------------

GBlock::~GBlock()
{
    clear();
}

void GBlock::add(GObject* object, bool setOwner)
{
    assertOwningThread();
    if (setOwner)
        object->owner(this);
    m_objects.addLast(object);
}

void GBlock::clear()
{
    // A block has no ownership flag: it deletes what it holds, even objects added without
    // setOwner.
    for (GObject* object : m_objects)
        delete object;
    m_objects.clear();
}
