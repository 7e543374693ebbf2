// The Projector program's entry.
#include "projectormain.h"

#include "commandline.h"
#include "projector.h"

#include <vellrt/vlstdstreams.h>
#include <Projector/content/mediathreads.h>

#include <BeamcoreUi/projectorconfig.h>
#include <vellrt/vlthreadslice.h>

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>

namespace projector {

namespace {

// The program until its application object has gone.
int runProjector(int argc, char** argv)
{
    Projector application(theAppConfig());
    application.createApplication(argc, argv);
    // The session bus, before the window and the command server exist. The window system's
    // accessibility asks for it once the window is up, and waits for it on the window thread;
    // where no bus address is set (a Projector that a service or a kiosk starts) the bus library
    // forks the process to start a bus of its own, and every page written before the fork then
    // faults once at its next write: the first text after it paid for its whole frame's
    // buffers, tens of milliseconds on a busy machine. Asked here, the fork comes while the
    // process is small, before any frame buffer exists and before a client can send anything.
    QDBusConnection::sessionBus();
    if (!application.InitInstance()) {
        std::fprintf(stderr, "Projector: %s\n", application.failure().c_str());
        application.ExitInstance();
        return 1;
    }
    return application.Run();
}

} // namespace

int projectorMain(int argc, char** argv)
{
    vell::VLString line;
    for (int i = 1; i < argc; ++i)
        line += vell::VLString(argv[i]) + vell::VLString(" ");
    const CommandLineOptions options = parseCommandLine(line);
    if (options.help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText().c_str()) ? 0 : 1;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "Projector: %s\n", options.error.c_str());
        return 2;
    }
    // Placement and "stay on top" need X11: under a Wayland session use its X server.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    // The allocator keeps its adaptive thresholds: the media threads allocate and free frames of
    // several MiB all the time, which a fixed mapping threshold would map anew for each frame
    // and fault in page by page (twice the CPU of a played clip). What large or half-sent
    // frames of the protocol leave freed is handed back when their connection ends.

    // The web page's renderer shares its GL contexts; this must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // This thread is the window thread: every command and frame waits for its wake-ups.
    vell::requestTimeSlice();
    const int status = runProjector(argc, argv);
    // Every media player has gone with the application object.
    endMediaThreads();
    return status;
}

} // namespace projector
