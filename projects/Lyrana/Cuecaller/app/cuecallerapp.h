/* CuecallerApp: the leader program's application object on the toolkit's application base. It
 * keeps one instance per desktop (a second start hands its song set files over through the
 * base's local socket and ends), starts in the leader's order (configuration, options, song
 * database, main window, follower server, first song set, profile), carries out the leader's
 * dialogs (save question, song set and song file choosers, the database picker, the profile
 * chooser, the song editor) and ends by stopping the follower server, closing the main window
 * and the song database. Its appearance record is read when it is made and written when it
 * goes. Window thread. */
#ifndef CUECALLER_APP_CUECALLERAPP_H
#define CUECALLER_APP_CUECALLERAPP_H

#include <Cuecaller/controllers/leaderports.h>
#include <Cuecaller/picker/databasefreshness.h>
#include <Cuecaller/windows/leaderdisplayconfig.h>

#include <Trellis/document/displayloss.h>
#include <Trellis/document/recoveredwork.h>
#include <Trellis/vellapp.h>

#include <memory>

namespace cantica {
class SongConfig;
class SongDatabase;
}

namespace cuecaller {

class Cuecaller;
class MainWnd;

// The exit status when a stop signal or a lost display ended the program and its unsaved set could
// be kept nowhere.
inline constexpr int kExitWorkLost = 3;

// The single-instance name's base.
inline constexpr const char* kLeaderInstanceName = "Cuecaller-{1d7a4041-fdd3-4580-af94-55dd29c67308}";

class CuecallerApp : public CVellApp, public LeaderDialogs {
public:
    /* advertise: off, the follower server listens on loopback only and sends no advert. */
    CuecallerApp(cantica::SongConfig& config, cantica::SongDatabase& songDB, bool advertise);
    ~CuecallerApp() override;

    /* False: a second start that handed its files over, or a configuration that failed. */
    bool InitInstance() override;
    int ExitInstance() override;
    /* A stop signal: an unsaved song set is kept in a recovery file (no one is there to answer
     * the save question) in the user's data folder ("Cuecaller"; when that cannot be written,
     * "Cuecaller Recovered" in the temporary folder), then the main window closes as on Exit.
     * A set that could be kept nowhere makes the exit status kExitWorkLost. An X server that goes
     * away under the program keeps the set the same way (DisplayLoss) and ends it with status 1
     * (the toolkit's), or kExitWorkLost. */
    void OnStopSignal() override;
    /* Where the recovery files of a stop signal or a lost display lie, and which the user has
     * been told of. */
    trellis::RecoveredWork recoveredWork() const;
    /* Opens every handed-over song set file in turn (after the save question). */
    void OnHandOver(const QString& workingDir, const QStringList& arguments) override;

    // After InitInstance answered false: whether the files went to the running instance.
    Cuecaller* leader() const noexcept { return m_leader.get(); }
    MainWnd* mainWnd() const noexcept { return m_main.get(); }
    LeaderDisplayConfig& displayConfig() noexcept { return m_displayConfig; }

    // ---- LeaderDialogs ---------------------------------------------------------------------
    SaveAnswer askSave(const vell::VLString& question) override;
    SaveAnswer askReplaceChangedFile(const vell::VLString& path) override;
    vell::VLString chooseSongSetToOpen(const vell::VLString& folder) override;
    vell::VLString chooseSongSetToSave(const vell::VLString& folder) override;
    cantica::SongRef loadSongFile(const vell::VLString& folder) override;
    cantica::SongRef pickDatabaseSong() override;
    int chooseProfile(int current) override;
    bool editSongFile(const vell::VLString& path) override;
    void showError(const vell::VLString& message) override;

private:
    void createMainWindow();
    // Keeps a changed set in a recovery file; false when it could be kept nowhere.
    bool keepUnsavedSet();
    // At start: tells of recovery files an earlier stop kept and opens the latest when asked to.
    void offerRecoveredWork();

    cantica::SongConfig& m_songConfig;
    cantica::SongDatabase& m_songDB;
    bool m_advertise;
    LeaderDisplayConfig m_displayConfig;
    DatabaseFreshness m_databaseFreshness;
    std::unique_ptr<MainWnd> m_main;
    std::unique_ptr<Cuecaller> m_leader;
    bool m_workLost = false;
    std::unique_ptr<trellis::DisplayLoss> m_displayLoss;
};

int cuecallerMain(int argc, char** argv);

} // namespace cuecaller

#endif
