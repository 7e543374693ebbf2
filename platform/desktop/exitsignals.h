/* ExitSignals: SIGTERM, SIGINT and SIGHUP brought to the window thread, so that a service
 * manager, a desktop session, a terminal's Ctrl+C or a closed terminal ends a program by the
 * same path as its Exit command (windows, workers and files closed down in order) instead of
 * killing it half-way. The handler only writes the signal's number into a pipe (self-pipe); a
 * socket notifier on the window thread reads it and calls onSignal.
 *
 * One object at a time per process. Its end is the program's way out: from then on, for the rest
 * of the process, the signals are taken and dropped, so that a second Ctrl+C or SIGTERM cannot
 * kill the program half-way through what follows (pool threads, the toolkit's teardown, the
 * thread wait at the end of main) and end it by the signal. Programs started later get the
 * default handling back as they start (exec resets a caught signal).
 * Making one also unblocks the signals in the window thread, whatever a launcher left blocked,
 * and makes standard output and standard error safe for the rest of the process
 * (vell::protectStandardStreams): a write to them can neither end the program (SIGPIPE from a
 * pipe whose reader went with the desktop) nor hold it (a full pipe or socket that nobody reads,
 * a terminal on hold), so that the exit it brings, and the copies of unsaved work kept on the
 * way, always come.
 * Threads: made, used and destroyed on the window thread; the signals may arrive on any. */
#ifndef DESKTOP_EXITSIGNALS_H
#define DESKTOP_EXITSIGNALS_H

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace desktop {

class ExitSignals {
public:
    // Installs the handlers at once (the application object must exist); onSignal(signalNumber)
    // runs on the window thread, from whichever event loop runs there (a dialog's too), once
    // for each signal that arrived.
    explicit ExitSignals(std::function<void(int)> onSignal);
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;
    ~ExitSignals();

    // False when the pipe could not be made or another object has the signals (they then keep
    // their former handling).
    bool installed() const noexcept { return m_notifier != nullptr; }

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

/* Closes open menus and modal dialogs, as if the operator had dismissed them (a dialog is
 * rejected, so what it would have changed stays unchanged), and ends the loops of windows run
 * modally by hand (NestedLoopCloser). Each runs an event loop of its own, inside which a closed
 * main window would only be hidden until it ends, so a stop signal closes them before the
 * window. Window thread. */
void closeMenusAndDialogs();

/* While it lives, closeMenusAndDialogs ends a nested event loop that no dialog owns (a window
 * run modally by hand) by calling end, as a cancel would; the latest one first. Window thread. */
class NestedLoopCloser {
public:
    explicit NestedLoopCloser(std::function<void()> end);
    NestedLoopCloser(const NestedLoopCloser&) = delete;
    NestedLoopCloser& operator=(const NestedLoopCloser&) = delete;
    ~NestedLoopCloser();

private:
    friend void closeMenusAndDialogs();
    std::function<void()> m_end;
};

/* Closes open menus and dialogs, then runs exit from the window thread's main event loop once
 * every nested loop has ended; from then on a modal window that shows (a question of the exit)
 * is closed as it shows, as a cancel. A loop that outlasts three hundred turns of its own (one that no
 * window's close ends) is not waited for: kNestedLoopLeftLine goes to standard error and every
 * loop is ended at once, without exit. Window thread. */
void exitOutsideNestedLoops(std::function<void()> exit);
inline constexpr const char* kNestedLoopLeftLine = "a nested event loop did not end before the exit";

} // namespace desktop

#endif
