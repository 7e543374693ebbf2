// Where the main window opens: a pure function of the values stored when it last closed, the
// virtual screen and the desktop's work area. Any thread.
#ifndef PRESENTER_MAINWND_PLACEMENT_H
#define PRESENTER_MAINWND_PLACEMENT_H

#include <desktop/wintypes.h>

namespace util {
class VLAppConfig;
}

namespace presenter {

// Show states as stored.
enum ShowState { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3, kShowDefault = 5 };

// The values of the group "windows/Presenter"; defaults when missing.
struct StoredPlacement {
    bool fullscreen = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int state = kShowDefault;
};

struct Placement {
    CRect rect;
    int showState = kShowNormal;
    bool frameless = false; // full screen: a pop-up window without frame ...
    bool onTop = false;     // ... that stays on top
};

// The stored rectangle when it has a size, a normal or maximized state and its top-left corner
// on the virtual screen; else the desktop's work area. A minimized window opens normally.
Placement placeMainWindow(const StoredPlacement& stored, const CRect& virtualScreen, const CRect& workArea);
// The state to store for a show state: minimized is stored as normal.
int storedShowState(int showState);

StoredPlacement readPlacement(const util::VLAppConfig& store);
void writePlacement(util::VLAppConfig& store, const StoredPlacement& placement);

} // namespace presenter

#endif
