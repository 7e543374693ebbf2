// The item model of the report list controls.
#include "listctrlmodel.h"

#include <algorithm>
#include <numeric>

#include "../imagelist.h"

namespace trellis {

namespace {

// Feeds a report list view from two vectors, columns and items, where a cell's text is the item's
// text at the column's position. Structural changes run between Qt's begin and end calls so that
// attached views stay in step, and inserting or removing a column also shifts the texts inside the
// items. Edits made through the references from item() and column() go unannounced until
// itemChanged() or columnChanged() is called. sort() reorders the items and carries persistent
// indexes with them.
Qt::Alignment alignmentOfFormat(int format)
{
    // Higher bits are ignored: 0x4002 masks to 2 and is centred, while 0 and 3 both fall to the
    // left-aligned default.
    switch (format & 3) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

int ListCtrlModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int ListCtrlModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListCtrlModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !hasItem(index.row()) || !hasColumn(index.column()))
        return QVariant();
    const ListItem& it = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // An item edited through item() can hold fewer texts than there are columns, so a missing
        // one reads as blank.
        return index.column() < it.texts.size() ? it.texts[index.column()] : QString();
    case Qt::DecorationRole:
        if (index.column() == 0 && smallImages)
            return smallImages->GetIcon(it.image);
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOfFormat(m_columns[size_t(index.column())].format));
    default:
        return QVariant();
    }
}

QVariant ListCtrlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !hasColumn(section))
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOfFormat(m_columns[size_t(section)].format));
    return QVariant();
}

Qt::ItemFlags ListCtrlModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int ListCtrlModel::insertColumn(int index, const ListColumn& column)
{
    const int at = std::clamp(index, 0, int(m_columns.size()));
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.insert(m_columns.begin() + at, column);
    for (ListItem& it : m_items) {
        // A short row is padded first, since a list cannot take an insert past its end: with one
        // text and at 3, two blanks are added and the new one lands at position 3.
        while (it.texts.size() < at)
            it.texts.append(QString());
        it.texts.insert(at, QString());
    }
    endInsertColumns();
    return at;
}

bool ListCtrlModel::removeColumn(int index)
{
    if (!hasColumn(index))
        return false;
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    for (ListItem& it : m_items) {
        if (index < it.texts.size())
            it.texts.removeAt(index);
    }
    endRemoveColumns();
    return true;
}

int ListCtrlModel::insertItem(int index, const ListItem& item)
{
    const int at = std::clamp(index, 0, int(m_items.size()));
    beginInsertRows(QModelIndex(), at, at);
    m_items.insert(m_items.begin() + at, item);
    while (m_items[size_t(at)].texts.size() < int(m_columns.size()))
        m_items[size_t(at)].texts.append(QString());
    endInsertRows();
    return at;
}

bool ListCtrlModel::removeItem(int index)
{
    if (!hasItem(index))
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    m_items.erase(m_items.begin() + index);
    endRemoveRows();
    return true;
}

void ListCtrlModel::removeAllItems()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void ListCtrlModel::itemChanged(int index)
{
    // Without columns the last cell would be column -1, which gives no valid index to announce.
    if (hasItem(index) && !m_columns.empty())
        emit dataChanged(this->index(index, 0), this->index(index, int(m_columns.size()) - 1));
}

void ListCtrlModel::columnChanged(int index)
{
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (!m_items.empty())
        emit dataChanged(this->index(0, index), this->index(int(m_items.size()) - 1, index));
}

// Sorts row numbers and leaves the items in place until the order is settled, because less reads
// them throughout. Items that compare equal keep their earlier order.
std::vector<int> ListCtrlModel::sort(const std::function<bool(const ListItem&, const ListItem&)>& less)
{
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    // Must come before any row moves: selection models respond by holding their selection as
    // persistent indexes, which are remapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(m_items[size_t(a)], m_items[size_t(b)]); });
    // The inverse of order, from old row to new: order {2, 0, 1} gives {1, 2, 0}, so an index on
    // row 0 moves to row 1.
    std::vector<int> newOfOld(order.size());
    std::vector<ListItem> sorted;
    sorted.reserve(m_items.size());
    for (size_t n = 0; n < order.size(); ++n) {
        newOfOld[size_t(order[n])] = int(n);
        sorted.push_back(std::move(m_items[size_t(order[n])]));
    }
    m_items = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newOfOld[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return order;
}

} // namespace trellis
