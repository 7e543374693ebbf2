// CImageListEx: icons by resource id.
#include "imagelistex.h"

#include "trellisbase.h"

int CImageListEx::Add(UINT id)
{
    const QString path = ResourceChain::instance().findResource(kResourceIcon, id);
    if (path.isEmpty())
        return -1;
    const QIcon icon(path);
    // A QIcon may be non-null even when its file cannot be read, so the icon is tested by its
    // sizes and then by a pixmap at the list's size.
    if (icon.availableSizes().isEmpty() && icon.pixmap(iconSize()).isNull())
        return -1;
    const int index = CImageList::Add(icon);
    if (index < 0)
        return -1;
    // An id added twice finds its latest image.
    m_indexOfId[id] = WORD(index);
    m_indexOfIcon[icon.cacheKey()] = WORD(index);
    // The table grows with spare entries: index 0 makes 9 entries, index 9 makes 18. Zero marks
    // images added without an id.
    if (index >= int(m_ids.size()))
        m_ids.resize(size_t(index) + 9, 0);
    m_ids[size_t(index)] = id;
    return index;
}

int CImageListEx::Add(const QIcon& icon)
{
    const int index = CImageList::Add(icon);
    if (index >= 0)
        m_indexOfIcon[icon.cacheKey()] = WORD(index);
    return index;
}

bool CImageListEx::AddAll(const UINT* ids)
{
    bool all = true;
    // A failed id does not stop the rest; a null list adds nothing and returns true.
    for (; ids && *ids; ++ids) {
        if (Add(*ids) < 0)
            all = false;
    }
    return all;
}

int CImageListEx::IndexOf(UINT id) const
{
    const auto it = m_indexOfId.find(id);
    return it == m_indexOfId.end() ? -1 : int(it->second);
}

int CImageListEx::IndexOf(const QIcon& icon) const
{
    const auto it = m_indexOfIcon.find(icon.cacheKey());
    return it == m_indexOfIcon.end() ? -1 : int(it->second);
}

UINT CImageListEx::IdOf(int index) const
{
    return index >= 0 && index < int(m_ids.size()) ? m_ids[size_t(index)] : 0;
}
