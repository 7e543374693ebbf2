/* The main window's placement: the values kept under "windows/" + program name and the pure
 * function that turns them and the virtual screen into the window's rectangle. A stored
 * rectangle is used when it has a size, its state is normal (1) or maximised (3) and its
 * corner lies on the virtual screen; otherwise the window covers the whole virtual screen, or
 * for a words column (Stagemirror) a 200-pixel strip at its left edge. */
#ifndef FOLLOWERCORE_PLACEMENT_H
#define FOLLOWERCORE_PLACEMENT_H

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

namespace util {
class VLAppConfig;
}

namespace followercore {

struct WindowPlacement {
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;
    static constexpr int kShowDefault = 5;

    bool fullscreen = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int state = kShowDefault;

    bool operator==(const WindowPlacement&) const = default;
};

enum class PlacementForm { WholeScreen, LeftColumn };

inline constexpr int kColumnWidth = 200;

/* The window's rectangle on the screen; nothing usable stored: the whole virtual screen, or a
 * column of columnWidth at its left edge. */
CRect placeMainWindow(const WindowPlacement& stored, const CRect& virtualScreen,
                      PlacementForm form = PlacementForm::WholeScreen, int columnWidth = kColumnWidth);

/* "windows/" + program name. */
vell::VLString windowsGroup(const vell::VLString& programName);
WindowPlacement readPlacement(const util::VLAppConfig& store, const vell::VLString& programName);
/* Writes every value; a minimised state is stored as normal. withFullscreen: also "fullscreen"
 * (not for a words column). */
void writePlacement(util::VLAppConfig& store, const vell::VLString& programName, const WindowPlacement& placement,
                    bool withFullscreen = true);

/* The rectangle that spans every screen (an empty one without a GUI application). */
CRect virtualScreenRect();

} // namespace followercore

#endif
