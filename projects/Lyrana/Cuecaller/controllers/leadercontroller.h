/* LeaderController: the leader's parts wired together: the broadcast (the protocol writers and
 * the record of what the followers were told), the song set with its selection, and the live
 * control that acts on both. It owns them and hands each to the windows and the application
 * object; the operations themselves live in the parts.
 *
 * Threads: the window thread only. */
#ifndef CUECALLER_LEADERCONTROLLER_H
#define CUECALLER_LEADERCONTROLLER_H

#include <Cuecaller/controllers/leaderbroadcast.h>
#include <Cuecaller/controllers/leadercommands.h>
#include <Cuecaller/controllers/leaderlive.h>
#include <Cuecaller/controllers/leaderoptions.h>
#include <Cuecaller/controllers/leaderports.h>
#include <Cuecaller/controllers/leadersongset.h>

namespace util {
class VLAppConfig;
}
namespace cantica {
class SongDatabase;
}

namespace cuecaller {

class LeaderController {
public:
    /* config holds the options (group "options/" + its program name); songDB is where
     * created songs are imported. None is owned; all outlive the controller. */
    LeaderController(util::VLAppConfig& config, cantica::SongDatabase& songDB, LeaderWindows& windows,
                     LeaderDialogs& dialogs)
        : m_songs(LeaderOptions(config), songDB, m_broadcast, windows, dialogs),
          m_live(LeaderOptions(config), m_songs, m_broadcast, windows, dialogs)
    {
    }
    LeaderController(const LeaderController&) = delete;
    LeaderController& operator=(const LeaderController&) = delete;

    LeaderBroadcast& broadcast() { return m_broadcast; }
    const LeaderBroadcast& broadcast() const { return m_broadcast; }
    LeaderSongSet& songs() { return m_songs; }
    const LeaderSongSet& songs() const { return m_songs; }
    LeaderLive& live() { return m_live; }
    const LeaderLive& live() const { return m_live; }

private:
    // In this order: each part is given the ones before it.
    LeaderBroadcast m_broadcast;
    LeaderSongSet m_songs;
    LeaderLive m_live;
};

} // namespace cuecaller

#endif
