// The followers' main window: creation by the stored placement, full screen, placement at close.
#include "mainwindow.h"

#include <FollowerCore/followerapp.h>

#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <Panekit/pkbasewnd.h>
#include <Panekit/pkmessages.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

#include <QWidget>

namespace followercore {

bool createMainWindow(PKBaseWnd& window, const util::VLAppConfig& store, const vell::VLString& programName,
                      bool& fullscreen, PlacementForm form, int columnWidth)
{
    const WindowPlacement stored = readPlacement(store, programName);
    // A words column reports false here even if the store holds a full-screen flag.
    fullscreen = form == PlacementForm::WholeScreen && stored.fullscreen;
    // The rectangle is the normal one even for a maximised or full-screen start, so leaving that
    // state has a size to return to.
    const CRect rect = placeMainWindow(stored, virtualScreenRect(), form, columnWidth);
    if (!window.createWindow(PKParent(), rect, pk::WS_CAPTION | pk::WS_VISIBLE))
        return false;
    window.widget()->setWindowTitle(trellis::toQString(programName));
    window.widget()->setFocusPolicy(Qt::StrongFocus);
    if (stored.state == WindowPlacement::kShowMaximized)
        window.widget()->showMaximized();
    // Full screen is applied after maximising, so it wins when both are stored.
    if (fullscreen)
        setFullScreen(window, true);
    return true;
}

void setFullScreen(PKBaseWnd& window, bool on)
{
    QWidget* widget = window.widget();
    if (!widget)
        return;
    // Changing a window flag makes Qt hide a top-level widget, so one of the show calls below must
    // follow or the window stays invisible.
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
    // Without a widget the size stays 0 by 0, which placeMainWindow treats as nothing stored.
    if (!widget)
        return placement;
    // While maximised or full screen, geometry() would give the enlarged size; normalGeometry()
    // gives the one to restore. The current geometry serves when Qt has no valid normal one.
    const QRect normal = widget->normalGeometry().isValid() ? widget->normalGeometry() : widget->geometry();
    placement.x = normal.x();
    placement.y = normal.y();
    placement.width = normal.width();
    placement.height = normal.height();
    // Maximised is tested first, so a maximised window that is also minimised is recorded as
    // maximised and reopens that way.
    placement.state = widget->isMaximized()   ? WindowPlacement::kShowMaximized
                      : widget->isMinimized() ? WindowPlacement::kShowMinimized
                                              : WindowPlacement::kShowNormal;
    return placement;
}

FollowerMainWnd::FollowerMainWnd(FollowerApp& app, PlacementForm form) : m_app(app), m_form(form) {}

FollowerMainWnd::~FollowerMainWnd() = default;

bool FollowerMainWnd::createFrame()
{
    // The call also fills m_fullscreen, so the first toggle starts from the state the window was
    // really created in.
    return createMainWindow(*this, m_app.store(), m_app.title(), m_fullscreen, m_form);
}

void FollowerMainWnd::toggleFullScreen()
{
    m_fullscreen = !m_fullscreen;
    setFullScreen(*this, m_fullscreen);
}

vell::VLString FollowerMainWnd::traceState() const
{
    return m_app.songSet().describe();
}

LRESULT FollowerMainWnd::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the address of the message. The program applies it before the trace is
    // written, so the recorded state is the one the message led to; the two branches below keep
    // the same order.
    if (message == LeaderListener::kMsgLeaderMessage) {
        const auto& leaderMessage = *reinterpret_cast<const vell::VLMsg*>(lParam);
        applyLeaderMessage(leaderMessage);
        m_app.trace().record(leaderMessage, traceState());
        return 0;
    }
    if (message == LeaderListener::kMsgConnectionState) {
        connectionChanged(wParam != 0);
        m_app.trace().recordConnection(wParam != 0, traceState());
        return 0;
    }
    if (message == LeaderListener::kMsgLeaderRefused) {
        // The reason travels in wParam and is cast back to a signed 32-bit value for both the
        // handler and the trace.
        leaderRefused(int32_t(wParam));
        m_app.trace().recordRefusal(int32_t(wParam), traceState());
        return 0;
    }
    return PKManagerWnd::onSentMessage(message, wParam, lParam);
}

void FollowerMainWnd::leaderRefused(int32_t)
{
    invalidate();
}

void FollowerMainWnd::onDraw(XDC& dc)
{
    // During a blackout the manager window's own drawing is skipped entirely, and the client area
    // is filled with colour 0, black.
    if (!isBlackedOut()) {
        PKManagerWnd::onDraw(dc);
        return;
    }
    const CRect client = clientRect();
    dc.FillRect(&client, DWORD(0));
}

void FollowerMainWnd::onClose()
{
    // The placement and pane sizes are read while the window still exists, so this must come
    // before the base class closes it.
    if (hasWindow()) {
        writePlacement(m_app.store(), m_app.title(), currentPlacement(*this, m_fullscreen),
                       m_form == PlacementForm::WholeScreen);
        storePaneSizes();
    }
    // The order matters: the threads feeding the window stop first, then the window closes, and
    // only then is the application told to end.
    m_app.mainWindowClosing();
    PKManagerWnd::onClose();
    m_app.mainWindowClosed();
}

} // namespace followercore
