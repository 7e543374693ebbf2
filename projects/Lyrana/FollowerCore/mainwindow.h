/* The followers' main window frame: creating it where its stored placement puts it, switching
 * full screen (no frame, on top) and back, and storing the placement when it closes. Window
 * thread only. */
#ifndef FOLLOWERCORE_MAINWINDOW_H
#define FOLLOWERCORE_MAINWINDOW_H

#include <FollowerCore/placement.h>

class PKBaseWnd;

namespace followercore {

/* Creates window as a top-level window placed by the values under "windows/" + programName,
 * titled programName; full screen when "fullscreen" is stored (not for a words column).
 * False when it cannot be made. fullscreen receives the stored flag. */
bool createMainWindow(PKBaseWnd& window, const util::VLAppConfig& store, const vell::VLString& programName,
                      bool& fullscreen, PlacementForm form = PlacementForm::WholeScreen);
/* Full screen and on top, or back to the normal frame; the normal size and position stay. */
void setFullScreen(PKBaseWnd& window, bool on);
/* The window's normal position, its state and the full-screen flag. */
WindowPlacement currentPlacement(const PKBaseWnd& window, bool fullscreen);

} // namespace followercore

#endif
