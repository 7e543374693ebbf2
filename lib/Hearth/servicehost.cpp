/* The service host: foreground service for systemd, console test mode, stop on signals. */
#include "servicehost.h"

#include "internal/stopsignals.h"
#include "internal/unitinstaller.h"
#include "sdnotify.h"

#include <vellrt/vllog.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

namespace util {

namespace {

// Runs a service's init() and run() on the thread that calls dispatch() or test(), while stop
// signals enter through control() on the watcher's thread. The two sides meet in atomic flags: a
// control request changes m_runnable or m_pauseRequest, then polls m_running or m_paused until the
// service's side has answered. m_state keeps the latest state, and reportState() turns it into a
// notice for systemd unless test mode is on. install() and uninstall() stand apart from this and
// hand names and paths to the unit installer.
constexpr int kLogError = vell::VLLog::LevelError;
constexpr int kLogDebug = vell::VLLog::LevelDebug;

const char* stateText(VLServiceState state)
{
    switch (state) {
    case kServiceStopped: return "stopped";
    case kServiceStartPending: return "starting";
    case kServiceStopPending: return "stopping";
    case kServiceRunning: return "running";
    case kServiceContinuePending: return "continuing";
    case kServicePausePending: return "pausing";
    case kServicePaused: return "paused";
    default: return "unknown";
    }
}

} // namespace

VLServiceApp::VLServiceApp(const vell::VLString& name, const vell::VLString& displayName)
    : m_name(name), m_displayName(displayName)
{
}

VLServiceApp::~VLServiceApp() = default;

vl_status VLServiceApp::init()
{
    return VL_STATUS_SUCCESS;
}

vl_status VLServiceApp::start()
{
    return VL_STATUS_SUCCESS;
}

// Polls about every 100 ms. The flag is tested before the clock, so one that already matches
// returns at once, and a change during the last sleep still counts as success.
vl_status VLServiceApp::waitFor(const std::atomic<bool>& flag, bool value)
{
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the limit right when the system time is changed during the wait.
    const Clock::time_point begin = Clock::now();
    for (;;) {
        if (flag.load() == value)
            return VL_STATUS_SUCCESS;
        if (Clock::now() - begin > std::chrono::milliseconds(kControlWaitMs))
            return VL_STATUS_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// m_running turns false only after run() has returned, so calling this from inside run() would
// wait out the whole limit and time out.
vl_status VLServiceApp::stop()
{
    m_runnable.store(false);
    return waitFor(m_running, false);
}

// After a time-out the request stays set, so run() may still pause later; resume() withdraws it.
vl_status VLServiceApp::suspend()
{
    m_pauseRequest.store(true);
    return waitFor(m_paused, true);
}

vl_status VLServiceApp::resume()
{
    m_pauseRequest.store(false);
    return waitFor(m_paused, false);
}

void VLServiceApp::logLine(int level, const char* format, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    m_log->vlog(static_cast<vell::VLLog::Level>(level), format, args);
    va_end(args);
}

// The state is stored before the test mode check, so reportedState() follows in a console run too.
void VLServiceApp::reportState(VLServiceState state, vl_status exitStatus)
{
    m_state.store(state);
    if (isTestMode())
        return;
    // systemd knows "ready" and "stopping"; the finer states travel as the status text.
    std::string notice = std::string("STATUS=") + stateText(state);
    // The notice is a set of newline-separated assignments: running gives "READY=1", then
    // "STATUS=running". Paused gets the status line alone.
    if (state == kServiceRunning)
        notice = "READY=1\n" + notice;
    else if (state == kServiceStopPending || state == kServiceStopped)
        notice = "STOPPING=1\n" + notice;
    // STATUS= is the last line of the notice, so text appended here becomes part of the status, as
    // in "stopped (...)".
    if (state == kServiceStopped && exitStatus != VL_STATUS_SUCCESS)
        notice += std::string(" (") + vl_status_getText(exitStatus) + ")";
    const vl_status status = sdNotify(notice);
    if (status != VL_STATUS_SUCCESS)
        logLine(kLogError, "VLServiceApp - notifying the service manager failed %u\n", status);
}

void VLServiceApp::control(uint32_t code)
{
    logLine(kLogDebug, "VLServiceApp::control - Handling control code %u\n", code);
    switch (code) {
    case kControlStop:
        logLine(kLogDebug, "VLServiceApp::control - SERVICE_CONTROL_STOP\n");
        // Sent before stop() blocks, so systemd hears of the stop at once and not after a wait of
        // up to 30 seconds.
        reportState(kServiceStopPending);
        if (stop() == VL_STATUS_SUCCESS)
            m_state.store(kServiceStopped);
        else
            m_state.store(running() ? kServiceRunning : kServiceStopped);
        break;
    case kControlPause:
        logLine(kLogDebug, "VLServiceApp::control - SERVICE_CONTROL_PAUSE\n");
        // When run() does not acknowledge, m_state keeps its old value and the report at the end
        // repeats that.
        if (suspend() == VL_STATUS_SUCCESS)
            m_state.store(kServicePaused);
        break;
    case kControlContinue:
        logLine(kLogDebug, "VLServiceApp::control - SERVICE_CONTROL_CONTINUE\n");
        if (resume() == VL_STATUS_SUCCESS)
            m_state.store(kServiceRunning);
        break;
    default:
        break;
    }
    logLine(kLogDebug, "VLServiceApp::control - setting status %u\n", m_state.load());
    // The branches above only store their outcome; this one call announces it. An unknown code
    // just repeats the current state.
    reportState(reportedState());
}

void VLServiceApp::serviceMain()
{
    logLine(kLogDebug, "VLServiceApp::start - starting\n");
    m_exitStatus.store(VL_STATUS_SUCCESS);
    reportState(kServiceStartPending);

    // The flags are set before init() so that a stop signal arriving during init() is not
    // overwritten afterwards: run() then sees it at once.
    m_runnable.store(true);
    m_pauseRequest.store(false);
    m_paused.store(false);
    m_running.store(true);

    logLine(kLogDebug, "VLServiceApp::start - calling init\n");
    const vl_status status = init();
    logLine(kLogDebug, "VLServiceApp::start - status = %u\n", status);
    if (status != VL_STATUS_SUCCESS) {
        // Cleared on this path too, because a stop() on the signal thread may already be waiting
        // for it.
        m_running.store(false);
        m_exitStatus.store(status);
        reportState(kServiceStopped, status);
        return;
    }

    // Readiness is announced only after init() has succeeded, so units ordered after this one can
    // rely on its set-up.
    reportState(kServiceRunning);
    logLine(kLogDebug, "VLServiceApp::start - calling run\n");
    run();
    logLine(kLogDebug, "VLServiceApp::start - after run\n");
    // This is the acknowledgement stop() polls for, so it must not come before run() has returned.
    m_running.store(false);
    // run() may also end on its own (a stop request that came over the network); the
    // manager must then hear that the service is gone.
    if (reportedState() != kServiceStopped)
        reportState(kServiceStopped);
}

// False means only that the signals could not be watched and init() was never called. A failed
// init() still gives true, with its status in exitStatus().
bool VLServiceApp::dispatch()
{
    // Set before serviceMain(), whose first report already depends on the mode.
    m_testMode.store(false);
    internal::StopSignalWatcher watcher;
    const vl_status status = watcher.begin([this](int) { control(kControlStop); });
    if (status != VL_STATUS_SUCCESS) {
        logLine(kLogError, "VLServiceApp::dispatch - cannot watch stop signals %u\n", status);
        return false;
    }
    serviceMain();
    watcher.finish();
    return true;
}

void VLServiceApp::test()
{
    m_testMode.store(true);
    internal::StopSignalWatcher watcher;
    const vl_status status = watcher.begin([this](int) { control(kControlStop); });
    // Only logged: unlike dispatch(), the console run goes on without the watcher.
    if (status != VL_STATUS_SUCCESS)
        logLine(kLogError, "VLServiceApp::test - cannot watch stop signals %u\n", status);

    m_runnable.store(true);
    m_pauseRequest.store(false);
    m_paused.store(false);
    m_running.store(true);
    const vl_status initStatus = init();
    m_exitStatus.store(initStatus);
    if (initStatus == VL_STATUS_SUCCESS)
        run();
    m_running.store(false);
    m_state.store(kServiceStopped);
    watcher.finish();
}

bool VLServiceApp::install(uint32_t startType)
{
    const internal::UnitPlacement placement {m_paths.unitRoot.toUtf8(), m_paths.systemctl.toUtf8(),
                                             m_paths.commandTimeoutMs};
    // Cleared first, so a message from an earlier attempt does not outlive a success.
    m_problem.clear();
    const std::string executable = internal::ownExecutablePath();
    if (executable.empty()) {
        m_problem = "the program's own path cannot be read from /proc/self/exe";
        return false;
    }
    std::string problem;
    // The flag is true for kServiceAutoStart (2) alone; kServiceDemandStart (3), for instance,
    // passes false.
    const bool installed = internal::installUnit(placement, m_name.toUtf8(), m_displayName.toUtf8(), executable,
                                                 startType == kServiceAutoStart, &problem);
    if (!installed)
        m_problem = vell::VLString::fromUtf8(problem);
    return installed;
}

// The unit is identified by m_name and the unit folder, so both must be the same as when install()
// ran.
bool VLServiceApp::uninstall()
{
    const internal::UnitPlacement placement {m_paths.unitRoot.toUtf8(), m_paths.systemctl.toUtf8(),
                                             m_paths.commandTimeoutMs};
    m_problem.clear();
    std::string problem;
    const bool removed = internal::uninstallUnit(placement, m_name.toUtf8(), &problem);
    if (!removed)
        m_problem = vell::VLString::fromUtf8(problem);
    return removed;
}

} // namespace util
