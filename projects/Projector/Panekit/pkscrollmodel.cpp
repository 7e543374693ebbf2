// The scroll model of the framework's scrolling windows.
#include "pkscrollmodel.h"

#include <algorithm>

// Refits the bar to new extents. The fields are set before moveTo because its clamp reads the new
// maximum and page. For 100000 pixels of contents in a 600 pixel view, scale is 3 + 1 = 4, maximum
// 25000, page 150 and the last position 24850.
int PKScrollAxis::setExtents(int contentsPx, int clientPx) noexcept
{
    m_contentsPx = std::max(0, contentsPx);
    m_clientPx = std::max(0, clientPx);
    m_scale = std::max(1, m_contentsPx / kUnitLimit + 1);
    m_maximum = m_contentsPx / m_scale;
    m_page = m_clientPx / m_scale;
    return moveTo(m_position);
}

int PKScrollAxis::reset() noexcept
{
    // Taken before the assignment below wipes the position and scale it is computed from.
    const int move = offset();
    *this = PKScrollAxis();
    return move;
}

int PKScrollAxis::scrollBy(int distancePx) noexcept
{
    if (distancePx == 0)
        return 0;
    // Division truncates toward zero: at scale 4, -10 pixels become -2 units, and 3 pixels become
    // 0, which is raised to one unit so that a small step still moves.
    int units = distancePx / m_scale;
    if (units == 0)
        units = distancePx > 0 ? 1 : -1;
    return moveTo(m_position + units);
}

int PKScrollAxis::scrollTo(int targetPx) noexcept
{
    return moveTo(targetPx / m_scale);
}

int PKScrollAxis::thumbTo(int units) noexcept
{
    return moveTo(units);
}

int PKScrollAxis::moveTo(int units) noexcept
{
    const int target = std::clamp(units, 0, lastPosition());
    // Old minus new, because the contents move against the position: going from 10 to 12 at scale
    // 4 returns -8.
    const int move = (m_position - target) * m_scale;
    m_position = target;
    return move;
}

CPoint PKScrollModel::scrollBy(int dx, int dy) noexcept
{
    const int moveX = horizontal.scrollBy(dx);
    const int moveY = vertical.scrollBy(dy);
    return CPoint(moveX, moveY);
}

CPoint PKScrollModel::scrollTo(const CPoint& target) noexcept
{
    const int moveX = horizontal.scrollTo(target.x);
    const int moveY = vertical.scrollTo(target.y);
    return CPoint(moveX, moveY);
}

CPoint PKScrollModel::home() noexcept
{
    // The vertical offset is a multiple of its scale, so converting it back yields the same
    // position and no vertical move.
    return scrollTo(CPoint(0, vertical.offset()));
}

CPoint PKScrollModel::end() noexcept
{
    return scrollTo(CPoint(endOf(horizontal), vertical.offset()));
}

CPoint PKScrollModel::pageEnd() noexcept
{
    return scrollTo(CPoint(endOf(horizontal), endOf(vertical)));
}

CPoint PKScrollModel::thumb(int bar, int units) noexcept
{
    // A bar value other than SB_VERT is taken as the horizontal bar.
    if (bar == pk::SB_VERT)
        return CPoint(0, vertical.thumbTo(units));
    return CPoint(horizontal.thumbTo(units), 0);
}

int PKScrollModel::verticalPage() const noexcept
{
    const int page = vertical.clientExtent() - lineStep;
    return page < 0 ? lineStep : page;
}

int PKScrollModel::horizontalPage() const noexcept
{
    const int page = horizontal.clientExtent() - kHorizontalLine;
    return page < 0 ? kHorizontalLine : page;
}

int PKScrollModel::endOf(const PKScrollAxis& axis) const noexcept
{
    return std::max(0, axis.contentsExtent() - axis.clientExtent());
}
