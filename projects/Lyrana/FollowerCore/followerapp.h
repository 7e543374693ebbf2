/* FollowerApp: the application skeleton every follower program derives from. The constructor
 * takes the instance number (per-desktop named mutexes) and hands the program identity, named
 * by the numbered title, to the configuration, so each instance keeps its options and window
 * placement under its own program name while the preferred leader stays shared. Start-up
 * prepares the leader listener and the known-leader list (prepareFollowing, once the Qt
 * application exists) and starts the listener and discovery threads once the main window can
 * take leader messages (startFollowing); ExitInstance stops both threads before any window
 * goes. Closing the main window ends the program (mainWindowClosing, then mainWindowClosed):
 * a follower without a window must not go on following the leader and holding its instance;
 * closed during start-up (under a start-up chooser), it ends without entering the event loop.
 *
 * Main (window) thread only. */
#ifndef FOLLOWERCORE_FOLLOWERAPP_H
#define FOLLOWERCORE_FOLLOWERAPP_H

#include <FollowerCore/followersongset.h>
#include <FollowerCore/instancelock.h>
#include <FollowerCore/leaderdirectory.h>
#include <FollowerCore/statetrace.h>

#include <Trellis/vellapp.h>
#include <desktop/windowregistry.h>

#include <cstdint>
#include <memory>

class LeaderListener;
namespace desktop {
class SyncHandover;
}
namespace util {
class VLAppConfig;
}

namespace followercore {

/* A follower program's identity. */
struct FollowerIdentity {
    const char* title = "";
    // Base of the instance mutexes' names; null: no instance numbering (always instance 1).
    const char* exclusionBase = nullptr;
    uint32_t programId = 0;
    uint32_t revision = 0;
};

class FollowerApp : public CVellApp {
public:
    static constexpr uint32_t kBuild = 100;

    /* exclusionBase overrides the identity's (tests give their own, never meeting a running
     * program). */
    FollowerApp(util::VLAppConfig& config, const FollowerIdentity& identity, LeaderRules rules,
                const vell::VLString& exclusionBase = vell::VLString());
    ~FollowerApp() override;

    int instanceNumber() const noexcept { return m_instance ? m_instance->number() : 1; }
    /* The numbered title, which is also the program name of the configuration. */
    const vell::VLString& title() const noexcept { return m_title; }
    /* "options/" + title, "windows/" + title. */
    vell::VLString optionsGroup() const;
    vell::VLString windowsGroup() const;
    util::VLAppConfig& store() const noexcept { return m_store; }

    FollowerSongSet& songSet() noexcept { return m_songSet; }
    StateTrace& trace() noexcept { return m_trace; }
    /* Valid after prepareFollowing. */
    LeaderListener& listener() const { return *m_listener; }
    LeaderDirectory& leaders() const { return *m_leaders; }
    AdvertListener* discovery() const noexcept { return m_discovery.get(); }

    /* Makes the hand-over, the leader listener, the known-leader list and the discovery thread
     * (not started). Needs the Qt application. */
    void prepareFollowing();
    /* Leader messages go to notifyWnd; starts the listener and the discovery thread. */
    void startFollowing(desktop::WindowId notifyWnd);
    /* Stops the discovery thread and shuts the listener down (joined); idempotent. */
    void stopFollowing();
    /* The main window is about to destroy its children: the threads that hand it leader
     * messages stop first. */
    virtual void mainWindowClosing();
    /* The main window has gone: the event loop ends, and Run() returns 0 after ExitInstance. */
    virtual void mainWindowClosed();
    /* Whether the main window has closed: during start-up (under a start-up chooser) the
     * event loop is not running yet, so there is no loop to end. */
    bool hasMainWindowClosed() const noexcept { return m_mainWindowClosed; }
    /* After a successful start: Run(), or, when the main window closed during start-up, the
     * exit alone (the event loop would wait for a window that is no longer there). */
    int runStarted();

    int ExitInstance() override;

protected:
    util::VLAppConfig& m_store;

private:
    LeaderRules m_rules;
    std::unique_ptr<InstanceLock> m_instance;
    vell::VLString m_title;
    FollowerSongSet m_songSet;
    StateTrace m_trace;
    std::unique_ptr<desktop::SyncHandover> m_handover;
    std::unique_ptr<LeaderListener> m_listener;
    std::unique_ptr<LeaderDirectory> m_leaders;
    std::unique_ptr<LeaderPost> m_post;
    std::unique_ptr<AdvertListener> m_discovery;
    bool m_mainWindowClosed = false;
};

/* The program's run: xcb under Wayland, the Qt application, start-up (a failed one exits at
 * once with 1), the event loop and exit. */
int runFollowerProgram(FollowerApp& app, int argc, char** argv);

/* Under a Wayland session the suite's windows use its X server (placement and "on top" need
 * X11); a platform chosen in the environment still wins. */
void preferX11();

} // namespace followercore

#endif
