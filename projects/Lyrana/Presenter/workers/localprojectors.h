// LocalProjectors: the projector programs the Presenter starts on this machine. Each listens on
// its own loopback port (from 13000 unless a setting moves the base), does not advertise, ends
// when the Presenter disconnects, and gets a display that asks it to shut down at exit. At
// start-up one full-screen projector opens on every monitor but the main window's, numbered by
// the desktop's one monitor list, and the windowed ones the user had are started again.
// A display connects once, when it is added, and is caught up with what is live right then; so
// the display of a started program is added only once the program listens (or has ended, or
// has not listened within kListenLimitMs), never while the program is still starting.
// A port is the Presenter's only while the program it started holds it: another user's
// Projector, or any other program, may listen on a port of the range. Such a port is passed
// over when a program starts; a program that could not listen because another took its port
// first is started again on the next port; and a display connects, and asks its program to
// shut down, only while that program itself listens on its port (its own socket, read from
// the kernel's tables by its process id), so that nothing the Presenter did not start is
// spoken to, adopted as a display or ended.
// Every started program is collected (reaped) once it ends, however it ends and whatever kind
// it is, also after its row went or the Presenter began to exit: only by its own process, so
// that the children other parts of the Presenter wait for are left to them.
#ifndef PRESENTER_WORKERS_LOCALPROJECTORS_H
#define PRESENTER_WORKERS_LOCALPROJECTORS_H

#include <TesselBase/connection.h>

#include <desktop/wintypes.h>

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace util {
class VLAppConfig;
}

namespace presenter {

class RemoteDisplayManager;

// A started projector process. hasEnded and terminate on the window thread; holdsPort on any
// thread (the displays' threads ask it).
class LaunchedProcess {
public:
    virtual ~LaunchedProcess() = default;
    // True once the process has ended (and was reaped).
    virtual bool hasEnded() = 0;
    // True while a connection to the loopback port reaches this process and nothing else: it
    // listens there itself. False once it has ended.
    virtual bool holdsPort(int port) = 0;
    // Asks the process to end.
    virtual void terminate() = 0;
};

// Starts programs from an argument array, never through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The started process, or null when it could not start. The process is not ended when
    // the handle goes; a display's peer check may hold it after its row went.
    virtual std::shared_ptr<LaunchedProcess> launch(const vell::VLString& program, const vell::VLStringArray& arguments) = 0;
};

// The launcher of the running program (vell::VLProcess).
class SystemProcessLauncher : public ProcessLauncher {
public:
    std::shared_ptr<LaunchedProcess> launch(const vell::VLString& program, const vell::VLStringArray& arguments) override;
};

// Threads: the window thread.
class LocalProjectors {
public:
    static constexpr const char* kProgramName = "Projector";
    static constexpr int kDefaultBasePort = 13000;
    // Group "presenter/options": the first local port (moved by tests).
    static constexpr const char* kBasePortSetting = "LocalProjectorBasePort";
    // Machine hive: where the projection product is installed.
    static constexpr const char* kInstallKey = "Software/Orvanta/Lumora";
    static constexpr const char* kInstallValue = "InstallDir";
    // How long a started program may take to listen before its display is added all the same.
    static constexpr int kListenLimitMs = 30000;
    // How many ports a projector is started on, one after the other, while another program
    // takes each before it listens; and how many taken ports a start passes over.
    static constexpr int kPortAttempts = 10;
    // How often the starting programs are looked at.
    static constexpr int kListenPollMs = 25;
    // How often the window thread looks for started programs that ended.
    static constexpr int kReapPollMs = 1000;

    // displays, store and launcher outlive this object.
    LocalProjectors(RemoteDisplayManager& displays, util::VLAppConfig& store, ProcessLauncher& launcher);
    // A program still starting has no display that could shut it down: it is asked to end.
    ~LocalProjectors();
    LocalProjectors(const LocalProjectors&) = delete;
    LocalProjectors& operator=(const LocalProjectors&) = delete;

    // The projector program in the product's installation folder, the program's installation
    // folder or beside the Presenter, the first that exists; stored once found. Returns
    // whether a path is stored.
    bool findProjectorProgram();
    const vell::VLString& programPath() const noexcept { return m_programPath; }

    // The Start Local Projector button: false (nothing started) when no program was found;
    // else a windowed projector on the next port, and LocalProjectorCount raised by 1.
    bool startWindowed();
    // Start-up: the full-screen projectors (when AutoStartLocalProjectors), one per monitor that
    // does not hold the centre of mainWindow, then LocalProjectorCount windowed ones.
    void autoStart(const std::vector<CRect>& monitors, const CRect& mainWindow);
    // The remove button of a local projector's row: the display goes (its thread shuts the
    // projector down); LocalProjectorCount is lowered, never below 0, when it was a windowed
    // one (started by startWindowed or again at start-up). A full-screen one leaves the count:
    // those follow the monitors and AutoStartLocalProjectors.
    void remove(const Connection& address);
    // Collects every started program that has ended. A windowed projector whose process ended
    // by itself lowers LocalProjectorCount and loses its display, as the remove button would
    // (until stopCounting); one whose display the remove button of its row took already was
    // counted then. A full-screen one keeps its row, disconnected. Runs every kReapPollMs while
    // a started program has not been collected.
    void reapEnded();
    // At exit: the displays shut their programs down, and those ends are not the user's, so
    // they must not lower the count that brings the windowed projectors back at next start.
    // The programs are still collected when they end.
    void stopCounting();

    // The arguments of a local projector on port; displayNumber for a full-screen one.
    static vell::VLStringArray arguments(int port, std::optional<int> displayNumber);
    // The connection address of the local projector on port.
    static Connection localConnection(int port);
    // Whether a socket of this machine listens on the port, read from the kernel's socket
    // tables: a probing connection would count as the program's client, or reach a stranger.
    static bool isListening(int port);
    int nextPort() const noexcept { return m_nextPort; }
    // The programs started whose display waits for them to listen.
    size_t startingCount() const noexcept { return m_starting.size(); }

private:
    struct Started {
        int port;
        std::optional<int> displayNumber; // a full-screen one's monitor
        std::shared_ptr<LaunchedProcess> process; // null when the program could not start
        std::chrono::steady_clock::time_point listenBy;
        int attempt = 1; // ports tried, this one included
        bool windowed() const noexcept { return !displayNumber; }
    };

    void startOne(std::optional<int> displayNumber, int attempt = 1);
    // The next port on which no other program listens (after kPortAttempts taken ones, the
    // next port all the same).
    int takePort();
    // Adds the display of every starting program that listens, ended or ran out of time; one
    // that ended because another program took its port is started again on the next port.
    void addListeningDisplays();
    // The display of a local projector: it reaches the port only while process (null: none
    // was started) holds it.
    void addDisplay(int port, const std::shared_ptr<LaunchedProcess>& process);
    void lowerCount();
    void watchForEnds();

    RemoteDisplayManager& m_displays;
    util::VLAppConfig& m_store;
    ProcessLauncher& m_launcher;
    vell::VLString m_programPath;
    int m_nextPort;
    std::vector<Started> m_started; // each display added, with its kind, until its row goes
    std::vector<Started> m_starting; // launched, their display not added yet
    // Programs whose row went, asked to end and not collected yet.
    std::vector<std::shared_ptr<LaunchedProcess>> m_leaving;
    QTimer m_listenPoll; // the window thread's
    QTimer m_reapPoll;   // the window thread's
    bool m_counting = true;
};

} // namespace presenter

#endif
