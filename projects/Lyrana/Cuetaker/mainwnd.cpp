// The musicians' screen's main window: panes, placement, blackout, full screen, and the
// hand-over of messages, commands and keys to the controller.
#include "mainwnd.h"

#include <LeaderSync/ui/leaderlistener.h>
#include <Stanzaview/profilelistwnd.h>

#include <Hearth/appconfig.h>
#include <Panekit/pkmessages.h>

#include <FollowerCore/mainwindow.h>

#include <QWidget>

namespace cuetaker {

using vell::VLString;

// Stands between the window frame and the controller. Input, commands and leader messages are
// handed to m_controller, which answers through the view methods here; these pass the call on to
// the song window, the song list, the metronome or the control bar. Most of them use the panes
// without a null test, so init must have succeeded before songs or status are shown.
// storePaneSizes saves the list width that the next init reads.
MainWnd::MainWnd(followercore::FollowerApp& app)
    : FollowerMainWnd(app), m_app(app), m_controller(app.songSet(), *this, app.store(), app.optionsGroup())
{
}

MainWnd::~MainWnd() = default;

bool MainWnd::init()
{
    // Without a frame no pane is made, and the false makes the application's start fail.
    if (!createFrame())
        return false;
    const CRect client = clientRect();
    const VLString windows = m_app.windowsGroup();
    const int tempoWidth = m_app.store().getRegistryInteger(windows, VLString("tempowidth"), kTempoWidth);
    const int listWidth = m_app.store().getRegistryInteger(windows, VLString("songlistwidth"), kSongListWidth);

    m_splitter = new PKSplitterWnd(PKSplitterWnd::kStacked, VLString("main"));
    // The lower bounds keep the panes at a usable size when the client area is still very small;
    // the song pane below likewise gets at least 100 in height.
    m_splitter->setInitialSize(std::max(client.Width(), 200), std::max(client.Height(), 150));
    createChildWnd(m_splitter, 0, 0);
    m_header = new HeaderPane(tempoWidth);
    m_header->setInitialSize(client.Width(), HeaderPane::kHeight);
    m_songPane = new SongPane(m_app.songSet(), listWidth, [this] { toggleFullScreen(); });
    m_songPane->setInitialSize(client.Width(), std::max(100, client.Height() - HeaderPane::kHeight));
    m_splitter->addPane(m_header, HeaderPane::kHeight, 2, 2, 0, 0x969696, true);
    m_splitter->addPane(m_songPane, m_songPane->size().cy, 2, 2, 0, 0x969696, false);
    m_header->addPanes();
    m_songPane->addPanes();
    m_header->beat().setNotifyWnd(this, true);
    // readOptions asked for this before the header existed, and the call was dropped then; this
    // one puts the stored mode on the button.
    showUpdateMode(m_controller.followsLeader());
    widget()->setFocus();
    return true;
}

cantica::SongDisplaySettings& MainWnd::songSettings()
{
    return m_songPane->songWnd().getSettings();
}

void MainWnd::setSong(const cantica::Song* song)
{
    m_songPane->songWnd().setSong(song, -1);
}

void MainWnd::setSongProfile(cantica::SongDisplayProfile* profile)
{
    m_songPane->songWnd().setProfile(profile);
}

void MainWnd::refreshSong()
{
    m_songPane->songWnd().refresh();
}

void MainWnd::highlightBlock(int block)
{
    m_songPane->songWnd().highlightBlock(block, -1);
}

void MainWnd::setMetronome(int bpm, int beats)
{
    m_header->beat().setTimeSignature(bpm, beats);
}

void MainWnd::refreshSongList()
{
    m_songPane->songList().refresh();
}

void MainWnd::selectSongInList(int index)
{
    m_songPane->songList().selectSong(index);
}

void MainWnd::updateSongButton(int index)
{
    m_songPane->songList().updateSongButton(index);
}

void MainWnd::setStatus(const VLString& text, bool redraw)
{
    // Kept here as well because traceState writes it out.
    m_status = text;
    m_songPane->songList().setStatus(text, redraw);
}

void MainWnd::showBlackout(bool on)
{
    // Hiding the splitter takes the header and the song pane off together and leaves the bare
    // window, which is then repainted.
    if (on)
        m_splitter->hide();
    else
        m_splitter->show();
    invalidate();
}

void MainWnd::showUpdateMode(bool followLeader)
{
    // The controller calls this from readOptions, before init has made the header.
    if (m_header)
        m_header->control().showUpdateMode(followLeader);
}

void MainWnd::enableSelectLeader(bool on)
{
    if (PKTextButton* button = m_header->control().button(kCmdSelectLeader))
        button->enable(on, true);
}

int MainWnd::chooseProfile(const cantica::SongDisplayProfile* current)
{
    return stanzaview::ProfileListWnd::doSelectProfile(this, current);
}

void MainWnd::chooseLeader()
{
    m_app.leaders().chooseLeader(this);
}

void MainWnd::applyLeaderMessage(const vell::VLMsg& message)
{
    m_controller.onLeaderMessage(message);
}

void MainWnd::connectionChanged(bool connected)
{
    // The name is passed for a lost connection too; the controller uses it only when connected.
    m_controller.onConnectionChanged(connected, m_app.listener().connection().hostname());
}

void MainWnd::leaderRefused(int32_t reason)
{
    m_controller.onLeaderRefused(reason);
}

VLString MainWnd::traceState() const
{
    // The tempo the metronome shows and the song list's status text.
    return FollowerMainWnd::traceState() + VLString::format(" tempo=%d blackout=%d status=\"%s\"",
                                                            m_header->beat().bpm(), m_controller.isBlackout() ? 1 : 0,
                                                            m_status.toUtf8().c_str());
}

void MainWnd::onAppMessage(UINT, WPARAM, LPARAM)
{
    // The controller has no case for this id, so the only effect is to end a blackout.
    m_controller.onCommand(kCmdAppMessage);
}

void MainWnd::onCommand(int id)
{
    m_controller.onCommand(id);
}

void MainWnd::onKey(int down, int key, int, int)
{
    // Only Up, Down and F1 to F24 (0x87) are taken here; other keys reach the controller as
    // characters through onChar. Letting the digit '1' through as well would act on it twice,
    // since its key code and its character are both 49. Releases are ignored.
    const bool handled = key == int(VK_UP) || key == int(VK_DOWN) || (key >= int(VK_F1) && key <= 0x87);
    if (down && handled)
        m_controller.onKeyCode(key);
}

void MainWnd::onChar(int character, int)
{
    m_controller.onKeyCode(character);
}

void MainWnd::onLeftMouseButton(int, CPoint)
{
    m_controller.onLeftMouse();
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    FollowerMainWnd::onSize(type, cx, cy);
    // A size message can come while the frame is being created, before there is a splitter to fit
    // to it.
    if (m_splitter && m_splitter->hasWindow())
        m_splitter->setSize(cx, cy, true);
}

void MainWnd::storePaneSizes()
{
    // The width is saved only while the list has a window; otherwise the stored value stays.
    if (m_songPane && m_songPane->songList().hasWindow())
        m_app.store().setRegistryInteger(m_app.windowsGroup(), VLString("songlistwidth"),
                                         m_songPane->songList().size().cx);
}

} // namespace cuetaker
