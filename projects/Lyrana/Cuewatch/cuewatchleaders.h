/* CuewatchLeaders: the leaders the monitor knows of and its own rules for following one: the
 * first leader seen is followed, a removed leader gives way to the first remaining one, and a
 * leader chosen by hand is followed at once (no preference is stored). Every change is traced.
 * Window thread only (the discovery thread posts its notices here). */
#ifndef CUEWATCH_CUEWATCHLEADERS_H
#define CUEWATCH_CUEWATCHLEADERS_H

#include <TesselBase/connection.h>

#include <vellrt/vlstring.h>

#include <functional>
#include <vector>

namespace leadersync {
class LeaderListener;
}

namespace cuewatch {

class CuewatchLeaders {
public:
    using Trace = std::function<void(const vell::VLString&)>;

    // listener outlives the list.
    CuewatchLeaders(leadersync::LeaderListener& listener, Trace trace);

    void onLeaderAdded(const Connection& leader);
    void onLeaderRemoved(const Connection& leader);
    // Follows leader index (when it is not followed already) and drops the open connection so
    // that the listener connects to it next; an index outside the list changes nothing.
    void selectLeader(int index);
    // "Select Cuecaller": one row per leader; the chosen row goes to selectLeader. The chooser
    // is a seam (tests); by default the application's list dialog over parent.
    using Chooser = std::function<int(const std::vector<vell::VLString>& rows)>;
    void chooseLeader(const Chooser& chooser);

    const std::vector<Connection>& leaders() const noexcept { return m_leaders; }

private:
    leadersync::LeaderListener& m_listener;
    Trace m_trace;
    std::vector<Connection> m_leaders;
};

} // namespace cuewatch

#endif
