// The Presenter program: "--help" prints the usage; otherwise the operator's window opens.
#include <Presenter/app/presenter.h>

#include <Cantica/songconfig.h>
#include <Cantica/ui/windowservices.h>
#include <desktop/poolthreads.h>
#include <vellrt/vlstdstreams.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kUsage =
    "Usage: Presenter [--help]\n"
    "\n"
    "The operator's program: builds a playlist of songs, bible passages, pictures, media,\n"
    "slide shows, web pages and texts, and shows the live item on every Projector it finds\n"
    "through the discovery service or starts on this machine. One runs per user and\n"
    "desktop: a second start brings the running one to the front and ends. A start on\n"
    "another computer that shares the home ends too, and says which Presenter runs.\n"
    "\n"
    "  --help    print this text and end\n";

// The program until its application object has gone.
int runPresenter(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Nothing written (its reader gone, or no room) is no success.
            return vell::writeStandardOutput(kUsage) ? 0 : 1;
        }
    }
    // Placement and "stay on top" need X11: under a Wayland session use its X server.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    presenter::Presenter application(cantica::theAppConfig());
    application.createApplication(argc, argv);
    cantica::installWindowServices();
    if (!application.InitInstance()) {
        std::fprintf(stderr, "Presenter: %s\n", application.failure().toUtf8().c_str());
        application.ExitInstance();
        // The running Presenter took over this start: nothing failed.
        return application.handedOver() ? 0 : 1;
    }
    return application.Run();
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is written, the usage and option errors included: no output can end or
    // hold the program.
    vell::protectStandardStreams();
    // Every thread has ended before the leak checker looks at the process.
    return desktop::endOfMain(runPresenter(argc, argv));
}
