/* Projector: the application object. It numbers this instance among the Projectors of the
 * desktop (InstanceRegistry) and takes its identity and port from the number, reads the
 * command line, creates the output window and starts the command server.
 *
 * InitInstance, in order: the command line (port from --port, else the instance's); --log
 * (the log writes to the file, the command trace is on, "Projector started"); the options
 * read for the final port ("hidemouse", "MessageFilter", "AllowedClients"); the window
 * ("Failed to create window" / "Oops" when it cannot be made); the server, with the window as
 * the place where requests are applied. A port that cannot be listened on is reported (log,
 * standard error, the window's title names the port); a Projector started with
 * --close-on-disconnect then ends with a failure status, since nothing could ever drive it.
 *
 * The event loop runs until the output window is gone, however it went: its menu's Exit, 257,
 * the last client gone with --close-on-disconnect, or the window manager's close. SIGTERM,
 * SIGINT and SIGHUP close the window by the same path as Exit, so the program ends with status
 * 0 after the same clean-up (OnStopSignal). At start, folders that Projectors which no longer
 * run left behind are removed (leftovers.h).
 *
 * Destruction stops the server (every connection thread) before the window goes.
 * Threads: the main (window) thread; isCommandAllowed from any thread. */
#ifndef PROJECTOR_PROJECTOR_H
#define PROJECTOR_PROJECTOR_H

#include <Projector/commandline.h>
#include <Projector/controllers/commandfilter.h>
#include <Projector/workers/instanceregistry.h>

#include <Trellis/vellapp.h>

#include <cstdio>
#include <memory>

namespace vell {
class VLLog;
}
namespace desktop {
class SyncHandover;
}

namespace projector {

class MainWin;
class ClientManager;

class Projector : public CVellApp {
public:
    // Takes the instance number at once; instanceBase names the mutexes (tests give their own).
    explicit Projector(util::VLAppConfig& config, const vell::VLString& instanceBase = vell::VLString(kInstanceBaseName));
    ~Projector() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // A stop signal closes the output window by the path of its Exit.
    void OnStopSignal() override;

    // "Projector/" + port + "/" + section.
    vell::VLString registryKey(const char* section) const;
    bool isCommandAllowed(int command) const { return m_filter.isCommandAllowed(uint32_t(command)); }
    CommandFilter& filter() noexcept { return m_filter; }

    int instanceNumber() const noexcept { return m_registry.instance(); }
    int32_t port() const noexcept { return m_port; }
    const CommandLineOptions& options() const noexcept { return m_options; }
    MainWin* mainWin() const noexcept { return m_window.get(); }
    ClientManager* server() const noexcept { return m_server.get(); }
    // The reason InitInstance failed, for the program's exit message; empty when it did not.
    const std::string& failure() const noexcept { return m_failure; }

private:
    bool startServer();
    void reportListeningFailure();
    void writeFrameTimes();

    InstanceRegistry m_registry;
    vl_status m_registryStatus = VL_STATUS_SUCCESS;
    CommandFilter m_filter;
    CommandLineOptions m_options;
    int32_t m_port = 0;
    std::string m_failure;
    std::unique_ptr<vell::VLLog> m_log;
    // --frame-times: the file each painted frame's time is appended to.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_frameTimes{nullptr, &std::fclose};
    std::unique_ptr<desktop::SyncHandover> m_handover;
    // Declared before the server, so the server (and every connection thread) goes first.
    std::unique_ptr<MainWin> m_window;
    std::unique_ptr<ClientManager> m_server;
};

} // namespace projector

#endif
