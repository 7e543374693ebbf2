/* ExitSignals: SIGTERM, SIGINT and SIGHUP brought to the window thread, so that a service
 * manager, a terminal's Ctrl+C or a closed terminal ends the Projector by the same path as its
 * Exit command (window, content, converters and folders closed down in order) instead of
 * killing it half-way. The handler only writes the signal's number into a pipe (self-pipe); a
 * socket notifier on the window thread reads it and calls onSignal.
 *
 * One object at a time per process; the handlers it replaced come back when it goes.
 * Threads: made, used and destroyed on the window thread; the signals may arrive on any. */
#ifndef PROJECTOR_EXITSIGNALS_H
#define PROJECTOR_EXITSIGNALS_H

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace projector {

class ExitSignals {
public:
    // Installs the handlers at once; onSignal(signalNumber) runs on the window thread, from
    // its event loop, once for each signal that arrived.
    explicit ExitSignals(std::function<void(int)> onSignal);
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;
    ~ExitSignals();

    // False when the pipe could not be made (the signals then keep their former handling).
    bool installed() const noexcept { return m_notifier != nullptr; }

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    /* Closes open menus and modal dialogs, as if the operator had dismissed them: each runs an
     * event loop of its own, inside which a closed window would only be hidden until it ends,
     * so a stop signal closes them before the window. */
    static void closeMenusAndDialogs();

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] {};
};

} // namespace projector

#endif
