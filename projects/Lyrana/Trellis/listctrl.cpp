// CListCtrl: the report list view on a QTreeView and the list model.
#include "listctrl.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>

#include <desktop/threadcheck.h>

#include "imagelist.h"
#include "internal/listctrlmodel.h"

using trellis::ListColumn;
using trellis::ListCtrlModel;
using trellis::ListItem;

namespace {

/* Text order ignoring case in which runs of digits compare by their value ("9" < "10"). */
int naturalCompare(const QString& a, const QString& b)
{
    // i and j advance separately because equal numbers can differ in length: "a007b" and "a7b"
    // both reach "b" together and compare equal.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare the runs without their leading zeros: longer is larger, else digit by digit.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            // One digit is kept, so "000" becomes "0" and equals "0".
            while (da.size() > 1 && da[0] == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db[0] == u'0')
                db = db.mid(1);
            // No run is turned into an integer, so long numbers cannot overflow. "9" against "10"
            // is settled here, as 1 digit is fewer than 2; "12" against "15" goes on to the digit
            // comparison.
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up. The one with characters left goes last, so "abc" precedes "abcd"; two
    // finished texts are equal.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

// Sets the tree view up as a flat table: no expanders, whole-row selection and extended multiple
// selection. Uniform row heights spare Qt measuring each row, which holds only while the rows
// really are equally high. Item and column contents live in the model, while selection, focus and
// column widths stay with the view.
CListCtrl::CListCtrl(QWidget* parent) : QTreeView(parent), m_model(new ListCtrlModel(this))
{
    DESKTOP_ASSERT_UI_THREAD();
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

CListCtrl::~CListCtrl() = default;

int CListCtrl::InsertColumn(int index, const QString& title, int format, int width)
{
    DESKTOP_ASSERT_UI_THREAD();
    // Only the justification bits of format are kept here, whereas SetColumnFormatBits() stores
    // what it is given. The model returns the index really used, and the later steps must use that
    // one rather than the index asked for.
    const int at = m_model->insertColumn(index, ListColumn{title, format & LVCFMT_JUSTIFYMASK});
    // Lets through -2, -1 and real widths; the default of -3 fails the test and leaves Qt's own
    // section width.
    if (width >= LVSCW_AUTOSIZE_USEHEADER)
        SetColumnWidth(at, width);
    onColumnInserted(at);
    return at;
}

bool CListCtrl::DeleteColumn(int index)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (!m_model->removeColumn(index))
        return false;
    onColumnDeleted(index);
    return true;
}

int CListCtrl::GetHeaderColumnCount() const
{
    return m_model->columnCount();
}

bool CListCtrl::SetColumnWidth(int column, int width)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (!m_model->hasColumn(column))
        return false;
    if (width == LVSCW_AUTOSIZE) {
        resizeColumnToContents(column);
    } else if (width == LVSCW_AUTOSIZE_USEHEADER) {
        const int contents = sizeHintForColumn(column);
        const int headerWidth = header()->sectionSizeHint(column);
        setColumnWidth(column, std::max(contents, headerWidth));
    } else {
        // Other negative widths, such as -5, become 0.
        setColumnWidth(column, std::max(width, 0));
    }
    return true;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return m_model->hasColumn(column) ? columnWidth(column) : 0;
}

bool CListCtrl::GetColumn(int column, QString* title, int* format) const
{
    if (!m_model->hasColumn(column))
        return false;
    const ListColumn& c = m_model->column(column);
    if (title)
        *title = c.title;
    if (format)
        *format = c.format;
    return true;
}

bool CListCtrl::SetColumnText(int column, const QString& title)
{
    if (!m_model->hasColumn(column))
        return false;
    m_model->column(column).title = title;
    m_model->columnChanged(column);
    return true;
}

bool CListCtrl::SetColumnFormatBits(int column, int format)
{
    if (!m_model->hasColumn(column))
        return false;
    m_model->column(column).format = format;
    m_model->columnChanged(column);
    return true;
}

int CListCtrl::InsertItem(int index, const QString& text, int image, std::uintptr_t data)
{
    DESKTOP_ASSERT_UI_THREAD();
    ListItem item;
    // Only the first column gets a text. SetItemText() lengthens the list when a later column is
    // set, so an item may hold fewer texts than there are columns.
    item.texts.append(text);
    item.image = image;
    item.data = data;
    const int at = m_model->insertItem(index, item);
    onItemInserted(at);
    return at;
}

bool CListCtrl::DeleteItem(int index)
{
    DESKTOP_ASSERT_UI_THREAD();
    // The hook runs only after a successful removal, so a subclass never drops a mirror entry for
    // an index that did not exist.
    if (!m_model->removeItem(index))
        return false;
    onItemDeleted(index);
    return true;
}

bool CListCtrl::DeleteAllItems()
{
    DESKTOP_ASSERT_UI_THREAD();
    m_model->removeAllItems();
    onAllItemsDeleted();
    return true;
}

int CListCtrl::GetItemCount() const
{
    return m_model->rowCount();
}

bool CListCtrl::SetItemText(int item, int column, const QString& text)
{
    if (!m_model->hasItem(item) || !m_model->hasColumn(column))
        return false;
    QStringList& texts = m_model->item(item).texts;
    // Fills the gap up to the column with empty texts: an item with one text that is set at column
    // 3 grows to four. Without this the assignment below would index past the end.
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    m_model->itemChanged(item);
    return true;
}

QString CListCtrl::GetItemText(int item, int column) const
{
    if (!m_model->hasItem(item) || column < 0)
        return QString();
    const QStringList& texts = m_model->item(item).texts;
    // A column the item has no text for reads as empty, the same as one set to an empty text.
    return column < texts.size() ? texts[column] : QString();
}

std::uintptr_t CListCtrl::GetItemData(int item) const
{
    return m_model->hasItem(item) ? m_model->item(item).data : 0;
}

bool CListCtrl::SetItemData(int item, std::uintptr_t data)
{
    if (!m_model->hasItem(item))
        return false;
    m_model->item(item).data = data;
    return true;
}

int CListCtrl::FindData(std::uintptr_t data) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_model->item(i).data == data)
            return i;
    }
    return -1;
}

int CListCtrl::GetItemImage(int item) const
{
    return m_model->hasItem(item) ? m_model->item(item).image : -1;
}

void CListCtrl::SetItemImage(int item, int image)
{
    if (!m_model->hasItem(item))
        return;
    m_model->item(item).image = image;
    m_model->itemChanged(item);
}

int CListCtrl::GetItemStateImage(int item) const
{
    if (!m_model->hasItem(item))
        return -1;
    // The field sits in bits 12 to 15 and holds the index plus 1: a state of 0x3000 gives 3 - 1 =
    // 2, and an empty field gives -1.
    return int((m_model->item(item).state & LVIS_STATEIMAGEMASK) >> 12) - 1;
}

void CListCtrl::SetItemStateImage(int item, int stateImage)
{
    if (!m_model->hasItem(item))
        return;
    unsigned& state = m_model->item(item).state;
    // Index 2 is stored as 3, so the state gets 0x3000. The field has four bits, so 14 is the
    // highest index it can hold; 15 becomes 16, is masked to 0 and reads back as -1.
    const unsigned field = stateImage < 0 ? 0u : (unsigned(stateImage) + 1u) & 0xFu;
    // Clears the old field first and leaves the other state bits as they were.
    state = (state & ~LVIS_STATEIMAGEMASK) | (field << 12);
    m_model->itemChanged(item);
}

void CListCtrl::SelectItem(int item, bool select)
{
    DESKTOP_ASSERT_UI_THREAD();
    if (!m_model->hasItem(item))
        return;
    // The Rows flag spreads the index of column 0 over the whole row. No Clear flag is given, so
    // other selected rows stay selected.
    selectionModel()->select(m_model->index(item, 0), (select ? QItemSelectionModel::Select
                                                               : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
}

void CListCtrl::SelectAllItems()
{
    for (int i = 0; i < GetItemCount(); ++i)
        SelectItem(i, true);
}

void CListCtrl::UnselectAllItems()
{
    selectionModel()->clearSelection();
}

bool CListCtrl::IsItemSelected(int item) const
{
    return m_model->hasItem(item) && selectionModel()->isRowSelected(item, QModelIndex());
}

int CListCtrl::GetSelectedRow() const
{
    vell::VLIntegerArray rows;
    // Collects the whole selection to tell one row from several; with two rows selected the answer
    // is -1, not the first of them.
    return GetSelectedRows(rows) == 1 ? rows[0] : -1;
}

int CListCtrl::GetFirstSelectedRow() const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (IsItemSelected(i))
            return i;
    }
    return -1;
}

int CListCtrl::GetLastSelectedRow() const
{
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (IsItemSelected(i))
            return i;
    }
    return -1;
}

int CListCtrl::GetSelectedRows(vell::VLIntegerArray& rows) const
{
    rows.clear();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (IsItemSelected(i))
            rows.add(i);
    }
    return rows.size();
}

int CListCtrl::GetFocusItem() const
{
    // The current index is separate from the selection, so the focused item need not be a selected
    // one.
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CListCtrl::SetImageList(CImageList* images, int which)
{
    if (which == LVSIL_STATE) {
        m_stateImages = images;
    } else {
        // Whatever is not LVSIL_STATE lands here, LVSIL_NORMAL included. The model gets the
        // pointer too, so the caller must keep the list alive until it is replaced or removed with
        // null.
        m_smallImages = images;
        m_model->smallImages = images;
        if (images)
            setIconSize(images->iconSize());
    }
    viewport()->update();
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return which == LVSIL_STATE ? m_stateImages : m_smallImages;
}

void CListCtrl::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare)
{
    // Only the item data reaches the caller's function, so items with equal data cannot be told
    // apart by it.
    sortItemsBy([&](const ListItem& a, const ListItem& b) { return compare(a.data, b.data) < 0; });
}

void CListCtrl::SortItemsByColumn(int column, bool ascending)
{
    if (!m_model->hasColumn(column))
        return;
    sortItemsBy([&](const ListItem& a, const ListItem& b) {
        const QString ta = column < a.texts.size() ? a.texts[column] : QString();
        const QString tb = column < b.texts.size() ? b.texts[column] : QString();
        const int c = naturalCompare(ta, tb);
        // Descending order turns the test round instead of reversing the result. Equal texts give
        // false both ways, as a sort predicate must, and so keep their relative order in a stable
        // sort.
        return ascending ? c < 0 : c > 0;
    });
}

vell::VLStringArray CListCtrl::textsOf(const wchar_t* const* strings)
{
    vell::VLStringArray list;
    // The array carries no count: its last entry must be null, or the loop runs past its end.
    for (; strings && *strings; ++strings) {
        // Goes through QString because wchar_t is 32 bits wide on Linux while VLString takes
        // UTF-16 units; the length passed on counts those units, so a character outside the BMP
        // counts as two.
        const QString text = QString::fromWCharArray(*strings);
        list.add(vell::VLString(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    }
    return list;
}

void CListCtrl::sortItemsBy(const std::function<bool(const ListItem&, const ListItem&)>& less)
{
    DESKTOP_ASSERT_UI_THREAD();
    // The hook gets the order the model's sort returns, after the items have moved, so a subclass
    // can rearrange its mirror the same way.
    onItemsReordered(m_model->sort(less));
}
