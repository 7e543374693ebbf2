// Beaconwatch: the advert monitor's start and end: command line, application object, window
// and reader.
#include "beaconwatch.h"

#include <vellrt/vlstdstreams.h>
#include <desktop/exitsignals.h>
#include <desktop/poolthreads.h>
#include <desktop/testhooks.h>
#include <desktop/threadcheck.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace beaconwatch {

Beaconwatch::Beaconwatch(const CommandLine& options)
    : m_dialog(options.host), m_listener(options.host, options.port, m_dialog.windowId())
{
}

Beaconwatch::~Beaconwatch()
{
    stop();
}

void Beaconwatch::start()
{
    DESKTOP_ASSERT_UI_THREAD();
    m_dialog.show();
    m_listener.start();
}

void Beaconwatch::stop()
{
    DESKTOP_ASSERT_UI_THREAD();
    m_listener.stop(true);
}

int Beaconwatch::exec()
{
    // A stop signal closes the window as its close button does, once what is open over it
    // has closed.
    const desktop::ExitSignals stopSignals([this](int) { desktop::exitOutsideNestedLoops([this] { m_dialog.reject(); }); });
    start();
    desktop::openTestNestedLoopIfAsked(&m_dialog);
    m_dialog.exec();
    stop();
    return 0;
}

int beaconwatchMain(int argc, char** argv)
{
    const std::vector<std::string> raw(argv, argv + argc);
    const std::string programName = raw.empty() ? std::string("Beaconwatch") : raw[0];
    if (asksForHelp(raw)) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText(programName).c_str()) ? 0 : 1;
    }
    // The suite's windows live on X11; a -platform option still wins over this.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Beaconwatch"));
    QApplication::setDesktopFileName(QStringLiteral("beaconwatch"));
    // The application object has taken its own options out of argv.
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (line.mode == CommandLine::Mode::BadOption) {
        std::fprintf(stderr, "%s: %s\n%s", programName.c_str(), line.error.c_str(),
                     usageText(programName).c_str());
        return 2;
    }
    const int status = Beaconwatch(line).exec();
    // Qt's pool threads end while the application object lives.
    desktop::endPoolThreads();
    return status;
}

} // namespace beaconwatch
