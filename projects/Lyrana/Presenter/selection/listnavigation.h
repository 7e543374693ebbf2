// The keys that move a selection through a list or a grid of the selection views, and how the
// first visible row follows the selection.
#ifndef PRESENTER_SELECTION_LISTNAVIGATION_H
#define PRESENTER_SELECTION_LISTNAVIGATION_H

namespace presenter {

struct ListMove {
    int target = -1;      // the index to select; -1 when the key does not move the selection
    bool forward = false; // the list scrolls forward (else back) to keep the target visible
};

// Down, Up, Page Down, Page Up, Home and End (virtual-key codes) from selected (-1 none) in a
// list of count entries of which page fit. Moves beyond either end and keys of an empty list do
// nothing; Down with nothing selected selects the first entry, Up does nothing. Any thread.
ListMove navigationMove(int key, int selected, int count, int page) noexcept;

// The first visible row once row must be visible, after a forward or back move.
int scrollToShow(int row, int position, int page, bool forward) noexcept;

} // namespace presenter

#endif
