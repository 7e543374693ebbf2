// The one road to the projectors: the stop rules, the queued snapshots, the state of what is
// live, the display log, the one-command objects (black, clear, logo, alert, the media, slide
// show and browser commands, on/off and freeze) and the catch-up of a newly connected display.
// Threads: the window thread unless a function says otherwise (presenterrules.h).
#ifndef PRESENTER_APP_LIVEDISPLAY_H
#define PRESENTER_APP_LIVEDISPLAY_H

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayobject.h>
#include <Presenter/models/shownlayers.h>

#include <Trellis/cachedimage.h>

#include <vellrt/vlstring.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cantica {
class SongConfig;
}

namespace presenter {

class DisplayConfig;
class DisplayLog;
class PlaylistItem;
class RemoteDisplay;
class RemoteDisplayManager;

// What is live on the projectors, read and written under the live-state lock: one record of
// what every display shows, which a display that was away or started again is sent whole.
struct LiveState {
    bool frozen = false;
    bool active = true;
    ShownLayers layers;
    // The layers when the displays froze, which they keep showing meanwhile.
    ShownLayers frozenLayers;
};

class LiveDisplay {
public:
    // config: resolves each snapshot's format; displays: where snapshots are queued; songConfig:
    // the log files folder.
    LiveDisplay(DisplayConfig& config, RemoteDisplayManager& displays, cantica::SongConfig& songConfig);
    ~LiveDisplay();
    LiveDisplay(const LiveDisplay&) = delete;
    LiveDisplay& operator=(const LiveDisplay&) = delete;

    // Takes a snapshot of object (presenterrules.h rule 2) and queues it to target alone, which
    // stops nothing and leaves the live state as it is; or, when target is null, applies the stop
    // rules and queues it to every active display, updating the live state and the display log.
    void display(const DisplayObject& object, RemoteDisplay* target = nullptr);
    // Brings one newly connected display up to the live state, whatever it showed before: the
    // live layers are replayed to it whole (CatchUpDisplayObject), queued to that display
    // alone; the live view and the other displays are left as they are.
    void catchUp(RemoteDisplay& target);

    void black();
    void clearText();
    void showLogo();
    void alert(const vell::VLString& text, int32_t displayMs);
    void mediaCommand(int command, int value);
    void pptCommand(int command, int value);
    void closeBrowser();
    // On/Off and Freeze: flip the state and tell every display.
    void toggleActive();
    void toggleFrozen();

    // Any thread: a copy of the live state, and the parts of it the views ask for.
    LiveState liveState() const;
    int mediaState() const;
    bool slideShowOpen() const;
    // The display log's folder: "Presenter" in the log files folder.
    vell::VLString displayLogFolder() const;

    // One display's reason for not showing an object.
    struct Refusal {
        vell::VLString why;
        vell::VLString display; // the display's name for the operator
    };
    // An item's object that no display showed, and why (the first display's notice), with
    // every display's reason in the order they answered.
    struct Unshown {
        std::shared_ptr<PlaylistItem> owner;
        const DisplayObject* source = nullptr; // the object of owner that was sent
        vell::VLString why;
        std::vector<Refusal> refusals;
    };
    // Window thread: a display sent the snapshot at `sent` (see IPresenter::onObjectSent).
    // Once every display it went to has, its item's display log record is written, as not
    // shown when none showed it; that object is returned then when a display said why.
    std::optional<Unshown> objectSent(const DisplayObject* sent, bool shown, const vell::VLString& why,
                                      const vell::VLString& display = {});

    // Window thread: a display reported its medium played to its end; the live record follows
    // the live medium there (ShownLayers::followMediumEnd). True when it did.
    bool followMediumEnd(const MediumEnd& end);

    // Exit: lets go of the live pictures, writes the records still waiting for displays (as
    // shown, as before they waited) and closes the display log.
    void release();

private:
    void applyStopRules(int kind);
    void queueToAll(const DisplayObject& object);
    void updateLiveState(const DisplayObject& snapshot);
    // wentLive: when the item was queued to the displays, which the record carries.
    void writeDisplayLog(const PlaylistItem& owner, bool shown, std::time_t wentLive);
    // The one-command objects are made, shown and let go: display() takes its own snapshot.
    void showOnce(DisplayObject* object);

    DisplayConfig& m_config;
    RemoteDisplayManager& m_displays;
    cantica::SongConfig& m_songConfig;
    std::unique_ptr<DisplayLog> m_displayLog;
    // Objects sent to all displays whose log record waits for the displays' answers, in the
    // order they were sent.
    struct PendingRecord {
        DisplayObjectRef snapshot; // held, so that its address names no other object meanwhile
        std::shared_ptr<PlaylistItem> owner;
        const DisplayObject* source = nullptr; // the object of owner the snapshot was taken of
        size_t waiting = 0; // displays that have not answered
        bool shown = false; // some display shows it
        std::time_t wentLive = 0;
        std::vector<Refusal> refusals; // the displays' reasons for not showing it
    };
    std::vector<PendingRecord> m_pendingRecords;
    mutable std::mutex m_liveMutex; // guards m_live
    LiveState m_live;
};

} // namespace presenter

#endif
