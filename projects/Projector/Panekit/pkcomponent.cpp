// Windowless components and the process-wide list of every live one.
#include "pkcomponent.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "pkbasewnd.h"

/* Every live component in order of construction; the list does not own them. One lock
 * guards it: a component joins and leaves under it, and the id walks hold it throughout, so
 * no component can be destroyed while a walk looks at it. */
class PKComponentList {
public:
    // The function-local static is built on first use, so components in static objects can join
    // whatever the order of static initialisation, and two threads cannot both create the list.
    static PKComponentList& instance()
    {
        // Never destroyed: components in static objects leave it while the process exits.
        static PKComponentList* const list = new PKComponentList;
        return *list;
    }

    // Called from the PKComponent constructors, when the derived part of the object does not exist
    // yet. The walks below therefore use only non-virtual members of PKComponent; a virtual call
    // there could reach a half-built or half-destroyed object.
    void add(PKComponent* component)
    {
        std::lock_guard lock(m_mutex);
        m_components.push_back(component);
    }

    // Runs from the base destructor, after the derived part is gone. The search is linear and the
    // erase keeps the order of construction; a pointer that is not in the list is ignored.
    void remove(PKComponent* component)
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find(m_components.begin(), m_components.end(), component);
        if (found != m_components.end())
            m_components.erase(found);
    }

    /* Sets or clears the disabled flag of every component with the id. Returns true when a
     * component to repaint belongs to another thread than the caller's. */
    bool setDisabled(UINT id, bool disabled, bool redraw)
    {
        bool elsewhere = false;
        std::lock_guard lock(m_mutex);
        for (PKComponent* component : m_components) {
            // Ids need not be unique, so the walk goes on past the first match.
            if (component->id() != id)
                continue;
            if (disabled)
                component->setFlags(PKComponent::kDisabled);
            else
                component->clearFlags(PKComponent::kDisabled);
            if (!redraw)
                continue;
            // invalidate asserts the owning thread, so a component of another thread only gets its
            // flag changed here, and its repaint is left to the caller.
            if (component->m_thread.isOwningThread())
                component->invalidate();
            else
                elsewhere = true;
        }
        return elsewhere;
    }

    /* Repaints the owners of this thread's components with the id. */
    void invalidateOwners(UINT id)
    {
        std::lock_guard lock(m_mutex);
        for (PKComponent* component : m_components) {
            // The thread is tested again because the list spans the whole process: the same id may
            // also be held by components of threads other than the one running this.
            if (component->id() == id && component->m_thread.isOwningThread())
                component->invalidate();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<PKComponent*> m_components;
};

// Joins the list in the body, after every member is initialised, because another thread may walk
// the list and change the state as soon as the lock is released.
PKComponent::PKComponent(UINT id, PKBaseWnd* owner) : m_owner(owner), m_id(id)
{
    PKComponentList::instance().add(this);
}

// The atomics cannot be copied, so their values are read through state() and id(). m_thread is not
// taken over: the copy gets a fresh one. The owner is shared, so both components repaint the same
// window.
PKComponent::PKComponent(const PKComponent& other)
    : m_owner(other.m_owner), m_state(other.state()), m_id(other.id()), m_rect(other.m_rect),
      m_size(other.m_size), m_minSize(other.m_minSize), m_maxSize(other.m_maxSize),
      m_data(other.m_data)
{
    PKComponentList::instance().add(this);
}

// m_thread is left alone, so the target stays with its own thread, and the list needs no change
// because the object keeps its address.
PKComponent& PKComponent::operator=(const PKComponent& other)
{
    if (this == &other)
        return *this;
    m_owner = other.m_owner;
    m_state.store(other.state(), std::memory_order_relaxed);
    m_id.store(other.id(), std::memory_order_relaxed);
    m_rect = other.m_rect;
    m_size = other.m_size;
    m_minSize = other.m_minSize;
    m_maxSize = other.m_maxSize;
    m_data = other.m_data;
    return *this;
}

PKComponent::~PKComponent()
{
    PKComponentList::instance().remove(this);
}

CSize PKComponent::getMinSize()
{
    return m_minSize;
}

// Only stored: setSize does not clamp to the minimum or the maximum.
void PKComponent::setMinSize(const CSize& size)
{
    m_minSize = size;
}

CSize PKComponent::getMaxSize()
{
    return m_maxSize;
}

void PKComponent::setMaxSize(const CSize& size)
{
    m_maxSize = size;
}

CSize PKComponent::getContentsSize()
{
    return m_size;
}

bool PKComponent::init()
{
    return true;
}

void PKComponent::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = pk::WS_CHILD | pk::WS_VISIBLE;
    exStyle = 0;
    size = m_size;
}

// PKComponentWnd tests the open flag before it calls this, both when the window closes and when
// the components are cleared. An override that leaves the flag set is closed a second time.
void PKComponent::onClose()
{
    clearFlags(kOpen);
}

void PKComponent::onCreate()
{
    setFlags(kOpen);
}

void PKComponent::onEraseBackground(XDC&) {}

void PKComponent::onDraw(XDC& dc)
{
    dc.FillRect(&m_rect, RGB(255, 255, 255));
}

void PKComponent::onSize(UINT, int, int) {}

// False outside the client area leaves the cursor to the caller. Inside it the answer is true even
// without an owner, when no cursor is set.
bool PKComponent::onSetCursor(UINT hitTest, UINT)
{
    if (hitTest != pk::HTCLIENT)
        return false;
    if (m_owner)
        m_owner->setCursor(Qt::ArrowCursor);
    return true;
}

void PKComponent::getPosition(int& x, int& y)
{
    x = m_rect.left;
    y = m_rect.top;
}

// The rectangle is rebuilt from m_size, so a size stored earlier by setInitialSize takes effect
// here. Position (10, 20) with size 30 x 15 gives the rectangle (10, 20, 40, 35).
void PKComponent::setPosition(int x, int y, bool redraw)
{
    assertOwningThread();
    m_rect = CRect(CPoint(x, y), m_size);
    if (redraw)
        invalidate();
}

void PKComponent::getSize(int& cx, int& cy)
{
    cx = m_size.cx;
    cy = m_size.cy;
}

// Keeps the top-left corner and moves the right and bottom edges.
void PKComponent::setSize(int cx, int cy, bool redraw)
{
    assertOwningThread();
    m_size = CSize(cx, cy);
    m_rect = CRect(m_rect.TopLeft(), m_size);
    if (redraw)
        invalidate();
}

void PKComponent::getPositionAndSize(int& x, int& y, int& cx, int& cy)
{
    getPosition(x, y);
    getSize(cx, cy);
}

// Sets both in one step, so the owner is invalidated once at most, where setPosition followed by
// setSize could do it twice.
void PKComponent::setPositionAndSize(int x, int y, int cx, int cy, bool redraw)
{
    assertOwningThread();
    m_size = CSize(cx, cy);
    m_rect = CRect(CPoint(x, y), m_size);
    if (redraw)
        invalidate();
}

void PKComponent::onCommand(int) {}
void PKComponent::onTimer(int) {}
void PKComponent::onKey(int, int, int, int) {}
void PKComponent::onChar(int, int) {}
void PKComponent::onLeftMouseButton(int, CPoint) {}
void PKComponent::onRightMouseButton(int, CPoint) {}
void PKComponent::onMiddleMouseButton(int, CPoint) {}
void PKComponent::onMouseMove(UINT, CPoint) {}
void PKComponent::onMouseEnter() {}
void PKComponent::onMouseLeave() {}
void PKComponent::onMouseWheel(UINT, int, CPoint) {}

void PKComponent::enable(bool enable, bool redraw)
{
    disable(!enable, redraw);
}

// The flag change is atomic, but with redraw the call goes on to invalidate and so must be made on
// the owning thread. Other threads use disableAllWithID.
void PKComponent::disable(bool disable, bool redraw)
{
    disable ? setFlags(kDisabled) : clearFlags(kDisabled);
    if (redraw)
        invalidate();
}

void PKComponent::select(bool select, bool redraw)
{
    select ? setFlags(kSelected) : clearFlags(kSelected);
    if (redraw)
        invalidate();
}

void PKComponent::show(bool redraw)
{
    setFlags(kVisible);
    if (redraw)
        invalidate();
}

void PKComponent::hide(bool redraw)
{
    clearFlags(kVisible);
    if (redraw)
        invalidate();
}

// A component may exist before its owner has a window, or without any owner; there is nothing to
// repaint then and the call does nothing.
void PKComponent::invalidate()
{
    assertOwningThread();
    if (m_owner && m_owner->hasWindow())
        m_owner->invalidate();
}

void PKComponent::enableAllWithID(int id, bool enable, bool redraw)
{
    setDisabledAllWithID(id, !enable, redraw);
}

void PKComponent::disableAllWithID(int id, bool disable)
{
    setDisabledAllWithID(id, disable, true);
}

// Changes all matching flags before it returns and repaints the caller's own components directly.
// Called from a worker thread for two components of the UI thread, it sets both flags at once and
// queues a single call that repaints both owners.
void PKComponent::setDisabledAllWithID(int id, bool disabled, bool redraw)
{
    const bool elsewhere = PKComponentList::instance().setDisabled(UINT(id), disabled, redraw);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to hand the repaint to; the flags are
    // changed all the same.
    if (!elsewhere || !app)
        return;
    // Windows live on the UI thread: their repaint is handed there, by id, since the
    // components may be gone by the time it runs.
    QMetaObject::invokeMethod(
        app, [id] { PKComponentList::instance().invalidateOwners(UINT(id)); },
        Qt::QueuedConnection);
}
