// The application object's life (construction, the nine start-up steps, the exit order in
// which every worker is joined before the windows go), the small services of the views (title,
// dialogs, repaints), and the dispatch of the button bars' and menus' commands and the live
// keys to the objects that carry them out.
#include <Presenter/app/presenter.h>

#include <Presenter/app/leaderfollower.h>
#include <Presenter/app/livedisplay.h>
#include <Presenter/app/scopecommands.h>
#include <Presenter/mainwnd/defaultsview.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/presenterrules.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/viewbase.h>
#include <Presenter/viewcontracts.h>
#include <Presenter/workers/advertlistener.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/bibledatabase.h>
#include <Cantica/cantica.h>
#include <Cantica/guihooks.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Panekit/pkcomponent.h>
#include <Trellis/cachedimage.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>

#include <desktop/monitorlist.h>
#include <desktop/synchandover.h>
#include <vellrt/vlfile.h>

#include <Hearth/appinfo.h>

#include <QCoreApplication>
#include <QObject>
#include <QTextDocumentFragment>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace presenter {

namespace {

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

bool isPlaylistCommand(int id)
{
    switch (id) {
    case 1: case 2: case 3: case 4: case 6: case 11: case 12: case 13: case 14: case 15: return true;
    default: return false;
    }
}

bool isSelectionMenuCommand(int id)
{
    switch (id) {
    case 30028: case 30029: case 30030: case 30034: case 30042: case 30043: case 30044: case 30045:
    case 30047: case 30048: case 30053: case 30054: return true;
    default: return false;
    }
}

// The application object whose workers end first when the process ends through exit().
std::atomic<Presenter*> g_stopWorkersAtExit{nullptr};

} // namespace

Presenter::Presenter(cantica::SongConfig& config, std::unique_ptr<PresenterDialogs> dialogs)
    : CVellApp(&config, true)
    , m_songConfig(config)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<DesktopDialogs>(config))
    , m_poster(std::make_unique<QObject>())
    , m_awaitedPictures(
          *this, m_playlist, m_picturesForDisplays,
          [this](const vell::VLString& progress) {
              if (m_mainWnd)
                  m_mainWnd->showProgress(progress);
          },
          [this] { repaintViews(); })
    , m_displayConfig(&config)
    , m_fileTypes(config)
    , m_options(config)
{
    config.setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, vell::VLString(kProgramName), 1, 1, 10, 0));
    m_displays = std::make_unique<RemoteDisplayManager>(*this, config);
    m_liveDisplay = std::make_unique<LiveDisplay>(m_displayConfig, *m_displays, config);
    m_leaderFollower = std::make_unique<LeaderFollower>(
        *this, *m_dialogs, config, vell::VLString("options/") + vell::VLString(kProgramName));
    m_scopeCommands = std::make_unique<ScopeCommands>(*this, m_displayConfig, *m_dialogs, [this] { repaintViews(); });
    m_launcher = std::make_unique<SystemProcessLauncher>();
    m_picturesForDisplays.setPrepared(
        [this](const vell::VLString& file, const CachedImageRef&) {
            m_awaitedPictures.prepared(file);
            // A background or the logo may have waited for it.
            m_displayConfig.takePrepared();
            repaintViews();
        });
    m_picturesForDisplays.setPixelsDecoded([this] { repaintViews(); });
    m_awaitedPictures.setKeyLive([this](int key) { onKey(key); });
}

Presenter::~Presenter()
{
    Presenter* self = this;
    g_stopWorkersAtExit.compare_exchange_strong(self, nullptr);
    ExitInstance();
    // Queued calls to the window thread die with their target.
    m_poster.reset();
    m_leaderFollower->clearLeaderSongs();
}

bool Presenter::InitInstance()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (!CVellApp::InitInstance()) {
        m_failure = vell::VLString("the application could not start");
        return false;
    }
    // One Presenter per user, on whichever display: a second, on another display too, would
    // write the same auto-saved playlist. It hands its start to the first, which comes to the
    // front, and ends.
    if (!EnsureSingleInstance(vell::VLString(kProgramName), ExclusionUser)) {
        m_failure = handedOver() ? vell::VLString("a Presenter already runs for this user; it was brought to the front")
                                 : vell::VLString("a Presenter already runs for this user but did not answer");
        return false;
    }
    if (!takeAutosaveLock())
        return false;
    // What start-up meets is told once the program runs, in one message: the notices of the
    // configuration (a data folder that could not be created) join what the Presenter finds.
    cantica::NoticeGathering startupNotices;
    if (!m_songConfig.init()) {
        if (!startupNotices.text().isEmpty())
            m_dialogs->showMessage(startupNotices.text(), startupNotices.style(), nullptr);
        m_failure = vell::VLString("the product information file was not found");
        return false;
    }
    // The databases' results do not stop start-up; a song database that did not open leaves
    // the current playlist's songs missing, which the operator is told below.
    const vell::VLString songFolder = m_songConfig.getSongDatabaseDir();
    const bool songsOpened = cantica::theSongDB.open(songFolder) == VL_STATUS_SUCCESS &&
                             vell::VLFileInfo::isFolder(songFolder);
    cantica::theBibleDB.open();
    m_images.load([this](const vell::VLString& name) { return m_songConfig.getResourceFile(name); });

    m_localProjectors = std::make_unique<LocalProjectors>(*m_displays, m_songConfig,
                                                          m_launcherOverride ? *m_launcherOverride : *m_launcher);
    m_initialised.store(true);
    m_mainWnd = std::make_unique<MainWnd>(*this);
    if (!m_mainWnd->init()) {
        m_failure = vell::VLString("the main window could not be created");
        return false;
    }
    SetMainWnd(m_mainWnd->widget());
    m_mainWnd->onClosed = [] { QCoreApplication::quit(); };
    installViewHooks();

    startThreads();
    if (m_playlistView) {
        m_playlistView->select(0, GoLive::No);
        m_playlistView->updateControls();
    }
    updateTitle();
    m_localProjectors->autoStart(desktop::monitorRects(), m_mainWnd->windowRect());
    vell::VLString notice = startupNotices.text();
    auto add = [&notice](const vell::VLString& text) {
        notice += (notice.isEmpty() ? vell::VLString() : vell::VLString("<p>")) + text;
    };
    if (!songsOpened)
        add(vell::VLString("The song database could not be opened."));
    // Notices, not a box: a Presenter started again during a service must not hold the
    // controls until the operator has read what it found. The rows that miss their source are
    // one notice naming each in full.
    if (!notice.isEmpty())
        tell(trellis::toVLString(QTextDocumentFragment::fromHtml(trellis::toQString(notice)).toPlainText()));
    m_notices.tellAboutRows(kMissingAtStart, missingSourceRows(m_playlist));
    // Registered now, so that it runs before the globals made so far go (exit handlers and
    // globals are undone in the reverse order of their making): the display objects' manager,
    // and the toolkit's fonts and images that a display's last preview still draws with.
    static const int registered = std::atexit(&Presenter::stopWorkersAtExit);
    (void)registered;
    g_stopWorkersAtExit.store(this);
    return true;
}

void Presenter::stopWorkersAtExit()
{
    if (Presenter* app = g_stopWorkersAtExit.exchange(nullptr))
        app->stopWorkers();
}

void Presenter::startThreads()
{
    m_handover = std::make_unique<desktop::SyncHandover>();
    m_leaderListener = std::make_unique<LeaderListener>(*m_handover, m_mainWnd->windowId());
    m_leaderFollower->setListener(m_leaderListener.get());
    m_advertListener = std::make_unique<AdvertListener>(*this, *m_displays, m_songConfig);
    m_displays->start();
    m_leaderListener->start();
    m_advertListener->start();
    m_threadsStarted = true;
}

void Presenter::stopThreads()
{
    if (!m_threadsStarted)
        return;
    m_threadsStarted = false;
    // The advert listener first (its notification client is disconnected inside stop), so no
    // display or leader is added while the rest goes.
    m_advertListener->stop(true);
    // A listener waiting on a hand-over to the window is woken first, then joined.
    m_handover->shutdown();
    m_leaderListener->shutdown();
    m_displays->stop(true);
}

bool Presenter::takeAutosaveLock()
{
    // The single-instance lock above lives in this computer's runtime folder: a Presenter on
    // another computer that shares this home (a roaming home) would write the same auto-saved
    // playlist. The lock beside it keeps them apart; one that cannot be written keeps nobody
    // from starting.
    const vell::VLString playlist = PlaylistView::autosavePathIn(PlaylistView::defaultDataFolder());
    switch (m_autosaveLock.take(playlist)) {
    case AutosaveLock::Outcome::heldByOther:
        m_failure = vell::VLString("a Presenter of ") + m_autosaveLock.holder().describe() +
                    vell::VLString(" (process ") + vell::VLString::number(m_autosaveLock.holder().pid()) +
                    vell::VLString(") already keeps this user's auto-saved playlist \"") + playlist +
                    vell::VLString("\" (a home shared by two computers); close it there first");
        return false;
    case AutosaveLock::Outcome::notLocked:
        std::fprintf(stderr, "Presenter: the auto-saved playlist \"%s\" could not be locked (%s): a Presenter on "
                             "another computer that shares this home will not know it is kept here\n",
                     playlist.toUtf8().c_str(), vl_status_getText(m_autosaveLock.status()));
        return true;
    case AutosaveLock::Outcome::taken:
        break;
    }
    if (m_autosaveLock.tookOverStale())
        std::fprintf(stderr, "Presenter: the auto-saved playlist \"%s\" was still locked by the Presenter of %s, which "
                             "has ended (or, on another computer, not been heard of for %d minutes); the stale lock "
                             "was taken over\n",
                     playlist.toUtf8().c_str(), m_autosaveLock.holder().describe().toUtf8().c_str(),
                     int(AutosaveLock::kStaleOnOtherHostSeconds / 60));
    m_autosaveLockTimer = std::make_unique<QTimer>();
    QObject::connect(m_autosaveLockTimer.get(), &QTimer::timeout, [this] {
        if (!m_autosaveLock.refresh()) {
            m_autosaveLockTimer->stop();
            std::fprintf(stderr, "Presenter: the lock of the auto-saved playlist was taken over by the Presenter of "
                                 "%s\n",
                         m_autosaveLock.holder().describe().toUtf8().c_str());
        }
    });
    m_autosaveLockTimer->start(AutosaveLock::kRefreshSeconds * 1000);
    return true;
}

int Presenter::ExitInstance()
{
    if (m_exited)
        return 0;
    m_exited = true;
    stopWorkers();
    cantica::theSongDB.close();
    cantica::theBibleDB.close();
    if (m_mainWnd) {
        // Closed as the user closes it, so that every window keeps its values.
        m_mainWnd->onClosed = nullptr;
        if (m_mainWnd->hasWindow())
            m_mainWnd->closeWindow();
        m_mainWnd->destroyWindow();
        m_mainWnd.reset();
    }
    m_images.clear();
    m_leaderFollower->setListener(nullptr);
    m_leaderListener.reset();
    m_advertListener.reset();
    m_handover.reset();
    m_liveDisplay->release();
    // After the last write of the auto-saved playlist (the window's close above).
    m_autosaveLockTimer.reset();
    m_autosaveLock.release();
    return 0;
}

void Presenter::stopWorkers()
{
    if (m_workersStopped)
        return;
    m_workersStopped = true;
    // Display threads stop posting before any window goes.
    m_initialised.store(false);
    if (m_localProjectors)
        m_localProjectors->stopCounting();
    stopThreads();
    m_displays->stopAll();
    m_picturesForDisplays.stop();
}

QWidget* Presenter::dialogParent() const
{
    return m_mainWnd ? m_mainWnd->widget() : nullptr;
}

void Presenter::updateTitle()
{
    // Asked by the playlist view after each change of its rows: a row waiting to go live that was
    // removed or changed is forgotten now, and the Live Item pane stops naming it.
    m_awaitedPictures.forgetChangedLive();
    if (!m_mainWnd || !m_mainWnd->widget())
        return;
    // The playlist view knows the list's file name; without it the list is a new one.
    const auto* view = dynamic_cast<const PlaylistView*>(m_playlistView);
    vell::VLString list = view ? view->titleText() : vell::VLString("New List");
    if (!view && m_playlist.modified())
        list += vell::VLString("*");
    m_mainWnd->widget()->setWindowTitle(trellis::toQString(vell::VLString(kProgramName) + vell::VLString(" - ") + list));
}

void Presenter::installViewHooks()
{
    // What the views need of the application beyond their contracts: its command dispatch,
    // the playlist bar's buttons, whether a leader is known, and the followed leader's songs.
    ViewHooks hooks;
    hooks.menuCommand = [this](int id) { onCommand(id); };
    hooks.enableButton = [](int id, bool enabled) { PKComponent::enableAllWithID(id, enabled, true); };
    hooks.leadersKnown = [this] { return m_leaderFollower->leadersKnown(); };
    hooks.leaderSongs = [this] { return m_leaderFollower->leaderSongList(); };
    for (QWidget* view : {dynamic_cast<QWidget*>(m_playlistView), dynamic_cast<QWidget*>(m_liveView),
                          dynamic_cast<QWidget*>(m_selectedItemView)}) {
        if (view)
            setViewHooks(view, hooks);
    }
}

int Presenter::askQuestion(const vell::VLString& text, const vell::VLString& caption, unsigned style)
{
    return m_dialogs->askQuestion(text, caption, style, dialogParent());
}

bool Presenter::editTextItem(PlaylistItem& item)
{
    return m_dialogs->editTextItem(item, dialogParent());
}

void Presenter::findSourcesAgain(bool songs, bool passages)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const auto listAgain = [this](void (SelectionView::*readAgain)()) {
        for (int index = 0; m_selectionPane && index < 4; ++index)
            if (SelectionView* view = m_selectionPane->view(index))
                (view->*readAgain)();
    };
    if (songs) {
        // Read anew from its folder, which may hold the real database again: its entries are
        // made anew (the song list with them), the songs that items hold stay theirs.
        cantica::theSongDB.open(m_songConfig.getSongDatabaseDir());
        listAgain(&SelectionView::songsReadAgain);
    }
    // The bibles listed stay: items and the bible tree hold their verses.
    if (passages && cantica::theBibleDB.addUnlisted() > 0)
        listAgain(&SelectionView::biblesReadAgain);
}

void Presenter::display(const DisplayObject& object, RemoteDisplay* target)
{
    // A section sent to the screens (a click in the Live Item pane, a followed leader's step) is
    // a later choice than a row that waits for its picture; a command to the live content or an
    // alert over it is not.
    if (!target) {
        switch (object.kind()) {
        case kKindText:
        case kKindImage:
        case kKindMedia:
        case kKindSlideShow:
        case kKindWebpage: m_awaitedPictures.cancelLive(); break;
        default: break;
        }
    }
    m_liveDisplay->display(object, target);
}

void Presenter::liveChosen()
{
    m_awaitedPictures.cancelLive();
}

int Presenter::mediaState() const
{
    return m_liveDisplay->mediaState();
}

bool Presenter::slideShowOpen() const
{
    return m_liveDisplay->slideShowOpen();
}

void Presenter::addLeader(const Connection& connection)
{
    // Advert listener thread: the lists and the views change on the window thread.
    post([this, connection] { m_leaderFollower->addLeader(connection); });
}

void Presenter::removeLeader(const Connection& connection)
{
    post([this, connection] { m_leaderFollower->removeLeader(connection); });
}

int Presenter::menuScope() const
{
    return m_scopeCommands->menuScope();
}

void Presenter::setMenuScope(int scope)
{
    m_scopeCommands->setMenuScope(scope);
}

void Presenter::notifyDisplayList(DisplayNotification what)
{
    // Display threads post only while the windows stand; the window repaints whole.
    if (!initialised())
        return;
    post([this, what] {
        if (initialised() && m_displayListWindow)
            m_displayListWindow->update();
        (void)what;
    });
}

void Presenter::onDisplayConnected(RemoteDisplay& display)
{
    // Display thread: nothing is read or built here. The window thread finds the display again
    // by its address among the active ones (it may have gone meanwhile) and catches it up.
    const Connection address = display.address();
    RemoteDisplay* const which = &display;
    post([this, address, which] {
        for (const RemoteDisplayRef& active : m_displays->activeDisplays()) {
            if (active.get() == which && active->address() == address) {
                m_liveDisplay->catchUp(*active);
                return;
            }
        }
    });
}

void Presenter::onObjectSent(const DisplayObject& object, bool shown, const vell::VLString& why,
                             const vell::VLString& display)
{
    // Display thread: only the address goes over, as the name of the snapshot the live
    // display holds until every display has answered.
    const DisplayObject* const sent = &object;
    post([this, sent, shown, why, display] {
        if (!m_liveDisplay)
            return;
        const std::optional<LiveDisplay::Unshown> unshown = m_liveDisplay->objectSent(sent, shown, why, display);
        if (!unshown)
            return;
        // No display shows it: the live pane does not show it as live, and the operator is told
        // why by a notice that takes nothing from the controls: each reason once, naming the
        // displays that gave it.
        if (m_liveView)
            m_liveView->notShown(*unshown->owner, unshown->source, unshown->why);
        const uintptr_t content = reinterpret_cast<uintptr_t>(unshown->owner.get());
        for (const LiveDisplay::Refusal& refusal : unshown->refusals)
            m_notices.tell(refusal.why + vell::VLString(". What was live stays on the screens."), content,
                           refusal.display, content == m_liveContent);
    });
}

void Presenter::onContentNote(const vell::VLString& note, bool failed, const vell::VLString& display)
{
    // Display thread: the live pane and the notices tell it on the window thread. A failure is
    // about what is live now; each display that tells it joins the one notice.
    post([this, note, failed, display] {
        if (m_liveView)
            m_liveView->showNote(note);
        if (failed)
            m_notices.tell(note, m_liveContent, display);
    });
}

void Presenter::tell(const vell::VLString& text)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    m_notices.tell(text);
}

void Presenter::tellAboutRow(const PlaylistItem& item, const vell::VLString& text, const vell::VLString& what)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    for (int row = 0; row < m_playlist.count(); ++row) {
        if (m_playlist.item(row).get() == &item) {
            m_notices.tellAboutRows(text, {NoticeRow{row + 1, what}});
            return;
        }
    }
    // A row no longer in the playlist: told with what it was about.
    m_notices.tell(text + vell::VLString("\n") + what);
}

void Presenter::onLiveItem(const PlaylistItem* item)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    m_liveContent = reinterpret_cast<uintptr_t>(item);
    m_notices.liveContentIs(m_liveContent);
}

void Presenter::onMediumEnded(const MediumEnd& end)
{
    // Display thread: the live record follows on the window thread, and the media buttons show
    // the medium as it now stands (Play plays it again).
    post([this, end] {
        if (m_liveDisplay && m_liveDisplay->followMediumEnd(end))
            repaintViews();
    });
}

void Presenter::awaitPictures(const std::vector<PlaylistItemRef>& items, bool newPlaylist)
{
    m_awaitedPictures.await(items, newPlaylist);
}

void Presenter::goLiveWhenPrepared(PlaylistItem& item, int section)
{
    m_awaitedPictures.goLiveWhenPrepared(item, section);
}

void Presenter::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_poster.get(), std::move(fn), Qt::QueuedConnection);
}

void Presenter::repaintViews()
{
    // After an edit of a row (its effect, font, background).
    m_awaitedPictures.forgetChangedLive();
    if (m_defaultsView)
        m_defaultsView->invalidate();
    if (m_playlistView)
        m_playlistView->repaint();
    if (m_liveView)
        m_liveView->repaint();
    if (m_selectedItemView)
        m_selectedItemView->repaint();
}

int32_t Presenter::alertMilliseconds(const vell::VLString& seconds)
{
    const std::string text = seconds.trimmed().toUtf8();
    if (text.empty())
        return -1;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400.0)
        return -1;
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
            m_activeSelectionView->addSelectedToPlaylist(AddedRow::Selected);
        break;
    case kCmdGoLiveSelection:
    case kMenuGoLive:
        if (m_activeSelectionView && m_activeSelectionView->selectedIndex() >= 0)
            m_activeSelectionView->goLiveSelected();
        break;
    case kCmdGoLivePlaylist:
        if (m_playlistView && m_playlistView->selectedItem())
            m_playlistView->goLive(LeaderRow::Follow);
        break;
    case kCmdAddPicture: {
        vell::VLString file;
        if (!m_dialogs->choosePicture(file, dialogParent()))
            break;
        // The row is there at once; its picture is prepared beside the work.
        auto item = PlaylistItem::create();
        if (item->buildFromPictureFile(file, PlaylistLookup::withoutWaiting()) && m_playlistView) {
            m_playlistView->addItem(item, AddedRow::Unselected);
            m_playlistView->autosave();
        }
        break;
    }
    case kCmdSelectLeader: m_leaderFollower->selectLeader(dialogParent()); break;
    case kCmdBlack:
        m_awaitedPictures.cancelLive();
        m_liveDisplay->black();
        break;
    case kCmdClear:
        m_awaitedPictures.cancelLive();
        m_liveDisplay->clearText();
        break;
    case kCmdLogo:
        m_awaitedPictures.cancelLive();
        // A logo whose picture did not load (its drive away at start) has nothing to send: as
        // for a row that misses its source, nothing is sent and the operator is told by a notice
        // that leaves the keyboard and the controls alone.
        m_displayConfig.takePrepared();
        if (const CachedImageRef& logo = m_displayConfig.logo(); logo && logo->pending())
            tell(vell::VLString("Nothing was sent: the logo's picture is still being read (its drive may be slow). "
                                "What was live stays on the screens."));
        else if (logo && !logo->isLoaded())
            tell(logo->loadStatus() == VL_STATUS_NOT_FOUND
                     ? vell::VLString("Nothing was sent: the logo's picture is not there (a drive may not be "
                                      "there). What was live stays on the screens.")
                     : vell::VLString("Nothing was sent: the logo's picture ") + pictureProblem(logo->loadStatus()) +
                           vell::VLString(". What was live stays on the screens."));
        else
            m_liveDisplay->showLogo();
        break;
    case kCmdOnOff:
        m_awaitedPictures.cancelLive();
        m_liveDisplay->toggleActive();
        break;
    case kCmdFreeze: m_liveDisplay->toggleFrozen(); break;
    case kCmdAlert: {
        AlertRequest request;
        if (!m_dialogs->alert(request, dialogParent()))
            break;
        const int32_t displayMs = alertMilliseconds(request.seconds);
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

void Presenter::onKey(int key)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (key == int(VK_ESCAPE)) {
        m_awaitedPictures.cancelLive();
        m_liveDisplay->black();
        return;
    }
    if (key == int(VK_F1 + 8)) { // F9
        if (m_playlistView)
            m_playlistView->goLive(LeaderRow::Follow);
        return;
    }
    if (!m_liveView)
        return;
    // While a row waits for its picture to go live, the section keys are that row's: kept, and
    // applied once it is live.
    const bool sectionKey = key == ' ' || key == int(VK_DOWN) || key == int(VK_UP) || (key >= '1' && key <= '9');
    if (sectionKey && m_awaitedPictures.keepKey(key))
        return;
    if (key == ' ' || key == int(VK_DOWN))
        m_liveView->nextSection(nullptr);
    else if (key == int(VK_UP))
        m_liveView->previousSection(nullptr);
    else if (key >= '1' && key <= '9')
        m_liveView->selectSection(key - '1', nullptr);
}

} // namespace presenter
