// Command dispatch of the button bars and context menus to the objects that carry them out, and
// the live keys.
#include <Presenter/app/presenter.h>

#include <Presenter/app/leaderfollower.h>
#include <Presenter/app/livedisplay.h>
#include <Presenter/app/scopecommands.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Cantica/cantica.h>
#include <Trellis/cachedimage.h>

#include <cmath>
#include <string>

namespace presenter {

namespace {

// Turns button, menu and key input into calls on the views, the live display, the dialogs and the
// other helper objects. onCommand offers an id to the playlist group, then the selection menu
// group, then ScopeCommands, and each of these ends the dispatch; what remains goes through one
// switch, where a button and its menu twin share a case. The views may be absent and are tested
// before use, so a command without its view does nothing. onKey is a second entrance to the same
// objects and, like onCommand, must run on the window thread.
enum Command {
    kCmdAddToPlaylist = 5,
    kCmdGoLiveSelection = 7,
    kCmdGoLivePlaylist = 8,
    kCmdAddPicture = 10,
    kCmdSelectLeader = 16,
    kCmdBlack = 17,
    kCmdClear = 18,
    kCmdLogo = 19,
    kCmdOnOff = 20,
    kCmdFreeze = 21,
    kCmdAlert = 22,
    kCmdStartLocalProjector = 23,
    kCmdSongs = 28,
    kCmdMedia = 31,
    kMenuAddToPlaylist = 30032,
    kMenuGoLive = 30046,
    kCmdAbout = 57664,
};

// Leaves out 5, 7, 8 and 10, which onCommand's own switch handles. This test runs first, so an id
// added here no longer reaches that switch.
bool isPlaylistCommand(int id)
{
    switch (id) {
    case 1: case 2: case 3: case 4: case 6: case 11: case 12: case 13: case 14: case 15: return true;
    default: return false;
    }
}

// Leaves out 30032 and 30046 for the same reason: the switch treats them like buttons 5 and 7.
bool isSelectionMenuCommand(int id)
{
    switch (id) {
    case 30028: case 30029: case 30030: case 30034: case 30042: case 30043: case 30044: case 30045:
    case 30047: case 30048: case 30053: case 30054: return true;
    default: return false;
    }
}

} // namespace

// Returns -1 for text that is no usable time, so callers must test for a negative result before
// using it. Blanks around the number are accepted.
int32_t Presenter::alertMilliseconds(const vell::VLString& seconds)
{
    const std::string text = seconds.trimmed().toUtf8();
    if (text.empty())
        return -1;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must use up the whole text: "10" passes, while "10s" stops at the s and fails.
    // strtod also reads "inf" and "nan", hence the finite test. The upper bound keeps the product
    // at 86,400,000 or less, well inside int32_t.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400.0)
        return -1;
    // The cast truncates, so the small addend makes up for binary rounding: 1.005 * 1000 comes out
    // just below 1005 and would otherwise become 1004.
    return int32_t(value * 1000.0 + 1e-6);
}

void Presenter::onCommand(int id)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (isPlaylistCommand(id)) {
        if (m_playlistView)
            m_playlistView->runCommand(id);
        return;
    }
    if (isSelectionMenuCommand(id)) {
        if (m_activeSelectionView)
            m_activeSelectionView->onMenuCommand(id);
        return;
    }
    if (ScopeCommands::handles(id)) {
        m_scopeCommands->run(id, dialogParent());
        return;
    }
    switch (id) {
    case kCmdAddToPlaylist:
    case kMenuAddToPlaylist:
        if (m_activeSelectionView && m_activeSelectionView->selectedIndex() >= 0)
            m_activeSelectionView->addSelectedToPlaylist(true);
        break;
    case kCmdGoLiveSelection:
    case kMenuGoLive:
        if (m_activeSelectionView && m_activeSelectionView->selectedIndex() >= 0)
            m_activeSelectionView->goLiveSelected();
        break;
    case kCmdGoLivePlaylist:
        if (m_playlistView && m_playlistView->selectedItem())
            m_playlistView->goLive(true);
        break;
    case kCmdAddPicture: {
        vell::VLString file;
        if (!m_dialogs->choosePicture(file, dialogParent()))
            break;
        auto item = PlaylistItem::create();
        // A picture from which no item can be built is dropped without a message, and the playlist
        // is then neither changed nor saved.
        if (item->buildFromImage(theImageMgr.findOrCreate(file)) && m_playlistView) {
            m_playlistView->addItem(item, false);
            m_playlistView->autosave();
        }
        break;
    }
    case kCmdSelectLeader: m_leaderFollower->selectLeader(dialogParent()); break;
    case kCmdBlack: m_liveDisplay->black(); break;
    case kCmdClear: m_liveDisplay->clearText(); break;
    case kCmdLogo: m_liveDisplay->showLogo(); break;
    case kCmdOnOff: m_liveDisplay->toggleActive(); break;
    case kCmdFreeze: m_liveDisplay->toggleFrozen(); break;
    case kCmdAlert: {
        AlertRequest request;
        if (!m_dialogs->alert(request, dialogParent()))
            break;
        const int32_t displayMs = alertMilliseconds(request.seconds);
        // Zero is a valid time and is passed on; only the -1 of alertMilliseconds leads to the
        // message.
        if (displayMs >= 0)
            m_liveDisplay->alert(request.text, displayMs);
        else
            m_dialogs->showMessage(vell::VLString("The alert's time is no number of seconds."), MB_ICONWARNING,
                                   dialogParent());
        break;
    }
    case kCmdStartLocalProjector:
        if (!m_localProjectors->startWindowed())
            m_dialogs->showMessage(vell::VLString("Projector software not installed on this computer"),
                                   MB_ICONEXCLAMATION, dialogParent());
        break;
    case kCmdAbout: cantica::theBaseApp.dlgAbout(nullptr, dialogParent()); break;
    default:
        // The view buttons' ids must stay consecutive and in the pane's order, since the index is
        // their distance from the first: 28 gives 0 and 31 gives 3. Other ids are ignored.
        if (id >= kCmdSongs && id <= kCmdMedia)
            selectView(id - kCmdSongs);
        break;
    }
}

void Presenter::selectView(int index)
{
    if (m_selectionPane)
        m_selectionPane->showView(index);
}

// Escape and F9 come before the live view test because they work without that view; the section
// keys need it.
void Presenter::onKey(int key)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (key == int(VK_ESCAPE)) {
        m_liveDisplay->black();
        return;
    }
    if (key == int(VK_F1 + 8)) { // F9
        if (m_playlistView)
            m_playlistView->goLive(true);
        return;
    }
    if (!m_liveView)
        return;
    if (key == ' ' || key == int(VK_DOWN))
        m_liveView->nextSection(nullptr);
    else if (key == int(VK_UP))
        m_liveView->previousSection(nullptr);
    else if (key >= '1' && key <= '9')
        m_liveView->selectSection(key - '1', nullptr);
}

} // namespace presenter
