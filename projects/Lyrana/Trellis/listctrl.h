/* CListCtrl: the report list view that the toolkit's list controls build on, a QTreeView over
 * a table model of columns and items (texts, image, state image, item data). It keeps the list
 * view's operations and numbering (items and columns by index, -1 for "none"), and tells
 * subclasses about every insertion, deletion and reordering so they can keep mirrors in step.
 * Widgets: UI thread only. */
#ifndef TRELLIS_LISTCTRL_H
#define TRELLIS_LISTCTRL_H

#include <cstdint>
#include <functional>
#include <vector>

#include <QTreeView>

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

class CImageList;

namespace trellis {
class ListCtrlModel;
struct ListItem;
}

/* Column formats (justification in the low two bits). */
inline constexpr int LVCFMT_LEFT = 0x0;
inline constexpr int LVCFMT_RIGHT = 0x1;
inline constexpr int LVCFMT_CENTER = 0x2;
inline constexpr int LVCFMT_JUSTIFYMASK = 0x3;
/* Column widths: size to the contents, or to the contents and the header. */
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
/* Image lists. */
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
/* Item state bits. */
inline constexpr unsigned LVIS_SELECTED = 0x2;
inline constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;

class CListCtrl : public QTreeView {
public:
    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    // ---- columns ----
    /* Inserts a column (index clamped to the end) with a title, format and width (a width
     * below -2 leaves the default); returns its index. */
    int InsertColumn(int index, const QString& title, int format = LVCFMT_LEFT, int width = -3);
    bool DeleteColumn(int index);
    int GetHeaderColumnCount() const;
    /* A width of LVSCW_AUTOSIZE sizes to the contents, LVSCW_AUTOSIZE_USEHEADER to the
     * contents and the header; false for an unknown column. */
    bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    /* Title and format of a column; false (and nothing read) for an unknown column. */
    bool GetColumn(int column, QString* title, int* format) const;
    bool SetColumnText(int column, const QString& title);
    bool SetColumnFormatBits(int column, int format);

    // ---- items ----
    /* Inserts an item (index clamped to the end) with the first column's text, an image (-1
     * none) and item data; returns its index. */
    int InsertItem(int index, const QString& text, int image = -1, std::uintptr_t data = 0);
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetItemCount() const;
    bool SetItemText(int item, int column, const QString& text);
    /* Empty for an unknown item or column. */
    QString GetItemText(int item, int column) const;
    std::uintptr_t GetItemData(int item) const;
    bool SetItemData(int item, std::uintptr_t data);
    /* The first item whose data equals the value; -1 when none. */
    int FindData(std::uintptr_t data) const;
    /* The item's image; -1 when the item does not exist. */
    int GetItemImage(int item) const;
    void SetItemImage(int item, int image);
    /* The state-image field of the item state minus 1 (-1 none or no such item). */
    int GetItemStateImage(int item) const;
    /* Field = index + 1, or 0 for a negative index; nothing for an unknown item. */
    void SetItemStateImage(int item, int stateImage);

    // ---- selection ----
    void SelectItem(int item, bool select);
    void SelectAllItems();
    void UnselectAllItems();
    bool IsItemSelected(int item) const;
    /* The selected item when exactly one is; -1 otherwise. */
    int GetSelectedRow() const;
    int GetFirstSelectedRow() const;
    int GetLastSelectedRow() const;
    /* Empties rows, appends every selected index in list order, returns the count. */
    int GetSelectedRows(vell::VLIntegerArray& rows) const;
    /* The item with the focus; -1 when none. */
    int GetFocusItem() const;

    // ---- images and order ----
    /* Not owned; null removes. LVSIL_SMALL or LVSIL_STATE. */
    void SetImageList(CImageList* images, int which);
    CImageList* GetImageList(int which) const;
    /* Stable sort with compare(data1, data2) < 0 meaning item 1 goes first. */
    void SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare);
    /* Stable sort by a column's text, natural order (numbers by value), case-insensitive. */
    void SortItemsByColumn(int column, bool ascending);

    trellis::ListCtrlModel* listModel() const noexcept { return m_model; }

    /* The texts of a null-terminated array of wide strings (null gives none). Any thread. */
    static vell::VLStringArray textsOf(const wchar_t* const* strings);

protected:
    /* Mirror upkeep: called after the change took place. order[newIndex] = oldIndex. */
    virtual void onItemInserted(int /*index*/) {}
    virtual void onItemDeleted(int /*index*/) {}
    virtual void onAllItemsDeleted() {}
    virtual void onColumnInserted(int /*index*/) {}
    virtual void onColumnDeleted(int /*index*/) {}
    virtual void onItemsReordered(const std::vector<int>& /*order*/) {}

private:
    void sortItemsBy(const std::function<bool(const trellis::ListItem&, const trellis::ListItem&)>& less);

    trellis::ListCtrlModel* m_model;
    CImageList* m_smallImages = nullptr;
    CImageList* m_stateImages = nullptr;
};

#endif
