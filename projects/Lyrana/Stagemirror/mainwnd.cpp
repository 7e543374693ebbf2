// The words follower's windows: the column, the song with its status texts, the menu, the
// clipboard and the hand-over of messages and commands to the controller.
#include <Stagemirror/mainwnd.h>

#include <Stagemirror/optionsdialog.h>

#include <FollowerCore/mainwindow.h>
#include <FollowerCore/followersongset.h>
#include <FollowerCore/leaderstatus.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Hearth/appconfig.h>
#include <Trellis/gfont.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace stagemirror {

using vell::VLString;

// Shows the leader's songs in a splitter with two panes, the list and the song. Messages from the
// leader listener arrive in onSentMessage and go to the controller, which reaches the windows
// through the view methods that MainWnd implements. Commands go the same way through onCommand,
// including those chosen in the context menu that WordsSongWnd opens. The child windows exist only
// once init has made them, so the view methods that use them must not be called earlier. Drawing
// and trace build the status text from the same listener and song set state.
WordsSongWnd::WordsSongWnd(MainWnd& main) : stanzaview::SongWnd(400, 300), m_main(main)
{
    getSettings().displayTargetType(4); // the audience
}

// Static and fed only by its arguments, so that traceState can get the same text without a window.
VLString WordsSongWnd::statusText(bool connected, bool loading, int32_t refusal)
{
    return followercore::statusText(connected, loading, refusal);
}

// The status is worked out afresh at each paint, so a change of state needs no more than an
// invalidate to show. A non-empty text takes the place of the song, which is then not drawn at
// all.
void WordsSongWnd::onDraw(XDC& dc)
{
    followercore::FollowerApp& app = m_main.app();
    const VLString status =
        statusText(app.listener().isConnected(), app.songSet().isLoading(), app.listener().refusal());
    if (status.isEmpty()) {
        stanzaview::SongWnd::onDraw(dc);
        return;
    }
    CRect client = clientRect();
    dc.FillRect(&client, 0xFFFFFF);
    dc.drawText(status, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                GFont(VLString("Arial"), 10.0, GFONT_ITALIC, 0x646464), 0xFF000000, 0, nullptr);
}

void WordsSongWnd::onRightMouseButton(int action, CPoint)
{
    if (action != 1)
        return;
    // The menu belongs to this function and owns its actions, so the chosen one is valid until the
    // command has run. exec returns null when the menu is dismissed.
    std::unique_ptr<QMenu> menu(m_main.makeContextMenu());
    if (!menu)
        return;
    if (QAction* chosen = menu->exec(QCursor::pos()))
        m_main.onCommand(chosen->data().toInt());
}

// The controller gets this window as its view before any child window exists; it may keep the
// reference but must not use the song or list yet.
MainWnd::MainWnd(followercore::FollowerApp& app)
    : m_app(app), m_controller(app.songSet(), *this, app.store(), app.optionsGroup())
{
}

MainWnd::~MainWnd() = default;

bool MainWnd::init()
{
    const int listWidth = m_app.store().getRegistryInteger(m_app.windowsGroup(), VLString("songlistwidth"),
                                                           kSongListWidth);
    // With nothing stored the column holds the list at its width beside the smallest song
    // window: a narrower one would squeeze the list to its minimum, and that would be stored.
    const int barWidth = kBarWidth + 2 * kBarBorder;
    // With the default list width this asks for at least 200 + 6 + 100 = 306; a wider stored list
    // raises the figure, and kColumnWidth is the lower limit.
    const int column = std::max(followercore::kColumnWidth, listWidth + barWidth + kSongMinWidth);
    bool fullscreen = false; // a words column has no full-screen mode
    if (!followercore::createMainWindow(*this, m_app.store(), m_app.title(), fullscreen,
                                        followercore::PlacementForm::LeftColumn, column))
        return false;
    const CRect client = clientRect();
    m_splitter = new PKSplitterWnd(0, VLString("words"));
    // At least 100 each way, the same floor that onSize applies later.
    m_splitter->setInitialSize(std::max(int(client.Width()), 100), std::max(int(client.Height()), 100));
    createChildWnd(m_splitter, 0, 0);
    m_songList = new stanzaview::SongListWnd(&m_app.songSet(), listWidth, 300, true, true);
    m_songList->setButtonGaps(0, 0);
    m_songList->setButtonStyle(1, 0);
    m_songWnd = new WordsSongWnd(*this);
    m_splitter->addPane(m_songList, listWidth, kBarWidth, kBarBorder, 0, 0x969696, false);
    // The song gets what the list and the bar leave: a client width of 500 with a list of 200
    // gives 294. At 250 only 44 would remain, so kSongMinWidth takes over.
    m_splitter->addPane(m_songWnd, std::max(kSongMinWidth, int(client.Width()) - listWidth - barWidth), kBarWidth,
                        kBarBorder, 0, 0x969696, false);
    // The list takes its width whenever the window has room for it beside the song.
    m_splitter->setPaneSize(0, listWidth);
    return true;
}

QMenu* MainWnd::makeContextMenu()
{
    // The same two conditions that make the song window show a status text: without a connection
    // or during loading there is no menu.
    if (!m_app.listener().isConnected() || m_app.songSet().isLoading())
        return nullptr;
    auto* menu = new QMenu();
    // The command number travels as the action's data, where onRightMouseButton reads it back for
    // onCommand.
    auto add = [menu](const char* text, int command) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(command);
        return action;
    };
    add("&Copy Song Text to Clipboard", kCmdCopyText);
    add("&View Song Information", kCmdSongInfo);
    add("&Save Song as file", kCmdSaveAs);
    menu->addSeparator();
    QAction* autoSave = add("&Auto-Save Songs", kCmdAutoSave);
    autoSave->setCheckable(true);
    // The tick shows whether auto-save is really on, which also depends on the folder, and not
    // just the stored switch.
    autoSave->setChecked(m_controller.autoSaver().isOn());
    add("&Options...", kCmdOptions);
    return menu;
}

cantica::SongDisplaySettings& MainWnd::songSettings()
{
    return m_songWnd->getSettings();
}

void MainWnd::setSong(const cantica::Song* song)
{
    m_songWnd->setSong(song, -1);
}

void MainWnd::setSongProfile(cantica::SongDisplayProfile* profile)
{
    m_songWnd->setProfile(profile);
}

void MainWnd::refreshSong()
{
    m_songWnd->refresh();
}

void MainWnd::highlightBlock(int block)
{
    m_songWnd->highlightBlock(block, -1);
}

void MainWnd::refreshSongList()
{
    m_songList->refresh();
}

void MainWnd::markLeaderSong(int index)
{
    m_songList->selectSong(index);
}

void MainWnd::updateSongButton(int index)
{
    m_songList->updateSongButton(index);
}

// options is changed only when the dialog is accepted; after Cancel the caller's values stand as
// they were. A set optionsDialog function replaces the dialog entirely.
bool MainWnd::runOptionsDialog(AutoSaveOptions& options)
{
    if (optionsDialog)
        return optionsDialog(options);
    OptionsDialog dialog(options, widget());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.values();
    return true;
}

void MainWnd::setClipboardText(const VLString& text)
{
    if (clipboardSink) {
        clipboardSink(text);
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(trellis::toQString(text));
}

void MainWnd::saveSongAs(const cantica::Song& song)
{
    // saveSongFile takes a pointer to a song it may change, so it works on a copy and the const
    // original stays as it is.
    cantica::Song copy(song);
    cantica::theBaseApp.saveSongFile(&copy, VLString(), widget());
}

LRESULT MainWnd::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == LeaderListener::kMsgLeaderMessage) {
        // lParam carries the address of the message, which has to stay valid until this call
        // returns.
        const auto& leaderMessage = *reinterpret_cast<const vell::VLMsg*>(lParam);
        // The controller goes first, because the trace line is to hold the state that results from
        // the message.
        m_controller.onLeaderMessage(leaderMessage);
        if (m_app.trace().isOpen())
            m_app.trace().record(leaderMessage, traceState());
        return 0;
    }
    if (message == LeaderListener::kMsgConnectionState) {
        m_controller.onConnectionChanged(wParam != 0);
        if (m_app.trace().isOpen())
            m_app.trace().recordConnection(wParam != 0, traceState());
        return 0;
    }
    if (message == LeaderListener::kMsgLeaderRefused) {
        // The controller has no part in a refusal; the repaint makes onDraw ask the listener for
        // it and show the text.
        m_songWnd->invalidate();
        if (m_app.trace().isOpen())
            m_app.trace().recordRefusal(int32_t(wParam), traceState());
        return 0;
    }
    return PKManagerWnd::onSentMessage(message, wParam, lParam);
}

VLString MainWnd::traceState() const
{
    const VLString status = WordsSongWnd::statusText(m_app.listener().isConnected(), m_app.songSet().isLoading(),
                                                     m_app.listener().refusal());
    return m_app.songSet().describe() + VLString::format(" status=\"%s\"", status.toUtf8().c_str());
}

void MainWnd::onCommand(int id)
{
    // Song buttons are numbered from 1000: with 12 songs, ids 1000 to 1011 give index 0 to 11. The
    // upper limit follows the current set, so an id past its end is not taken for a song, and an
    // empty set matches none.
    if (id >= 1000 && id < 1000 + m_app.songSet().size()) {
        m_controller.showSong(id - 1000);
        return;
    }
    switch (id) {
    case kCmdCopyText:
        m_controller.copySongText();
        break;
    case kCmdSaveAs:
        m_controller.saveSongAs();
        break;
    case kCmdAutoSave:
        m_controller.toggleAutoSave();
        break;
    case kCmdOptions:
        m_controller.showOptions();
        break;
    default:
        break; // View Song Information and the rest do nothing
    }
}

void MainWnd::onSize(UINT type, int cx, int cy)
{
    PKManagerWnd::onSize(type, cx, cy);
    // A size change can come before init has created the splitter, or when the splitter has no
    // window.
    if (m_splitter && m_splitter->hasWindow())
        m_splitter->setSize(std::max(cx, 100), std::max(cy, 100), true);
}

void MainWnd::onClose()
{
    // Placement and list width are read while the window still exists, hence before the base class
    // closes it. init reads the width back from the same key.
    if (hasWindow()) {
        followercore::writePlacement(m_app.store(), m_app.title(), followercore::currentPlacement(*this, false), false);
        if (m_songList)
            m_app.store().setRegistryInteger(m_app.windowsGroup(), VLString("songlistwidth"), m_songList->size().cx);
    }
    // The application is told before and after the base class closes the window, so both calls
    // must keep their places around it.
    m_app.mainWindowClosing();
    PKManagerWnd::onClose();
    m_app.mainWindowClosed();
}

} // namespace stagemirror
