// The follower programs' application skeleton: identity, instance number and the threads.
#include "followerapp.h"

#include <LeaderSync/ui/leaderlistener.h>

#include <Cantica/songconfig.h>
#include <Hearth/appconfig.h>
#include <Hearth/appinfo.h>
#include <Panekit/panekit.h>
#include <desktop/synchandover.h>

#include <QCoreApplication>

#include <cstdlib>

namespace followercore {

// Builds, starts and stops the chain that brings leader messages to a follower's window.
// prepareFollowing makes the hand-over, listener, directory, post and discovery thread, each
// needing the one before it. startFollowing sets the threads going, and stopFollowing is reached
// from closing the main window, from ExitInstance and from the destructor. runFollowerProgram
// takes a program through platform choice, Qt application, InitInstance and event loop.
FollowerApp::FollowerApp(util::VLAppConfig& config, const FollowerIdentity& identity, LeaderRules rules,
                         const vell::VLString& exclusionBase)
    : CVellApp(&config, true), m_store(config), m_rules(rules)
{
    const vell::VLString base = !exclusionBase.isEmpty() ? exclusionBase
                                : identity.exclusionBase ? vell::VLString(identity.exclusionBase)
                                                         : vell::VLString();
    // With neither base given no lock is made, and instanceNumber() answers 1.
    if (!base.isEmpty())
        m_instance = std::make_unique<InstanceLock>(base);
    m_title = InstanceLock::titleFor(vell::VLString(identity.title), instanceNumber());
    SetAppTitle(m_title);
    m_store.setProgramInfo(util::VLAppInfo(identity.programId, 0, m_title, 1, 0, identity.revision, kBuild));
    thePanekit.init();
}

FollowerApp::~FollowerApp()
{
    stopFollowing();
}

vell::VLString FollowerApp::optionsGroup() const
{
    return vell::VLString("options/") + m_title;
}

vell::VLString FollowerApp::windowsGroup() const
{
    return vell::VLString("windows/") + m_title;
}

void FollowerApp::prepareFollowing()
{
    // A program may prepare early and startFollowing calls this again: the objects stay, so
    // references from listener() and leaders() hold.
    if (m_listener)
        return;
    m_handover = std::make_unique<desktop::SyncHandover>();
    m_listener = std::make_unique<LeaderListener>(*m_handover, desktop::WindowId{});
    // A screen shows the leader's latest selection: a flood of selects costs one layout.
    m_listener->setCoalesceSelects(true);
    m_leaders = std::make_unique<LeaderDirectory>(*m_listener, m_store, m_rules);
    m_post = std::make_unique<LeaderPost>(*m_leaders);
    m_discovery = std::make_unique<AdvertListener>(*m_post, m_store);
}

void FollowerApp::startFollowing(desktop::WindowId notifyWnd)
{
    prepareFollowing();
    // The listener was made with an empty window id, so it gets the real one before its thread
    // starts.
    m_listener->setNotifyWnd(notifyWnd);
    m_listener->start();
    m_discovery->start();
}

void FollowerApp::stopFollowing()
{
    // Users stop before what they use: discovery reaches the directory through the post, and the
    // listener hands over through m_handover. The pointers are null when nothing was prepared.
    if (m_discovery)
        m_discovery->stop(true);
    if (m_listener)
        m_listener->shutdown();
    if (m_handover)
        m_handover->shutdown();
}

void FollowerApp::mainWindowClosing()
{
    stopFollowing();
    // A leader notice queued before the close may still come; the window's controls go now.
    if (m_leaders)
        m_leaders->setChangedHandler({});
}

void FollowerApp::mainWindowClosed()
{
    // Kept as a flag because quit() does not affect a loop entered later; runStarted reads it
    // instead of entering one.
    m_mainWindowClosed = true;
    // Outside the event loop (start-up, tests that drive the window by hand) there is nothing
    // to end.
    QCoreApplication::quit();
}

int FollowerApp::runStarted()
{
    if (m_mainWindowClosed)
        return ExitInstance();
    return Run();
}

int FollowerApp::ExitInstance()
{
    stopFollowing();
    return 0;
}

int runFollowerProgram(FollowerApp& app, int argc, char** argv)
{
    // Must come before createApplication: Qt reads QT_QPA_PLATFORM when the application object is
    // made.
    preferX11();
    app.createApplication(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.runStarted();
}

void preferX11()
{
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace followercore
