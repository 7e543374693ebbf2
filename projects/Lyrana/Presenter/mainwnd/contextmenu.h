// The context menus of the main window's bars and tabs: a QMenu whose actions each carry their
// command id, shown at a screen point. Tests replace the runner to choose without a screen.
// Window thread only.
#ifndef PRESENTER_MAINWND_CONTEXTMENU_H
#define PRESENTER_MAINWND_CONTEXTMENU_H

#include <functional>
#include <vector>

class QPoint;
class QWidget;

namespace presenter {

struct MenuEntry {
    int id;
    const char* text; // "&" marks the mnemonic
};

// Shows the entries and returns the chosen id, 0 when none was chosen.
using MenuRunner = std::function<int(QWidget* parent, const std::vector<MenuEntry>& entries, const QPoint& global)>;

// The runner every context menu goes through (a QMenu by default).
MenuRunner& contextMenuRunner();
int runContextMenu(QWidget* parent, const std::vector<MenuEntry>& entries, const QPoint& global);

} // namespace presenter

#endif
