// The playlist view as a window: construction, drawing the rows, the mouse, the context menu
// and scrolling.
#include <Presenter/views/playlistview.h>

#include <Presenter/dialogs/urldialog.h>
#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistmodel.h>

#include <Cantica/songconfig.h>
#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace presenter {

using vell::VLString;

namespace {

// Draws the playlist from row m_scroll downwards and turns mouse and scroll bar input into
// selections, menus and scroll positions. Each paint stores the number of rows it drew in m_page;
// hit testing and paging read that number, so they work from the last paint. The scroll bar and
// m_scroll keep each other in step: a change of the bar goes through scrollTo(), and the next
// paint writes range and value back with the bar's signals blocked.
const QString kPlaylistFilter = QStringLiteral("Playlist Files (*.playlist);;All Files (*)");

// Saving accepts a name that does not exist yet, opening only an existing file. The default suffix
// completes a name typed without one, so "sunday" is saved as "sunday.playlist". An empty result
// means cancelled.
VLString runFileDialog(QWidget* parent, bool saving)
{
    QFileDialog dialog(parent);
    dialog.setNameFilter(kPlaylistFilter);
    dialog.setDefaultSuffix(QStringLiteral("playlist"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return VLString();
    return trellis::toVLString(dialog.selectedFiles().first());
}

constexpr int kScrollBarWidth = 16;

} // namespace

PlaylistView::PlaylistView(IPresenter& app, PlaylistModel& model, QWidget* parent)
    : PresenterViewWidget(app, parent), m_model(model), m_dataFolder(cantica::theAppConfig().getUserDataDir())
{
    chooseOpenPath = [](QWidget* owner) { return runFileDialog(owner, false); };
    chooseSavePath = [](QWidget* owner) { return runFileDialog(owner, true); };
    enterUrl = [](QWidget* owner, VLString& address) { return runUrlDialog(owner, address); };
    auto* bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("playlistScroll"));
    // Scrolls only when the bar's value differs from m_scroll, so a value that is already in
    // effect causes no further repaint.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_scroll)
            scrollTo(value);
    });
    // Registration comes last, when the choosers and the scroll bar are in place.
    m_app.setPlaylistView(this);
}

void PlaylistView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC cdc(&painter);
    XDC dc(cdc);
    auto* bar = findChild<QScrollBar*>(QStringLiteral("playlistScroll"));
    // The bar covers the right edge, so rows are drawn narrower: a width of 300 leaves 284 for the
    // list.
    const int listWidth = width() - (bar ? kScrollBarWidth : 0);
    const CRect client(0, 0, listWidth, height());
    dc.FillRect(&client, m_app.displayConfig().mainBgColor);

    GFont font(VLString("Arial"), 9, 0, 0);
    int top = 0;
    int drawn = 0;
    // A row is drawn as long as its top is inside the window, so the last one may be cut off and
    // still counts. With a height of 100 and headers 30 high, the tops are 0, 31, 62 and 93, which
    // makes 4 rows.
    for (int row = m_scroll; row < m_model.count() && top < client.bottom; ++row, ++drawn) {
        font.select(dc);
        const CRect rect(0, top, listWidth, client.bottom);
        // drawHeader() returns the height it used; the extra 1 leaves a line of background between
        // rows.
        top += m_model.item(row)->drawHeader(m_app, kViewPlaylist, dc, rect, row == m_selected, row == m_leader) + 1;
    }
    m_page = drawn;
    if (bar) {
        bar->setGeometry(listWidth, 0, kScrollBarWidth, height());
        // Without the blocker, a changed range or value would call scrollTo() in the middle of the
        // paint and request another one.
        const QSignalBlocker quiet(bar);
        // The range is set before the value, because the bar limits a value to its current range.
        // With 10 rows and 4 drawn it ends at 7, one position further than 10 - 4, as the last
        // drawn row may be cut off.
        bar->setRange(0, std::max(0, m_model.count() - std::max(m_page, 1) + 1));
        bar->setPageStep(std::max(m_page, 1));
        bar->setValue(m_scroll);
    }
}

int PlaylistView::rowAt(const QPoint& point, bool sampleBox) const
{
    const CPoint at(point.x(), point.y());
    // Only rows of the last paint are tested, and the count limits them again in case rows were
    // removed since. Scroll position 5, page 4 and 7 rows give last = 7, so rows 5 and 6 are
    // tried.
    const int last = std::min(m_model.count(), m_scroll + std::max(m_page, 0));
    for (int row = m_scroll; row < last; ++row) {
        const int hit = m_model.item(row)->hitTest(kViewPlaylist, at);
        if (hit == 1 || (sampleBox && hit == 2))
            return row;
    }
    return -1;
}

void PlaylistView::leftButton(int action, const QPoint& point)
{
    setFocus();
    // Done before the row test, so a click on the empty part of the list also drops the other
    // view's selection.
    if (SelectionView* selection = m_app.activeSelectionView())
        selection->deselect();
    const int row = rowAt(point, false);
    if (row < 0)
        return;
    // Qt delivers a press before the double click event, so a double click first selects the row
    // here and then sends it live below.
    if (action == 1) {
        if (PlaylistItemRef item = m_model.item(row)) {
            m_selected = row;
            item->select(m_app, GoLive::No, -1, 1);
        }
        updateControls();
        repaint();
    } else if (action == 2) {
        select(row, GoLive::Yes);
    }
}

bool PlaylistView::rightButton(const QPoint& point)
{
    const int row = rowAt(point, true);
    if (row < 0)
        return false;
    // Kept apart from m_selected: a right press leaves the selection as it is, and contextItem()
    // tells the menu's commands which row was meant.
    m_contextItem = m_model.item(row);
    const int menu = menuOfKind(m_contextItem->kind());
    if (menu == 0)
        return false;
    m_app.setMenuScope(kScopePlaylistItem);
    showMenu(menu, point, false);
    return true;
}

void PlaylistView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButton(1, event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        rightButton(event->position().toPoint());
}

void PlaylistView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButton(2, event->position().toPoint());
}

void PlaylistView::scrollTo(int position)
{
    // Callers may pass a position outside the list: scrolling up from 0 asks for -1 and stays at
    // 0.
    m_scroll = std::clamp(position, 0, m_model.count());
    repaint();
}

void PlaylistView::scrollUp()
{
    scrollTo(m_scroll - 1);
}

void PlaylistView::scrollDown()
{
    scrollTo(m_scroll + 1);
}

void PlaylistView::scrollPageUp()
{
    // The step is the number of rows last drawn, so it varies with the window's height and the
    // heights of the headers.
    scrollTo(m_scroll - m_page);
}

void PlaylistView::scrollPageDown()
{
    scrollTo(m_scroll + m_page);
}

void PlaylistView::scrollHome()
{
    scrollTo(0);
}

void PlaylistView::scrollEnd()
{
    scrollTo(m_model.count());
}

} // namespace presenter
