// The stop signals through a self-pipe into the window thread's event loop, and the closing of
// nested event loops before a program's exit.
#include "exitsignals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <vellrt/vlstdstreams.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <algorithm>
#include <vector>
#include <unistd.h>

namespace desktop {

namespace {

// Both ends of the pipe; -1 while no ExitSignals exists. Read by the handler, so plain ints set
// before the handler is installed and after it is removed.
int g_pipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code the signal interrupted. A full pipe
// drops the byte, but then an exit is already waiting to be read.
extern "C" void onExitSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// Once the object has gone: the program is ending already, and a further stop signal must not
// end it by the signal.
extern "C" void dropExitSignal(int) {}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : ExitSignals::kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

ExitSignals::ExitSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    // Whatever happens to standard output and standard error, a stop must reach the program's
    // exit and keep its work.
    vell::protectStandardStreams();
    if (g_pipe[0] >= 0)
        return; // another object has the signals
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readSignals(); });
    setHandler(onExitSignal);
    // A launcher may have started the program with them blocked (a mask is inherited across
    // exec): handled but blocked, they would never arrive. The window thread takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signalNumber : kSignals)
        sigaddset(&stopSignals, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
}

ExitSignals::~ExitSignals()
{
    if (!m_notifier)
        return;
    // Before the pipe closes, so that no handler writes into a descriptor number reused later.
    setHandler(dropExitSignal);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ExitSignals::readSignals()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (m_onSignal)
            m_onSignal(int(byte));
    }
}

namespace {

// The window thread's closers, innermost last.
std::vector<NestedLoopCloser*>& closers()
{
    static std::vector<NestedLoopCloser*> list;
    return list;
}

} // namespace

NestedLoopCloser::NestedLoopCloser(std::function<void()> end) : m_end(std::move(end))
{
    closers().push_back(this);
}

NestedLoopCloser::~NestedLoopCloser()
{
    std::erase(closers(), this);
}

void closeMenusAndDialogs()
{
    // Bounded: a window that refuses to close must not hold the exit in a loop.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        // A message box without an escape button ignores a close, and a dialog may refuse one:
        // rejecting ends its loop, and a hidden dialog's loop ends too.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal == QApplication::activeModalWidget())
            modal->hide();
    }
    // A copy: ending a loop may not remove its closer at once, nor may one end twice.
    const std::vector<NestedLoopCloser*> open = closers();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (std::find(closers().begin(), closers().end(), *it) != closers().end() && (*it)->m_end)
            (*it)->m_end();
    }
}

namespace {

// A nested loop that a closed dialog ran ends once its caller's turn returns; a few dozen turns
// of the timer are plenty, and the bound keeps a loop that never ends from holding the exit.
constexpr int kNestedLoopTries = 300;
constexpr int kNestedLoopRetryMs = 10;

void exitWhenUnnested(std::function<void()> exit, int triesLeft)
{
    // The thread's main loop is the only one running: the exit goes through it as Exit would.
    if (QThread::currentThread()->loopLevel() <= 1) {
        exit();
        return;
    }
    if (triesLeft <= 0) {
        // Not ours to end (a loop with no window to close): every loop ends at once instead,
        // the exit's own path then left to what follows the main loop.
        std::fprintf(stderr, "%s\n", kNestedLoopLeftLine);
        QCoreApplication::exit(0);
        return;
    }
    closeMenusAndDialogs();
    QTimer::singleShot(kNestedLoopRetryMs, QCoreApplication::instance(),
                       [exit = std::move(exit), triesLeft] { exitWhenUnnested(exit, triesLeft - 1); });
}

// Once the program is ending, a question that its exit asks (a modal window that shows) is
// answered as a cancel: no one is there to answer it, and it must not hold the exit.
class QuestionRefuser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal())
                QTimer::singleShot(0, widget, [] { closeMenusAndDialogs(); });
        }
        return false;
    }
};

} // namespace

void exitOutsideNestedLoops(std::function<void()> exit)
{
    // One for the application's life: it goes with it.
    static QPointer<QuestionRefuser> refuser;
    if (QCoreApplication* application = QCoreApplication::instance(); application && !refuser) {
        refuser = new QuestionRefuser(application);
        application->installEventFilter(refuser);
    }
    closeMenusAndDialogs();
    // Queued even at the top: the notifier's turn that brought the signal ends first.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [exit = std::move(exit)] { exitWhenUnnested(exit, kNestedLoopTries); });
}

} // namespace desktop
