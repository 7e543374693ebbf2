// The image and media views: listing, the grid, keys and clicks.
#include <Presenter/selection/folderselectionview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/selection/listnavigation.h>

#include <Cantica/songconfig.h>

#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using vell::VLString;

namespace presenter {

// Shows one folder at a time as a grid of pictures or files and acts on keys and clicks. relist
// hands the reading to the worker under a new ticket; listed takes the answer in, keeps the
// selection by name and lays the grid out. Painting draws the visible cells, notes their
// rectangles for the mouse and asks the worker for the thumbnails still lacking, which
// thumbnailMade puts into their entries. Entries are addressed by index, so m_selected and
// m_drawnCells must change whenever m_items does.
ImageSelectionView::ImageSelectionView(IPresenter& app, QWidget* parent)
    : FolderSelectionView(app, FolderSelectionItem::kImageFile, cantica::theAppConfig().getImageDatabaseDir(), parent)
{
}

MediaSelectionView::MediaSelectionView(IPresenter& app, QWidget* parent)
    : FolderSelectionView(app, FolderSelectionItem::kMediaFile, cantica::theAppConfig().getMediaDatabaseDir(), parent)
{
}

FolderSelectionView::FolderSelectionView(IPresenter& app, FolderSelectionItem::Kind kind, const VLString& root,
                                         QWidget* parent)
    : SelectionWidget(app, parent), m_kind(kind), m_root(root)
{
    // Must exist before relist, which uses it at once. Both callbacks hold this view's pointer, so
    // they may run only while the view lives.
    m_work = std::make_unique<FolderWork>(
        [this](unsigned ticket, const Listing& listing) { listed(ticket, listing); },
        [this](const VLString& path, int64_t stamp, const QImage& thumbnail) { thumbnailMade(path, stamp, thumbnail); });
    m_watcher = std::make_unique<FileChangeListener>(root, windowId(), changeMessage());
    relist();
}

FolderSelectionView::~FolderSelectionView()
{
    // The watcher and the worker go first, so what calls into this view is gone before the entries
    // are.
    m_watcher.reset();
    m_work.reset();
    clear();
}

UINT FolderSelectionView::changeMessage() const noexcept
{
    return isImageView() ? FileChangeListener::kImageFolderChanged : FileChangeListener::kMediaFolderChanged;
}

void FolderSelectionView::clear()
{
    m_items.clear();
    // The cells hold indices into m_items and mean nothing once the entries are gone.
    m_drawnCells.clear();
}

void FolderSelectionView::relist()
{
    // The present entries stay on show until the answer comes. The new ticket makes earlier
    // answers stale: when 5 was asked for, a late answer to 4 is dropped in listed.
    m_work->list(++m_ticket, m_kind, m_root, m_current, isImageView() ? checkedFiles(m_items) : CheckedFiles());
    update();
}

void FolderSelectionView::listed(unsigned ticket, const Listing& listing)
{
    if (ticket != m_ticket)
        return; // a later listing was asked for
    // The name is kept, not the index, because files that came or went shift the rows: a picture
    // at 1 stands at 2 after another was added before it.
    const VLString selectedName = m_selected >= 0 && m_selected < int(m_items.size())
                                      ? m_items[size_t(m_selected)]->name() : VLString();
    // Built while the old entries still exist, since their thumbnails are taken over from them.
    FolderItems fresh = itemsOf(m_kind, listing, &m_items);
    // The previous entries go only now: the preview and the live view hold their items
    // themselves, and unchanged files keep their thumbnails.
    m_items = std::move(fresh);
    ++m_listings;
    m_drawnCells.clear();
    m_selected = -1;
    if (!selectedName.isEmpty())
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->name() == selectedName) {
                m_selected = int(i);
                break;
            }
    layout();
    update();
}

void FolderSelectionView::thumbnailMade(const VLString& path, int64_t stamp, const QImage& thumbnail)
{
    // Path and stamp must both match. A thumbnail made from a file's earlier content finds no
    // entry once the file was listed with a new stamp, and is dropped.
    for (const auto& item : m_items)
        if (!item->isFolder() && !item->thumbnailTried() && item->stamp == stamp && item->path() == path) {
            item->setThumbnail(thumbnail);
            update();
            return;
        }
}

QSize FolderSelectionView::thumbnailBox() const
{
    const DisplayConfig& config = app().displayConfig();
    return QSize(std::max(config.thumbnailMaxWidth, 1), std::max(config.thumbnailMaxHeight, 1));
}

void FolderSelectionView::layout()
{
    const DisplayConfig& config = app().displayConfig();
    const int padding = std::max(config.thumbnailPadding, 0);
    const QFont font = toQFont(config.thumbnailFace, config.thumbnailSize, config.thumbnailStyle);
    m_textHeight = QFontMetrics(font).height();
    m_cellHeight = std::max(config.thumbnailMaxHeight + (m_textHeight + padding) * 3, 1);
    // A scroll bar that comes or goes changes the width: the grid is laid out once more then.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = std::max(contentWidth(), 1);
        // With a width of 700, a thumbnail width of 120 and padding 5, 700 / 135 gives 5 columns,
        // each 140 wide. The lower bounds of 1 keep the divisions from zero when the window or the
        // settings are tiny.
        m_columns = std::max(width / std::max(config.thumbnailMaxWidth + 3 * padding, 1), 1);
        m_cellWidth = std::max(width / m_columns, 1);
        const int count = int(m_items.size());
        // Rounds up, so a last row that is not full counts: 11 entries in 5 columns need (11 + 4)
        // / 5 = 3 rows.
        const int rows = (count + m_columns - 1) / m_columns;
        setScrollRange(rows, std::max(height() / m_cellHeight, 1));
        // The same width as before means the scroll bar did not change and the grid fits. Two
        // passes are the limit, so a bar that comes in one and goes in the other cannot loop.
        if (contentWidth() == width)
            break;
    }
}

void FolderSelectionView::selectItem(int index, GoLive goLive, OpenNode)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    FolderSelectionItem& item = *m_items[size_t(index)];
    // In the image view, moving onto a folder leaves the playlist's selection as it is; files, and
    // everything in the media view, take it away.
    if (!isImageView() || !item.isFolder())
        clearPlaylistSelection();
    m_selected = index;
    if (item.isFolder()) {
        enableSelectionButtons(false);
        if (goLive == GoLive::Yes) {
            // The name must be read before clear, which destroys the entry that item refers to.
            // The return below keeps item from being used after that.
            m_current = openFolder(m_current, item.name());
            // The entries of the folder left go at once: a click before the new ones are read
            // hits nothing. The preview and the live view hold their items themselves.
            clear();
            m_selected = -1;
            scrollTo(0);
            relist();
            // Lays out the empty grid now, so the scroll range of the folder just left does not
            // remain until the new listing arrives.
            layout();
            return;
        }
    } else {
        enableSelectionButtons(true);
        item.select(app(), goLive, -1);
    }
    update();
}

void FolderSelectionView::deselect()
{
    enableSelectionButtons(false);
    m_selected = -1;
    update();
}

void FolderSelectionView::addSelectedToPlaylist(AddedRow row)
{
    if (m_selected >= 0 && m_selected < int(m_items.size()) && !m_items[size_t(m_selected)]->isFolder())
        m_items[size_t(m_selected)]->addToPlaylist(app(), row);
}

void FolderSelectionView::goLiveSelected()
{
    if (m_selected >= 0 && m_selected < int(m_items.size()))
        selectItem(m_selected, GoLive::Yes, OpenNode::Toggle);
}

void FolderSelectionView::onAppMessage(UINT message, WPARAM, LPARAM)
{
    if (message == changeMessage())
        relist();
}

void FolderSelectionView::rowIntoView(bool forward)
{
    // The scroll position counts rows, not entries: entry 12 in 5 columns is in row 2.
    scrollTo(scrollToShow(m_selected / m_columns, scrollPosition(), page(), forward));
}

void FolderSelectionView::onKey(int key)
{
    if (key == int(VK_INSERT)) {
        addSelectedToPlaylist(AddedRow::Selected);
        return;
    }
    const ListMove move = navigationMove(key, m_selected, int(m_items.size()), page());
    if (move.target < 0)
        return;
    // Keys only select. A folder reached this way is not entered, as that needs GoLive::Yes.
    selectItem(move.target, GoLive::No, OpenNode::KeepOpen);
    rowIntoView(move.forward);
}

void FolderSelectionView::resizeEvent(QResizeEvent* event)
{
    SelectionWidget::resizeEvent(event);
    layout();
}

CachedImageRef FolderSelectionView::icon(int fileType) const
{
    // A reference into the map, so the icon found is stored there for the next call. An empty
    // result is not kept as an answer: the type is asked for again next time.
    CachedImageRef& cached = m_icons[fileType];
    if (!cached)
        cached = app().fileTypes().fileTypeIcon(fileType);
    return cached;
}

QImage FolderSelectionView::cellPicture(FolderSelectionItem& item, std::vector<FolderWork::Thumbnail>& wanted)
{
    // A negative type means not yet determined. It is worked out at the first drawing and kept in
    // the entry.
    if (item.fileType < 0)
        item.fileType = item.isFolder() ? int(kFileTypeFolder)
                        : isImageView()  ? int(kFileTypeImage)
                                         : app().fileTypes().fileTypeByName(item.path());
    if (!item.isFolder() && item.fileType == kFileTypeImage) {
        // Only noted here; paintEvent passes the whole list on after its loop. The picture
        // returned meanwhile is the entry's present one.
        if (!item.thumbnailTried())
            wanted.push_back({item.path(), item.stamp});
        return item.thumbnail();
    }
    const CachedImageRef image = icon(item.fileType);
    return image ? image->image() : QImage();
}

void FolderSelectionView::paintEvent(QPaintEvent*)
{
    const DisplayConfig& config = app().displayConfig();
    const int padding = std::max(config.thumbnailPadding, 0);
    QPainter painter(this);
    const int width = contentWidth();
    painter.fillRect(QRect(0, 0, width, height()), toQColor(config.mainBgColor));
    painter.setFont(toQFont(config.thumbnailFace, config.thumbnailSize, config.thumbnailStyle));
    m_drawnCells.clear();
    if (m_items.empty())
        drawEmptyViewText(painter, emptyText());
    std::vector<FolderWork::Thumbnail> wanted;
    const int count = int(m_items.size());
    const int first = scrollPosition() * m_columns;
    // One row more than a page, for the row cut off at the lower edge. At row 2 with 5 columns and
    // a page of 3, entries 10 to 29 are drawn, or fewer when the list ends before.
    const int last = std::min((scrollPosition() + page() + 1) * m_columns, count);
    for (int index = first; index < last; ++index) {
        const int column = (index - first) % m_columns;
        const int top = (index - first) / m_columns * m_cellHeight;
        if (top >= height())
            break;
        const int left = column * m_cellWidth;
        const QRect cell(left + padding, top + padding, std::max(m_cellWidth - 2 * padding, 1),
                         std::max(m_cellHeight - 3 * padding, 1));
        // Noted as drawn, so a click hits what the operator sees even if the layout has changed
        // since.
        m_drawnCells.emplace_back(index, cell);
        FolderSelectionItem& item = *m_items[size_t(index)];
        const QImage picture = cellPicture(item, wanted);
        const QRect pictureBox(cell.left(), cell.top(), cell.width(), config.thumbnailMaxHeight);
        if (!item.isFolder() && item.fileType == kFileTypeImage && !item.thumbnailTried()) {
            // The placeholder while the thumbnail is being made.
            painter.setPen(toQColor(config.thumbnailColor));
            const QSize box = QSize(pictureBox.width(), pictureBox.height()).boundedTo(thumbnailBox());
            // One less each way, because drawRect with a thin pen covers a pixel more than the
            // rectangle's width and height.
            painter.drawRect(QRect(pictureBox.left() + (pictureBox.width() - box.width()) / 2, pictureBox.top(),
                                   box.width() - 1, box.height() - 1));
        } else if (!picture.isNull()) {
            // Fits small pictures by enlarging them too: an icon of 32 by 32 in a box of 130 by
            // 100 becomes 100 by 100 and starts 15 pixels from the left.
            const QSize fitted = picture.size().scaled(pictureBox.size(), Qt::KeepAspectRatio);
            const QRect target(pictureBox.left() + (pictureBox.width() - fitted.width()) / 2, pictureBox.top(),
                               fitted.width(), fitted.height());
            painter.drawImage(target, picture);
        }
        // QRect's bottom is its last row of pixels, hence the 1 before the padding.
        const QRect caption(cell.left(), pictureBox.bottom() + 1 + padding, cell.width(),
                            std::max(cell.bottom() - pictureBox.bottom() - padding, 1));
        const bool selected = index == m_selected;
        if (selected)
            painter.fillRect(caption, toQColor(config.thumbnailSelectedBgColor));
        painter.setPen(toQColor(selected ? config.thumbnailSelectedColor : config.thumbnailColor));
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, trellis::toQString(item.name()));
    }
    // Only the cells drawn now are wanted: those scrolled away before they were made are not.
    m_work->wantThumbnails(wanted, thumbnailBox());
}

QString FolderSelectionView::emptyText() const
{
    // Nothing is said before the folder was read, nor while a subfolder is being read.
    if (!m_items.empty() || m_listings == 0 || !m_current.isEmpty())
        return QString();
    const QString folder = trellis::toQString(m_root);
    if (isImageView())
        return QStringLiteral("No pictures yet.\n\nThis view shows the pictures of the Image Database folder and "
                              "its subfolders:\n%1\n\nCopy .jpg, .png, .gif or .bmp files into it and they appear "
                              "here.")
            .arg(folder);
    return QStringLiteral("No media files yet.\n\nThis view shows the files of the Media Database folder and its "
                          "subfolders:\n%1\n\nCopy videos, sound files, slide shows or other files into it and "
                          "they appear here.")
        .arg(folder);
}

int FolderSelectionView::entryAt(QPoint point) const
{
    // The bound matters when the list became shorter after the last painting. A point in the gap
    // between cells gives -1.
    for (const auto& [index, rect] : m_drawnCells)
        if (rect.contains(point) && index < int(m_items.size()))
            return index;
    return -1;
}

void FolderSelectionView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPoint point = event->position().toPoint();
    const int index = entryAt(point);
    if (index < 0)
        return;
    FolderSelectionItem& item = *m_items[size_t(index)];
    if (event->button() == Qt::LeftButton) {
        // With GoLive::No the entries are not cleared, even for a folder, so item is still valid
        // for the Shift case below.
        selectItem(index, GoLive::No, OpenNode::Toggle);
        if ((event->modifiers() & Qt::ShiftModifier) && !item.isFolder())
            item.addToPlaylist(app(), AddedRow::Selected);
    } else if (event->button() == Qt::RightButton) {
        if (isImageView()) {
            // Marks the entry without selectItem, which would clear the playlist's selection and
            // select the picture's own item. The menu's commands need the playlist's selected item
            // and the previewed section as they were.
            m_selected = index;
            update();
        } else {
            selectItem(index, GoLive::No, OpenNode::Toggle);
        }
        if (!item.isFolder())
            popupMenu(kMenuPicture, point);
    }
}

void FolderSelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Other buttons give -1 and do nothing. A folder is entered and a file goes live, both through
    // GoLive::Yes.
    const int index = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    if (index >= 0)
        selectItem(index, GoLive::Yes, OpenNode::Toggle);
}

} // namespace presenter
