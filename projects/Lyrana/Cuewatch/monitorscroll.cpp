// The monitor list's scroll steps.
#include <Cuewatch/monitorscroll.h>

#include <algorithm>

namespace cuewatch {

namespace {

// Every step that sets a new position ends here, so a step that lands where it started returns
// false and costs no redraw.
bool moveTo(MonitorScroll& scroll, int position)
{
    if (position == scroll.position)
        return false;
    scroll.position = position;
    return true;
}

} // namespace

void MonitorScroll::showEnd(int entries)
{
    // With 50 entries and a page of 20, maximum is 49 and position 30. An empty list gives maximum
    // -1 and position 0.
    maximum = entries - 1;
    position = std::max(0, entries - page);
}

void MonitorScroll::resize(int entries, int newPage)
{
    page = std::max(0, newPage);
    maximum = entries - 1;
    // With 50 entries at position 30, a page growing from 20 to 25 would leave five rows blank (50
    // < 55), so position becomes 25.
    if (entries < page + position)
        position = std::max(0, entries - page);
}

bool MonitorScroll::lineUp()
{
    return position > 0 && moveTo(*this, position - 1);
}

bool MonitorScroll::lineDown()
{
    return position + page < maximum && moveTo(*this, position + 1);
}

bool MonitorScroll::pageUp()
{
    return moveTo(*this, std::max(0, position - page));
}

bool MonitorScroll::pageDown()
{
    return moveTo(*this, std::max(0, std::min(position + page, maximum)));
}

bool MonitorScroll::top()
{
    return moveTo(*this, 0);
}

bool MonitorScroll::bottom()
{
    return moveTo(*this, std::max(0, maximum));
}

bool MonitorScroll::track(int newPosition)
{
    return moveTo(*this, std::clamp(newPosition, 0, std::max(0, maximum)));
}

bool MonitorScroll::wheel(int delta)
{
    bool moved = false;
    // The step stands before || so that it runs for each notch; the other way round, the loop
    // would stop scrolling after the first line that moved. A delta of 240 gives two lines up here
    // and leaves the next loop idle.
    for (int notches = delta / 120; notches > 0; --notches)
        moved = lineUp() || moved;
    for (int notches = delta / 120; notches < 0; ++notches)
        moved = lineDown() || moved;
    return moved;
}

} // namespace cuewatch
