// What the follower programs' tests of closing share: a program started without a discovery
// service, and its main window closed as the close box does while its event loop runs, or
// under a chooser that shows over it.
#ifndef FOLLOWERCORE_TESTS_PROGRAMCLOSE_H
#define FOLLOWERCORE_TESTS_PROGRAMCLOSE_H

#include <FollowerCore/advertlistener.h>

#include <Hearth/appconfig.h>
#include <Trellis/vellapp.h>
#include <desktop/testing/runloop.h>
#include <vellrt/vlsocket.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace followertest {

/* Points the discovery thread at a loopback port where nothing listens. */
inline void withoutDiscovery(util::VLAppConfig& store)
{
    vell::VLTcpSocket probe;
    probe.open();
    probe.bind(vell::VLString("127.0.0.1"), 0);
    store.setRegistryInteger(vell::VLString(followercore::AdvertListener::kSettingsGroup),
                             vell::VLString(followercore::AdvertListener::kPortSetting), probe.localPort());
}

/* Closes the started program's main window from inside its event loop; what Run() returns
 * (desktop::testing::kLoopGuardExitCode when the program went on running). */
inline int closeMainWindowAndRun(CVellApp& app)
{
    return desktop::testing::runLoopAfter([&app] { app.GetMainWnd()->close(); }, [&app] { return app.Run(); });
}

/* Closes the main window as the close box does once a second top-level window (a chooser
 * over it) shows. */
inline void closeMainWindowWhenChooserShows(CVellApp& app)
{
    auto* watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [&app, watch] {
        QWidget* main = app.GetMainWnd();
        if (!main)
            return;
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (shown != main && shown->isVisible()) {
                watch->deleteLater();
                main->close();
                return;
            }
        }
    });
    watch->start();
}

/* Opens a chooser over the started program's main window from inside its event loop and
 * closes the main window under it; what Run() returns. */
inline int closeMainWindowUnderChooserAndRun(CVellApp& app, const std::function<void()>& openChooser)
{
    return desktop::testing::runLoopAfter(
        [&app, openChooser] {
            closeMainWindowWhenChooserShows(app);
            openChooser();
        },
        [&app] { return app.Run(); });
}

} // namespace followertest

#endif
