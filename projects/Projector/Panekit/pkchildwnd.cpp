// Creating framework windows at a position or centred over their parent.
#include "pkchildwnd.h"

#include <QWidget>

#include "internal/windowpeer.h"

// Makes a framework window from the style, extended style and size that getCreateStyle supplies,
// either at a given position or centred over a parent. Both paths run onPreCreate first, drop the
// border bit, create the window and then show it.
PKChildWnd::PKChildWnd() = default;

PKChildWnd::~PKChildWnd() = default;

void PKChildWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = pk::WS_CHILD | pk::WS_VISIBLE;
    exStyle = 0;
    size = PKBaseWnd::size();
}

namespace {

/* The parent's client area: a framework window's without its scroll bars. */
CRect parentClientRect(QWidget* parent)
{
    if (auto* peer = dynamic_cast<pk::WindowPeer*>(parent))
        return peer->clientRect();
    return CRect(parent->rect());
}

} // namespace

bool PKChildWnd::createAt(int x, int y, PKParent parent)
{
    assertOwningThread();
    onPreCreate();
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize size;
    getCreateStyle(style, exStyle, size);
    // Framework windows never have a border.
    style &= ~pk::WS_BORDER;
    if (!createWindow(parent, CRect(CPoint(x, y), size), style, exStyle))
        return false;
    if (QWidget* w = widget())
        w->isWindow() ? w->showNormal() : w->show();
    // Asked again instead of returning true, since showing can run handlers that close the window.
    return hasWindow();
}

bool PKChildWnd::createCenteredOver(PKParent parent)
{
    assertOwningThread();
    QWidget* parentWidget = parent.widget();
    if (!parentWidget)
        return false;
    onPreCreate();
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize size;
    getCreateStyle(style, exStyle, size);
    style &= ~pk::WS_BORDER;
    CRect area = parentClientRect(parentWidget);
    // A window without WS_CHILD is placed in screen coordinates, so the area is shifted there
    // first. An 800 x 600 parent at (100, 50) puts a 200 x 100 window at (400, 300); a child would
    // go to (300, 250).
    if (!(style & pk::WS_CHILD)) {
        const QPoint origin = parentWidget->mapToGlobal(QPoint(0, 0));
        area.OffsetRect(origin.x(), origin.y());
    }
    if (!createWindow(parent, CRect(pk::centeredOver(area, size), size), style, exStyle))
        return false;
    if (QWidget* w = widget())
        w->isWindow() ? w->showNormal() : w->show();
    return hasWindow();
}
