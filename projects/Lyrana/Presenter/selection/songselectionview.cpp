// The song selection view: drawing, filter typing, keys, mouse, menus and the database commands.
#include <Presenter/selection/songselectionview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/selection/listnavigation.h>

#include <Cantica/songdatabase.h>

#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using vell::VLString;

namespace presenter {

namespace {

// Runs the song pane: typing, keys and clicks change the filter or the selection, and the next
// paint shows the result. The selection is an index into the shown list, so a reload or a new
// filter resets it to -1. Keys, clicks and Go Live all choose a row through selectItem. Painting
// also feeds the input side: it records the filter label's and the rows' rectangles for the mouse
// handlers and reports rows and page to the base class, so clicks and page steps rely on the last
// paint.
const QString kFilterLabel = QStringLiteral(" Filter: ");

QFont filterFont()
{
    return toQFont(VLString("Arial"), 8.0, 0);
}

QFont itemFont(const DisplayConfig& config, int type)
{
    // The type indexes the style array, so one outside 0 to 2 is brought to the nearest end.
    const size_t t = size_t(std::clamp(type, 0, 2));
    return toQFont(config.selectionFace, config.selectionSize, config.selectionStyles[t]);
}

} // namespace

SongSelectionView::SongSelectionView(IPresenter& app, QWidget* parent) : SelectionWidget(app, parent)
{
    reload();
}

SongSelectionView::~SongSelectionView()
{
    // An editor still running holds the user's song and runs on without calling back into this
    // view; a new song it saves is taken in by the next open of the database.
    clear();
}

void SongSelectionView::clear()
{
    m_list.clear();
    m_selected = -1;
}

void SongSelectionView::reload()
{
    // Reloading keeps the list's filter, so it is emptied here to show every song.
    m_list.setFilter(VLString());
    m_list.reload(cantica::theSongDB.textEntries());
    m_selected = -1;
    // Zero means not yet measured: the next paint or key measures again with the font then
    // configured.
    m_lineHeight = 0;
    scrollTo(0);
}

int SongSelectionView::measureLineHeight() const
{
    // At least 1, because paintEvent divides by it to get the page.
    return std::max(QFontMetrics(itemFont(app().displayConfig(), 0)).height(), 1);
}

void SongSelectionView::selectItem(int index, GoLive goLive, OpenNode)
{
    // An index outside the shown list, -1 included, leaves selection, buttons and playlist as they
    // are.
    SelectionItem* item = m_list.shownAt(index);
    if (!item)
        return;
    clearPlaylistSelection();
    enableSelectionButtons(true);
    m_selected = index;
    item->select(app(), goLive, -1);
    update();
}

void SongSelectionView::deselect()
{
    enableSelectionButtons(false);
    m_selected = -1;
    update();
}

void SongSelectionView::addSelectedToPlaylist(AddedRow row)
{
    if (SelectionItem* item = m_list.shownAt(m_selected))
        item->addToPlaylist(app(), row);
}

void SongSelectionView::goLiveSelected()
{
    // Selects the same row again, this time live, so the playlist's selection is cleared as with a
    // click.
    if (m_list.shownAt(m_selected))
        selectItem(m_selected, GoLive::Yes, OpenNode::Toggle);
}

void SongSelectionView::onMenuCommand(int id)
{
    // While a song editor started here is still running, database commands are ignored; the
    // editor's end clears the flag.
    if (m_editing)
        return;
    switch (id) {
    case kCmdImportSongs:
        importSongs();
        break;
    case kCmdEditSong:
        editSelected();
        break;
    case kCmdRemoveSong:
        removeSelected();
        break;
    case kCmdCreateSong:
        createSong();
        break;
    default:
        break;
    }
}

void SongSelectionView::onChar(int code)
{
    // Whatever is typed here is the filter's: no character is a live key.
    if (m_list.onChar(code) == SongList::kFilterChanged)
        filterChanged();
}

bool SongSelectionView::onEscape()
{
    // With nothing typed the Escape is not taken, and the base class passes it to the Presenter.
    if (m_list.filter().isEmpty())
        return false;
    onChar(27);
    return true;
}

void SongSelectionView::filterChanged()
{
    // The old index would now name a different song, so the selection goes and the list starts at
    // its top again.
    deselect();
    scrollTo(0);
}

void SongSelectionView::onKey(int key)
{
    if (key == int(VK_INSERT)) {
        addSelectedToPlaylist(AddedRow::Selected);
        return;
    }
    if (m_lineHeight == 0)
        m_lineHeight = measureLineHeight();
    const ListMove move = navigationMove(key, m_selected, m_list.shownCount(), page());
    // A negative target means there is no row to move to, so nothing is selected or scrolled.
    if (move.target < 0)
        return;
    selectItem(move.target, GoLive::No, OpenNode::KeepOpen);
    ensureSelectedVisible(move.forward);
}

void SongSelectionView::ensureSelectedVisible(bool forward)
{
    scrollTo(scrollToShow(m_selected, scrollPosition(), page(), forward));
}

void SongSelectionView::paintEvent(QPaintEvent*)
{
    const DisplayConfig& config = app().displayConfig();
    if (m_lineHeight == 0)
        m_lineHeight = measureLineHeight();
    QPainter painter(this);
    const int width = contentWidth();
    painter.fillRect(QRect(0, 0, width, height()), toQColor(config.mainBgColor));

    // The filter bar: the label (a click there empties the filter) and the typed text.
    const bool filtered = !m_list.filter().isEmpty();
    painter.setFont(filterFont());
    const QFontMetrics metrics(painter.font());
    m_filterLabel = QRect(2, 2, metrics.horizontalAdvance(kFilterLabel) + 2, metrics.height() + 2);
    if (filtered)
        painter.fillRect(m_filterLabel, QColor(0, 255, 0));
    painter.setPen(filtered ? Qt::black : Qt::white);
    painter.drawText(m_filterLabel.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, kFilterLabel);
    // Fills the rest of the bar up to four pixels from the right edge: with width 300 and the
    // label ending at 45, the box starts at 48, is 248 wide and ends at 295. A very narrow pane
    // still gives a width of 1.
    const QRect box(m_filterLabel.right() + 3, 2, std::max(width - 4 - m_filterLabel.right() - 3, 1), m_filterLabel.height());
    painter.fillRect(box, Qt::white);
    painter.setPen(filtered ? QColor(0, 255, 0) : QColor(Qt::black));
    // Qt's drawRect outline reaches one pixel beyond the rectangle's width and height, hence the
    // smaller rectangle.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const QString typed = trellis::toQString(m_list.filter());
    painter.drawText(box.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, typed);
    const int caret = box.left() + 2 + metrics.horizontalAdvance(typed) + 1;
    painter.drawLine(caret, box.top() + 2, caret, box.bottom() - 2);

    // The rows from the scroll position down.
    m_listTop = box.bottom() + 3;
    // Rectangles of an earlier paint must not answer clicks for rows that have since moved.
    m_drawnRows.clear();
    int top = m_listTop;
    for (int row = scrollPosition(); row < m_list.shownCount() && top < height(); ++row) {
        const SelectionItem* item = m_list.shownAt(row);
        const int type = std::clamp(item->textEntry()->type(), 0, 2);
        const QFont font = itemFont(config, type);
        // Each type may have its own style and so its own height, which is why the rectangles are
        // stored and not worked out from the row number.
        const QRect rect(0, top, width, QFontMetrics(font).height());
        const bool selected = row == m_selected;
        painter.fillRect(rect, toQColor(selected ? config.selectionSelectedBgColors[size_t(type)]
                                                 : config.selectionUnselectedBgColors[size_t(type)]));
        painter.setFont(font);
        painter.setPen(toQColor(config.selectionColors[size_t(type)]));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, trellis::toQString(item->textEntry()->text()));
        m_drawnRows.emplace_back(row, rect);
        // QRect's bottom is its last pixel row, so the next row starts one below.
        top = rect.bottom() + 1;
    }
    // The page is counted in rows of the type 0 font: height 400, list top 22 and line height 15
    // give 378 / 15 = 25 rows. If this shows or hides the scroll bar, another paint follows at the
    // new width.
    setScrollRange(m_list.shownCount(), std::max((height() - m_listTop) / m_lineHeight, 1));
}

QRect SongSelectionView::rowRect(int row) const
{
    for (const auto& [index, rect] : m_drawnRows)
        if (index == row)
            return rect;
    // A row that was not drawn in the last paint has an empty rectangle.
    return QRect();
}

int SongSelectionView::rowAt(QPoint point) const
{
    // The list may have become shorter since the last paint, so a stored row is checked against
    // the present count.
    for (const auto& [row, rect] : m_drawnRows)
        if (rect.contains(point) && row < m_list.shownCount())
            return row;
    return -1;
}

void SongSelectionView::mousePressEvent(QMouseEvent* event)
{
    // Takes the keyboard focus, so that typing after a click goes to the filter.
    setFocus();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_filterLabel.contains(point)) {
        m_list.setFilter(VLString());
        filterChanged();
        return;
    }
    const int row = rowAt(point);
    if (event->button() == Qt::LeftButton) {
        if (row < 0)
            return;
        selectItem(row, GoLive::No, OpenNode::Toggle);
        // Shift and click also adds the row to the playlist, after it has been selected.
        if (event->modifiers() & Qt::ShiftModifier)
            m_list.shownAt(row)->addToPlaylist(app(), AddedRow::Selected);
    } else if (event->button() == Qt::RightButton) {
        // The row is selected before the menu opens because the menu's commands act on the
        // selection. Beside the rows the selection stays, and the shorter list menu opens.
        if (row >= 0)
            selectItem(row, GoLive::No, OpenNode::Toggle);
        popupMenu(row >= 0 ? kMenuSongItem : kMenuSongList, point);
    }
}

void SongSelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    // Qt sends the first click as a normal press, so the row is already selected by then; the
    // second one takes it live.
    if (row >= 0)
        selectItem(row, GoLive::Yes, OpenNode::Toggle);
}
} // namespace presenter
