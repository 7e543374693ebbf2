// CImageList: the icon list of the list controls.
#include "imagelist.h"

int CImageList::Add(const QIcon& icon)
{
    if (icon.isNull())
        return -1;
    m_icons.push_back(icon);
    return int(m_icons.size()) - 1;
}

QIcon CImageList::GetIcon(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QIcon();
    return m_icons[size_t(index)];
}
