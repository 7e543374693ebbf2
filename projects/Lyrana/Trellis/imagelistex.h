/* CImageListEx: an icon list that remembers which resource id and which icon produced each
 * image, so callers find an image by id or icon. Icons come from the resource chain ("icon"
 * resources). UI thread only. */
#ifndef TRELLIS_IMAGELISTEX_H
#define TRELLIS_IMAGELISTEX_H

#include <map>
#include <vector>

#include <desktop/wintypes.h>

#include "imagelist.h"

class CImageListEx : public CImageList {
public:
    explicit CImageListEx(QSize iconSize = QSize(16, 16)) : CImageList(iconSize) {}
    ~CImageListEx() override = default;

    /* Loads the icon resource id and appends it; its index, or -1 when there is no such icon. */
    int Add(UINT id);
    /* Appends the icon and remembers it; its index, or -1 for a null icon. */
    int Add(const QIcon& icon);
    /* Adds each id of a zero-terminated list; true when every icon was added. */
    bool AddAll(const UINT* ids);
    int IndexOf(UINT id) const;
    int IndexOf(const QIcon& icon) const;
    /* The resource id of an image; 0 when none. */
    UINT IdOf(int index) const;
    /* A copy of the image's icon (null out of range). */
    QIcon HandleOf(int index) const { return GetIcon(index); }
    /* Entries of the id table (it grows in steps, new entries 0). */
    int idTableSize() const noexcept { return int(m_ids.size()); }

private:
    std::map<UINT, WORD> m_indexOfId;
    std::map<qint64, WORD> m_indexOfIcon;
    std::vector<UINT> m_ids;
};

#endif
