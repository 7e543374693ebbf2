// The main window's placement and its stored values.
#include <Presenter/mainwnd/placement.h>

#include <Presenter/mainwnd/controlwnds.h>

#include <Hearth/appconfig.h>

namespace presenter {

// Turns the stored values into the rectangle, show state and window flags for opening, and moves
// those values between the settings store and StoredPlacement. Reading and writing use the same
// group and value names, so a name changed in one must change in the other.
Placement placeMainWindow(const StoredPlacement& stored, const CRect& virtualScreen, const CRect& workArea)
{
    Placement placement;
    placement.frameless = stored.fullscreen;
    placement.onTop = stored.fullscreen;
    const bool sized = stored.width != 0 && stored.height != 0;
    const bool restorable = stored.state == kShowNormal || stored.state == kShowMaximized;
    // PtInRect counts the left and top edges as inside, the right and bottom as outside. Stored
    // 100, 50 with size 800 by 600 gives the rectangle 100, 50, 900, 650.
    if (sized && restorable && virtualScreen.PtInRect(CPoint(stored.x, stored.y)))
        placement.rect = CRect(stored.x, stored.y, stored.x + stored.width, stored.y + stored.height);
    else
        placement.rect = workArea;
    // Applies to the work area too, so a maximized window without a size still opens maximized.
    placement.showState = stored.state == kShowMaximized ? kShowMaximized : kShowNormal;
    return placement;
}

int storedShowState(int showState)
{
    return showState == kShowMinimized ? kShowNormal : showState;
}

StoredPlacement readPlacement(const util::VLAppConfig& store)
{
    const vell::VLString group = windowsGroup();
    auto value = [&](const char* name, int fallback) {
        return int(store.getRegistryInteger(group, vell::VLString(name), fallback));
    };
    StoredPlacement stored;
    stored.fullscreen = value("fullscreen", 0) != 0;
    stored.x = value("xpos", 0);
    stored.y = value("ypos", 0);
    stored.width = value("width", 0);
    stored.height = value("height", 0);
    // The fallback is not a restorable state, so a first start opens on the work area.
    stored.state = value("state", kShowDefault);
    return stored;
}

void writePlacement(util::VLAppConfig& store, const StoredPlacement& placement)
{
    const vell::VLString group = windowsGroup();
    auto write = [&](const char* name, int value) { store.setRegistryInteger(group, vell::VLString(name), value); };
    write("fullscreen", placement.fullscreen ? 1 : 0);
    write("xpos", placement.x);
    write("ypos", placement.y);
    write("width", placement.width);
    write("height", placement.height);
    write("state", storedShowState(placement.state));
}

} // namespace presenter
