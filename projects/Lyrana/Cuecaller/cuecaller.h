/* Cuecaller: the leader program's application object. It records the program identity, owns
 * the leader's parts (song set, live control, broadcast) and the follower server, wires the
 * server to the broadcast and makes the start-up decisions.
 *
 * Threads: the window thread only (the follower server has its own threads). */
#ifndef CUECALLER_CUECALLER_H
#define CUECALLER_CUECALLER_H

#include <Cuecaller/controllers/leadercontroller.h>

#include <Hearth/appinfo.h>
#include <LeaderSync/followermanager.h>

#include <functional>
#include <memory>
#include <vector>

namespace cuecaller {

inline constexpr const char* kAppId = "Cuecaller.AppID.NoVersion";

// The program identity: the suite's product id, "Cuecaller" 1.0.11.100.
util::VLAppInfo programIdentity();

class Cuecaller {
public:
    /* Records the identity in config. post queues a task on the window thread (the follower
     * server's admissions). */
    Cuecaller(util::VLAppConfig& config, cantica::SongDatabase& songDB, LeaderWindows& windows,
              LeaderDialogs& dialogs, leadersync::FollowerManager::OwnerPost post,
              leadersync::FollowerManagerOptions serverOptions);
    ~Cuecaller();

    /* Reads the options, makes the windows (createWindows, when given: the modes are known by
     * then), starts the follower server, loads the first set and selects the profile
     * (arguments: argv). False when the server could not listen (the rest is done). */
    bool start(const std::vector<vell::VLString>& arguments, const std::function<void()>& createWindows = {});

    LeaderController& controller() { return m_controller; }
    LeaderSongSet& songs() { return m_controller.songs(); }
    leadersync::FollowerManager& followerServer() { return m_server; }

private:
    util::VLAppConfig& m_config;
    LeaderController m_controller;
    leadersync::FollowerManager m_server;
};

} // namespace cuecaller

#endif
