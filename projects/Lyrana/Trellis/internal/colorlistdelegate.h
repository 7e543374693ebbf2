/* The item delegate of CColorListCtrl: stores each row's paint state in its mirror row and
 * paints cells by the colour list's rules (colours, selection styles, icons, grid, progress
 * bars). UI thread only. */
#ifndef TRELLIS_INTERNAL_COLORLISTDELEGATE_H
#define TRELLIS_INTERNAL_COLORLISTDELEGATE_H

#include <QStyledItemDelegate>

class CColorListCtrl;
class CListCtrlCell;

namespace trellis {

/* Paints one cell into rect (steps: background or bar, icons, selection, grid, focus, text). */
void paintColorListCell(QPainter& painter, CListCtrlCell& cell, const QRect& rect);

class ColorListDelegate : public QStyledItemDelegate {
public:
    explicit ColorListDelegate(CColorListCtrl* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CColorListCtrl* m_list;
};

} // namespace trellis

#endif
