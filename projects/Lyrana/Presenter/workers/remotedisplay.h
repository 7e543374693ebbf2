// RemoteDisplay: one projector the Presenter shows on. Its thread owns the connection and the
// local preview, sends the queued display-object snapshots and the queued per-display actions
// (display codes, the row buttons) in order, and publishes an immutable row snapshot that the
// display list window paints from; the window thread never waits for the network. Once the
// sends pause, the preview's picture is drawn on a thread of its own (RemoteDisplayPreview), at
// the size the row shows it.
//
// The preview follows what the projector reports with every reply (size, black, freeze, off,
// page colour, fonts, body text, content it took but could not show); the sent objects add
// what a reply does not carry (header, footer, alert, images). While the queue is idle the
// thread asks the projector for its status now and then, so that a projector that went away
// is noticed; a lost projector is connected to again by itself and, once back, caught up with
// what is live.
#ifndef PRESENTER_WORKERS_REMOTEDISPLAY_H
#define PRESENTER_WORKERS_REMOTEDISPLAY_H

#include <Presenter/models/displayobject.h>
#include <Presenter/models/mediaplace.h>
#include <Presenter/workers/remotedisplaypreview.h>

#include <TesselBase/connection.h>

#include <BeamcoreUi/projectordisplay.h>
#include <Cantica/ui/displayconnection.h>

#include <vellrt/vlqueue.h>
#include <vellrt/vlthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace util {
class VLAppConfig;
}

namespace presenter {

class CatchUpDisplayObject;
class IPresenter;

// Display codes of the display-control buttons and menu.
enum DisplayCode { kCodeActive = 24, kCodeInactive = 25, kCodeFreeze = 26, kCodeUnfreeze = 27 };

// What the window thread paints and hit-tests a display's row from. Never changed once
// published; the preview is rendered already.
struct DisplayRowSnapshot {
    Connection address;
    bool closeOnExit = false;
    bool connected = false;
    DisplayStatus status;
    int32_t filter = 0;
    std::shared_ptr<const ProjectorDisplay> preview; // its back buffer is the picture to show
    // Empty, or what the operator must know of the last item: the display refused it (and
    // why). Always empty while not connected: that state says why nothing is shown.
    vell::VLString notice;

    // The display's name, or its host " on port " its port.
    vell::VLString title() const;
};

// A display's name for the operator: the name it reports, or its host " on port " its port.
vell::VLString displayTitle(const DisplayStatus& status, const Connection& address);

// Whether the projector program that the display belongs to is the one listening on its port,
// asked on the display thread (see RemoteDisplay's constructor).
using PeerCheck = std::function<bool()>;

// A request of the window thread, run on the display thread with the connection and the
// preview (which it may change to show the same).
using DisplayAction = std::function<void(cantica::DisplayConnection&, ProjectorDisplay&)>;

class RemoteDisplay : public vell::VLThread {
public:
    static constexpr int32_t kConnectTimeoutMs = 3000;
    static constexpr const char* kSettingsGroup = "Presenter/Projector/";
    // How long the sends must pause before the preview of what they changed is drawn.
    static constexpr int32_t kPreviewDelayMs = 15;
    // While the queue is idle: how often a connected projector is asked for its status, and how
    // often a lost one is tried again.
    static constexpr int32_t kIdleCheckMs = 1000;
    static constexpr int32_t kReconnectMs = 500;
    // The preview picture's size until the row says how large it shows it, and its bound.
    static constexpr int kDefaultPreviewWidth = 320;
    static constexpr int kDefaultPreviewHeight = 240;
    static constexpr int kMaxPreviewSide = 2048;

    // Not started. app and store outlive the display. With a peerCheck (a local projector's),
    // the display connects only while it holds, and checks again once connected, before
    // anything is sent; and the shutdown of closeOnExit goes only while it holds: what else
    // listens on the port is never spoken to, nor ended.
    RemoteDisplay(IPresenter& app, util::VLAppConfig& store, const Connection& address, bool closeOnExit,
                  PeerCheck peerCheck = {});
    ~RemoteDisplay() override;
    RemoteDisplay(const RemoteDisplay&) = delete;
    RemoteDisplay& operator=(const RemoteDisplay&) = delete;

    // Any thread: queues a reference to object (a snapshot); false once the display stopped.
    bool queue(DisplayObject& object);
    // Any thread: queues an action; with unfiltered, the connection's message filter is 0
    // while it runs, so that a per-display request is never filtered. False once stopped.
    bool queueAction(DisplayAction action, bool unfiltered = false);
    // Any thread: queues a display code (24 active, 25 inactive, 26 freeze, 27 unfreeze).
    bool applyDisplayCode(int code);

    // Any thread, once: ends the queue (objects still queued are released) and asks the thread
    // to stop. A display that is no local projector is also disconnected at once, which wakes
    // an exchange with a projector that stopped answering; a local projector keeps its
    // connection, so that the thread can still ask it to shut down.
    vl_status stop(bool wait = false) override;
    // Window thread, once: the operator removed the display. Stops it as stop() does, and
    // answers every object still queued as not shown, so that no log record waits for a
    // display that is gone.
    void withdraw();
    int32_t run() override;

    // Any thread: the latest row snapshot (taken under a short lock, never null).
    std::shared_ptr<const DisplayRowSnapshot> rowSnapshot() const;
    // Any thread: where the medium sent to the projector was when it last said (a reply that
    // tells nothing of it, as one from a projector started again, leaves the report before).
    std::optional<MediaReport> mediaReport() const;
    // Window thread: the size the row shows the preview at (each side 1 to kMaxPreviewSide).
    // The picture is drawn at that size, keeping the display's aspect, and drawn again when it
    // changes.
    void setPreviewSize(int width, int height);
    const Connection& address() const noexcept { return m_address; }
    bool closeOnExit() const noexcept { return m_closeOnExit; }

    // The settings group of a display name, or of host "-" port when the name is empty.
    static vell::VLString registrySection(const vell::VLString& displayName, const Connection& address);

    // The window thread's row geometry (kept here for the display list window).
    CRect rowRect;
    int rowHeight = 0;
    std::array<CRect, 14> buttonRects{};

    // Tests and the benchmark: the connect and reply limits of the connection.
    void setTimeouts(int32_t connectMs, int32_t replyMs);
    // Tests: how often an idle, connected projector is asked for its status (0: never).
    void setIdleCheckMs(int32_t ms) noexcept { m_idleCheckMs = ms; }
    // Tests, any thread: whether the thread waits for work with every job queued so far done,
    // and how many jobs it has done. What a job posts to the window thread is posted before
    // the job counts as done, and every request it sent was answered.
    bool waitsWithAllJobsDone() const noexcept;
    // Tests, any thread: whether every job queued so far is done, while the thread may be
    // drawing a preview or asking an idle projector for its status.
    bool allJobsDone() const noexcept;
    uint64_t jobsDone() const noexcept { return m_jobsDone; }
    // Tests, any thread: how many connections the display made (each reconnect makes one).
    uint64_t connectionsMade() const noexcept { return m_connectionsMade; }

private:
    using Clock = std::chrono::steady_clock;

    struct Job {
        DisplayObjectRef object;
        DisplayAction action;
        bool unfiltered = false;
        Clock::time_point queuedAt; // every job queued before was done before it
    };

    // Queues a job, counted before it can be taken.
    bool addJob(Job job);
    bool connectDisplay();
    // Connects when not connected; a new connection is caught up with what is live.
    void reconnect();
    // The connection went away: the row shows it and the next attempt is due at once.
    void loseConnection();
    void sendObject(const DisplayObject& object, Clock::time_point queuedAt);
    // Brings the preview to what the projector applied of a sent object (m_notice tells
    // whether it refused some of it): all of it, the page around refused content, all but
    // a picture it could not store, or nothing. keptBefore: the connection's pictures before
    // the send, which it takes back for what the projector did not apply.
    void previewOutcome(const DisplayObject& object, bool contentRefused, int32_t outcome,
                        const cantica::DisplayConnection::KeptImages& keptBefore);
    // A catch-up that sent the page but for a picture that could not go (unsent): the preview
    // shows that page without the picture.
    void previewPartOfCatchUp(const CatchUpDisplayObject& catchUp,
                              const cantica::DisplayConnection::UnsentPicture& unsent);
    // Content the projector took but could not show (a slide show not converted, a medium it
    // cannot play, a page that did not load), as its last reply tells: the row's notice tells
    // it, the preview shows the page the projector shows instead, and a notice of a failure
    // that no longer holds goes. A new failure, or new words of the page shown, go to the
    // application (IPresenter::onContentNote).
    void followContent();
    void runAction(const Job& job);
    // How long the queue may be waited on before idle has something to do.
    int32_t idleWaitMs() const;
    // A pause in the queue: draws a changed preview, ends a shown alert, connects again or
    // asks the projector for its status, whichever is due.
    void idle();
    void checkProjector();
    void applyPreviewSize();
    // Brings the preview to what the projector reported with its last reply.
    void syncPreviewWithStatus();
    // Keeps what the last reply told of the medium (mediaReport), and tells the application of
    // the live medium played to its end.
    void noteMediaReport();
    // Publishes the row; with a fresh preview, the preview is drawn again first (on this
    // thread: used where the row must show the picture at once).
    void publishRow(bool freshPreview);
    // Asks the preview thread for a picture of the preview as it is now.
    void drawPreview();
    // The preview thread: a picture drawn (null: the picture stays), then the window is told.
    void showPreview(std::shared_ptr<const ProjectorDisplay> picture, uint64_t number);
    void finish();
    vell::VLString ownSection() const;
    // The display thread's: the display's name for the operator (displayTitle).
    vell::VLString title() const;

    IPresenter& m_app;
    util::VLAppConfig& m_store;
    std::atomic<bool> m_stopMarker{true};
    std::atomic<bool> m_withdrawn{false}; // answer what stop() finds unsent
    const bool m_closeOnExit;
    const PeerCheck m_peerCheck; // empty: whoever listens on the port
    const Connection m_address;
    cantica::DisplayConnection m_connection; // the display thread's, but for stop's disconnect
    vell::VLQueue<Job> m_queue;
    ProjectorDisplay m_preview; // the display thread's
    bool m_filterLoaded = false; // the display thread's
    bool m_previewStale = false; // the display thread's: m_preview changed since it was drawn
    uint64_t m_pictureNumber = 0; // the display thread's: counts the pictures asked for
    vell::VLString m_notice;      // the display thread's: the row's notice
    vell::VLString m_contentFailure; // the display thread's: the notice the content's failure made
    vell::VLString m_contentMessage; // the display thread's: what the page shown said last
    // The display thread's: the failure told before the item sent last, which is no failure of
    // that item (the content that failed stays under it), until the content goes or fails anew.
    vell::VLString m_earlierFailure;
    Clock::time_point m_lastExchange;   // the display thread's
    Clock::time_point m_nextReconnect;  // the display thread's
    std::optional<Clock::time_point> m_alertEnds; // the display thread's: when the preview's alert goes
    // The display thread's: the projector had every object and action queued until then, as it
    // was caught up since it connected and followed ever since (MediumEnd::followsUpTo).
    std::optional<Clock::time_point> m_followsUpTo;
    std::atomic<int32_t> m_idleCheckMs{kIdleCheckMs};
    std::atomic<uint64_t> m_wantedPreviewSize; // width << 32 | height, set by the window thread
    std::atomic<uint64_t> m_jobsQueued{0};
    std::atomic<uint64_t> m_jobsDone{0};   // set by the display thread
    std::atomic<uint64_t> m_connectionsMade{0}; // set by the display thread
    std::atomic<bool> m_waiting{false};    // set by the display thread: it waits on the queue
    uint64_t m_appliedPreviewSize = 0;         // the display thread's

    mutable std::mutex m_rowMutex; // guards m_row (the pointer, not what it points at) and m_shownNumber
    std::shared_ptr<const DisplayRowSnapshot> m_row;
    uint64_t m_shownNumber = 0; // the picture in m_row: an older one drawn later never replaces it
    RemoteDisplayPreview m_painter; // started and finished by the display thread

    mutable std::mutex m_mediaMutex; // guards m_mediaReport
    std::optional<MediaReport> m_mediaReport;
};

} // namespace presenter

#endif
