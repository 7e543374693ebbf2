/* Reelcast: the application object of the media remote. It reads the command line, makes the
 * window, finds the Projectors of the desktop (or starts one) and runs the player buttons
 * against the current one.
 *
 * Every exchange with a Projector runs through OffThread: the window thread waits for each
 * reply as the player's rules require, but goes on painting meanwhile. A press on a record
 * whose connection was lost connects again first; a command whose call fails leaves the
 * player state as the Projector last confirmed it, and the window shows "Not connected"
 * while the record has no connection.
 *
 * Threads: the main (window) thread. */
#ifndef REELCAST_REELCAST_H
#define REELCAST_REELCAST_H

#include <Reelcast/mainwnd.h>
#include <Reelcast/projectorrecord.h>
#include <Reelcast/workers/offthread.h>
#include <Reelcast/workers/projectorfinder.h>

#include <Trellis/vellapp.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace util {
class VLAppConfig;
}
namespace vell {
class VLProcess;
}

namespace reelcast {

// The open button's dialog: the chosen file, empty when cancelled.
using FileChooser = std::function<vell::VLString(QWidget* owner)>;

struct ReelcastOptions {
    // The Projectors' instance registry (tests give their own).
    vell::VLString instanceBase;
    // Where the "mp-*" pictures are; empty: the "Reelcast" folder of the resource folder.
    vell::VLString imageFolder;
    // The open button's dialog; empty: the platform's file dialog.
    FileChooser chooseFile;
    // The port of the record made when no Projector runs and none could be started; 0: the
    // first instance's port (tests give one of their own).
    int fallbackPort = 0;
    // How long a started Projector is waited for (tests on a loaded machine give more).
    int startWindowMs = kStartConnectWindowMs;
    // How long the started Projector is given at exit to end by itself before it is ended.
    int endWaitMs = kStartedEndWaitMs;
    // How long it is then given to end once asked by SIGTERM, before it is killed.
    int terminateWaitMs = kStartedTerminateWaitMs;
};

class Reelcast : public CVellApp, public PlayerHost {
public:
    explicit Reelcast(util::VLAppConfig& config, ReelcastOptions options = {});
    ~Reelcast() override;

    // The command line, the window, then findOrStartProjector. False only when the window
    // cannot be made.
    bool InitInstance() override;
    // Asks the Projector this program started to shut down, deletes every record (closing its
    // connection), then sees the started Projector end (endStartedProjector); 0.
    int ExitInstance() override;

    void findOrStartProjector();
    // PlayerHost
    ProjectorRecord* currentProjector() override;
    void onPlayerCommand(int id) override;
    void refreshPlayingStatus() override;
    bool isBusy() const override { return m_offThread.isBusy(); }

    // The program ends when the window closes (the running program sets this).
    void setQuitOnClose(bool quit) noexcept { m_quitOnClose = quit; }
    int requestedPort() const noexcept { return m_requestedPort; }
    MainWnd* mainWnd() const noexcept { return m_window.get(); }
    const std::vector<std::unique_ptr<ProjectorRecord>>& records() const noexcept { return m_records; }
    // The process id of the Projector this program started; 0 when it started none.
    int64_t startedPid() const noexcept;

    // The open button's filter in the file dialog's syntax.
    static QString videoFileFilter();

private:
    void openFile(ProjectorRecord& record);
    void startProjector();
    /* The started Projector ends with the remote, however the remote ends (a stop signal may
     * come while the Projector is still starting, before any connection could ask it): it is
     * given endWaitMs to end by itself, then asked by SIGTERM (its own Exit path) and, as a
     * last resort, killed; it is collected in every case. */
    void endStartedProjector(bool askedToShutDown);
    // Beside the window, so that the started Projector leaves the buttons in sight.
    std::optional<CRect> projectorRect() const;

    util::VLAppConfig& m_config;
    ReelcastOptions m_options;
    int m_requestedPort = 0;
    bool m_quitOnClose = false;
    OffThread m_offThread;
    std::vector<std::unique_ptr<ProjectorRecord>> m_records;
    int m_current = 0;
    std::unique_ptr<vell::VLProcess> m_started;
    ProjectorRecord* m_startedRecord = nullptr; // the record of the started Projector, in m_records
    std::unique_ptr<MainWnd> m_window;
};

} // namespace reelcast

#endif
