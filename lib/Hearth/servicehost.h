/* The service host: runs a program's service in the foreground under systemd (or in a
 * console with "--test"), stops it on SIGTERM, SIGINT or SIGHUP, tells systemd when it is ready and
 * when it stops, and installs or removes its unit file.
 *
 * A program derives one class, implements run() (and init() when it needs set-up), creates one
 * instance and calls dispatch(), install(), uninstall() or test() from main().
 *
 * Threads: call dispatch() or test() from the main thread before any other thread is started:
 * they block SIGTERM, SIGINT and SIGHUP in the calling thread, every thread started later inherits
 * that, and one signal-waiting thread of the host receives them and calls control(). run()
 * executes on the caller of dispatch()/test(); stop(), suspend() and resume() are called on the
 * signal-waiting thread (or any thread that calls control()). The flags are atomic. */
#ifndef HEARTH_SERVICEHOST_H
#define HEARTH_SERVICEHOST_H

#include <Hearth/servicecontrol.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <atomic>
#include <cstdint>

namespace vell {
class VLLog;
}

namespace util {

class VLServiceApp {
public:
    // Control codes accepted by control().
    static constexpr uint32_t kControlStop = 1;
    static constexpr uint32_t kControlPause = 2;
    static constexpr uint32_t kControlContinue = 3;
    // How long stop(), suspend() and resume() wait for run() to acknowledge.
    static constexpr int32_t kControlWaitMs = 30000;

    VLServiceApp(const vell::VLString& name, const vell::VLString& displayName);
    VLServiceApp(const VLServiceApp&) = delete;
    VLServiceApp& operator=(const VLServiceApp&) = delete;
    virtual ~VLServiceApp();

    virtual vl_status init();
    // The service's work: poll runnable() and end when it turns false; answer pauseflag() with
    // setPausedFlag(pauseflag()); return a status.
    virtual vl_status run() = 0;
    // Default: ask for a pause / to go on / to stop, and wait up to kControlWaitMs for run() to
    // acknowledge; VL_STATUS_TIMEOUT when it does not.
    virtual vl_status suspend();
    virtual vl_status resume();
    virtual vl_status stop();
    // Never called by the host; kept for services that share code with other hosts.
    virtual vl_status start();

    vell::VLString name() const { return m_name; }
    vell::VLString displayName() const { return m_displayName; }
    bool runnable() const { return m_runnable.load(); }
    bool pauseflag() const { return m_pauseRequest.load(); }
    bool running() const { return m_running.load(); }
    bool paused() const { return m_paused.load(); }
    void setRunningFlag(bool runnable) { m_runnable.store(runnable); }
    void setPausedFlag(bool paused) { m_paused.store(paused); }
    bool isTestMode() const { return m_testMode.load(); }
    bool isServiceMode() const { return !isTestMode(); }
    // Not owned; may be null (then nothing is logged). Set before dispatch()/test().
    void setLog(vell::VLLog* log) { m_log = log; }

    // Where install() writes the unit file and which systemctl it runs.
    void setManagerPaths(const VLServiceManagerPaths& paths) { m_paths = paths; }
    const VLServiceManagerPaths& managerPaths() const { return m_paths; }

    /* Writes "<name>.service" for the running executable into the unit folder, reloads
     * systemd and, for kServiceAutoStart, enables and starts the unit (as an installed
     * automatic service runs from then on). False (and nothing left behind)
     * when the unit exists already, the name is not a valid unit name, the file cannot be
     * written or systemctl fails. The service runs as a dynamic user, never as root. */
    bool install(uint32_t startType);
    // Stops and disables the unit, removes its file and reloads systemd; false when it is not
    // installed or a step fails. The file goes only once the unit is stopped and disabled: after
    // a disable that failed or hung it stays, and uninstalling can be tried again.
    bool uninstall();
    // Why the last install() or uninstall() failed, in words for a console ("the unit file
    // /etc/systemd/system/x.service could not be written: Permission denied", or systemctl's
    // own error line); empty after one that succeeded.
    const vell::VLString& lastProblem() const { return m_problem; }
    /* Runs the service in the foreground for systemd: init(), READY=1, run() until stopped,
     * STOPPING=1. Returns true when the service ran its course; exitStatus() then says how
     * it ended. */
    bool dispatch();
    // The same in a console: no notices to systemd; SIGINT (Ctrl+C), SIGTERM or SIGHUP stops it.
    void test();
    // The control handler: kControlStop, kControlPause or kControlContinue; any thread.
    void control(uint32_t code);

    // The state last reported (kServiceStopped before dispatch()).
    VLServiceState reportedState() const { return static_cast<VLServiceState>(m_state.load()); }
    // 0 after a clean run; init()'s status when it failed. main() exits non-zero when this is
    // not 0, so that systemd records the failure.
    vl_status exitStatus() const { return m_exitStatus.load(); }

protected:
    void logLine(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    void serviceMain();
    void reportState(VLServiceState state, vl_status exitStatus = 0);
    vl_status waitFor(const std::atomic<bool>& flag, bool value);

    vell::VLString m_name;
    vell::VLString m_displayName;
    VLServiceManagerPaths m_paths;
    vell::VLString m_problem;
    vell::VLLog* m_log = nullptr;
    std::atomic<bool> m_runnable{false};
    std::atomic<bool> m_pauseRequest{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_testMode{false};
    std::atomic<uint32_t> m_state{kServiceStopped};
    std::atomic<vl_status> m_exitStatus{0};
};

} // namespace util

#endif
