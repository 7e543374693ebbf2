/* DisplayLoss: keeps a program's unsaved work when its X server goes away under it (a logout
 * that ends the display server before the programs get their stop signal, or a crashed server).
 * The toolkit then writes "The X11 connection broke ..." as a warning and calls exit(1) from its
 * event processing at once, so no event, signal or close reaches the program. The warning is the
 * last moment at which the program's objects are all still alive and no exit handler has run
 * yet: while a DisplayLoss lives it watches the toolkit's messages, and the first one written on
 * the window thread while the X connection is broken runs keepWork there, which keeps the
 * copies as a stop signal keeps them, before that message is printed; the process then ends with
 * the status keepWork answers (standard error, a pipe whose reader went with the desktop or a
 * pipe or socket that nobody empties, has no say in it: see vell::protectStandardStreams).
 * Messages are still printed as before, and ones written while keepWork runs only printed. The
 * logging rules (QT_LOGGING_RULES, qtlogging.ini) cannot hide that warning from it: it keeps the
 * default category's warnings on for itself and prints only those the rules let through.
 *
 * One object at a time per process. Made, used and destroyed on the window thread; the toolkit's
 * messages may come from any thread. Without an X server (offscreen) it never runs keepWork. */
#ifndef TRELLIS_DOCUMENT_DISPLAYLOSS_H
#define TRELLIS_DOCUMENT_DISPLAYLOSS_H

#include <functional>

namespace trellis {

class DisplayLoss {
public:
    // The exit status of a program whose display went and whose work was kept: the toolkit's own.
    static constexpr int kExitDisplayLost = 1;

    /* keepWork: keeps what is not saved yet and answers the exit status (kExitDisplayLost, or
     * the program's own status for work that could be kept nowhere). */
    explicit DisplayLoss(std::function<int()> keepWork);
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
    ~DisplayLoss();

    // False when another object watches already (this one then does nothing).
    bool installed() const noexcept { return m_installed; }

private:
    std::function<int()> m_keepWork;
    bool m_installed = false;
};

} // namespace trellis

#endif
