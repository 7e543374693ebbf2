// The window of framework child windows: ownership, creation, layout, closing.
#include "pkmanagerwnd.h"

#include <algorithm>

#include <QWidget>

using namespace pk;

PKManagerWnd::PKManagerWnd() = default;

PKManagerWnd::~PKManagerWnd()
{
    // The derived part of the object is already gone here, so this virtual call runs the manager's
    // own clear() and not an override from a subclass.
    clear();
}

PKChildWnd* PKManagerWnd::getChild(int index) const noexcept
{
    if (index < 0 || index >= getChildCount())
        return nullptr;
    return m_children[size_t(index)];
}

bool PKManagerWnd::display()
{
    assertOwningThread();
    if (QWidget* w = widget()) {
        // A top-level widget may be minimised, so it needs showNormal(); a widget inside another
        // one only has to be shown.
        w->isWindow() ? w->showNormal() : w->show();
        w->repaint();
    }
    return true;
}

void PKManagerWnd::closeAndDelete(PKChildWnd* child)
{
    // The search compares addresses only, so a pointer that is not held is never followed.
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    // Forgotten before its close runs, so that a close that asks the manager to delete the
    // child again finds nothing to do.
    m_children.erase(found);
    // The close message goes out while the object is still whole, so its close hook can run before
    // the delete.
    if (child->hasWindow())
        child->sendMessage(WM_CLOSE);
    delete child;
}

void PKManagerWnd::clear()
{
    assertOwningThread();
    // Takes the front element afresh each turn instead of iterating, because closeAndDelete erases
    // from the list and a child's close may remove others. The erase comes first there, so the
    // list gets shorter each turn and the loop ends.
    while (!m_children.empty())
        closeAndDelete(m_children.front());
}

void PKManagerWnd::onRefresh() {}

void PKManagerWnd::onLayoutChildren()
{
    assertOwningThread();
    std::vector<CSize> sizes;
    sizes.reserve(m_children.size());
    // Sizes are gathered in list order, so places[i] below belongs to m_children[i].
    for (PKChildWnd* child : m_children)
        sizes.push_back(child->size());
    const std::vector<CPoint> places = layOutFlow(sizes);
    for (size_t i = 0; i < places.size() && i < m_children.size(); ++i)
        m_children[i]->setPosition(places[i].x, places[i].y, true);
}

void PKManagerWnd::onClose()
{
    if (isFlagSet(kFlagHideOnClose)) {
        hide();
        return;
    }
    // The children go first, while the manager's own window still exists around them.
    clear();
    PKScrollingWnd::onClose();
}

void PKManagerWnd::onSize(UINT type, int cx, int cy)
{
    PKScrollingWnd::onSize(type, cx, cy);
    onLayoutChildren();
}

void PKManagerWnd::addChildWnd(PKChildWnd* child)
{
    assertOwningThread();
    if (!child || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return;
    m_children.push_back(child);
}

// Contents only ever grow here: with contents of 300 x 200, a child reaching right 350 and bottom
// 90 gives 350 x 200. The bars are not updated by this call.
void PKManagerWnd::growContents(int right, int bottom)
{
    const CSize contents = getContentsSize();
    setContentsSize(std::max(contents.cx, right), std::max(contents.cy, bottom));
}

void PKManagerWnd::createChildWnd(PKChildWnd* child, int x, int y)
{
    assertOwningThread();
    if (!child)
        return;
    addChildWnd(child);
    // A child whose window is not made stays held; the derived class sees it has none.
    child->createAt(x, y, this);
    growContents(x + child->size().cx, y + child->size().cy);
}

void PKManagerWnd::placeChildWnd(PKChildWnd* child, int x, int y)
{
    assertOwningThread();
    if (!child)
        return;
    child->setPosition(x, y, true);
    growContents(x + child->size().cx, y + child->size().cy);
}

void PKManagerWnd::deleteChildWnd(PKChildWnd* child)
{
    assertOwningThread();
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        closeAndDelete(child);
}

// Shifts each child relative to where it stands, so the spacing between children survives
// scrolling: a child at (10, 50) moved by dy = -20 lands at (10, 30). The single invalidate()
// after the loop covers all the moves.
void PKManagerWnd::moveChildWindows(int dx, int dy)
{
    for (PKChildWnd* child : m_children) {
        int x = 0;
        int y = 0;
        child->getPosition(x, y);
        child->setPosition(x + dx, y + dy, false);
    }
    invalidate();
}
