// The selected-item view: its item reference, highlight, double click to go live,
// the context menu and drawing.
#include <Presenter/views/selecteditemview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <QMouseEvent>
#include <QPainter>

namespace presenter {

// Shows one item's header with its sections below it, and lets the mouse highlight a section, send
// it live or open a menu for it. The highlight and the menu's target are positions in the item's
// current section list, not pointers, so they are compared with that list whenever they are used.
// Painting lays the sections out, and objectAt() tests clicks against their drawn rectangles. The
// source number given to setItem() is handed back when a section goes live and decides whether a
// right press does anything.
SelectedItemView::SelectedItemView(IPresenter& app, QWidget* parent) : PresenterViewWidget(app, parent)
{
    setMinimumSize(100, 50);
    m_app.setSelectedItemView(this);
}

SelectedItemView::~SelectedItemView()
{
    // Withdraws only its own registration; a view registered later stays.
    if (m_app.selectedItemView() == this)
        m_app.setSelectedItemView(nullptr);
}

// The item is taken by value, so passing the view's own item works although clear() releases
// m_item first. Clearing also drops highlight and menu positions that belonged to the old item's
// sections.
void SelectedItemView::setItem(PlaylistItemRef item, int source)
{
    clear();
    m_item = std::move(item);
    m_source = source;
    repaint();
}

// Requests no repaint and keeps m_source; a caller that empties the view repaints it itself.
void SelectedItemView::clear()
{
    m_highlighted = m_context = -1;
    m_item.reset();
}

const std::vector<DisplayObjectRef>& SelectedItemView::sections() const
{
    // A reference is returned, so the empty list has to outlive the call.
    static const std::vector<DisplayObjectRef> none;
    return m_item ? m_item->objects() : none;
}

DisplayObject* SelectedItemView::contextObject() const
{
    const auto& objects = sections();
    // An edit may have left fewer sections than when the menu opened: position 3 with 2 sections
    // left gives null. The pointer does not own the section.
    return m_context >= 0 && m_context < int(objects.size()) ? objects[size_t(m_context)].get() : nullptr;
}

void SelectedItemView::repaint()
{
    update();
}

int SelectedItemView::objectAt(const QPoint& point) const
{
    // A section the edit added has no rectangle until this view draws it, so a click before
    // the next paint hits nothing rather than the section that stood there.
    const CPoint at(point.x(), point.y());
    const auto& objects = sections();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->drawnRect().PtInRect(at))
            return int(i);
    return -1;
}

void SelectedItemView::leftButton(int action, const QPoint& point)
{
    const int index = objectAt(point);
    // A click beside the sections keeps the current highlight.
    if (index >= 0 && (action == 1 || action == 2)) {
        m_highlighted = index;
        if (action == 2 && m_item) {
            const PlaylistItemRef item = m_item; // going live fills this view again
            item->select(m_app, GoLive::Yes, index, m_source);
        }
    }
    repaint();
}

int SelectedItemView::rightButton(const QPoint& point)
{
    // Source 1 is what PlaylistView passes for its selected row; an item shown with another
    // source, such as -1 for one just added, has no menu here.
    if (m_source != 1 || !m_item)
        return 0;
    int scope = kScopeSelectedItem;
    // A hit on the header keeps the whole item as the scope. Elsewhere a section has to be under
    // the point, and it becomes both the highlight and the menu's target.
    if (m_item->hitTest(kViewSelectedItem, CPoint(point.x(), point.y())) == 0) {
        const int index = objectAt(point);
        if (index < 0)
            return 0;
        m_highlighted = m_context = index;
        repaint();
        scope = kScopeSection;
    }
    m_app.setMenuScope(scope);
    const int kind = m_item->kind();
    if (kind == kItemSong || kind == kItemText)
        showMenu(menuOfKind(kind), point, true);
    return scope;
}

void SelectedItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButton(1, event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        rightButton(event->position().toPoint());
}

void SelectedItemView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButton(2, event->position().toPoint());
}

void SelectedItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC cdc(&painter);
    XDC dc(cdc);
    const DisplayConfig& config = m_app.displayConfig();
    CRect rest(0, 0, width(), height());
    if (m_item)
        rest.top += m_item->drawHeader(m_app, kViewSelectedItem, dc, rest, false, false);
    dc.FillRect(&rest, config.mainBgColor);
    int top = rest.top;
    const auto& objects = sections();
    for (size_t i = 0; i < objects.size() && top < rest.bottom; ++i) {
        const size_t state = int(i) == m_highlighted ? 1 : 0;
        GFont font(config.listFace, config.listSize, state == 1 ? GFONT_BOLD : 0, config.listTextColors[state]);
        font.select(dc);
        const CRect row(0, top, rest.right, rest.bottom);
        // Each section returns its height, and 3 more separate it from the next. Below a header of
        // 20, sections 15 high start at 20, 38 and 56.
        top += objects[i]->draw(m_app, kViewSelectedItem, dc, row, config.listTextColors[state],
                                config.listBgColors[state]) + 3;
    }
}

} // namespace presenter
