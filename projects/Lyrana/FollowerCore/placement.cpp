// The main window's stored placement and where the window goes.
#include "placement.h"

#include <Hearth/appconfig.h>

#include <QGuiApplication>
#include <QScreen>

namespace followercore {

CRect placeMainWindow(const WindowPlacement& stored, const CRect& virtualScreen, PlacementForm form, int columnWidth)
{
    // Only the top left corner has to be on screen: on a screen 1920 wide, x 1800 with width 800
    // is accepted although the window reaches 2600. A corner on a monitor since removed fails, and
    // the default placement is used.
    const bool usable = stored.width != 0 && stored.height != 0 &&
                        (stored.state == WindowPlacement::kShowNormal || stored.state == WindowPlacement::kShowMaximized) &&
                        virtualScreen.PtInRect(CPoint(stored.x, stored.y));
    if (usable)
        return CRect(stored.x, stored.y, stored.x + stored.width, stored.y + stored.height);
    // The strip starts at the virtual screen's own left edge, which can be negative: with left
    // -1920 and width 200 it runs to -1720.
    if (form == PlacementForm::LeftColumn)
        return CRect(virtualScreen.left, virtualScreen.top, virtualScreen.left + columnWidth, virtualScreen.bottom);
    return virtualScreen;
}

vell::VLString windowsGroup(const vell::VLString& programName)
{
    return vell::VLString("windows/") + programName;
}

WindowPlacement readPlacement(const util::VLAppConfig& store, const vell::VLString& programName)
{
    const vell::VLString group = windowsGroup(programName);
    // Missing values fall back to 0, and a zero width or height is how placeMainWindow recognises
    // that nothing was stored.
    auto value = [&](const char* name, int fallback) {
        return store.getRegistryInteger(group, vell::VLString(name), fallback);
    };
    WindowPlacement placement;
    placement.fullscreen = value("fullscreen", 0) != 0;
    placement.x = value("xpos", 0);
    placement.y = value("ypos", 0);
    placement.width = value("width", 0);
    placement.height = value("height", 0);
    // The fallback state 5 is not one that placeMainWindow accepts either.
    placement.state = value("state", WindowPlacement::kShowDefault);
    return placement;
}

void writePlacement(util::VLAppConfig& store, const vell::VLString& programName, const WindowPlacement& placement,
                    bool withFullscreen)
{
    const vell::VLString group = windowsGroup(programName);
    auto write = [&](const char* name, int value) { store.setRegistryInteger(group, vell::VLString(name), value); };
    // For a words column the stored flag is left untouched rather than cleared.
    if (withFullscreen)
        write("fullscreen", placement.fullscreen ? 1 : 0);
    write("xpos", placement.x);
    write("ypos", placement.y);
    write("width", placement.width);
    write("height", placement.height);
    // A stored state 2 would be rejected by placeMainWindow at the next start and the position
    // lost, so 1 is written instead.
    write("state", placement.state == WindowPlacement::kShowMinimized ? WindowPlacement::kShowNormal : placement.state);
}

CRect virtualScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt's virtual geometry covers the whole desktop of sibling screens, so asking the primary one
    // is enough.
    return screen ? CRect(screen->virtualGeometry()) : CRect();
}

} // namespace followercore
