// MainWnd: the main window's placement, panes, input, blackout, full screen and the leader's
// windows interface.
#include <Cuecaller/windows/mainwnd.h>

#include <Cuecaller/controllers/leadercontroller.h>
#include <Cuecaller/windows/controlwnd.h>
#include <Cuecaller/windows/panes.h>

#include <Cantica/songdisplayprofile.h>
#include <Hearth/appconfig.h>
#include <Panekit/pktextbutton.h>
#include <Stanzaview/beatwnd.h>
#include <Trellis/qtext.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using vell::VLString;

namespace cuecaller {

namespace {

// Links the main window with the leader's controller in both directions. Commands, keys,
// characters and beat taps go to the live controller, while the controller's calls for the list,
// the song and the bar are handed on to the panes. These forwarding methods test their pointer
// first, because onClose clears the pane pointers; without a pane they do nothing or return false,
// 0, -1 or an empty list. Placement is read from the configuration in init and written back by
// savePlacement. During a blackout the window paints itself black, and a key press or mouse button
// action ends it.
ShiftKey shiftKey()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? ShiftKey::held : ShiftKey::released;
}

} // namespace

MainWnd::MainWnd(util::VLAppConfig& config) : m_config(config) {}

MainWnd::~MainWnd() = default;

VLString MainWnd::placementGroup() const
{
    return VLString("windows/") + m_config.program().name();
}

bool MainWnd::init()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a desktop of 1024 by 768 is assumed.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    // The edges are computed from the size because QRect::right() lies one pixel inside: for a
    // width of 1920 from 0 it is 1919, while mainWindowRect expects 1920.
    return init(CRect(desktop.left(), desktop.top(), desktop.left() + desktop.width(), desktop.top() + desktop.height()));
}

bool MainWnd::init(const CRect& virtualScreen)
{
    const VLString group = placementGroup();
    StoredPlacement stored;
    stored.fullScreen = m_config.getRegistryInteger(group, VLString("fullscreen"), 0) != 0;
    stored.x = m_config.getRegistryInteger(group, VLString("xpos"), 0);
    stored.y = m_config.getRegistryInteger(group, VLString("ypos"), 0);
    stored.width = m_config.getRegistryInteger(group, VLString("width"), 0);
    stored.height = m_config.getRegistryInteger(group, VLString("height"), 0);
    stored.state = m_config.getRegistryInteger(group, VLString("state"), kShowDefault);
    m_fullScreen = stored.fullScreen;
    // With nothing stored the size is 0 by 0, so the window opens over the whole virtual screen.
    const CRect rect = mainWindowRect(stored, virtualScreen);
    if (!createWindow(nullptr, rect, m_fullScreen ? pk::WS_POPUP : pk::WS_CAPTION))
        return false;
    // A stored full screen flag wins over a stored maximised state.
    if (m_fullScreen)
        applyFullScreenLook();
    else if (stored.state == kShowMaximized)
        widget()->showMaximized();
    else
        widget()->show();
    updateWindow();

    // Taken only after the window is shown, since full screen or maximising changes the client
    // size from which the panes get their first sizes.
    const CRect client = clientRect();
    auto* header = new HeaderPane(*this, client.Width(), kHeaderHeight);
    // A window no taller than the header still gives the song pane a height of 1.
    auto* songs = new SongPane(*this, client.Width(), std::max(int(client.Height()) - kHeaderHeight, 1));
    setPanes(header, songs);
    PKSplitterWnd* split = makeSplitter(PKSplitterWnd::kStacked);
    split->addPane(header, kHeaderHeight, 0, 0, 0, 0, false);
    split->addPane(songs, 0, 0, 0, 0, 0x969696, false);
    takeSplitterMinimum();
    return true;
}

void MainWnd::enable(bool enabled)
{
    if (splitter())
        splitter()->enable(enabled);
    SplitHolder::enable(enabled);
}

void MainWnd::setStatusLine(const VLString& text)
{
    if (m_list)
        m_list->setStatus(text, true);
}

bool MainWnd::blackout() const
{
    // True only with a controller, so code that has seen a blackout may use m_controller without
    // testing it again.
    return m_controller && m_controller->live().blackout();
}

// ---- input ----------------------------------------------------------------------------------

void MainWnd::onCommand(int id)
{
    if (m_controller)
        m_controller->live().onCommand(id);
}

void MainWnd::onKey(int down, int key, int, int)
{
    if (!down || !m_controller)
        return;
    // The key that ends a blackout does nothing else here: it is not passed to the controller as a
    // key. Key releases have already been dropped above.
    if (m_controller->live().blackout()) {
        m_controller->live().blackoutOff();
        return;
    }
    m_controller->live().onKey(unsigned(key), shiftKey());
}

void MainWnd::onChar(int character, int)
{
    // Also the character of the key press that ended a blackout: "+" still transposes.
    if (m_controller)
        m_controller->live().onChar(char32_t(character), shiftKey());
}

void MainWnd::onLeftMouseButton(int action, CPoint point)
{
    // The click that ends a blackout is used up and does not reach the base class.
    if (blackout()) {
        m_controller->live().blackoutOff();
        return;
    }
    SplitHolder::onLeftMouseButton(action, point);
}

void MainWnd::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The beat window's tap; the tempo is read from the beat window itself.
    if (message == stanzaview::kBeatTappedMessage) {
        // Without a beat window the value carried by the message serves as the tempo.
        if (m_controller)
            m_controller->live().applyTappedTempo(m_beat ? m_beat->bpm() : int(wParam));
        return;
    }
    SplitHolder::onAppMessage(message, wParam, lParam);
}

void MainWnd::onDraw(XDC& dc)
{
    if (!blackout()) {
        SplitHolder::onDraw(dc);
        return;
    }
    const CRect client = clientRect();
    dc.FillRect(&client, DWORD(0x000000));
}

// ---- closing and full screen ----------------------------------------------------------------

void MainWnd::savePlacement()
{
    QWidget* window = widget();
    if (!window)
        return;
    const VLString group = placementGroup();
    // A maximised or full screen window stores the rectangle it would return to. One of 800 by 600
    // that is now maximised is saved as 800 by 600 with state 3, so the smaller size is not lost.
    const QRect normal = window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
    m_config.setRegistryInteger(group, VLString("fullscreen"), m_fullScreen ? 1 : 0);
    m_config.setRegistryInteger(group, VLString("xpos"), normal.x());
    m_config.setRegistryInteger(group, VLString("ypos"), normal.y());
    m_config.setRegistryInteger(group, VLString("width"), normal.width());
    m_config.setRegistryInteger(group, VLString("height"), normal.height());
    m_config.setRegistryInteger(group, VLString("state"), storedShowState(window->isMaximized()));
    if (m_songPane && m_list) {
        int cx = 0, cy = 0;
        m_list->getSize(cx, cy);
        m_config.setRegistryInteger(group, VLString("songlistwidth"), cx);
    }
}

void MainWnd::onClose()
{
    if (m_controller && !m_controller->songs().querySaveSongSet())
        return; // the save question was cancelled: the window stays
    // Must come before the pointers are cleared and the window closes, as it reads the window's
    // geometry and the width of the song list.
    savePlacement();
    // Cleared before the base class closes, so that a controller call arriving from then on finds
    // no pane and does nothing.
    m_header = nullptr;
    m_songPane = nullptr;
    m_bar = nullptr;
    m_beat = nullptr;
    m_list = nullptr;
    m_song = nullptr;
    SplitHolder::onClose();
    // The callback comes last, and no member is used after it returns.
    if (m_closed)
        m_closed();
}

void MainWnd::applyFullScreenLook()
{
    QWidget* window = widget();
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, m_fullScreen);
    flags.setFlag(Qt::WindowStaysOnTopHint, m_fullScreen);
    // Changing the flags hides the window; it is shown again in its new form.
    window->setWindowFlags(flags);
    // Leaving full screen gives a window of normal size, even if it was maximised before.
    if (m_fullScreen)
        window->showFullScreen();
    else
        window->showNormal();
}

void MainWnd::toggleFullScreen()
{
    // Flipped first, because applyFullScreenLook reads the flag. The new value reaches the
    // configuration only through savePlacement.
    m_fullScreen = !m_fullScreen;
    applyFullScreenLook();
}

void MainWnd::hidePanes()
{
    // Panes and splitter cover the window's own surface; with them hidden, the repaint asked for
    // below shows what onDraw paints, which is black during a blackout.
    if (m_songPane)
        m_songPane->hide();
    if (m_header)
        m_header->hide();
    if (splitter())
        splitter()->hide();
    invalidate();
}

void MainWnd::showPanes()
{
    if (m_songPane)
        m_songPane->show();
    if (m_header)
        m_header->show();
    if (splitter())
        splitter()->show();
    invalidate();
}

// ---- the leader's windows -------------------------------------------------------------------

void MainWnd::refreshSongList()
{
    if (m_list)
        m_list->refresh();
}

void MainWnd::selectSongButton(int index)
{
    if (m_list)
        m_list->selectSong(index);
}

void MainWnd::updateSongButton(int index)
{
    if (m_list)
        m_list->updateSongButton(index);
}

void MainWnd::enableSongList(bool enabled)
{
    if (m_list)
        m_list->enable(enabled);
}

void MainWnd::showSong(const cantica::SongRef& song, const cantica::SongDisplaySettings& settings)
{
    if (!m_song)
        return;
    // Settings and profile go in before the song, so both are in place when setSong runs.
    m_song->getSettings() = settings;
    if (m_controller)
        m_song->setProfile(m_controller->songs().profile());
    m_song->setSong(song.get(), -1);
}

void MainWnd::highlightBlock(int block, int sequencePosition)
{
    if (m_song)
        m_song->highlightBlock(block, sequencePosition);
}

void MainWnd::enableHighlightFade(bool enabled)
{
    if (m_song)
        m_song->enableHighlightFade(enabled);
}

int MainWnd::findBlockIndexById(const VLString& sectionId) const
{
    return m_song ? m_song->getDisplay().findBlockIndexById(sectionId) : -1;
}

void MainWnd::setProfileName(const VLString&)
{
    // The name passed in is not used: the profile itself comes from the controller, which must
    // therefore hold the new one before this call.
    if (m_song && m_controller) {
        m_song->setProfile(m_controller->songs().profile());
        m_song->refresh();
    }
}

void MainWnd::setTimeSignature(int bpm, int beatsPerBar)
{
    if (m_beat)
        m_beat->setTimeSignature(bpm, beatsPerBar);
}

int MainWnd::beatTempo() const
{
    return m_beat ? m_beat->bpm() : 0;
}

std::vector<int> MainWnd::controlIds() const
{
    std::vector<int> ids;
    // The test of m_bar in the loop condition makes the result empty when there is no bar.
    for (int i = 0; m_bar && i < m_bar->getComponentCount(); ++i)
        ids.push_back(int(m_bar->getComponent(i)->id()));
    return ids;
}

bool MainWnd::isControlEnabled(int id) const
{
    const PKTextButton* button = m_bar ? m_bar->button(id) : nullptr;
    return button && button->isEnabled();
}

void MainWnd::enableControl(int id, bool enabled)
{
    if (PKTextButton* button = m_bar ? m_bar->button(id) : nullptr)
        button->enable(enabled, true);
}

void MainWnd::setSwitchButton(SwitchButton button, const VLString& caption, uint32_t fill)
{
    if (!m_bar)
        return;
    // Whatever is neither Updates nor Mode ends at the sequence button, so a new SwitchButton
    // value needs its own case here.
    const int id = button == SwitchButton::Updates ? CMD_UPDATES : button == SwitchButton::Mode ? CMD_MODE : CMD_EDIT_SEQUENCE;
    m_bar->restyleButton(id, caption, fill);
}

void MainWnd::setTitle(const VLString& title)
{
    if (QWidget* window = widget())
        window->setWindowTitle(trellis::toQString(title));
}

} // namespace cuecaller
