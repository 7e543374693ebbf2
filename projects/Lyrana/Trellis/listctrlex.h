/* CListCtrlEx: a plain report list with the colour list's column and row set-up but no mirror
 * objects or owner drawing; CExListCtrl: a placeholder control that paints its own name.
 * Widgets: UI thread only. */
#ifndef TRELLIS_LISTCTRLEX_H
#define TRELLIS_LISTCTRLEX_H

#include <QWidget>

#include <vellrt/vlstring.h>

#include "listctrl.h"

class CListCtrlEx : public CListCtrl {
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    /* Deletes the columns it made (last first) and inserts one left-aligned column per title,
     * each sized to its header. No alignment words are read. */
    void SetColumns(const vell::VLStringArray& columns);
    void SetColumns(const wchar_t* const* columns);
    int GetColumnCount() const noexcept { return m_columnCount; }
    void SetAllColumnWidths(int width);
    void SetColumnTitle(int column, const vell::VLString& title);
    /* New justification bits replace the old ones; other bits are added. */
    void SetColumnFormat(int column, int format);

    int Insert(int index, const vell::VLStringArray& texts, int image = -1, int stateImage = -1,
               void* data = nullptr, bool select = false);
    int Insert(int index, const vell::VLString& text, int image = -1, int stateImage = -1,
               void* data = nullptr, bool select = false);
    int Add(const vell::VLStringArray& texts, int image = -1, int stateImage = -1,
            void* data = nullptr, bool select = false);
    int Add(const vell::VLString& text, int image = -1, int stateImage = -1, void* data = nullptr,
            bool select = false);

    int GetStateImage(int item) const { return GetItemStateImage(item); }
    void SetStateImage(int item, int stateImage) { SetItemStateImage(item, stateImage); }

private:
    int m_columnCount = 0;
};

class CExListCtrl : public QWidget {
public:
    explicit CExListCtrl(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif
