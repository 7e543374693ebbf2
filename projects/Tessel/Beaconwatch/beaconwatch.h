/* Beaconwatch: the advert monitor program. It owns the window and the reader: start() shows
 * the window and starts the reader posting to it; stop() ends the reader (at once, even while
 * it is blocked on the network). The reader is stopped before the window goes.
 *
 * Threads: the UI thread, once the application object exists. */
#ifndef BEACONWATCH_BEACONWATCH_H
#define BEACONWATCH_BEACONWATCH_H

#include <Beaconwatch/beaconwatchdialog.h>
#include <Beaconwatch/commandline.h>
#include <Beaconwatch/workers/advertlistener.h>

#include <string>
#include <vector>

namespace beaconwatch {

class Beaconwatch {
public:
    explicit Beaconwatch(const CommandLine& options);
    ~Beaconwatch();
    Beaconwatch(const Beaconwatch&) = delete;
    Beaconwatch& operator=(const Beaconwatch&) = delete;

    void start();
    void stop();
    // start(), the window until it is closed, stop(); the exit code.
    int exec();

    BeaconwatchDialog& dialog() noexcept { return m_dialog; }
    AdvertListener& listener() noexcept { return m_listener; }

private:
    BeaconwatchDialog m_dialog;
    AdvertListener m_listener; // after the window: destroyed (and stopped) first
};

// The whole program: command line, application object, window. argv as main() gets it.
int beaconwatchMain(int argc, char** argv);

} // namespace beaconwatch

#endif
