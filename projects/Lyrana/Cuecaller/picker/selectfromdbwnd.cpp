// SelectFromDBWnd: the picker's measuring, drawing, hit tests, input and modal run.
#include <Cuecaller/picker/selectfromdbwnd.h>

#include <Cuecaller/windows/leaderdisplayconfig.h>

#include <Cantica/songdbtextentry.h>
#include <Trellis/imageplacement.h>
#include <Trellis/xmemdc.h>
#include <desktop/exitsignals.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <algorithm>

using vell::VLString;

// This stands outside every namespace because Q_INIT_RESOURCE declares the resource's init
// function where it is used; inside cuecaller it would name a function that does not exist, and
// linking would fail.
static void initPickerResources()
{
    Q_INIT_RESOURCE(cuecaller);
}

namespace cuecaller {

namespace {

constexpr int kSortImageSize = 10;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;
constexpr DWORD kGreen = 0x00FF00;

// Works on a copy of the font, because selecting is done through a non-const object, and puts the
// previous font back so the caller's device context is left as it was. The limit is raised to at
// least 1: a client area 3 wide gives onDraw a limit of -1.
CSize measureIn(XDC& dc, const GFont& font, const VLString& text, int limit)
{
    GFont copy(font);
    const CFont previous = copy.select(dc);
    const CSize extent = dc.getTextExtent(text, std::max(limit, 1), XDC_NOWRAP);
    dc.SelectObject(&previous);
    return extent;
}

void drawIn(XDC& dc, const GFont& font, const VLString& text, CRect rect)
{
    GFont copy(font);
    const CFont previous = copy.select(dc);
    dc.SetTextColor(font.color());
    dc.drawText(text, rect, 0);
    dc.SelectObject(&previous);
}

} // namespace

SelectFromDBWnd::SelectFromDBWnd(int width, int height, const cantica::SongDatabase& database,
                                 const LeaderDisplayConfig& config, const DateTimePatterns& patterns)
    : m_config(config)
{
    // The resource has to be registered before the two images are added, since their ":/" paths
    // are looked up in it.
    initPickerResources();
    setInitialSize(width, height);
    setFlag(pk::kFlagVerticalScroll, true);
    m_sortAscending = theImageMgr.add(VLString(":/cuecaller/btn-sort-ascending.png"));
    m_sortDescending = theImageMgr.add(VLString(":/cuecaller/btn-sort-descending.png"));
    m_model.setRows(PickerModel::rowsOf(database, patterns));
}

// The window goes first, while this class's overrides still exist and before the rows and images
// that onDraw reads are given up. Each remove pairs with an add in the constructor.
SelectFromDBWnd::~SelectFromDBWnd()
{
    destroyWindow();
    m_model.clearRows();
    theImageMgr.remove(m_sortAscending);
    theImageMgr.remove(m_sortDescending);
}

void SelectFromDBWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = pk::WS_POPUP | pk::WS_VISIBLE | pk::WS_VSCROLL;
    exStyle = 0;
    size = getInitialSize();
}

// Column widths and row height are worked out only here, so the rows must be in the model before
// the window is made; the constructor sees to that. Until then m_widths is empty.
void SelectFromDBWnd::onCreate()
{
    PKChildWnd::onCreate();
    measureColumns();
}

// Each distinct cell text is measured once per font, the rows of one font together so that
// font is made once.
void SelectFromDBWnd::measureColumns()
{
    CDC measuring;
    XDC dc(&measuring);
    m_widths.assign(kPickerColumnCount, 0);
    m_headerHeight = 1;
    m_rowHeight = 1;
    const GFont titleFont = m_config.columnTitleFont();
    for (int i = 0; i < kPickerColumnCount; ++i) {
        const CSize extent = measureIn(dc, titleFont, SongEntry::getColumnTitle(i), kListCellWidthLimit);
        m_headerHeight = std::max(m_headerHeight, int(extent.cy));
        // The 12 extra leave room for the sort arrow, together with the gap of 4 between columns.
        // A title 40 wide makes the column at least 52; the arrow then covers 44 to 54 from the
        // cell's left edge, and the next cell starts at 56.
        m_widths[size_t(i)] = std::max(m_widths[size_t(i)], int(extent.cx) + 12);
    }
    TextExtentCache extents;
    // These three kinds cover every row, because SongEntry clamps its kind to 0..2. A new kind
    // needs this bound raised too, or its rows would stay unmeasured with height 0.
    for (int kind = 0; kind <= 2; ++kind) {
        const GFont font = m_config.rowFont(kind);
        for (const auto& row : m_model.allRows()) {
            if (row->getRowStyle() != kind)
                continue;
            row->measure(dc, extents, font, m_widths);
            // All rows are spaced by the tallest one, so onDraw can step by a single height and
            // divide by it to get the page.
            m_rowHeight = std::max(m_rowHeight, row->height());
        }
    }
    extents.end();
    m_measuredTexts = extents.measured();
}

CRect SelectFromDBWnd::drawButton(XDC& dc, const VLString& text, int left, int top, int limit, DWORD fill,
                                  DWORD textColor)
{
    const GFont font = m_config.mainFont(textColor);
    const CSize extent = measureIn(dc, font, text, limit);
    // One pixel of margin on each side: a text of 50 by 16 at (2, 2) gives the box (2, 2, 54, 20)
    // with the text in (3, 3, 53, 19). The caller keeps the returned box, which is also the area
    // that takes clicks.
    const CRect box(left, top, left + int(extent.cx) + 2, top + int(extent.cy) + 2);
    if (fill != CLR_NONE)
        dc.FillRect(&box, fill);
    drawIn(dc, font, text, CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1));
    return box;
}

void SelectFromDBWnd::drawHeader(XDC& dc, const CRect& client, int top)
{
    const CRect band(client.left, top, client.right, top + m_headerHeight);
    dc.FillRect(&band, m_config.columnTitleBgColor);
    GFont titleFont = m_config.columnTitleFont();
    // Rebuilt at each drawing with one cell per column. The position in this list is the column
    // number that a click hands to sortBy, so no column may be skipped.
    m_headerCells.assign(m_widths.size(), CRect());
    int x = 0;
    for (int i = 0; i < int(m_widths.size()); ++i) {
        const int width = m_widths[size_t(i)];
        const CRect cell(x + 2, top, x + 2 + width, top + m_headerHeight);
        m_headerCells[size_t(i)] = cell;
        const bool sorted = i == m_model.sortColumn();
        titleFont.color(sorted ? m_config.columnTitleSelectedFontColor : m_config.columnTitleFontColor);
        const VLString title = SongEntry::getColumnTitle(i);
        drawIn(dc, titleFont, title, cell);
        const CachedImageRef& arrow = m_model.descending() ? m_sortDescending : m_sortAscending;
        // An image that is missing or not loaded merely leaves the arrow out; the title is drawn
        // either way.
        if (sorted && arrow && arrow->isLoaded()) {
            const int left = cell.left + int(measureIn(dc, titleFont, title, kListCellWidthLimit).cx) + 4;
            const int imageTop = cell.top + (int(cell.Height()) - kSortImageSize) / 2;
            arrow->draw(dc, CRect(left, imageTop, left + kSortImageSize, imageTop + kSortImageSize), XIMAGE_SCALE);
        }
        x += width + 4;
    }
}

void SelectFromDBWnd::onDraw(XDC& target)
{
    XMemDC dc(target);
    const CRect client = clientRect();
    dc.FillRect(&client, m_config.mainBgColor);
    const int limit = int(client.Width()) - 4;
    const int top = client.top + 2;
    // The boxes are laid out from left to right, each starting 2 past the one before, so a wider
    // label pushes the rest along. Mouse clicks are tested against these boxes, as last drawn.
    m_cancelBox = drawButton(dc, VLString(" Cancel "), client.left + 2, top, limit, 0x00FFFF, kBlack);
    const bool valid = m_model.hasValidSelection();
    m_selectBox = drawButton(dc, VLString(" Select "), m_cancelBox.right + 2, top, limit, valid ? 0x00FF00 : 0xA0A0A0,
                             valid ? kBlack : 0xC8C8C8);
    const bool filtering = !m_model.filterText().isEmpty();
    m_filterLabel = drawButton(dc, VLString(" Filter: "), m_selectBox.right + 2, top, limit,
                               filtering ? 0xFFFF00 : CLR_NONE, filtering ? kBlack : kWhite);

    // The filter box with its text and caret.
    const CRect box(m_filterLabel.right - 1 + 2, top, client.right - 2, m_filterLabel.bottom);
    dc.FillRect(&box, kWhite);
    dc.FrameRect(&box, filtering ? kGreen : kBlack);
    const CRect inner(box.left + 2, box.top + 1, box.right - 2, box.bottom - 1);
    const GFont textFont = m_config.mainFont(kBlack);
    drawIn(dc, textFont, m_model.filterText(), inner);
    const VLString beforeCaret = VLString(m_model.filterText().utf16().substr(0, size_t(m_model.caret())));
    const int caretX = inner.left + int(measureIn(dc, textFont, beforeCaret, 1000).cx);
    dc.MoveTo(caretX, inner.top + 1);
    dc.LineTo(caretX, inner.bottom - 1);

    const int headerTop = inner.bottom + 2;
    drawHeader(dc, client, headerTop);
    int y = headerTop + m_headerHeight;
    // The last row may be cut off by the lower edge. With a client height of 300, a header 18 high
    // at 24 and rows of 16, the rows start at 42 and 17 are drawn, the last at 298; the page below
    // counts 258 / 16 = 16 whole ones.
    for (int index = m_model.topRow(); index < m_model.shownCount() && y < client.bottom; ++index) {
        SongEntry* row = m_model.shownRow(index);
        const int kind = row->getRowStyle();
        row->draw(dc, CRect(client.left, y, client.right, client.bottom), m_widths, m_config.rowFont(kind),
                  m_config.style(kind), index == m_model.selection());
        y += m_rowHeight;
    }
    // The page counts the whole rows below the header, so End never selects a row not drawn.
    m_model.setPage((int(client.bottom) - headerTop - m_headerHeight) / std::max(m_rowHeight, 1));
    // The scroll bar is brought up to date only here, so whatever changes the shown rows or the
    // top row just has to invalidate the window.
    PKScrollInfo info;
    info.maximum = m_model.shownCount();
    info.page = m_model.page();
    info.position = m_model.topRow();
    setScrollInfo(pk::SB_VERT, info);
}

// ---- input ----------------------------------------------------------------------------------

void SelectFromDBWnd::react(PickerOutcome outcome)
{
    switch (outcome) {
    case PickerOutcome::Chosen: endModal(m_model.selection()); break;
    case PickerOutcome::Cancelled: endModal(-1); break;
    case PickerOutcome::Changed: invalidate(); break;
    case PickerOutcome::Unchanged: break;
    }
}

void SelectFromDBWnd::onKey(int down, int key, int, int)
{
    // Only a press counts. Moving keys go through here, while Backspace, Escape, Enter and text
    // arrive in onChar.
    if (down == 1)
        react(m_model.pressKey(key));
}

void SelectFromDBWnd::onChar(int character, int)
{
    // A negative value must not reach the cast: -1 would become 0xFFFFFFFF and pass for a
    // character from 32 up.
    if (character >= 0)
        react(m_model.typeCharacter(char32_t(character)));
}

void SelectFromDBWnd::onLeftMouseButton(int action, CPoint point)
{
    setFocus();
    // Buttons, filter label and header react to action 1 only, and each returns, so such a click
    // never reaches the rows. Action 2, the double click, is tested against the rows alone.
    if (action == 1) {
        if (m_selectBox.PtInRect(point)) {
            if (m_model.hasValidSelection())
                endModal(m_model.selection());
            // A click on Select without a valid selection is used up here and the picker stays
            // open.
            return;
        }
        if (m_cancelBox.PtInRect(point)) {
            react(m_model.cancel());
            return;
        }
        if (m_filterLabel.PtInRect(point)) {
            m_model.clearFilter();
            invalidate();
            return;
        }
        for (int i = 0; i < int(m_headerCells.size()); ++i) {
            if (m_headerCells[size_t(i)].PtInRect(point)) {
                m_model.sortBy(i);
                invalidate();
                return;
            }
        }
    }
    // Rows are hit by the rectangles kept from their last drawing, so only places on the current
    // page are asked; a scrolled-away row may still hold an old rectangle. Action 0 does nothing
    // beyond taking the focus.
    for (int place = 0; action != 0 && m_model.drawnRow(place) >= 0; ++place) {
        const int index = m_model.drawnRow(place);
        if (!m_model.shownRow(index)->rect().PtInRect(point))
            continue;
        m_model.select(index);
        invalidate();
        if (action == 2)
            endModal(index);
        return;
    }
}

// The model tells whether the top row really moved, so scrolling on at either end causes no
// repaint.
void SelectFromDBWnd::scrolled(bool moved)
{
    if (moved)
        invalidate();
}

void SelectFromDBWnd::onMouseWheel(UINT, int delta, CPoint)
{
    scrolled(m_model.wheel(delta));
}
void SelectFromDBWnd::onVScroll(int position)
{
    scrolled(m_model.scrollTo(position));
}
void SelectFromDBWnd::onScrollUp()
{
    scrolled(m_model.lineUp());
}
void SelectFromDBWnd::onScrollDown()
{
    scrolled(m_model.lineDown());
}
void SelectFromDBWnd::onScrollPageUp()
{
    scrolled(m_model.pageUp());
}
void SelectFromDBWnd::onScrollPageDown()
{
    scrolled(m_model.pageDown());
}
void SelectFromDBWnd::onScrollPageHome()
{
    scrolled(m_model.scrollTop());
}
void SelectFromDBWnd::onScrollPageEnd()
{
    scrolled(m_model.scrollBottom());
}

// ---- the modal run --------------------------------------------------------------------------

void SelectFromDBWnd::endModal(int result)
{
    // The result is stored before the loop is told to quit, since runModal returns it once exec
    // comes back. With no loop running, only the result is kept.
    m_result = result;
    if (m_loop)
        m_loop->quit();
}

int SelectFromDBWnd::runModal(PKBaseWnd* parent)
{
    // A QPointer turns null if the widget is deleted while the picker runs, so the focus is not
    // given to a dead object afterwards.
    QPointer<QWidget> focus = QApplication::focusWidget();
    m_result = -1;
    // If no window can be made, this returns before the parent is disabled, so there is nothing to
    // undo.
    if (!hasWindow() && !createCenteredOver(parent))
        return -1;
    if (parent)
        parent->enable(false);
    setFocus();
    QEventLoop loop;
    m_loop = &loop;
    // A program that is stopped cancels the choice.
    const desktop::NestedLoopCloser closer([this] { endModal(-1); });
    loop.exec();
    // The loop lives on this stack frame; a later endModal must not find a pointer to it.
    m_loop = nullptr;
    // The parent is enabled again before the focus goes back, because Qt gives no focus to a
    // widget that is disabled.
    if (parent)
        parent->enable(true);
    destroyWindow();
    if (focus)
        focus->setFocus();
    return m_result;
}

cantica::SongDBFileEntry* SelectFromDBWnd::chosenFile() const
{
    // m_result is an index into the shown rows, so this must be asked before the model is
    // filtered, sorted or filled anew.
    const SongEntry* row = m_model.shownRow(m_result);
    return row ? row->fileEntry() : nullptr;
}

} // namespace cuecaller
