// The stage screen's main window and song window: status text, context menu, full screen,
// placement, and the hand-over of messages and commands to the controller.
#include "mainwnd.h"

#include <LeaderSync/ui/leaderlistener.h>
#include <Stanzaview/profilelistwnd.h>

#include <Hearth/appconfig.h>
#include <Panekit/pkmessages.h>
#include <Trellis/xdc.h>
#include <desktop/gdi.h>

#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace echoboard {

using vell::VLString;

SlaveSongWnd::SlaveSongWnd(MainWnd& main) : SongWnd(400, 300), m_main(main)
{
    getSettings().displayTargetType(2); // the band
}

VLString SlaveSongWnd::currentStatus() const
{
    followercore::FollowerApp& app = m_main.app();
    return statusText(app.listener().isConnected(), app.songSet().isLoading(), app.listener().refusal());
}

void SlaveSongWnd::onDraw(XDC& dc)
{
    const VLString status = currentStatus();
    const cantica::SongDisplayProfile* profile = getProfile();
    if (status.isEmpty() || !profile) {
        SongWnd::onDraw(dc);
        return;
    }
    CRect client = clientRect();
    dc.FillRect(&client, profile->pageBackgroundColor());
    dc.drawText(status, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE, profile->getFont(12, 1.0), 0xFF000000, 0,
                nullptr);
}

void SlaveSongWnd::onLeftMouseButton(int action, CPoint point)
{
    SongWnd::onLeftMouseButton(action, point);
    if (action == 2)
        m_main.toggleFullScreen();
}

void SlaveSongWnd::onRightMouseButton(int action, CPoint)
{
    if (action != 1)
        return;
    std::unique_ptr<QMenu> menu(m_main.makeContextMenu());
    QPoint at = QCursor::pos();
    at.rx() -= menu->sizeHint().width() / 2;
    if (QAction* chosen = menu->exec(at))
        m_main.onCommand(chosen->data().toInt());
}

MainWnd::MainWnd(followercore::FollowerApp& app)
    : FollowerMainWnd(app), m_app(app), m_controller(app.songSet(), *this, app.store(), app.optionsGroup())
{
}

MainWnd::~MainWnd() = default;

bool MainWnd::init()
{
    if (!createFrame())
        return false;
    const CRect client = clientRect();
    m_songWnd = new SlaveSongWnd(*this);
    m_songWnd->setInitialSize(std::max(client.Width(), 100), std::max(client.Height(), 100));
    createChildWnd(m_songWnd, 0, 0);
    widget()->setFocus();
    return true;
}

QMenu* MainWnd::makeContextMenu()
{
    const MenuState state = menuState(m_controller.blockMode(), m_controller.blockHighlights(),
                                      !m_app.leaders().isEmpty());
    auto* menu = new QMenu();
    auto add = [menu](const char* text, int command) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(command);
        return action;
    };
    add("Select &Profile", kCmdSelectProfile);
    add("Select &Leader", kCmdSelectLeader)->setEnabled(state.selectLeaderEnabled);
    menu->addSeparator();
    QAction* blockMode = add("&Block Mode", kCmdBlockMode);
    blockMode->setCheckable(true);
    blockMode->setChecked(state.blockModeChecked);
    QAction* highlights = add("Show Block &Highlights", kCmdShowBlockHighlights);
    highlights->setCheckable(true);
    highlights->setChecked(state.highlightsChecked);
    highlights->setEnabled(state.highlightsEnabled);
    menu->addSeparator();
    add("E&xit", kCmdExit);
    return menu;
}

cantica::SongDisplaySettings& MainWnd::songSettings()
{
    return m_songWnd->getSettings();
}

void MainWnd::setSong(const cantica::Song* song, int block)
{
    m_songWnd->setSong(song, block);
}

int MainWnd::songBlock() const
{
    return m_songWnd->getSongBlock();
}

void MainWnd::setSongProfile(cantica::SongDisplayProfile* profile)
{
    m_songWnd->setProfile(profile);
}

void MainWnd::showSongBlock(int block)
{
    m_songWnd->showSongBlock(block);
}

void MainWnd::highlightBlock(int block)
{
    m_songWnd->highlightBlock(block, -1);
}

void MainWnd::refreshSong()
{
    m_songWnd->refresh();
    m_songWnd->invalidate();
}

void MainWnd::showBlackout(bool on)
{
    if (on)
        m_songWnd->hide();
    else
        m_songWnd->show();
    invalidate();
}

int MainWnd::chooseProfile(const cantica::SongDisplayProfile* current)
{
    return stanzaview::ProfileListWnd::doSelectProfile(this, current);
}

void MainWnd::chooseLeader()
{
    m_app.leaders().chooseLeader(this);
}

void MainWnd::closeMain()
{
    if (hasWindow())
        widget()->close();
}

void MainWnd::connectionChanged(bool)
{
    m_songWnd->invalidate();
}

void MainWnd::leaderRefused(int32_t)
{
    m_songWnd->invalidate();
}

VLString MainWnd::traceState() const
{
    return FollowerMainWnd::traceState() +
           VLString::format(" block=%d blackout=%d status=\"%s\"", songBlock(), m_controller.isBlackout() ? 1 : 0,
                            m_songWnd->currentStatus().toUtf8().c_str());
}

void MainWnd::onCommand(int id)
{
    m_controller.onCommand(id);
}

void MainWnd::onLeftMouseButton(int, CPoint)
{
    m_controller.onLeftMouse();
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    FollowerMainWnd::onSize(type, cx, cy);
    if (m_songWnd && m_songWnd->hasWindow()) {
        const CSize minimum = m_songWnd->getMinSize();
        m_songWnd->setSize(std::max(cx, int(minimum.cx)), std::max(cy, int(minimum.cy)), true);
    }
}

} // namespace echoboard
