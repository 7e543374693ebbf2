// Presenter: the operator program's application object. It starts and stops the program, owns
// the workers, the display configuration and the objects that each carry one concern: the road
// to the projectors and what is live (LiveDisplay), the leaders and the followed leader's songs
// (LeaderFollower), and the context menus' scope commands (ScopeCommands). It hands the button
// bars' and menus' commands and the live keys to the one that carries them out, and posts the
// workers' news to the window thread. display() is the only road to the projectors.
// Threads: the window thread unless a function says otherwise (presenterrules.h).
#ifndef PRESENTER_APP_PRESENTER_H
#define PRESENTER_APP_PRESENTER_H

#include <Presenter/app/autosavelock.h>
#include <Presenter/app/presenterdialogs.h>
#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/displayobject.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/app/awaitedpictures.h>
#include <Presenter/models/noticeboard.h>
#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/models/playlistmodel.h>
#include <Presenter/models/uiimages.h>

#include <TesselBase/connection.h>
#include <Trellis/vellapp.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class LeaderListener;
class PKComponentWnd;
class QObject;

namespace cantica {
class SongConfig;
}
namespace desktop {
class SyncHandover;
}

namespace presenter {

class AdvertListener;
class DefaultsView;
class LeaderFollower;
class LiveDisplay;
class LocalProjectors;
class MainWnd;
class PresentationPane;
class ProcessLauncher;
class RemoteDisplayManager;
class ScopeCommands;
class SelectionPane;

class Presenter : public CVellApp, public IPresenter {
public:
    static constexpr const char* kProgramName = "Presenter";

    // config: the song programs' configuration; dialogs: the dialog seam (DesktopDialogs when
    // null).
    explicit Presenter(cantica::SongConfig& config, std::unique_ptr<PresenterDialogs> dialogs = {});
    ~Presenter() override;

    // Start-up and exit. From the end of a successful start-up until this object goes, a
    // process that ends through exit() (the toolkit's way out when the X server goes away,
    // from deep inside the event loop) first stops and joins the workers, so that what they
    // hold is let go while the libraries' globals it is counted in still stand.
    bool InitInstance() override;
    int ExitInstance() override;
    bool CreateDocTemplates() override { return true; }
    // Tests: the process launcher of the local projectors (before InitInstance).
    void setProcessLauncher(ProcessLauncher* launcher) noexcept { m_launcherOverride = launcher; }
    // Why start-up failed; empty when it did not.
    const vell::VLString& failure() const noexcept { return m_failure; }

    // ---- IPresenter -----------------------------------------------------------------------
    void display(const DisplayObject& object, RemoteDisplay* display = nullptr) override;
    void onDisplayConnected(RemoteDisplay& display) override;
    void onObjectSent(const DisplayObject& object, bool shown, const vell::VLString& why,
                      const vell::VLString& display) override;
    void onContentNote(const vell::VLString& note, bool failed, const vell::VLString& display) override;
    void onMediumEnded(const MediumEnd& end) override;
    void notifyDisplayList(DisplayNotification what) override;
    void onKey(int key) override;
    void updateTitle() override;
    int menuScope() const override;
    void setMenuScope(int scope) override;
    IPlaylistView* playlistView() const override { return m_playlistView; }
    ICurrentItemView* liveView() const override { return m_liveView; }
    ISelectedItemView* selectedItemView() const override { return m_selectedItemView; }
    SelectionView* activeSelectionView() const override { return m_activeSelectionView; }
    void setPlaylistView(IPlaylistView* view) override { m_playlistView = view; }
    void setLiveView(ICurrentItemView* view) override { m_liveView = view; }
    void setSelectedItemView(ISelectedItemView* view) override { m_selectedItemView = view; }
    void setActiveSelectionView(SelectionView* view) override { m_activeSelectionView = view; }
    DisplayConfig& displayConfig() override { return m_displayConfig; }
    const XImage* uiImage(int id) const override { return m_images.image(id); }
    const FileTypes& fileTypes() const override { return m_fileTypes; }
    Options& options() override { return m_options; }
    int mediaState() const override;
    bool slideShowOpen() const override;
    // Advert listener thread: posted to the window thread.
    void addLeader(const Connection& connection) override;
    void removeLeader(const Connection& connection) override;
    // Window thread: told in the notice area (notices()).
    void tell(const vell::VLString& text) override;
    void tellAboutRow(const PlaylistItem& item, const vell::VLString& text, const vell::VLString& what) override;
    void onLiveItem(const PlaylistItem* item) override;
    int askQuestion(const vell::VLString& text, const vell::VLString& caption, unsigned style) override;
    bool editTextItem(PlaylistItem& item) override;
    PlaylistLookup playlistLookup() const override { return PlaylistLookup::withoutWaiting(); }
    void wantPixels(const CachedImageRef& image) override { m_picturesForDisplays.decodePixels(image); }
    void awaitPictures(const std::vector<PlaylistItemRef>& items, bool newPlaylist) override;
    void goLiveWhenPrepared(PlaylistItem& item, int section) override;
    void liveChosen() override;
    // The rows that wait for their pictures, and the one that waits to go live.
    const AwaitedPictures& awaitedPictures() const noexcept { return m_awaitedPictures; }
    PicturesForDisplays& picturesForDisplays() noexcept { return m_picturesForDisplays; }
    void findSourcesAgain(bool songs, bool passages) override;

    // ---- commands and keys --------------------------------------------------------------------
    // Gives the views what they need of the application beyond their contracts.
    void installViewHooks();
    void onCommand(int id);
    // The alert dialog's seconds as milliseconds (decimal, cut to whole milliseconds); -1 when
    // the text is no non-negative number.
    static int32_t alertMilliseconds(const vell::VLString& seconds);

    // ---- windows and workers ----------------------------------------------------------------
    MainWnd* mainWnd() const noexcept { return m_mainWnd.get(); }
    QWidget* dialogParent() const;
    PresentationPane* presentationPane() const noexcept { return m_presentationPane; }
    void setPresentationPane(PresentationPane* pane) noexcept { m_presentationPane = pane; }
    SelectionPane* selectionPane() const noexcept { return m_selectionPane; }
    void setSelectionPane(SelectionPane* pane) noexcept { m_selectionPane = pane; }
    DefaultsView* defaultsView() const noexcept { return m_defaultsView; }
    void setDefaultsView(DefaultsView* view) noexcept { m_defaultsView = view; }
    PKComponentWnd* playlistControl() const noexcept { return m_playlistControl; }
    void setPlaylistControl(PKComponentWnd* window) noexcept { m_playlistControl = window; }
    QWidget* displayListWindow() const noexcept { return m_displayListWindow; }
    void setDisplayListWindow(QWidget* window) noexcept { m_displayListWindow = window; }
    // Start-up has reached the main window and the windows have not begun to close: display
    // threads may post to windows. Cleared before any window goes. Any thread.
    bool initialised() const noexcept { return m_initialised.load(); }
    void clearInitialised() noexcept { m_initialised.store(false); }

    // The road to the projectors and the state of what is live.
    LiveDisplay& liveDisplay() noexcept { return *m_liveDisplay; }
    // The leaders seen through discovery and the followed leader's songs.
    LeaderFollower& leaderFollower() noexcept { return *m_leaderFollower; }
    RemoteDisplayManager& displays() noexcept { return *m_displays; }
    LocalProjectors& localProjectors() noexcept { return *m_localProjectors; }
    AdvertListener* advertListener() const noexcept { return m_advertListener.get(); }
    PlaylistModel& playlist() noexcept { return m_playlist; }
    cantica::SongConfig& songConfig() noexcept { return m_songConfig; }
    PresenterDialogs& dialogs() noexcept { return *m_dialogs; }
    // What the operator is told without a question, shown beside the Live Item pane.
    NoticeBoard& notices() noexcept { return m_notices; }
    // Repaints the defaults, playlist, live and selected-item views.
    void repaintViews();

private:
    // Takes the lock beside the auto-saved playlist (autosavelock.h) and keeps it touched; false,
    // with the failure, when a Presenter elsewhere keeps that playlist.
    bool takeAutosaveLock();
    // Runs fn on the window thread soon (dropped once the application object is gone).
    void post(std::function<void()> fn);
    void selectView(int index);
    void startThreads();
    void stopThreads();
    // The workers' part of the exit: nothing posts to a window from now on, and every worker
    // thread has ended (the displays' included). Once; also from exit().
    void stopWorkers();
    static void stopWorkersAtExit();

    cantica::SongConfig& m_songConfig;
    std::unique_ptr<PresenterDialogs> m_dialogs;
    std::unique_ptr<QObject> m_poster; // the window thread's target of post()
    // Before the display configuration, which loads the logo and background pictures.
    PicturesForDisplays m_picturesForDisplays;
    AwaitedPictures m_awaitedPictures;
    std::unique_ptr<MainWnd> m_mainWnd;
    PresentationPane* m_presentationPane = nullptr;
    SelectionPane* m_selectionPane = nullptr;
    QPointer<QWidget> m_displayListWindow;
    SelectionView* m_activeSelectionView = nullptr;
    IPlaylistView* m_playlistView = nullptr;
    ICurrentItemView* m_liveView = nullptr;
    ISelectedItemView* m_selectedItemView = nullptr;
    DefaultsView* m_defaultsView = nullptr;
    PKComponentWnd* m_playlistControl = nullptr;

    DisplayConfig m_displayConfig;
    FileTypes m_fileTypes;
    Options m_options;
    UIImages m_images;
    PlaylistModel m_playlist;
    NoticeBoard m_notices;
    uintptr_t m_liveContent = 0; // the live view's item, which the notices about it close with
    std::unique_ptr<RemoteDisplayManager> m_displays;
    // One object per concern; each lives as long as the application object.
    std::unique_ptr<LiveDisplay> m_liveDisplay;
    std::unique_ptr<LeaderFollower> m_leaderFollower;
    std::unique_ptr<ScopeCommands> m_scopeCommands;
    std::unique_ptr<ProcessLauncher> m_launcher;
    ProcessLauncher* m_launcherOverride = nullptr;
    std::unique_ptr<LocalProjectors> m_localProjectors;
    std::unique_ptr<AdvertListener> m_advertListener;
    std::unique_ptr<desktop::SyncHandover> m_handover;
    std::unique_ptr<LeaderListener> m_leaderListener;
    bool m_threadsStarted = false;
    bool m_workersStopped = false;
    bool m_exited = false;
    // Keeps a Presenter on another computer that shares this home from the same auto-saved
    // playlist; touched by m_autosaveLockTimer while the program runs.
    AutosaveLock m_autosaveLock;
    std::unique_ptr<QTimer> m_autosaveLockTimer;
    vell::VLString m_failure;

    std::atomic<bool> m_initialised{false};
};

} // namespace presenter

#endif
