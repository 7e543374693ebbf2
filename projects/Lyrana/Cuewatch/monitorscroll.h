/* The monitor list's vertical scroll state: page in lines, maximum = entries - 1, position = the
 * first visible entry. A value type of the window thread; each step returns whether the
 * position moved. */
#ifndef CUEWATCH_MONITORSCROLL_H
#define CUEWATCH_MONITORSCROLL_H

namespace cuewatch {

struct MonitorScroll {
    int page = 0;
    int maximum = -1;
    int position = 0;

    // After lines were added or the list cleared: every new line shows the end of the list.
    void showEnd(int entries);
    // After a size change: the new page; the position moves back only as far as the end needs.
    void resize(int entries, int newPage);

    bool lineUp();
    bool lineDown();
    bool pageUp();
    bool pageDown();
    bool top();
    bool bottom();
    bool track(int newPosition);
    // One line per notch (120): away from the user scrolls up.
    bool wheel(int delta);
};

} // namespace cuewatch

#endif
