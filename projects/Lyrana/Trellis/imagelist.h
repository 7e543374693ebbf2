/* CImageList: an ordered list of equally sized icons that list controls draw from (small
 * images beside the first column's text, state images before them). UI thread only. */
#ifndef TRELLIS_IMAGELIST_H
#define TRELLIS_IMAGELIST_H

#include <vector>

#include <QIcon>
#include <QSize>

class CImageList {
public:
    explicit CImageList(QSize iconSize = QSize(16, 16)) : m_iconSize(iconSize) {}
    virtual ~CImageList() = default;
    CImageList(const CImageList&) = default;
    CImageList& operator=(const CImageList&) = default;

    /* Appends the icon; its index, or -1 for a null icon. */
    int Add(const QIcon& icon);
    int GetImageCount() const noexcept { return int(m_icons.size()); }
    /* The icon at index; a null icon out of range. */
    QIcon GetIcon(int index) const;
    QSize iconSize() const noexcept { return m_iconSize; }
    void setIconSize(QSize size) noexcept { m_iconSize = size; }
    void RemoveAll() noexcept { m_icons.clear(); }

private:
    QSize m_iconSize;
    std::vector<QIcon> m_icons;
};

#endif
