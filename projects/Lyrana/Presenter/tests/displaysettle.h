/* The application tests' wait for the displays: every active display has sent all it was
 * given, and the catch-ups and records it posted to the window thread have run. */
#ifndef PRESENTER_TESTS_DISPLAYSETTLE_H
#define PRESENTER_TESTS_DISPLAYSETTLE_H

#include <Presenter/app/presenter.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <desktop/offscreenapp.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <optional>
#include <vector>

namespace presentertest {

// The jobs each active display has done, when every one waits with all its jobs done.
inline std::optional<std::vector<uint64_t>> idleDisplays(presenter::Presenter& app)
{
    std::vector<uint64_t> done;
    for (const presenter::RemoteDisplayRef& display : app.displays().activeDisplays()) {
        if (!display->waitsWithAllJobsDone())
            return std::nullopt;
        done.push_back(display->jobsDone());
    }
    return done;
}

// Runs the window thread until every display has caught up. A new display's catch-up and the
// record of each item sent are posted to the window thread by the display thread, and the
// catch-up queues more jobs there: settled is every display waiting with all its jobs done
// (each of which was answered by its projector, and posted before it counted as done), then
// those posts run, and no display did anything meanwhile.
inline bool settle(presenter::Presenter& app)
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        std::optional<std::vector<uint64_t>> before;
        if (!desktop::processEventsUntil([&] { return (before = idleDisplays(app)).has_value(); },
                                         int(deadline.remainingTime())))
            return false;
        QCoreApplication::sendPostedEvents();
        if (idleDisplays(app) == before)
            return true;
    }
    return false;
}

} // namespace presentertest

#endif
