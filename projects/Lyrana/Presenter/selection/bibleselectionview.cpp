// The bible selection view: the tree's drawing, keys and clicks.
#include <Presenter/selection/bibleselectionview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/selection/listnavigation.h>

#include <Cantica/bibledatabase.h>
#include <Cantica/bibleobject.h>
#include <Cantica/songconfig.h>

#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace presenter {

namespace {

constexpr int kMinLineHeight = 18;
constexpr int kIconSize = 16;

std::vector<cantica::Bible*> installedBibles()
{
    std::vector<cantica::Bible*> bibles;
    for (auto it = cantica::theBibleDB.bibles(); it.hasNext();)
        bibles.push_back(it.next());
    return bibles;
}

} // namespace

BibleSelectionView::BibleSelectionView(IPresenter& app, QWidget* parent) : SelectionWidget(app, parent)
{
    const char* names[] = {"bible-toplevel-icon.png", "bible-book-icon.png", "bible-chapter-icon.png"};
    for (size_t i = 0; i < m_icons.size(); ++i) {
        const vell::VLString file = cantica::theAppConfig().getResourceFile(vell::VLString(names[i]));
        if (!file.isEmpty())
            m_icons[i] = theImageMgr.findOrCreate(file);
    }
    build(installedBibles());
    measure();
}

BibleSelectionView::~BibleSelectionView()
{
    clear();
}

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

void BibleSelectionView::selectItem(int index, bool, bool keepExpanded)
{
    BibleSelectionItem* item = m_tree.at(index);
    if (!item)
        return;
    clearPlaylistSelection();
    m_selected = index;
    if (item->type() == cantica::kBibleObjectVerse) {
        // Kept as the operator knows it: a verse goes live as soon as it is chosen, by key too.
        item->select(app(), true, 0);
    } else if (item->isOpen()) {
        if (!keepExpanded)
            m_tree.collapse(index, true);
    } else {
        m_tree.open(index);
    }
    update();
}

void BibleSelectionView::deselect()
{
    enableSelectionButtons(false);
    m_selected = -1;
    update();
}

void BibleSelectionView::onKey(int key)
{
    if (key == int(VK_INSERT)) {
        if (BibleSelectionItem* item = m_tree.at(m_selected))
            item->addToPlaylist(app(), true);
        return;
    }
    const ListMove move = navigationMove(key, m_selected, m_tree.count(), page());
    if (move.target < 0)
        return;
    selectItem(move.target, false, true);
    scrollTo(scrollToShow(m_selected, scrollPosition(), page(), move.forward));
}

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
    for (int row = scrollPosition(), top = 0; row < m_tree.count() && top < height(); ++row, top += m_lineHeight) {
        const BibleSelectionItem* item = m_tree.at(row);
        const QRect rect(0, top, width, m_lineHeight);
        const bool selected = row == m_selected;
        painter.fillRect(rect, toQColor(selected ? config.selectionSelectedBgColors[1] : config.selectionUnselectedBgColors[1]));
        const int level = item->level();
        const QRect square(level * kIconSize + 1, top + 1, kIconSize, kIconSize);
        if (item->type() != cantica::kBibleObjectVerse && size_t(level) < m_icons.size() && m_icons[size_t(level)]) {
            const QImage& icon = m_icons[size_t(level)]->image();
            if (!icon.isNull()) {
                const QImage scaled = icon.scaled(square.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter.drawImage(square.left() + (kIconSize - scaled.width()) / 2, square.top(), scaled);
            }
        }
        painter.setPen(toQColor(config.selectionColors[1]));
        painter.drawText(QRect(square.right() + 3, top, width - square.right() - 3, m_lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, trellis::toQString(item->text()));
    }
    setScrollRange(m_tree.count(), std::max(height() / m_lineHeight, 1));
}

int BibleSelectionView::rowAt(QPoint point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= contentWidth())
        return -1;
    const int row = scrollPosition() + point.y() / m_lineHeight;
    return row < m_tree.count() ? row : -1;
}

void BibleSelectionView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        selectItem(row, false, false);
}

void BibleSelectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (row >= 0)
        selectItem(row, true, false);
}

} // namespace presenter
