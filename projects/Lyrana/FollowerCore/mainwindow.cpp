// The followers' main window: creation by the stored placement, full screen, placement at close.
#include "mainwindow.h"

#include <Hearth/appconfig.h>
#include <Panekit/pkbasewnd.h>
#include <Panekit/pkmessages.h>
#include <Trellis/qtext.h>

#include <QWidget>

namespace followercore {

bool createMainWindow(PKBaseWnd& window, const util::VLAppConfig& store, const vell::VLString& programName,
                      bool& fullscreen, PlacementForm form)
{
    const WindowPlacement stored = readPlacement(store, programName);
    fullscreen = form == PlacementForm::WholeScreen && stored.fullscreen;
    const CRect rect = placeMainWindow(stored, virtualScreenRect(), form);
    if (!window.createWindow(PKParent(), rect, pk::WS_CAPTION | pk::WS_VISIBLE))
        return false;
    window.widget()->setWindowTitle(trellis::toQString(programName));
    window.widget()->setFocusPolicy(Qt::StrongFocus);
    if (stored.state == WindowPlacement::kShowMaximized)
        window.widget()->showMaximized();
    if (fullscreen)
        setFullScreen(window, true);
    return true;
}

void setFullScreen(PKBaseWnd& window, bool on)
{
    QWidget* widget = window.widget();
    if (!widget)
        return;
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (on)
        widget->showFullScreen();
    else
        widget->showNormal();
}

WindowPlacement currentPlacement(const PKBaseWnd& window, bool fullscreen)
{
    WindowPlacement placement;
    placement.fullscreen = fullscreen;
    const QWidget* widget = window.widget();
    if (!widget)
        return placement;
    const QRect normal = widget->normalGeometry().isValid() ? widget->normalGeometry() : widget->geometry();
    placement.x = normal.x();
    placement.y = normal.y();
    placement.width = normal.width();
    placement.height = normal.height();
    placement.state = widget->isMaximized()   ? WindowPlacement::kShowMaximized
                      : widget->isMinimized() ? WindowPlacement::kShowMinimized
                                              : WindowPlacement::kShowNormal;
    return placement;
}

} // namespace followercore
