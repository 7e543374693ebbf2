/* The item model behind CListCtrl: columns (title, format) and items (one text per column,
 * image, state bits, item data), the mirror of a report list view. UI thread only. */
#ifndef TRELLIS_INTERNAL_LISTCTRLMODEL_H
#define TRELLIS_INTERNAL_LISTCTRLMODEL_H

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

class CImageList;

namespace trellis {

struct ListColumn {
    QString title;
    int format = 0; // LVCFMT_ justification bits in the low two bits
};

struct ListItem {
    QStringList texts;      // one per column
    int image = -1;
    unsigned state = 0;     // state-image field in bits 12..15, other item state bits
    std::uintptr_t data = 0;
};

class ListCtrlModel : public QAbstractTableModel {
public:
    explicit ListCtrlModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /* Index out of range clamps to the end; returns the index used. */
    int insertColumn(int index, const ListColumn& column);
    bool removeColumn(int index);
    int insertItem(int index, const ListItem& item);
    bool removeItem(int index);
    void removeAllItems();

    bool hasItem(int index) const noexcept { return index >= 0 && index < int(m_items.size()); }
    bool hasColumn(int index) const noexcept { return index >= 0 && index < int(m_columns.size()); }
    ListItem& item(int index) { return m_items[size_t(index)]; }
    const ListItem& item(int index) const { return m_items[size_t(index)]; }
    ListColumn& column(int index) { return m_columns[size_t(index)]; }
    void itemChanged(int index);
    void columnChanged(int index);

    /* Stable sort by less(a, b); returns order[newIndex] = oldIndex. Persistent indexes (the
     * selection, the current item) move with their items. */
    std::vector<int> sort(const std::function<bool(const ListItem&, const ListItem&)>& less);

    const CImageList* smallImages = nullptr;

private:
    std::vector<ListColumn> m_columns;
    std::vector<ListItem> m_items;
};

} // namespace trellis

#endif
