// The window of windowless components: ownership, layout, buffered drawing, mouse dispatch.
#include "pkcomponentwnd.h"

#include <algorithm>

#include <Trellis/xmemdc.h>

namespace {

/* Hidden and disabled components take no mouse input, so a hidden button never clicks. */
bool takesMouseInput(const PKComponent& component) noexcept
{
    return component.isVisible() && component.isEnabled();
}

} // namespace

PKComponentWnd::PKComponentWnd(DWORD bgColor) : m_bgColor(bgColor)
{
    m_components.reserve(8);
}

// Deleting the vector alone would skip onClose, so the components are closed and deleted
// explicitly while the window's members still exist. This asserts the owning thread, so the window
// must be destroyed there.
PKComponentWnd::~PKComponentWnd()
{
    clearComponents();
}

// Does not set the component's owner or call its onCreate. A component made without an owner is
// laid out and drawn here, but its own invalidate does nothing.
void PKComponentWnd::addComponent(PKComponent* component, bool layout, bool redraw)
{
    assertOwningThread();
    if (!component)
        return;
    // A second unique_ptr to the same component would delete it twice.
    const bool held = std::any_of(m_components.begin(), m_components.end(),
                                  [component](const auto& c) { return c.get() == component; });
    if (held)
        return;
    m_components.emplace_back(component);
    if (layout)
        onLayoutComponents();
    if (redraw)
        invalidate();
}

void PKComponentWnd::clearComponents()
{
    assertOwningThread();
    // Taken out first, so that a component's onClose that looks at the window finds it
    // empty instead of half deleted.
    std::vector<std::unique_ptr<PKComponent>> components = std::move(m_components);
    m_components.clear();
    // Each component is closed just before it is deleted, so the later ones are still alive during
    // its onClose. A component that a hook adds meanwhile goes into m_components and stays there.
    for (auto& component : components) {
        if (component->isOpen())
            component->onClose();
        component.reset();
    }
}

PKComponent* PKComponentWnd::getComponent(int index) const noexcept
{
    if (index < 0 || index >= getComponentCount())
        return nullptr;
    return m_components[size_t(index)].get();
}

PKComponent* PKComponentWnd::getComponentByID(UINT id) const noexcept
{
    for (const auto& component : m_components) {
        if (component->id() == id)
            return component.get();
    }
    return nullptr;
}

// Where rectangles overlap, the lower index wins.
int PKComponentWnd::getComponentIndexAt(CPoint point) const noexcept
{
    for (int i = 0; i < getComponentCount(); ++i) {
        if (m_components[size_t(i)]->rect().PtInRect(point))
            return i;
    }
    return -1;
}

// A miss passes -1 on to getComponent, which turns it into null.
PKComponent* PKComponentWnd::getComponentAt(CPoint point) const noexcept
{
    return getComponent(getComponentIndexAt(point));
}

void PKComponentWnd::onLayoutComponents()
{
    assertOwningThread();
    std::vector<CSize> sizes;
    sizes.reserve(m_components.size());
    // Reads the stored size, not the rectangle, so sizes changed through setInitialSize count from
    // this layout on.
    for (const auto& component : m_components)
        sizes.push_back(component->size());
    const std::vector<CPoint> places = layOutFlow(sizes);
    // A component's hook may have changed the list meanwhile; place only what still matches.
    for (size_t i = 0; i < places.size() && i < m_components.size(); ++i)
        m_components[i]->setPosition(places[i].x, places[i].y, true);
}

void PKComponentWnd::drawComponents(XDC& dc)
{
    for (const auto& component : m_components) {
        if (component->isVisible())
            component->onDraw(dc);
    }
}

void PKComponentWnd::onClose()
{
    // Goes by index and reads the count anew each turn, since an onClose hook may change the list
    // and would invalidate an iterator. The base class comes last, so the hooks run before it
    // closes the window.
    for (size_t i = 0; i < m_components.size(); ++i) {
        if (m_components[i]->isOpen())
            m_components[i]->onClose();
    }
    PKScrollingWnd::onClose();
}

void PKComponentWnd::onDraw(XDC& dc)
{
    XMemDC buffer(dc);
    if (m_bgColor != CLR_NONE) {
        const CRect client = clientRect();
        buffer.FillRect(&client, m_bgColor);
    }
    drawComponents(buffer);
}

// Rows wrap at the window's width, so a resize can move components to other rows.
void PKComponentWnd::onSize(UINT type, int cx, int cy)
{
    PKScrollingWnd::onSize(type, cx, cy);
    onLayoutComponents();
}

// Relies on the mouse-over flag left by the last move and not on the position of the click.
// Visibility and enabling are tested again because they may have changed since that move.
PKComponent* PKComponentWnd::buttonTarget() const noexcept
{
    for (const auto& component : m_components) {
        if (component->isMouseOver() && takesMouseInput(*component))
            return component.get();
    }
    return nullptr;
}

void PKComponentWnd::onLeftMouseButton(int action, CPoint point)
{
    if (PKComponent* target = buttonTarget())
        target->onLeftMouseButton(action, point);
}

void PKComponentWnd::onRightMouseButton(int action, CPoint point)
{
    if (PKComponent* target = buttonTarget())
        target->onRightMouseButton(action, point);
}

void PKComponentWnd::onMiddleMouseButton(int action, CPoint point)
{
    if (PKComponent* target = buttonTarget())
        target->onMiddleMouseButton(action, point);
}

void PKComponentWnd::onMouseMove(UINT keyFlags, CPoint point)
{
    // By index, checking after each hook that the component is still there: a hook may add
    // components or clear them all.
    for (size_t i = 0; i < m_components.size(); ++i) {
        PKComponent* component = m_components[i].get();
        // Compares the pointers without following the old one, which may already be deleted.
        const auto stillHeld = [&] { return i < m_components.size() && m_components[i].get() == component; };
        // The flag is only read here; setting and clearing it is up to the component's enter and
        // leave hooks, and those of PKComponent are empty. A component that never sets it gets
        // onMouseEnter before every onMouseMove and is never chosen by buttonTarget.
        if (takesMouseInput(*component) && component->rect().PtInRect(point)) {
            if (!component->isMouseOver())
                component->onMouseEnter();
            if (stillHeld())
                component->onMouseMove(keyFlags, point);
        } else if (component->isMouseOver()) {
            // Also reached with the pointer still inside, when the component was hidden or
            // disabled after the pointer entered it.
            component->onMouseLeave();
        }
        // The index no longer stands for the same component, so the rest of the list gets nothing
        // from this move.
        if (!stillHeld())
            return;
    }
}

void PKComponentWnd::onMouseWheel(UINT, int delta, CPoint)
{
    // The division truncates toward zero: 240 scrolls up twice, -120 down once, and 60 not at all.
    // One of the two loops below runs, or neither.
    const int notches = delta / 120;
    for (int i = 0; i < notches; ++i)
        onScrollUp();
    for (int i = 0; i > notches; --i)
        onScrollDown();
}

void PKComponentWnd::moveComponents(int dx, int dy)
{
    for (const auto& component : m_components) {
        int x = 0;
        int y = 0;
        component->getPosition(x, y);
        // Moves without a repaint for each component; the single invalidate after the loop covers
        // them all.
        component->setPosition(x + dx, y + dy, false);
    }
    invalidate();
}
