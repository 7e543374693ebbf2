// The song list: a grid of song buttons with status line, selection, message and dragging.
#include "songlistwnd.h"

#include "chooserwnd.h"
#include "songtextmeasurer.h"

#include <Cantica/songdbfileentry.h>

#include <Trellis/xmemdc.h>

#include <algorithm>

namespace stanzaview {

namespace {

// Keeps the status line as component 0 and entry i's button as component i + 1, and the index
// helpers convert between the two. refresh() rebuilds these components from the set, then
// onLayoutComponents() places them and keeps the cells in m_grid, which dragging later reads to
// find and outline the drop cell. Press, move and release take m_dragState from 0 through 1 and 2
// back to 0. Captions come from the set, while the selection lives only here, so a rebuild loses
// it.
constexpr DWORD kYellow = 0x00FFFF;
constexpr DWORD kRed = 0x0000FF;

} // namespace

SongListWnd::SongListWnd(SongListEntries* set, int width, int height, bool withKey, bool shade)
    : PKComponentWnd(kBackground), m_set(set), m_shade(shade), m_withKey(withKey)
{
    setInitialSize(width, height);
    setMinSize(100, 100);
}

SongListWnd::~SongListWnd() = default;

void SongListWnd::setButtonGaps(int horizontal, int vertical) noexcept
{
    m_horizontalMargin = horizontal;
    m_verticalMargin = vertical;
}

void SongListWnd::setButtonStyle(int borderWidth, int cornerRadius) noexcept
{
    m_borderWidth = borderWidth;
    m_cornerRadius = cornerRadius;
}

CRect SongListWnd::clientArea() const
{
    // Before the window exists the component's own size stands in, so refresh() can lay out early.
    return hasWindow() ? clientRect() : CRect(CPoint(0, 0), size());
}

vell::VLString SongListWnd::getCaption(int i) const
{
    // A missing set, an index out of range and an entry without a song all give an empty caption.
    const cantica::Song* song = m_set && i >= 0 && i < m_set->getEntryCount() ? m_set->getEntrySong(i) : nullptr;
    if (!song)
        return vell::VLString();
    vell::VLString caption = song->info().title();
    // An untitled song goes by its first line, as the song database lists it.
    if (caption.isEmpty())
        caption = cantica::SongDBFileEntry::firstLineOf(*song);
    if (m_withKey) {
        const vell::VLString key = song->info().keyName(m_set->getEntryTranspose(i));
        if (!key.isEmpty())
            caption += vell::VLString(" (") + key + vell::VLString(")");
    }
    return caption;
}

void SongListWnd::refresh()
{
    assertOwningThread();
    clearComponents();
    // Drag and selection refer to the buttons just cleared, so they are reset here; with the state
    // at 0, a later button release drops nothing.
    m_dragged = nullptr;
    m_dragState = 0;
    m_selected = -1;
    m_statusLine = new PKText(m_status, GFont(vell::VLString("Arial"), 8.0, 0, kYellow), XDC_CENTER | XDC_VCENTER, 0,
                              this);
    addComponent(m_statusLine, false, false);
    const GFont font(m_face, m_fontSize, m_fontStyle, RGB(0, 0, 0));
    const int count = m_set ? m_set->getEntryCount() : 0;
    for (int i = 0; i < count; ++i) {
        // An entry without a song gets a button too, so button and entry indexes stay equal. The
        // size given here is provisional: onLayoutComponents() sets the real one.
        auto* button = new SongButton(kFirstButtonId + UINT(i), getCaption(i), font,
                                      clientArea().Width() - 2 * m_horizontalMargin, 100, this);
        styleChoiceButton(*button, font, m_borderWidth, m_cornerRadius, m_shade);
        addComponent(button, false, false);
    }
    onLayoutComponents();
    invalidate();
}

int SongListWnd::getButtonCount() const noexcept
{
    // Before the first refresh() there are no components, and 0 - 1 must count as 0 buttons.
    return std::max(0, getComponentCount() - 1);
}

SongButton* SongListWnd::getButton(int i) const noexcept
{
    return i >= 0 && i < getButtonCount() ? static_cast<SongButton*>(getComponent(i + 1)) : nullptr;
}

int SongListWnd::getButtonIndexAt(CPoint point) const noexcept
{
    const int component = getComponentIndexAt(point);
    // Component 3 is button 2; the status line, component 0, gives -1 like a point on no button.
    return component >= 1 ? component - 1 : -1;
}

void SongListWnd::updateSongButton(int i)
{
    assertOwningThread();
    if (SongButton* button = getButton(i)) {
        button->setText(getCaption(i));
        invalidate();
    }
}

void SongListWnd::selectSong(int i)
{
    assertOwningThread();
    if (SongButton* previous = getButton(m_selected))
        previous->select(false, false);
    SongButton* button = getButton(i);
    if (button)
        button->select(true, false);
    // An index without a button (-1 included) leaves no song selected.
    m_selected = button ? i : -1;
    invalidate();
}

void SongListWnd::setStatus(const vell::VLString& text, bool relayout)
{
    assertOwningThread();
    // Kept apart from the component so that a refresh(), which makes a new status line, shows the
    // same text.
    m_status = text;
    if (m_statusLine)
        m_statusLine->text(text);
    if (!relayout || !hasWindow())
        return;
    // refresh() lays out and repaints by itself, hence the early return.
    if (!m_statusLine) {
        refresh();
        return;
    }
    onLayoutComponents();
    invalidate();
}

void SongListWnd::setMessage(const vell::VLString& text, bool redraw)
{
    assertOwningThread();
    m_message = text;
    if (redraw)
        invalidate();
}

void SongListWnd::onLayoutComponents()
{
    const CRect client = clientArea();
    auto measurer = makeDeviceMeasurer(nullptr);
    int top = 0;
    if (m_statusLine) {
        const CSize status = measurer->wrappedExtent(m_statusLine->font(), m_statusLine->text(), client.Width());
        m_statusLine->setPositionAndSize(0, 0, client.Width(), status.cy, false);
        // An empty status measures 0 high and takes no margin, so the buttons start at the top; a
        // status 14 high with the default margin of 8 starts them at 22.
        top = status.cy > 0 ? status.cy + m_verticalMargin : 0;
    }
    const GFont font(m_face, m_fontSize, m_fontStyle, RGB(0, 0, 0));
    m_grid = layoutButtonGrid(client.Width(), client.Height(), top, getButtonCount(),
                              measurer->extent(font, vell::VLString(" ")).cy, m_horizontalMargin, m_verticalMargin);
    for (int i = 0; i < getButtonCount(); ++i) {
        const CRect& cell = m_grid.cells[size_t(i)];
        getButton(i)->setPositionAndSize(cell.left, cell.top, cell.Width(), cell.Height(), false);
    }
}

void SongListWnd::onMoveComponent(int from, int to)
{
    // Only what the buttons show is moved, not the set: a later refresh() or updateSongButton()
    // reads the captions in the set's own order again.
    assertOwningThread();
    const int count = getButtonCount();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    // The buttons are alike but for their captions and selection: moving one is moving those.
    std::vector<vell::VLString> captions;
    for (int i = 0; i < count; ++i)
        captions.push_back(getButton(i)->text());
    const int step = from < to ? 1 : -1;
    const vell::VLString moved = captions[size_t(from)];
    // Shifts the captions between the two places towards the gap: moving 1 to 3 in A B C D gives A
    // C D B.
    for (int i = from; i != to; i += step)
        captions[size_t(i)] = captions[size_t(i + step)];
    captions[size_t(to)] = moved;
    // The selection follows its song: after a move from 1 to 3, a selected 1 becomes 3 and a
    // selected 2 becomes 1. A selection of -1 lies outside the range and stays.
    int selected = m_selected;
    if (selected == from)
        selected = to;
    else if (selected >= std::min(from, to) && selected <= std::max(from, to))
        selected -= step;
    for (int i = 0; i < count; ++i) {
        getButton(i)->setText(captions[size_t(i)]);
        getButton(i)->select(i == selected, false);
    }
    m_selected = selected;
}

void SongListWnd::onLeftMouseButton(int action, CPoint point)
{
    if (m_dragEnabled) {
        if (action == 1) {
            const int index = getButtonIndexAt(point);
            if (SongButton* button = getButton(index)) {
                m_dragged = button;
                m_dragStart = index;
                // Remembers where in the button it was grabbed, so it does not jump to the pointer
                // on the first move.
                m_grabOffset = CPoint(point.x - button->rect().left, point.y - button->rect().top);
                // No drop place is known until the mouse moves. A plain click therefore ends in
                // onMoveComponent() with -1 as its target, which the default ignores.
                m_dropIndex = -1;
                m_dragState = 1;
                setCapture();
            }
        } else if (action == 0 && m_dragState != 0) {
            // The drag is ended before onMoveComponent() runs, so an override that rebuilds the
            // list finds no drag under way.
            m_dragState = 0;
            m_dragged = nullptr;
            releaseCapture();
            if (m_dropIndex != m_dragStart)
                onMoveComponent(m_dragStart, m_dropIndex);
            // The dragged button still lies where it was let go; the layout returns it to its
            // cell, now with its new caption.
            onLayoutComponents();
            invalidate();
        }
    }
    PKComponentWnd::onLeftMouseButton(action, point);
}

void SongListWnd::onMouseMove(UINT keyFlags, CPoint point)
{
    if (m_dragState != 0 && m_dragged) {
        m_dragged->setPosition(point.x - m_grabOffset.x, point.y - m_grabOffset.y, false);
        // The drop cell follows the pointer, not the corner of the dragged button.
        m_dropIndex = dragIndexForPosition(point.x, point.y);
        m_dragState = 2;
        invalidate();
    }
    PKComponentWnd::onMouseMove(keyFlags, point);
}

void SongListWnd::drawComponents(XDC& dc)
{
    if (m_dragState != 2 || !m_dragged) {
        PKComponentWnd::drawComponents(dc);
        return;
    }
    // The dragged button is left out here and drawn last, so that it lies above the other buttons
    // and the outline of the drop cell.
    for (int i = 0; i < getComponentCount(); ++i) {
        PKComponent* component = getComponent(i);
        if (component != m_dragged && component->isVisible())
            component->onDraw(dc);
    }
    if (m_dropIndex >= 0 && m_dropIndex < int(m_grid.cells.size()))
        dc.drawBox(m_grid.cells[size_t(m_dropIndex)], kRed, m_borderWidth, CLR_NONE, m_cornerRadius);
    m_dragged->onDraw(dc);
}

void SongListWnd::onDraw(XDC& dc)
{
    // The components are kept while a message shows, so emptying it brings the list back at the
    // next repaint without a refresh().
    if (m_message.isEmpty()) {
        PKComponentWnd::onDraw(dc);
        return;
    }
    XMemDC buffer(dc);
    CRect client = clientRect();
    buffer.FillRect(&client, kBackground);
    GFont font(vell::VLString("Arial"), 10.0, GFONT_ITALIC, kYellow);
    font.select(buffer);
    buffer.drawText(m_message, client, XDC_CENTER | XDC_VCENTER);
}

} // namespace stanzaview
