/* Cuecaller: the leader program's application object. It records the program identity, owns
 * the leader's controller and the follower server, makes the start-up decisions and forwards
 * the operations by their names to the controller.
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
    leadersync::FollowerManager& followerServer() { return m_server; }

    void newSongSet(bool ask) { m_controller.newSongSet(ask); }
    bool loadSongSet(const vell::VLString& path, bool remember) { return m_controller.loadSongSet(path, remember); }
    bool querySaveSongSet() { return m_controller.querySaveSongSet(); }
    void openSongSetFile(const vell::VLString& path) { m_controller.openSongSetFile(path); }
    void chooseSongSetFile() { m_controller.chooseSongSetFile(); }
    bool saveSongSet(bool saveAs) { return m_controller.saveSongSet(saveAs); }
    void createSong() { m_controller.createSong(); }
    void addSongFromFile() { m_controller.addSongFromFile(); }
    void addSongFromDatabase() { m_controller.addSongFromDatabase(); }
    void editSong(int index) { m_controller.editSong(index); }
    void deleteSong(int index) { m_controller.deleteSong(index); }
    void moveSong(int from, int to) { m_controller.moveSong(from, to); }
    void selectSong(int index, bool remember) { m_controller.selectSong(index, remember); }
    void selectProfile(int index, bool applyDefaults) { m_controller.selectProfile(index, applyDefaults); }
    void setModified(bool modified) { m_controller.setModified(modified); }
    void onCommand(int id) { m_controller.onCommand(id); }
    void onKey(unsigned virtualKey, bool shift) { m_controller.onKey(virtualKey, shift); }
    void onChar(char32_t character, bool shift) { m_controller.onChar(character, shift); }
    void nextSong() { m_controller.nextSong(); }
    void previousSong() { m_controller.previousSong(); }
    void nextBlock() { m_controller.nextBlock(); }
    void previousBlock() { m_controller.previousBlock(); }
    void toggleLiveMode() { m_controller.toggleLiveMode(); }
    void toggleBlockMode() { m_controller.toggleBlockMode(); }
    void transposeSong(int semitones) { m_controller.transposeSong(semitones); }
    void toggleEditSequence() { m_controller.toggleEditSequence(); }
    void addSequenceBlock(int block) { m_controller.addSequenceBlock(block); }
    void sendLeaderMessage(int32_t action, int32_t index, int32_t value)
    {
        m_controller.sendLeaderMessage(action, index, value);
    }
    void sendAddSong(int index) { m_controller.sendAddSong(index); }
    void sendUpdateSong(int index) { m_controller.sendUpdateSong(index); }

private:
    util::VLAppConfig& m_config;
    LeaderController m_controller;
    leadersync::FollowerManager m_server;
};

} // namespace cuecaller

#endif
