// The song editing program: "--help" prints the usage; otherwise the editor starts on the files
// of its command line (see Versewright for exclusive mode and the exit status).
#include <Versewright/app/commandline.h>
#include <Versewright/app/versewrightapp.h>

#include <Cantica/songconfig.h>
#include <desktop/poolthreads.h>
#include <vellrt/vlstdstreams.h>

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// The program until its application object has gone.
int runVersewright(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (versewright::parseCommandLine(arguments).help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(versewright::usageText()) ? 0 : 1;
    }
    // The lock indicators read the X server's keyboard: under a Wayland session use its X
    // server.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    versewright::Versewright application(cantica::theAppConfig());
    application.createApplication(argc, argv);
    if (!application.InitInstance()) {
        std::fputs("Versewright: the editor could not start.\n", stderr);
        application.ExitInstance();
        return versewright::kExitFailed;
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
    return desktop::endOfMain(runVersewright(argc, argv));
}
