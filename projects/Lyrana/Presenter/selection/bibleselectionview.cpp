// The bible selection view: the tree's drawing, keys and clicks.
#include <Presenter/selection/bibleselectionview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/selection/listnavigation.h>

#include <Cantica/biblebook.h>
#include <Cantica/biblechapter.h>
#include <Cantica/bibledatabase.h>
#include <Cantica/bibleobject.h>
#include <Cantica/bibleverse.h>
#include <Cantica/guihooks.h>
#include <Cantica/songconfig.h>
#include <Cantica/ui/filedialogs.h>

#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

namespace presenter {

namespace {

// Room for the icon of 16 with one pixel above and below. It also keeps m_lineHeight above zero,
// and rows are found by dividing by it.
constexpr int kMinLineHeight = 18;
constexpr int kIconSize = 16;

std::vector<cantica::Bible*> installedBibles(const cantica::BibleDatabase& database)
{
    std::vector<cantica::Bible*> bibles;
    for (auto it = database.bibles(); it.hasNext();)
        bibles.push_back(it.next());
    return bibles;
}

// The notice text is markup with line breaks in it, so names from bible files are escaped;
// otherwise an ampersand or angle bracket in a title would be read as markup.
QString escaped(const vell::VLString& text)
{
    return trellis::toQString(text).toHtmlEscaped();
}

} // namespace

BibleSelectionView::BibleSelectionView(IPresenter& app, QWidget* parent)
    : BibleSelectionView(app, cantica::theBibleDB, parent)
{
}

BibleSelectionView::BibleSelectionView(IPresenter& app, cantica::BibleDatabase& bibles, QWidget* parent)
    : SelectionWidget(app, parent), m_bibles(bibles)
{
    const char* names[] = {"bible-toplevel-icon.png", "bible-book-icon.png", "bible-chapter-icon.png"};
    // The position of an icon is the tree level it is drawn for: 0 bible, 1 book, 2 chapter. A
    // file that is not found leaves its entry unset, and painting then skips the icon.
    for (size_t i = 0; i < m_icons.size(); ++i) {
        const vell::VLString file = cantica::theAppConfig().getResourceFile(vell::VLString(names[i]));
        if (!file.isEmpty())
            m_icons[i] = theImageMgr.findOrCreate(file);
    }
    build(installedBibles(m_bibles));
    measure();
}

BibleSelectionView::~BibleSelectionView()
{
    clear();
}

// m_selected is a row index into the tree, so it must go whenever the rows do; build relies on
// this.
void BibleSelectionView::clear()
{
    m_tree.clear();
    m_selected = -1;
}

void BibleSelectionView::build(const std::vector<cantica::Bible*>& bibles)
{
    clear();
    m_tree.build(bibles);
    scrollTo(0);
}

// The one path for clicks and keys. A verse goes live, a closed node opens, and an open node
// collapses only on Toggle. The GoLive argument is not used. An index without a row changes
// nothing, not even the playlist selection.
void BibleSelectionView::selectItem(int index, GoLive, OpenNode openNode)
{
    BibleSelectionItem* item = m_tree.at(index);
    if (!item)
        return;
    clearPlaylistSelection();
    // Add to playlist and Go Live do nothing here (Insert adds, a verse goes live when chosen).
    enableSelectionButtons(false);
    m_selected = index;
    if (item->type() == cantica::kBibleObjectVerse) {
        // Kept as the operator knows it: a verse goes live as soon as it is chosen, by key too.
        item->select(app(), GoLive::Yes, 0);
    } else if (item->isOpen()) {
        if (openNode == OpenNode::Toggle)
            m_tree.collapse(index, true);
    } else {
        m_tree.open(index);
        warnWhenTruncated(index);
    }
    update();
}

// Tells the operator where a cut book ends, by the last chapter and verse that were read: three
// chapters, the last with twelve verses numbered in order, give "it ends in chapter 3 after verse
// 12". The verse part is left out when the last chapter holds none.
void BibleSelectionView::warnWhenTruncated(int index) const
{
    const BibleSelectionItem* item = m_tree.at(index);
    if (!item || item->type() != cantica::kBibleObjectBook)
        return;
    // The type test above is what makes this cast valid.
    auto* book = static_cast<cantica::BibleBook*>(item->object());
    if (!book->truncated())
        return;
    QString where = QStringLiteral("it holds no chapter");
    if (const int chapters = book->chapterCount(); chapters > 0) {
        cantica::BibleChapter* last = book->chapter(chapters - 1);
        where = QStringLiteral("it ends in chapter %1").arg(escaped(last->number()));
        if (const int verses = last->verseCount(); verses > 0)
            where += QStringLiteral(" after verse %1").arg(escaped(last->verse(verses - 1)->number()));
    }
    const QString text = QStringLiteral("The file of the book \"%1\" is cut short: %2.<br>Only what was read "
                                        "is shown; import the bible again to have the whole book.<br>%3")
                             .arg(escaped(book->title()), where, escaped(book->filename()));
    cantica::showNotice(vell::VLString(text.toStdString()), cantica::kNoticeError);
}

void BibleSelectionView::onMenuCommand(int id)
{
    // The dialogs and questions open over the operator's window, not centred on the desktop
    // that spans the projector screens.
    const cantica::ImportDialogOwner owner(window());
    bool imported = false;
    if (id == kCmdImportBibleFiles)
        imported = m_bibles.selectAndImportFiles() > 0;
    else if (id == kCmdImportBibleFolder)
        imported = m_bibles.selectAndImportFolder();
    // A cancelled or empty import leaves the tree, its open nodes and the selection as they were.
    if (!imported)
        return;
    biblesReadAgain();
}

// Building drops the selection and scrolls to the top; measure must follow it, since the scroll
// range depends on the new number of rows.
void BibleSelectionView::biblesReadAgain()
{
    build(installedBibles(m_bibles));
    measure();
    update();
}

void BibleSelectionView::deselect()
{
    enableSelectionButtons(false);
    m_selected = -1;
    update();
}

// Insert adds the selected row to the playlist; other keys are offered to navigationMove, where a
// target below zero means there is nothing to move to.
void BibleSelectionView::onKey(int key)
{
    if (key == int(VK_INSERT)) {
        // A bible or book row holds no text of its own: its item would show as an empty row
        // that no save can write back. Only a chapter or verse is added.
        BibleSelectionItem* item = m_tree.at(m_selected);
        // Levels count from the bible at 0, so 2 is a chapter and 3 a verse. The null test covers
        // having no selection.
        if (item && item->level() >= 2)
            item->addToPlaylist(app(), AddedRow::Selected);
        return;
    }
    const ListMove move = navigationMove(key, m_selected, m_tree.count(), page());
    if (move.target < 0)
        return;
    // KeepOpen stops the keys from collapsing an open node they pass over. A closed node they
    // reach is opened, though, and a verse goes live.
    selectItem(move.target, GoLive::No, OpenNode::KeepOpen);
    // Runs after selectItem, which sets m_selected and may add rows by opening a node.
    scrollTo(scrollToShow(m_selected, scrollPosition(), page(), move.forward));
}

// The entry names come from the menu's own lines, less the ampersands that mark shortcut letters,
// so the hint keeps naming what the menu shows.
QString BibleSelectionView::noBibleText()
{
    QStringList entries;
    for (const MenuLine& line : selectionMenuLines(kMenuBibles, false, false))
        entries.append(QStringLiteral("\u201C%1\u201D").arg(QString::fromUtf8(line.text).remove(QLatin1Char('&'))));
    return QStringLiteral("No bible is installed yet.\n\nTo import one, click here with the right mouse button "
                          "and choose %1")
        .arg(entries.join(QStringLiteral(" or ")));
}

// Sets the row height and the number of whole rows in a page: a height of 400 with rows of 18
// gives 22. A view lower than one row still counts as one.
void BibleSelectionView::measure()
{
    const DisplayConfig& config = app().displayConfig();
    const QFont font = toQFont(config.thumbnailFace, config.thumbnailSize, config.thumbnailStyle);
    m_lineHeight = std::max(QFontMetrics(font).height(), kMinLineHeight);
    setScrollRange(m_tree.count(), std::max(height() / m_lineHeight, 1));
}

void BibleSelectionView::resizeEvent(QResizeEvent* event)
{
    SelectionWidget::resizeEvent(event);
    measure();
}

void BibleSelectionView::paintEvent(QPaintEvent*)
{
    const DisplayConfig& config = app().displayConfig();
    QPainter painter(this);
    const int width = contentWidth();
    painter.fillRect(QRect(0, 0, width, height()), toQColor(config.mainBgColor));
    const QFont font = toQFont(config.selectionFace, config.selectionSize, config.selectionStyles[1]);
    painter.setFont(font);
    if (m_tree.count() == 0)
        drawEmptyViewText(painter, noBibleText());
    // Draws only from the scroll position to the lower edge; the last row may be cut off by it.
    for (int row = scrollPosition(), top = 0; row < m_tree.count() && top < height(); ++row, top += m_lineHeight) {
        const BibleSelectionItem* item = m_tree.at(row);
        const QRect rect(0, top, width, m_lineHeight);
        const bool selected = row == m_selected;
        painter.fillRect(rect, toQColor(selected ? config.selectionSelectedBgColors[1] : config.selectionUnselectedBgColors[1]));
        const int level = item->level();
        // Each level indents by one icon width, so the squares of levels 0, 1 and 2 start at 1, 17
        // and 33. Verses keep the indent but get no icon.
        const QRect square(level * kIconSize + 1, top + 1, kIconSize, kIconSize);
        if (item->type() != cantica::kBibleObjectVerse && size_t(level) < m_icons.size() && m_icons[size_t(level)]) {
            const QImage& icon = m_icons[size_t(level)]->image();
            if (!icon.isNull()) {
                const QImage scaled = icon.scaled(square.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // A narrow icon is centred across the square: one of 16 by 32 shrinks to 8 by 16
                // and moves 4 to the right.
                painter.drawImage(square.left() + (kIconSize - scaled.width()) / 2, square.top(), scaled);
            }
        }
        painter.setPen(toQColor(config.selectionColors[1]));
        // QRect::right() is the last pixel inside, so at level 0 the square ends at 16 and the
        // text starts at 19, running to the content's edge.
        painter.drawText(QRect(square.right() + 3, top, width - square.right() - 3, m_lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, trellis::toQString(item->text()));
    }
    // Opening or collapsing a node changes the number of rows and asks only for a repaint, so the
    // scroll range is brought up to date here.
    setScrollRange(m_tree.count(), std::max(height() / m_lineHeight, 1));
}

int BibleSelectionView::rowAt(QPoint point) const
{
    // Negative heights are refused before the division, which rounds toward zero and would turn -5
    // into the first visible row. For a valid point, y 40 with rows of 18 and scroll position 5
    // gives row 7.
    if (point.y() < 0 || point.x() < 0 || point.x() >= contentWidth())
        return -1;
    const int row = scrollPosition() + point.y() / m_lineHeight;
    return row < m_tree.count() ? row : -1;
}

void BibleSelectionView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // The right button opens the menu without changing the selection.
    if (event->button() == Qt::RightButton) {
        popupMenu(kMenuBibles, event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        selectItem(row, GoLive::No, OpenNode::Toggle);
}

// Qt sends this in place of the second press, after the first one has already acted, so a double
// click toggles a node twice.
void BibleSelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (row >= 0)
        selectItem(row, GoLive::Yes, OpenNode::Toggle);
}

} // namespace presenter
