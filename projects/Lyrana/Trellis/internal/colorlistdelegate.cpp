// Painting of the colour list's cells.
#include "colorlistdelegate.h"

#include <QPainter>

#include "../colorlistctrl.h"
#include "../imagelist.h"

namespace trellis {

namespace {

// Paints colour list cells from the view's state, the mirror row and the list's flags.
// ColorListDelegate::paint writes the selected and focus state into the row before it has the cell
// drawn, because paintColorListCell reads both back from the row. The cell is painted back to
// front, while the rectangle t loses its left part to the icons and then the margins, leaving the
// room for the text. The value 0xFFFFFFFF stands for an unset colour: a background is then not
// filled, and the bar and its text fall back to palette colours.
void fill(QPainter& painter, const QRect& rect, DWORD color)
{
    if (rect.width() > 0 && rect.height() > 0 && color != 0xFFFFFFFF)
        painter.fillRect(rect, toQColor(color));
}

void frame(QPainter& painter, const QRect& rect, DWORD color, Qt::PenStyle style = Qt::SolidLine)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setPen(QPen(toQColor(color), 0, style));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle each way, so 1 comes
    // off: a 100 by 20 cell is outlined within its own pixels.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

/* Draws the icon of an image list at (x, rect.top) and returns the width used. */
int drawListIcon(QPainter& painter, const CImageList* images, int image, const QRect& t)
{
    if (!images)
        return 0;
    const QSize size = images->iconSize();
    if (image >= 0)
        images->GetIcon(image).paint(&painter, QRect(t.left(), t.top(), size.width(), size.height()));
    // The width counts even for a negative image, so the text of rows without an icon lines up
    // with the rest: 16-pixel icons move it by 17. Only a missing list takes no room.
    return size.width() + 1;
}

} // namespace

void paintColorListCell(QPainter& painter, CListCtrlCell& cell, const QRect& rect)
{
    CListCtrlRow* row = cell.GetRow();
    CColorListCtrl* list = row->GetList();
    const int flags = list->GetFlags();
    const int column = cell.GetColumnIndex();
    const bool fullRow = (flags & LCF_FULLROWSELECT) != 0;
    const bool firstCell = (flags & LCF_FIRSTCELLSELECT) != 0;
    painter.save();
    QRect t = rect;

    // Background, or the bar and the rest of a progress cell.
    if (row->IsSelected() && (fullRow || (column == 0 && firstCell))) {
        // Tested before the progress bar, so a cell selected this way is filled whole and shows no
        // bar.
        fill(painter, rect, cell.GetBackgroundColor(false, false));
    } else if (cell.IsProgressBar()) {
        // x is the first pixel after the bar, so the two fills meet without overlapping: for a
        // left of 10, a width of 100 and x at 60, the bar covers 10 to 59 and the rest 60 to 109.
        const int x = CListCtrlCell::ProgressBarRight(rect.left(), rect.width(),
                                                      cell.GetProgressBarPosition(),
                                                      cell.GetProgressBarMaxPosition());
        // An unset bar colour draws in the highlight colour rather than not at all.
        DWORD barColor = cell.GetProgressBarColor();
        if (barColor == 0xFFFFFFFF)
            barColor = list->sysColor(QPalette::Highlight);
        if (!list->isEnabled()) {
            const DWORD bg = cell.GetBackgroundColor(false, true);
            // A disabled list shows the bar as its background darkened by an eighth, a channel of
            // 240 becoming 210.
            barColor = RGB(GetRValue(bg) * 7 / 8, GetGValue(bg) * 7 / 8, GetBValue(bg) * 7 / 8);
        }
        fill(painter, QRect(rect.left(), rect.top(), x - rect.left(), rect.height()), barColor);
        fill(painter, QRect(x, rect.top(), rect.left() + rect.width() - x, rect.height()),
             cell.GetBackgroundColor(false, false));
    } else {
        fill(painter, rect, cell.GetBackgroundColor(false, true));
    }

    // Icons before the first column's text.
    if (column == 0) {
        const int stateWidth = drawListIcon(painter, list->GetImageList(LVSIL_STATE),
                                            list->GetItemStateImage(row->GetIndex()), t);
        t.setLeft(t.left() + stateWidth);
        const int imageWidth = drawListIcon(painter, list->GetImageList(LVSIL_SMALL),
                                            list->GetItemImage(row->GetIndex()), t);
        t.setLeft(t.left() + imageWidth);
        // In this selection style the icons keep the plain background, so the fill has to wait
        // until t starts after them.
        if (row->IsSelected() && !fullRow && !firstCell)
            fill(painter, t, cell.GetBackgroundColor(false, false));
    }

    // Grid lines shared with the neighbours on the left and above.
    if (flags & LCF_GRID) {
        // Growing left and up by a pixel lays this frame's lines over the neighbours' right and
        // bottom ones, which keeps shared borders one pixel thick. A cell from 50 to 79 is framed
        // from 49, where the cell before it ends.
        QRect g = rect;
        if (column > 0)
            g.setLeft(g.left() - 1);
        if (row->GetIndex() > 0)
            g.setTop(g.top() - 1);
        frame(painter, g, list->GetGridColor());
    }

    // With full-row selection ColorListDelegate::paint draws the focus instead, since it runs
    // across the columns.
    if (row->HasFocus() && column == 0 && !fullRow)
        frame(painter, firstCell ? rect : t, list->GetTextColor(), Qt::DotLine);

    // Text.
    const QString text = list->GetItemText(row->GetIndex(), column);
    const DWORD textColor = cell.GetTextColor(false);
    int align = cell.GetTextAlign();
    // 0 means that the cell sets no alignment of its own, so the column's applies; without a
    // column the text goes left.
    if (align == 0) {
        if (const CListCtrlColumn* c = list->GetColumn(column))
            align = c->GetTextAlign();
    }
    int format = Qt::TextSingleLine | Qt::AlignVCenter;
    if (align & LCC_ALIGN_CENTER) {
        t.adjust(4, 0, -4, 0);
        format |= Qt::AlignHCenter;
    } else if (align & LCC_ALIGN_RIGHT) {
        t.adjust(2, 0, -4, 0);
        format |= Qt::AlignRight;
    } else {
        t.adjust(4, 0, -2, 0);
        format |= Qt::AlignLeft;
    }
    painter.setPen(toQColor(textColor));
    if (cell.IsProgressBar()) {
        // The text over the bar takes the progress text colour.
        const int w = painter.fontMetrics().horizontalAdvance(text);
        const int fRight = CListCtrlCell::ProgressBarRight(t.left(), t.width(),
                                                           cell.GetProgressBarPosition(),
                                                           cell.GetProgressBarMaxPosition());
        const QRect f(t.left(), t.top(), fRight - t.left(), t.height());
        QRect p = t;
        if (align & LCC_ALIGN_CENTER)
            p.setLeft(p.left() + (p.width() - w) / 2);
        else if (align & LCC_ALIGN_RIGHT)
            p.setLeft(p.left() + p.width() - w);
        const int plain = Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft;
        painter.drawText(p, plain, text);
        const QRect over = p.intersected(f);
        if (over.width() > 0 && over.height() > 0) {
            // The restore at the end of the function also lifts this clip.
            painter.setClipRect(over);
            const DWORD overColor = cell.GetProgressBarTextColor();
            painter.setPen(toQColor(overColor == 0xFFFFFFFF ? list->sysColor(QPalette::HighlightedText)
                                                             : overColor));
            painter.drawText(p, plain, text);
        }
    } else {
        painter.drawText(t, format, text);
    }
    painter.restore();
}

// The list is the QObject parent too and deletes the delegate, so m_list is a plain pointer that
// owns nothing.
ColorListDelegate::ColorListDelegate(CColorListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

void ColorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    CListCtrlRow* row = m_list->GetRow(index.row());
    CListCtrlCell* cell = row ? row->GetCell(index.column()) : nullptr;
    if (!cell) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Only the disabled bit survives from the row; selection and focus are taken afresh from the
    // view, so bits of an earlier paint cannot linger.
    WORD state = WORD(row->GetState() & LCR_DISABLED);
    if (option.state & QStyle::State_Selected)
        state |= LCR_SELECTED;
    if ((option.state & QStyle::State_HasFocus) && m_list->GetFocusItem() == index.row())
        state |= LCR_FOCUS;
    row->SetState(state);
    cell->draw(*painter, option.rect);
    // The focus rectangle of a full-row selection surrounds the whole row.
    if (row->HasFocus() && (m_list->GetFlags() & LCF_FULLROWSELECT)) {
        painter->save();
        painter->setPen(QPen(toQColor(m_list->GetTextColor()), 0, Qt::DotLine));
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        // Each cell adds its piece of the top and bottom lines, and the first and last columns
        // close the ends, so the pieces join into one outline.
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == m_list->GetColumnCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
}

} // namespace trellis
