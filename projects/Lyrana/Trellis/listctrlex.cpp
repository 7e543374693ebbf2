// CListCtrlEx and CExListCtrl.
#include "listctrlex.h"

#include <QPainter>

#include <desktop/threadcheck.h>

#include "qtext.h"

using trellis::toQString;
using trellis::toVLString;

// Builds the columns and rows of a report list from string arrays on top of CListCtrl. The Add()
// and text overloads all end in the array form of Insert(), which creates the row and then sets
// its image state and selection. m_columnCount covers only the columns made by SetColumns().
// CExListCtrl is independent of this and just paints a fixed text.
CListCtrlEx::CListCtrlEx(QWidget* parent) : CListCtrl(parent) {}

CListCtrlEx::~CListCtrlEx() = default;

void CListCtrlEx::SetColumns(const vell::VLStringArray& columns)
{
    DESKTOP_ASSERT_UI_THREAD();
    // Going from the last column down keeps the remaining indices valid while columns disappear.
    for (int i = m_columnCount - 1; i >= 0; --i)
        DeleteColumn(i);
    for (int i = 0; i < columns.size(); ++i) {
        const int at = InsertColumn(i, toQString(columns[i]), LVCFMT_LEFT);
        SetColumnWidth(at, LVSCW_AUTOSIZE_USEHEADER);
    }
    m_columnCount = columns.size();
}

void CListCtrlEx::SetColumns(const wchar_t* const* columns)
{
    SetColumns(textsOf(columns));
}

void CListCtrlEx::SetAllColumnWidths(int width)
{
    // The width is cut to a signed 16-bit value, so 65535 becomes -1 and sizes to the contents,
    // and 65534 becomes -2 and takes in the header too.
    for (int i = 0; i < m_columnCount; ++i)
        SetColumnWidth(i, int(short(width)));
}

void CListCtrlEx::SetColumnTitle(int column, const vell::VLString& title)
{
    SetColumnText(column, toQString(title));
}

void CListCtrlEx::SetColumnFormat(int column, int format)
{
    int old = 0;
    if (!GetColumn(column, nullptr, &old))
        return;
    // A format without justification bits keeps the old ones: 0 on a right-aligned column leaves
    // it right-aligned.
    const int merged = (format & LVCFMT_JUSTIFYMASK) ? (format | (old & ~LVCFMT_JUSTIFYMASK))
                                                     : (format | old);
    SetColumnFormatBits(column, merged);
}

int CListCtrlEx::Insert(int index, const vell::VLStringArray& texts, int image, int stateImage,
                        void* data, bool select)
{
    DESKTOP_ASSERT_UI_THREAD();
    int row = index;
    if (!texts.isEmpty()) {
        // The row returned may differ from index, which is clamped to the end; the other texts,
        // the state image and the selection must go to that row.
        row = InsertItem(index, toQString(texts[0]), image, reinterpret_cast<std::uintptr_t>(data));
        for (int i = 1; i < texts.size(); ++i)
            SetItemText(row, i, toQString(texts[i]));
    }
    if (stateImage >= 0)
        SetItemStateImage(row, stateImage);
    if (select)
        SelectItem(row, true);
    return row;
}

int CListCtrlEx::Insert(int index, const vell::VLString& text, int image, int stateImage, void* data,
                        bool select)
{
    vell::VLStringArray texts;
    texts.add(text);
    return Insert(index, texts, image, stateImage, data, select);
}

int CListCtrlEx::Add(const vell::VLStringArray& texts, int image, int stateImage, void* data, bool select)
{
    // The item count is one past the last row, so the new row is appended.
    return Insert(GetItemCount(), texts, image, stateImage, data, select);
}

int CListCtrlEx::Add(const vell::VLString& text, int image, int stateImage, void* data, bool select)
{
    return Insert(GetItemCount(), text, image, stateImage, data, select);
}

void CExListCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("CExListCtrl"));
}
